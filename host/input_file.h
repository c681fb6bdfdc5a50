// A file a person names (a script, a DEVMODE, an image, a font, a library,
// a settings or agent file) is read only when it is a regular file. It is
// opened without blocking, since a FIFO with no writer would hold the host
// for good, and judged by the descriptor it was opened as, so what is read
// is the file that was judged.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class InputFile {
public:
    /// Opens `path`; `fault()` says why it cannot be read when it cannot.
    /// `role` names the file in the fault ("the driver library"); empty
    /// for a file the context names.
    explicit InputFile(const std::string& path, const std::string& role = {});
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Empty when the file is open; else "no file named PATH", "PATH is a
    /// directory", "PATH is not a regular file" or "PATH cannot be read",
    /// each with the role when one was given.
    const std::string& fault() const { return fFault; }
    /// Whether the fault is that no file has the name.
    bool isMissing() const { return fMissing; }
    std::uint64_t size() const { return fSize; }
    /// Fills `into` from `offset`; false when the file holds fewer bytes
    /// there or cannot be read.
    bool readAt(std::uint64_t offset, std::span<BYTE> into) const;
    /// The file's first `largest` bytes at most (all when it is shorter);
    /// nothing when it cannot be read.
    std::optional<std::vector<BYTE>> read(std::uint64_t largest) const;

private:
    int fDescriptor = -1;
    std::uint64_t fSize = 0;
    std::string fFault;
    bool fMissing = false;
};

/// The fault of `InputFile(path, role)`, the file closed again; empty when
/// it can be read.
std::string inputFileFault(const std::string& path, const std::string& role = {});
