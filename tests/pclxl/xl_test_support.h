#pragma once

// Test helpers for the stream library: a sink that keeps every flush, a
// stream that owns itself, and hex spelling of bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pclxl/xl_stream.h"

// Keeps every byte it is handed and the size of every call; can be told to
// fail.
class CaptureSink : public XLFlushSink {
public:
    bool flush(XLStream* stream, int32_t sinkData, const uint8_t* bufferStart,
               int32_t byteCount) override;

    std::vector<uint8_t> bytes;
    std::vector<int32_t> flushSizes;
    std::vector<int32_t> sinkDataSeen;
    bool fail = false;
};

// A stream over a CaptureSink, deleted with the fixture.
class CapturedStream {
public:
    explicit CapturedStream(int32_t size = 8192, int32_t sinkData = 0);
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    XLStream* stream() const { return fStream; }
    /// Flushes and answers everything the sink has received.
    const std::vector<uint8_t>& flushed();

    CaptureSink sink;

private:
    XLStream* fStream = nullptr;
};

/// Bytes as upper-case hex pairs separated by blanks: "C1 01 00".
std::string hex(const std::vector<uint8_t>& bytes);

/// What write puts into a fresh 8192-byte stream, as hex; the stream must
/// stay sound.
std::string hexWritten(const std::function<void(XLStream*)>& write);

/// What write puts into a fresh stream of the given size.
std::vector<uint8_t> bytesWritten(const std::function<void(XLStream*)>& write,
                                  int32_t bufferSize = 8192);
