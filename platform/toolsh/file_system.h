// Where the kit's files (RWFile) open, read and write: the host's C library
// by default. A library whose platform offers no C library files (the
// kernel-mode graphics library) installs its own at start-up and removes it
// before it stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One open file. Seek origins are SEEK_SET, SEEK_CUR and SEEK_END.
class RWFileHandle {
public:
    virtual ~RWFileHandle() = default;
    /// The bytes read or written; fewer on failure or at the end.
    virtual std::size_t read(void* bytes, std::size_t count) = 0;
    virtual std::size_t write(const void* bytes, std::size_t count) = 0;
    virtual bool seek(std::int64_t offset, int origin) = 0;
    /// The position, or -1.
    virtual std::int64_t tell() = 0;
    virtual bool flush() = 0;
};

/// A file's advisory lock, held while the object lives. A file made in a
/// shared directory for as long as a job uses it is held by its maker, so
/// that one no one holds is known to be left over.
class RWFileLock {
public:
    virtual ~RWFileLock() = default;
};

/// Whether a directory can take new files, and if not, why.
enum class RWDirectoryState { kUsable, kMissing, kRefused };

/// How `RWFileSystem::openOwn` treats the file: it must exist; it is
/// created (exclusively) when missing; or that, and emptied.
enum class RWOwnOpen { kExisting, kCreate, kAfresh };

class RWFileSystem {
public:
    virtual ~RWFileSystem() = default;
    /// Opens with a C `fopen` mode; null when the file cannot be opened.
    virtual std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) = 0;
    /// Opens the caller's own file for update, as a shared directory needs:
    /// never through a link, never anything but a regular file with no
    /// other name.
    virtual std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) = 0;
    virtual bool exists(const char* path) = 0;
    /// Deletes the file; false when it could not.
    virtual bool remove(const char* path) = 0;
    /// Gives the file `from` the name `to`, replacing a file of that name;
    /// false when it could not.
    virtual bool rename(const char* from, const char* to) = 0;

    /// Holds the lock of the caller's own file (every holder shares it);
    /// null when the name holds no such file any more or a remover holds it.
    virtual std::unique_ptr<RWFileLock> holdLock(const char* path) = 0;
    /// Removes the caller's own file when no one holds its lock; false when
    /// someone does, when the name holds anything else (a link, a second
    /// name, a directory) or when it could not be removed.
    virtual bool removeUnheld(const char* path) = 0;
    /// The names in `directory`; none when it cannot be listed.
    virtual std::vector<std::string> names(const char* directory) = 0;
    virtual RWDirectoryState directoryState(const char* directory) = 0;
};

/// The installed file system, or the C library's (in the kernel flavour,
/// which has no C library files, one that opens nothing).
RWFileSystem& RWCurrentFileSystem();
/// Installs `system` (borrowed: it must outlive its use); null brings back
/// the C library's. Files opened before keep the system they were opened by.
void RWInstallFileSystem(RWFileSystem* system);

#ifndef PD_KERNEL
/// `RWFileSystem::openOwn` on a host descriptor (read and write), or -1.
int RWOpenOwnFile(const char* path, RWOwnOpen how);
#endif
