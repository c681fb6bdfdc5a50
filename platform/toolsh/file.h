// The kit's binary file: a byte sink and source over one open file, with
// explicit positioning. Objects are stored in it through a raw little-endian
// stream (RWbostream), so every value has a fixed width: 4 bytes for 32-bit
// values, 2 for 16-bit values, 1 for characters and bytes. The file opens
// through the installed file system (file_system.h).
#pragma once

#include "platform/toolsh/byte_io.h"
#include "platform/toolsh/file_system.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class RWFile : public RWByteSink, public RWByteSource {
public:
    /// Opens `path` with a C `fopen` mode; without one, opens an existing file
    /// for update or creates a new one. Check `isValid` afterwards.
    explicit RWFile(const char* path, const char* mode = nullptr);
    /// Opens the caller's own file (`RWFileSystem::openOwn`).
    RWFile(const char* path, RWOwnOpen how) : fFile(RWCurrentFileSystem().openOwn(path, how)) {}

    bool isValid() const { return fFile != nullptr; }
    /// Whether the file system finds `path`.
    static bool Exists(const char* path);
    /// The whole of the file at `path`, read in one go through the installed
    /// file system; nothing when it does not open or cannot be read whole.
    static std::optional<std::vector<std::uint8_t>> ReadWhole(const char* path);

    bool write(const std::uint8_t* bytes, std::size_t count) override;
    bool read(std::uint8_t* bytes, std::size_t count) override;
    std::uint64_t bytesLeft() const override;

    bool Flush();
    bool SeekTo(std::uint64_t offset);
    bool SeekToBegin() { return SeekTo(0); }
    bool SeekToEnd();
    std::uint64_t CurOffset() const;
    bool IsEmpty() const { return size() == 0; }

private:
    std::uint64_t size() const;

    std::unique_ptr<RWFileHandle> fFile;
    // A read after a write (or the reverse) needs a seek in between.
    mutable enum class LastOp { None, Read, Write } fLastOp = LastOp::None;
};
