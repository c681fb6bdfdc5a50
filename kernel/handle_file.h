// A file through the native calls on the one handle it was opened with:
// the kernel layer's files in a shared directory (page, font and scratch
// files), which are never opened again by their name.
//
// Reads and writes go through a buffer of the file's own, as the C
// library's files do: the page files are written and read back a few bytes
// at a time, and each native call costs the engine a trip to the file
// system. Pending writes reach the file before a seek elsewhere, a read, a
// cut, a flush and the close; a read after a write sees what was written.
// A write that the file refuses while pending fails the flush, seek, read
// or cut that sends it; at the close nothing is left to tell, so an owner
// that must know flushes first. The handle is closed with the object.
#pragma once

#include "platform/toolsh/file_system.h"
#include "platform/win32/windows_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class KernelHandleFile final : public RWFileHandle {
public:
    /// Takes the handle, whose file stands at its start.
    explicit KernelHandleFile(HANDLE handle) : fHandle(handle) {}
    ~KernelHandleFile() override;

    std::size_t read(void* bytes, std::size_t count) override;
    std::size_t write(const void* bytes, std::size_t count) override;
    bool seek(std::int64_t offset, int origin) override;
    std::int64_t tell() override;
    bool flush() override;
    bool truncate(std::uint64_t length) override;

    /// Bytes a buffer holds: a write or read this long or longer goes to
    /// the file in one native call when nothing is pending.
    static constexpr std::size_t kBufferBytes = 16384;

private:
    std::int64_t position() const { return fStart + static_cast<std::int64_t>(fAt); }
    bool hasBuffer();
    bool sendPending();
    void dropReadAhead();
    bool placeNative(std::int64_t offset);
    std::size_t readNative(std::uint8_t* bytes, std::size_t count);
    std::size_t writeNative(const std::uint8_t* bytes, std::size_t count);
    std::size_t takeReadAhead(std::uint8_t* bytes, std::size_t count);

    HANDLE fHandle;
    std::unique_ptr<std::uint8_t[]> fBuffer;  // made at the first transfer
    // The file offset of the buffer's first byte, where the next byte is in
    // it, and how many bytes it holds: read ahead, or written and pending
    // (then the next byte is always past the last).
    std::int64_t fStart = 0;
    std::size_t fAt = 0;
    std::size_t fHeld = 0;
    bool fWriting = false;
    // Where the native position stands; -1 when a failed call left it
    // unknown.
    std::int64_t fNative = 0;
};
