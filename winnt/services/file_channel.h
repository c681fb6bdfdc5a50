// An output channel into a file named by the channel's name: opening creates
// or truncates it, closing or aborting closes it. Each write is flushed to
// the file before it is answered, so a byte reported written has reached the
// file; a failed flush answers 1, from a write or from close.
#pragma once

#include "framework/services/output_channel.h"
#include "platform/toolsh/file.h"

#include <memory>

class GFileChannel : public GOutputChannel {
public:
    explicit GFileChannel(std::u16string name) : GOutputChannel(std::move(name)) {}
    ~GFileChannel() override;

    /// Answers 1 when the file cannot be created.
    WORD open(const std::u16string& documentName) override;
    WORD write(const BYTE* data, DWORD length, DWORD* written) override;
    WORD close() override;
    WORD abort() override;
    /// False once the file could not be created or a write failed; a channel
    /// not yet opened is usable, since document start asks before it opens.
    bool isUsable() const override { return fGood; }

private:
    std::unique_ptr<RWFile> fFile;
    bool fGood = true;
};
