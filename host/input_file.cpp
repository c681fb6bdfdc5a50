/*
 * Opens a path once, accepts it only if the open descriptor proves to be a regular file, and
 * serves reads from that descriptor until destruction. The constructor settles the descriptor,
 * size and fault together; a rejected file leaves the descriptor at -1, which makes later reads
 * fail. Whole-file reads go through the positioned read.
 */
#include "host/input_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string shown(const std::string& path) {
    return path.empty() ? "\"\"" : path;
}

std::string described(const std::string& path, const std::string& role, const char* what) {
    return (role.empty() ? "" : role + " ") + shown(path) + " " + what;
}

}  // namespace

InputFile::InputFile(const std::string& path, const std::string& role) {
    if (!path.empty())
        fDescriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (fDescriptor < 0) {
        // An empty path never reached open, so errno is not consulted for it.
        fMissing = path.empty() || errno == ENOENT || errno == ENOTDIR;
        fFault = fMissing ? "no file named " + shown(path) + (role.empty() ? "" : " for " + role)
                          : described(path, role, "cannot be read");
    } else if (::fstat(fDescriptor, &status) != 0) {
        fFault = described(path, role, "cannot be read");
    } else if (S_ISDIR(status.st_mode)) {
        fFault = described(path, role, "is a directory");
    } else if (!S_ISREG(status.st_mode)) {
        fFault = described(path, role, "is not a regular file");
    } else {
        fSize = static_cast<std::uint64_t>(status.st_size);
        return;
    }
    // Only rejected files get here; an accepted one returned above with its descriptor still open.
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    // Keeps the destructor from closing the same number twice.
    fDescriptor = -1;
}

InputFile::~InputFile() {
    if (fDescriptor >= 0)
        ::close(fDescriptor);
}

bool InputFile::readAt(std::uint64_t offset, std::span<BYTE> into) const {
    if (fDescriptor < 0)
        return false;
    size_t done = 0;
    while (done < into.size()) {
        // A short read resumes where it stopped: 4 of 10 bytes got, the next call asks for 6 at
        // offset + 4.
        const ssize_t got = ::pread(fDescriptor, into.data() + done, into.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file; `into` may already be partly filled.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

std::optional<std::vector<BYTE>> InputFile::read(std::uint64_t largest) const {
    if (fDescriptor < 0)
        return std::nullopt;
    // The size is the one judged at the open; a file that grew since is
    // read to that size, one that shrank fails the read.
    std::vector<BYTE> bytes(static_cast<size_t>(std::min(fSize, largest)));
    // An empty file succeeds with an empty vector, not nullopt.
    if (!readAt(0, bytes))
        return std::nullopt;
    return bytes;
}

std::string inputFileFault(const std::string& path, const std::string& role) {
    return InputFile(path, role).fault();
}
