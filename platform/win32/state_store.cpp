#include "platform/win32/state_store.h"

#include "platform/win32/code_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace pdstore {

namespace {

std::atomic<int> gWritesLeft{-1};
std::atomic<unsigned> gTemporaryCounter{0};

bool writeAllowed() {
    int left = gWritesLeft.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (gWritesLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

bool writeAll(int fd, std::span<const BYTE> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

// A process killed between creating its temporary file and the rename
// leaves the file behind, and a later process may get the same id; so the
// name carries a random part too, and a name that is taken is not used.
std::filesystem::path temporaryBeside(const std::filesystem::path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    const std::string name = ".tmp." + std::to_string(::getpid()) + "." + std::to_string(gTemporaryCounter++) +
                             "." + std::to_string(random());
    return file.parent_path() / name;
}

// Opens a new temporary file beside `file`, trying other names while the
// one picked exists.
int createTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = temporaryBeside(file);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

std::filesystem::path root() {
    return rootText();
}

std::string rootText() {
    const char* configured = std::getenv("PD_ROOT");
    if (configured && *configured)
        return configured;
    std::error_code error;
    return (std::filesystem::current_path(error) / ".pdroot").string();
}

bool rootIs(const std::string& root) {
    const char* configured = std::getenv("PD_ROOT");
    if (configured && *configured)
        return root == configured;
    return root == rootText();
}

namespace {

bool writeFile(const std::filesystem::path& file, std::span<const BYTE> bytes) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path temporary;
    const int fd = createTemporaryBeside(file, temporary);
    if (fd < 0)
        return false;
    // On the disk before the rename, so that a crash after it finds the new
    // bytes under the name rather than an empty file.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool holdsBytes(const std::filesystem::path& file, std::span<const BYTE> bytes) {
    const std::optional<std::vector<BYTE>> stored = readFile(file);
    return stored && std::equal(stored->begin(), stored->end(), bytes.begin(), bytes.end());
}

}  // namespace

bool replaceFile(const std::filesystem::path& file, std::span<const BYTE> bytes) {
    return writeAllowed() && writeFile(file, bytes);
}

// Writing what is there changes nothing a reader can see; leaving the file
// keeps its directory's stamp, which the registry's readers trust.
bool updateFile(const std::filesystem::path& file, std::span<const BYTE> bytes) {
    return writeAllowed() && (holdsBytes(file, bytes) || writeFile(file, bytes));
}

std::optional<std::vector<BYTE>> readFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<BYTE> bytes;
    BYTE buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return bytes;
}

bool removeFile(const std::filesystem::path& file) {
    if (!writeAllowed())
        return false;
    return ::unlink(file.c_str()) == 0;
}

namespace {

// Names are nearly always plain ASCII, which is its own UTF-8: only other
// names go through the code-page conversion.
std::string utf8Of(std::u16string_view name) {
    if (std::any_of(name.begin(), name.end(), [](char16_t unit) { return unit >= 0x80; }))
        return narrowText(name, CP_UTF8);
    return std::string(name.begin(), name.end());
}

}  // namespace

std::string foldedName(std::u16string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string folded;
    for (char c : utf8Of(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            folded += static_cast<char>(byte - 'A' + 'a');
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_') {
            folded += c;
        } else {
            folded += '%';
            folded += kHex[byte >> 4];
            folded += kHex[byte & 15];
        }
    }
    return folded;
}

void failWritesAfter(int count) {
    gWritesLeft = count;
}

}  // namespace pdstore
