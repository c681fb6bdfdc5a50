#include "platform/toolsh/file_system.h"

#include "platform/toolsh/held_directories.h"
#include "platform/toolsh/made_files.h"

#include <atomic>

#ifdef PD_KERNEL

#include "platform/win32k/engine_process.h"
#include "platform/win32k/system_random.h"

#include <cstdint>

namespace {

// Until the kernel layer installs its files, there are none.
class NoFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char*, const char*) override { return nullptr; }
    std::unique_ptr<RWFileHandle> openOwn(const char*, RWOwnOpen) override { return nullptr; }
    bool exists(const char*) override { return false; }
    bool remove(const char*) override { return false; }
    bool rename(const char*, const char*) override { return false; }
    std::unique_ptr<RWFileLock> claimLock(const char*, RWLockClaim& claim) override {
        claim = RWLockClaim::kFailed;
        return nullptr;
    }
    bool isOwnFile(const char*) override { return false; }
    bool removeUnheld(const char*) override { return false; }
    std::unique_ptr<RWHeldDirectory> holdDirectory(const char*, RWDirectoryHold) override { return nullptr; }
    bool isOwnDirectory(const char*) override { return false; }
    RWOpenFailure lastOpenFailure() const override { return RWOpenFailure::kOther; }
    std::vector<std::string> names(const char*, const NameFilter&, std::size_t) override { return {}; }
    RWDirectoryState directoryState(const char*) override { return RWDirectoryState::kMissing; }
};

NoFileSystem gDefault;

}  // namespace

std::uint32_t RWCurrentProcessId() {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(EngGetCurrentProcessId()));
}

bool RWUnforeseeableNumber(std::uint64_t& number) {
    return NT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<BYTE*>(&number), sizeof number,
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

#else

#include "platform/win32/system_random.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user's file, a second name of one (a hard link) or a device
// planted at the name would be written with the printing process's rights.
bool isOwnRegular(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

// A job's directory: its user's alone, which no one else may enter.
bool isOwnPrivateDirectory(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool isOwnRegularFile(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && isOwnRegular(info);
}

// Set by every open of this thread: why it failed.
thread_local RWOpenFailure tLastFailure = RWOpenFailure::kOther;

RWMadeFiles gMadeFiles;
RWHeldDirectories<int> gHeldDirectories("/", AT_FDCWD);

// What `path` names, looked at as itself: in a held directory, through it.
bool lookAt(const char* path, struct stat& info) {
    return gHeldDirectories.at(path, false, [&](int directory, const char* name) {
        return ::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
    });
}

// A path that spells a held directory otherwise is refused as a link is.
int openAt(const char* path, int flags, mode_t mode = 0) {
    errno = EACCES;
    return gHeldDirectories.at(path, -1,
                               [&](int directory, const char* name) { return ::openat(directory, name, flags, mode); });
}

bool unlinkAt(const char* path, int flags = 0) {
    return gHeldDirectories.at(
        path, false, [&](int directory, const char* name) { return ::unlinkat(directory, name, flags) == 0; });
}

// Notes, for `lastOpenFailure`, how the open just made ended.
void noteOpen(bool opened) {
    if (opened)
        tLastFailure = RWOpenFailure::kOther;
    else if (errno == EMFILE || errno == ENFILE)
        tLastFailure = RWOpenFailure::kNoDescriptors;
    else if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ELOOP)
        tLastFailure = RWOpenFailure::kRefused;
    else
        tLastFailure = RWOpenFailure::kOther;
}

// Refuses the file open at `descriptor`: -1.
int refuse(int descriptor) {
    ::close(descriptor);
    tLastFailure = RWOpenFailure::kRefused;
    return -1;
}

// `descriptor` as an open answered it, noted.
int noted(int descriptor) {
    noteOpen(descriptor >= 0);
    return descriptor;
}

bool namesHeldFile(int descriptor, const char* path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && lookAt(path, named) && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Whether the caller's own file open at `descriptor` is locked alone while
// `path` still names it: a remover that locked it first may have taken the
// name away.
bool lockedAlone(int descriptor, const char* path) {
    return isOwnRegularFile(descriptor) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
           namesHeldFile(descriptor, path);
}

// The caller's own file at `path`, locked alone; -1 otherwise.
int lockedOwnFile(const char* path) {
    const int descriptor = noted(openAt(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (descriptor < 0)
        return -1;
    if (!lockedAlone(descriptor, path)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Goes with its file: the name is taken away while the lock still holds it.
class HostFileLock final : public RWFileLock {
public:
    HostFileLock(int descriptor, std::string path) : fDescriptor(descriptor), fPath(std::move(path)) {}
    ~HostFileLock() override {
        if (namesHeldFile(fDescriptor, fPath.c_str()))
            unlinkAt(fPath.c_str());
        ::close(fDescriptor);
    }

private:
    int fDescriptor;
    std::string fPath;
};

// Goes, once empty, while its name still names it: another user may have
// moved it away and put something else there.
class HostHeldDirectory final : public RWHeldDirectory {
public:
    // Held already by `gHeldDirectories`.
    HostHeldDirectory(int descriptor, std::string path) : fDescriptor(descriptor), fPath(std::move(path)) {}
    ~HostHeldDirectory() override {
        gHeldDirectories.release(fPath, fDescriptor);
        if (namesHeldFile(fDescriptor, fPath.c_str()))
            unlinkAt(fPath.c_str(), AT_REMOVEDIR);
        ::close(fDescriptor);
    }

private:
    int fDescriptor;
    std::string fPath;
};

class StdioFile final : public RWFileHandle {
public:
    explicit StdioFile(std::FILE* file) : fFile(file) {}
    ~StdioFile() override { std::fclose(fFile); }

    std::size_t read(void* bytes, std::size_t count) override { return std::fread(bytes, 1, count, fFile); }
    std::size_t write(const void* bytes, std::size_t count) override { return std::fwrite(bytes, 1, count, fFile); }
    bool seek(std::int64_t offset, int origin) override {
        return std::fseek(fFile, static_cast<long>(offset), origin) == 0;
    }
    std::int64_t tell() override { return std::ftell(fFile); }
    bool flush() override { return std::fflush(fFile) == 0; }
    bool truncate(std::uint64_t length) override {
        return std::fflush(fFile) == 0 && ::ftruncate(::fileno(fFile), static_cast<off_t>(length)) == 0;
    }

private:
    std::FILE* fFile;
};

class StdioFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override {
        std::FILE* file = std::fopen(path, mode);
        noteOpen(file != nullptr);
        return file ? std::make_unique<StdioFile>(file) : nullptr;
    }

    std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) override {
        const int descriptor = RWOpenOwnFile(path, how);
        if (descriptor < 0)
            return nullptr;
        std::FILE* file = ::fdopen(descriptor, "r+b");
        if (!file) {
            ::close(descriptor);
            return nullptr;
        }
        return std::make_unique<StdioFile>(file);
    }

    // A link is a name someone holds, wherever it leads.
    bool exists(const char* path) override {
        struct stat info {};
        return lookAt(path, info);
    }

    bool remove(const char* path) override {
        gMadeFiles.forget(path);
        return gHeldDirectories.at(path, false, [&](int directory, const char* name) {
            return directory == AT_FDCWD ? std::remove(path) == 0 : ::unlinkat(directory, name, 0) == 0;
        });
    }
    bool rename(const char* from, const char* to) override { return std::rename(from, to) == 0; }

    // A lock file just made may be taken by a remover before its maker
    // locks it: the maker then leaves it to the remover. Nobody waits.
    std::unique_ptr<RWFileLock> claimLock(const char* path, RWLockClaim& claim) override {
        int descriptor = noted(openAt(path, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        const bool existed = descriptor < 0 && errno == EEXIST;
        if (existed)
            descriptor = noted(openAt(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (descriptor < 0) {
            // What stands at the name and cannot be opened (a link) holds it.
            claim = existed && tLastFailure != RWOpenFailure::kNoDescriptors ? RWLockClaim::kHeld : RWLockClaim::kFailed;
            return nullptr;
        }
        if (!lockedAlone(descriptor, path)) {
            ::close(descriptor);
            claim = RWLockClaim::kHeld;
            return nullptr;
        }
        claim = RWLockClaim::kTaken;
        return std::make_unique<HostFileLock>(descriptor, path);
    }

    bool isOwnFile(const char* path) override {
        struct stat info {};
        return lookAt(path, info) && isOwnRegular(info);
    }

    bool removeUnheld(const char* path) override {
        const int descriptor = lockedOwnFile(path);
        if (descriptor < 0)
            return false;
        gMadeFiles.forget(path);
        const bool removed = unlinkAt(path);
        ::close(descriptor);
        return removed;
    }

    // A directory made here that cannot be held is removed again. The hold
    // locks the directory itself, which no one else may open: a job's
    // folder is taken over only when no job holds it, whatever became of
    // its lock file's name.
    std::unique_ptr<RWHeldDirectory> holdDirectory(const char* path, RWDirectoryHold how) override {
        const bool makes = how == RWDirectoryHold::kMake;
        errno = EACCES;
        if (makes && noted(gHeldDirectories.at(path, -1, [&](int directory, const char* name) {
                return ::mkdirat(directory, name, 0700);
            })) != 0)
            return nullptr;
        const int descriptor = noted(openAt(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || !isOwnPrivateDirectory(info))) {
            refuse(descriptor);
            return nullptr;
        }
        if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            tLastFailure = RWOpenFailure::kOther;
            if (makes)
                unlinkAt(path, AT_REMOVEDIR);
            return nullptr;
        }
        if (descriptor < 0) {
            const int error = errno;
            if (makes)
                unlinkAt(path, AT_REMOVEDIR);
            errno = error;
            return nullptr;
        }
        if (!gHeldDirectories.hold(path, descriptor)) {
            refuse(descriptor);
            return nullptr;
        }
        return std::make_unique<HostHeldDirectory>(descriptor, path);
    }

    bool isOwnDirectory(const char* path) override {
        struct stat info {};
        return lookAt(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    }

    RWOpenFailure lastOpenFailure() const override { return tLastFailure; }

    // A held directory is listed through its handle.
    std::vector<std::string> names(const char* directory, const NameFilter& keeps, std::size_t most) override {
        errno = EACCES;
        const int descriptor = gHeldDirectories.of(directory, -1, [&](int held) {
            return ::openat(held, held == AT_FDCWD ? directory : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        });
        DIR* listing = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr;
        if (!listing) {
            if (descriptor >= 0)
                ::close(descriptor);
            return {};
        }
        std::vector<std::string> found;
        while (found.size() < most) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            std::string name(entry->d_name);
            if (name != "." && name != ".." && (!keeps || keeps(name)))
                found.push_back(std::move(name));
        }
        ::closedir(listing);
        return found;
    }

    // The effective user's rights decide, as they do for the files made.
    RWDirectoryState directoryState(const char* directory) override {
        struct stat info {};
        if (::stat(directory, &info) != 0)
            return errno == EACCES ? RWDirectoryState::kRefused : RWDirectoryState::kMissing;
        if (!S_ISDIR(info.st_mode))
            return RWDirectoryState::kMissing;
        return ::faccessat(AT_FDCWD, directory, W_OK | X_OK, AT_EACCESS) == 0 ? RWDirectoryState::kUsable
                                                                              : RWDirectoryState::kRefused;
    }
};

StdioFileSystem gDefault;

RWFileIdentity identityOf(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return {};
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The open of a name that holds a file: the caller's own, and at a name
// the process made a file at, that file. Anything else is refused.
bool isOwnAsMade(int descriptor, const char* path) {
    return isOwnRegularFile(descriptor) && gMadeFiles.admits(path, identityOf(descriptor));
}

}  // namespace

// Non-blocking, so that a FIFO planted at the name cannot hold the open.
int RWOpenOwnFile(const char* path, RWOwnOpen how) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int descriptor = -1;
    if (how == RWOwnOpen::kNew)
        errno = ENOENT;
    else
        descriptor = noted(openAt(path, kFlags));
    const bool makes = descriptor < 0 && errno == ENOENT && how != RWOwnOpen::kExisting &&
                       (how == RWOwnOpen::kNew || !gMadeFiles.made(path));
    if (makes) {
        descriptor = noted(openAt(path, kFlags | O_CREAT | O_EXCL, 0600));
        if (descriptor >= 0 && how == RWOwnOpen::kNew)
            gMadeFiles.remember(path, identityOf(descriptor));
    }
    if (descriptor < 0)
        return -1;
    if (!isOwnAsMade(descriptor, path))
        return refuse(descriptor);
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (how == RWOwnOpen::kAfresh && ::ftruncate(descriptor, 0) != 0)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

std::uint32_t RWCurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

bool RWUnforeseeableNumber(std::uint64_t& number) {
    return RtlGenRandom(&number, sizeof number) != FALSE;
}

#endif

namespace {

std::atomic<RWFileSystem*> gFileSystemInstalled{nullptr};

}  // namespace

RWFileSystem& RWCurrentFileSystem() {
    RWFileSystem* installed = gFileSystemInstalled.load();
    return installed ? *installed : gDefault;
}

void RWInstallFileSystem(RWFileSystem* system) {
    gFileSystemInstalled = system;
}
