/*
 * Writes a print job to a file while the base channel tracks the state from closed through open
 * and started. The file is created on open, the job starts with the first write, and close or
 * abort releases the file.
 */
#include "winnt/services/file_channel.h"

#include "framework/services/string_conversion.h"

namespace {
constexpr WORD kFileChannelRefused = 1;
}  // namespace

GFileChannel::~GFileChannel() {
    // Virtual calls in a destructor no longer reach a derived class, and the qualified name says
    // so.
    if (isOpen())
        GFileChannel::close();
}

WORD GFileChannel::open(const std::u16string& documentName) {
    if (state() != kClosed)
        return kFileChannelRefused;
    fBytesWritten = 0;
    auto file = std::make_unique<RWFile>(fileSystemPath(name()).c_str(), "wb");
    fGood = file->isValid();
    if (!fGood)
        return kFileChannelRefused;
    // The file is kept only once it is valid; after a failure the state is still closed, so open
    // can be tried again.
    fFile = std::move(file);
    return GOutputChannel::open(documentName);
}

WORD GFileChannel::write(const BYTE* data, DWORD length, DWORD* written) {
    if (written)
        *written = 0;
    if (state() == kOpen)
        startJob();
    if (state() != kStarted || !fFile)
        return kFileChannelRefused;
    // Bytes count as written only once they left the library's buffer: a
    // full device takes them into the buffer and refuses them at the flush.
    const std::uint64_t before = fFile->CurOffset();
    // The old fGood is part of the result, so after one failed write the later ones also answer 1
    // until the channel is reopened.
    fGood = fFile->write(data, length) && fFile->Flush() && fGood;
    if (!fGood)
        return kFileChannelRefused;
    const auto grown = static_cast<DWORD>(fFile->CurOffset() - before);
    fBytesWritten += grown;
    if (written)
        *written = grown;
    return 0;
}

WORD GFileChannel::close() {
    WORD status = GOutputChannel::close();
    // If the base refuses to close, the file stays open.
    if (status != 0)
        return status;
    if (fFile && !fFile->Flush())
        status = kFileChannelRefused;
    fFile.reset();
    return status;
}

WORD GFileChannel::abort() {
    fFile.reset();
    fState = kAborted;
    return 0;
}
