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
    /// Makes the file `length` bytes long; false when it could not.
    virtual bool truncate(std::uint64_t length) = 0;
};

/// A job's lock file in a shared directory, held by one holder alone while
/// the object lives and removed as it goes. The files a job names after its
/// lock file are left over once no one holds it (or it is gone).
class RWFileLock {
public:
    virtual ~RWFileLock() = default;
};

/// A job's own directory in a shared directory, held open while the object
/// lives, and held alone: while it is held no one else holds it, so a
/// directory that can be held belongs to no running job, whatever became of
/// the job's other names. Every name directly under its path is made,
/// opened, looked at, listed and removed through the held directory, never
/// by a lookup of the path, which another user of the shared directory may
/// have replaced. It goes as the object goes, when it is empty and its name
/// still names it.
class RWHeldDirectory {
public:
    virtual ~RWHeldDirectory() = default;
};

/// How `RWFileSystem::holdDirectory` comes by the directory: made here,
/// exclusively (the user's alone, where nothing stands at the name); or the
/// user's own directory found there, a gone job's, taken over.
enum class RWDirectoryHold { kMake, kTakeOver };

/// How `RWFileSystem::claimLock` ended: the lock is the caller's; someone
/// holds it or the name holds anything else; no file could be made.
enum class RWLockClaim { kTaken, kHeld, kFailed };

/// Whether a directory can take new files, and if not, why.
enum class RWDirectoryState { kUsable, kMissing, kRefused };

/// How `RWFileSystem::openOwn` treats the file: it must exist; it is
/// created (exclusively) when missing; or that, and emptied; or it is made
/// here, exclusively, and anything standing at the name refuses it.
enum class RWOwnOpen { kExisting, kCreate, kAfresh, kNew };

/// Why the calling thread's last open or claim failed: the process may
/// open no more files (no file of it tells about the disk); the system
/// refused the user, or what stands at the name is not the caller's own
/// file (a link, another's file, one put in place of a file made there);
/// anything else.
enum class RWOpenFailure { kNoDescriptors, kRefused, kOther };

class RWFileSystem {
public:
    virtual ~RWFileSystem() = default;
    /// Opens with a C `fopen` mode; null when the file cannot be opened.
    virtual std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) = 0;
    /// Opens the caller's own file for update, as a shared directory needs:
    /// never through a link, never anything but a regular file with no
    /// other name. At a name where the process made a file (`kNew`) and has
    /// not removed it, only that very file opens: whatever else stands
    /// there was put by someone else and is refused, and a missing one is
    /// not made again. Every later read, write and cut goes through the
    /// handle, never through the name.
    virtual std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) = 0;
    /// `openOwn` of an existing scratch file, written and read back in
    /// pieces: none of it is held in memory beyond the piece at hand,
    /// however long it grows. The file may go as the handle closes; the
    /// caller removes the name after.
    virtual std::unique_ptr<RWFileHandle> openOwnScratch(const char* path) {
        return openOwn(path, RWOwnOpen::kExisting);
    }
    /// Whether anything stands at the name, a link that leads nowhere too.
    virtual bool exists(const char* path) = 0;
    /// Deletes the file; false when it could not.
    virtual bool remove(const char* path) = 0;
    /// Gives the file `from` the name `to`, replacing a file of that name;
    /// false when it could not.
    virtual bool rename(const char* from, const char* to) = 0;

    /// Takes the lock file at `path` alone: made exclusively where the name
    /// is free, or taken over where it holds the caller's own file that no
    /// one holds. Null when the claim is held or failed; never through a
    /// link.
    virtual std::unique_ptr<RWFileLock> claimLock(const char* path, RWLockClaim& claim) = 0;
    /// Whether the name holds the caller's own regular file with one name,
    /// looked at as itself (a link is not followed) and left as it is: a
    /// look that writes nothing and opens nothing another may have made.
    virtual bool isOwnFile(const char* path) = 0;
    /// Removes the caller's own file when no one holds its lock; false when
    /// someone does, when the name holds anything else (a link, a second
    /// name, a directory) or when it could not be removed.
    virtual bool removeUnheld(const char* path) = 0;
    /// The directory at `path`, held as `how` says; null when it could not
    /// be made (`exists` tells whether something stands at the name), what
    /// stands there is not the user's own directory, or another holds it.
    /// Never through a link.
    virtual std::unique_ptr<RWHeldDirectory> holdDirectory(const char* path, RWDirectoryHold how) = 0;
    /// Whether the name holds the caller's own directory, looked at as
    /// itself and left as it is, as `isOwnFile` looks at a file.
    virtual bool isOwnDirectory(const char* path) = 0;
    /// Why the calling thread's last failed open or claim failed.
    virtual RWOpenFailure lastOpenFailure() const = 0;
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

/// The calling process's id (in the kernel flavour, the engine's name for
/// it), which tells apart the files two processes name alike.
std::uint32_t RWCurrentProcessId();
/// A number from the system's generator, which no one else can foresee, for
/// the names a job takes in a shared directory; false when the generator
/// answers none.
bool RWUnforeseeableNumber(std::uint64_t& number);

#ifndef PD_KERNEL
/// `RWFileSystem::openOwn` on a host descriptor (read and write), or -1.
int RWOpenOwnFile(const char* path, RWOwnOpen how);
#endif
