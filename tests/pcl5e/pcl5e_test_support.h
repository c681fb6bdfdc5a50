#pragma once

// Helpers shared by the buffer and template engine tests.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pcl5e/pcl_expression.h"
#include "pipeline/output_sink.h"

class GPclTemplateEngine;

/// A sink that keeps every flush it receives. Unless told otherwise it
/// empties the buffer as a writer's sink must.
class RecordingSink : public GOutputSink {
public:
    WORD flush(PclBuffer* buffer, LONG context, const BYTE* data, DWORD length) override;

    std::vector<std::string> flushes;  // the bytes of each call, in order
    std::vector<LONG> contexts;
    WORD status = 0;
    bool emptiesBuffer = true;

    /// Every byte received, in order.
    std::string received() const;
};

/// A copy of `text` with its terminating zero in a heap block of exactly
/// that size, so the address sanitizer catches a read past the end.
std::unique_ptr<char[]> exactCopy(std::string_view text);

/// The bytes as upper-case hex pairs separated by blanks.
std::string hex(std::string_view bytes);

/// Expands `text` (copied exactly) with `parameters` through a buffer and
/// answers what the sink received; the engine's answer must count exactly
/// those bytes. The engine is left with no template and no buffer.
std::string expandThroughBuffer(GPclTemplateEngine& engine, const char* text,
                                const PclParameters& parameters = {});
