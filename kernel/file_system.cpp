#include "kernel/file_system.h"

#include "kernel/exit_list.h"
#include "kernel/file_flags.h"
#include "kernel/handle_file.h"
#include "kernel/map_file_stream.h"
#include "kernel/native_file.h"
#include "platform/toolsh/file_system.h"
#include "platform/toolsh/held_directories.h"
#include "platform/toolsh/made_files.h"
#include "platform/win32/error_codes.h"
#include "platform/win32k/engine_errors.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>

namespace {

class KernelFile final : public RWFileHandle {
public:
    explicit KernelFile(KMStream* stream) : fStream(stream) {}
    ~KernelFile() override { KMMapFileClose(fStream); }

    std::size_t read(void* bytes, std::size_t count) override { return KMMapFileRead(bytes, 1, count, fStream); }
    std::size_t write(const void* bytes, std::size_t count) override {
        return KMMapFileWrite(bytes, 1, count, fStream);
    }
    bool seek(std::int64_t offset, int origin) override {
        if (offset < std::numeric_limits<LONG>::min() || offset > std::numeric_limits<LONG>::max())
            return false;
        // A failed seek must not stop the file for good.
        KMMapFileClearErr(fStream);
        return KMMapFileSeek(fStream, static_cast<LONG>(offset), origin) == 0;
    }
    std::int64_t tell() override { return KMMapFileTell(fStream); }
    bool flush() override { return KMMapFileFlush(fStream) == 0; }
    // A mapped file is cut to its length only as it closes, by its name.
    bool truncate(std::uint64_t) override { return false; }

private:
    KMStream* fStream;
};

// A handle that shares the file with no other and deletes it as it closes:
// while it is open, every other open of the file is refused.
class KernelFileLock final : public RWFileLock {
public:
    explicit KernelFileLock(HANDLE handle) : fHandle(handle) {}
    ~KernelFileLock() override { KMFileClose(fHandle); }

private:
    HANDLE fHandle;
};

using KernelHeldDirectories = RWHeldDirectories<HANDLE>;

// Its handle deletes it as it closes, when it is empty.
class KernelHeldDirectory final : public RWHeldDirectory {
public:
    KernelHeldDirectory(KernelHeldDirectories& held, std::string path, HANDLE handle)
        : fHeld(held), fPath(std::move(path)) {
        fHeld.hold(fPath, handle);
    }
    ~KernelHeldDirectory() override { KMFileClose(fHeld.release(fPath)); }

private:
    KernelHeldDirectories& fHeld;  // borrowed: the file system's, which outlives its jobs
    std::string fPath;
};

// A `File` over what `opened` names; null, `opened` closed, when no memory
// is left for it.
template <typename File, typename Opened>
std::unique_ptr<RWFileHandle> fileOver(Opened opened, int (*close)(Opened)) {
    std::unique_ptr<RWFileHandle> file(new (std::nothrow) File(opened));
    if (!file)
        close(opened);
    return file;
}

class KernelFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override {
        EngSetLastError(ERROR_SUCCESS);
        KMStream* stream = KMMapFileOpen(path, mode);
        return stream ? fileOver<KernelFile>(stream, KMMapFileClose) : nullptr;
    }

    std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) override {
        EngSetLastError(ERROR_SUCCESS);
        const bool makes = how == RWOwnOpen::kNew ||
                           (how != RWOwnOpen::kExisting && !fMade.made(path) && !exists(path));
        HANDLE handle = makes ? make(path) : kept(openAsMade(path, KM_SH_DENYNO));
        if (handle && how == RWOwnOpen::kNew)
            handle = remembered(path, handle);
        if (handle && how == RWOwnOpen::kAfresh && KMFileSetLength(handle, 0) != 0) {
            KMFileClose(handle);
            handle = nullptr;
        }
        return handleFile(handle);
    }

    std::unique_ptr<RWFileHandle> openOwnScratch(const char* path) override {
        EngSetLastError(ERROR_SUCCESS);
        return handleFile(openAsMade(path, KM_SH_DENYRW));
    }

    bool exists(const char* path) override {
        return fHeld.at(path, [](HANDLE directory, const char* name) { return KMFileExistsIn(directory, name); });
    }

    bool remove(const char* path) override {
        fMade.forget(path);
        return deleteAt(path);
    }

    // A lock is the caller's own file with one name that no one holds: made
    // exclusively, or taken over; anything else at the name holds it.
    std::unique_ptr<RWFileLock> claimLock(const char* path, RWLockClaim& claim) override {
        claim = RWLockClaim::kTaken;
        EngSetLastError(ERROR_SUCCESS);
        HANDLE handle = openAt(path, kHeldAlone | KM_O_CREAT | KM_O_EXCL, KM_SH_DENYRW, KM_S_IWRITE);
        if (!handle)
            handle = openAlone(path);
        if (!handle) {
            claim = exists(path) && lastOpenFailure() != RWOpenFailure::kNoDescriptors ? RWLockClaim::kHeld
                                                                                         : RWLockClaim::kFailed;
            return nullptr;
        }
        std::unique_ptr<RWFileLock> lock(new (std::nothrow) KernelFileLock(handle));
        if (!lock) {
            KMFileClose(handle);
            claim = RWLockClaim::kFailed;
        }
        return lock;
    }

    bool removeUnheld(const char* path) override {
        HANDLE handle = openAlone(path);
        if (!handle)
            return false;
        fMade.forget(path);
        return KMFileClose(handle) == 0;
    }

    std::unique_ptr<RWHeldDirectory> holdDirectory(const char* path, RWDirectoryHold how) override {
        EngSetLastError(ERROR_SUCCESS);
        HANDLE handle = fHeld.at(path, [&](HANDLE directory, const char* name) {
            return KMDirectoryOpenIn(directory, name, how == RWDirectoryHold::kMake);
        });
        if (!handle)
            return nullptr;
        std::unique_ptr<RWHeldDirectory> held(new (std::nothrow) KernelHeldDirectory(fHeld, path, handle));
        if (!held)
            KMFileClose(handle);
        return held;
    }

    bool isOwnDirectory(const char* path) override {
        return fHeld.at(path,
                        [](HANDLE directory, const char* name) { return KMFileMayDeleteIn(directory, name, true); });
    }

    /// For runtime stop: the files made are no longer the layer's to know.
    void forgetMadeFiles() { fMade.clear(); }

    // The engine's last error carries the cause, cleared by every open and
    // claim.
    RWOpenFailure lastOpenFailure() const override {
        switch (EngGetLastError()) {
        case ERROR_TOO_MANY_OPEN_FILES: return RWOpenFailure::kNoDescriptors;
        case ERROR_ACCESS_DENIED: return RWOpenFailure::kRefused;
        default: return RWOpenFailure::kOther;
        }
    }

    // A held directory is listed through its handle.
    std::vector<std::string> names(const char* directory) override {
        std::vector<std::string> found;
        const auto each = [&](const char* name) { found.emplace_back(name); };
        fHeld.of(directory,
                 [&](HANDLE held) { return held ? KMDirectoryList(held, each) : KMFileList(directory, each); });
        return found;
    }

    // The native calls answer no question about a directory: a file made
    // in it, and deleted as its handle closes, tells whether it takes
    // files, but not why it does not. Its name is drawn, so no one can
    // make it first; one someone did is stepped around.
    RWDirectoryState directoryState(const char* directory) override {
        for (unsigned attempt = 0; attempt < kProbeTries; ++attempt) {
            std::uint64_t drawn = 0;
            if (!RWUnforeseeableNumber(drawn))
                return RWDirectoryState::kMissing;
            char name[24];
            std::snprintf(name, sizeof name, "\\~%llx.tmp", static_cast<unsigned long long>(drawn));
            const std::string path = std::string(directory) + name;
            HANDLE probe = KMFileOpenShare(path.c_str(), KM_O_WRONLY | KM_O_CREAT | KM_O_EXCL | KM_O_TEMPORARY,
                                           KM_SH_DENYRW, KM_S_IWRITE);
            if (probe) {
                KMFileClose(probe);
                return RWDirectoryState::kUsable;
            }
            if (!KMFileExists(path.c_str()))
                return RWDirectoryState::kMissing;
        }
        return RWDirectoryState::kMissing;
    }

    // The native calls bound here rename nothing: the bytes are copied to
    // the new name and the old file deleted, and a failed copy deletes the
    // half-written new file instead.
    bool rename(const char* from, const char* to) override {
        if (!copy(from, to)) {
            KMFileDelete(to);
            return false;
        }
        return KMFileDelete(from) == 0;
    }

private:
    // Names others made that a probe steps around before it gives up.
    static constexpr unsigned kProbeTries = 64;
    // Opened so, a file is held by this handle alone and deleted as it
    // closes.
    static constexpr int kHeldAlone = KM_O_RDONLY | KM_O_TEMPORARY;

    // The native open of `path`, in a held directory through it.
    HANDLE openAt(const char* path, int flags, int share, int permission) const {
        return fHeld.at(path, [&](HANDLE directory, const char* name) {
            return KMFileOpenShareIn(directory, name, flags, share, permission);
        });
    }

    bool deleteAt(const char* path) const {
        return fHeld.at(path, [](HANDLE directory, const char* name) { return KMFileDeleteIn(directory, name) == 0; });
    }

    // The caller's own file with one name, opened for `access` with `share`
    // and deleted as the handle closes: only its owner may open it for
    // deletion, and a link at the name is not followed. Null for anything
    // else, which is left as it is and refuses the user.
    HANDLE openOwnOnly(const char* path, int access, int share) const {
        HANDLE handle = openAt(path, access | KM_O_TEMPORARY, share, 0);
        if (handle && KMFileLinks(handle) != 1)
            return refused(handle);
        return handle;
    }

    // Leaves what the handle opened as it stands and refuses the user: null.
    static HANDLE refused(HANDLE handle) {
        KMFileSetDeleteOnClose(handle, false);
        KMFileClose(handle);
        EngSetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }

    // The caller's own file for reading and writing, deleted as the handle
    // closes; at a name the process made a file at, that file alone.
    HANDLE openAsMade(const char* path, int share) const {
        HANDLE handle = openOwnOnly(path, KM_O_RDWR, share);
        std::uint64_t index = 0;
        if (handle && (KMFileIndex(handle, index) != 0 || !fMade.admits(path, RWFileIdentity{0, index})))
            return refused(handle);
        return handle;
    }

    // A file made at the name, exclusively: the caller's alone.
    HANDLE make(const char* path) const {
        return openAt(path, KM_O_RDWR | KM_O_CREAT | KM_O_EXCL, KM_SH_DENYNO, KM_S_IWRITE);
    }

    // The handle of a file just made, once the file is known by its
    // number; null (the file removed) when it cannot be.
    HANDLE remembered(const char* path, HANDLE handle) {
        std::uint64_t index = 0;
        if (KMFileIndex(handle, index) == 0) {
            fMade.remember(path, RWFileIdentity{0, index});
            return handle;
        }
        KMFileClose(handle);
        deleteAt(path);
        return nullptr;
    }

    // The handle with the file kept as it closes; null (and closed) when
    // it cannot be, or no handle.
    static HANDLE kept(HANDLE handle) {
        if (!handle || KMFileSetDeleteOnClose(handle, false) == 0)
            return handle;
        KMFileClose(handle);
        return nullptr;
    }

    static std::unique_ptr<RWFileHandle> handleFile(HANDLE handle) {
        return handle ? fileOver<KernelHandleFile>(handle, KMFileClose) : nullptr;
    }

    // That file, held by no one else.
    HANDLE openAlone(const char* path) const { return openOwnOnly(path, KM_O_RDONLY, KM_SH_DENYRW); }

    // Whether the name holds that file; it stays. Another user's name is
    // refused before anything of it is opened.
    bool isOwnFile(const char* path) override {
        const auto mayDelete = [](HANDLE directory, const char* name) {
            return KMFileMayDeleteIn(directory, name, false);
        };
        if (!fHeld.at(path, mayDelete))
            return false;
        HANDLE handle = openOwnOnly(path, KM_O_RDONLY, KM_SH_DENYNO);
        if (!handle)
            return false;
        const bool kept = KMFileSetDeleteOnClose(handle, false) == 0;
        return KMFileClose(handle) == 0 && kept;
    }

    RWMadeFiles fMade;
    KernelHeldDirectories fHeld{"\\/", nullptr};

    static bool copy(const char* from, const char* to) {
        KMStream* source = KMMapFileOpen(from, "rb");
        if (!source)
            return false;
        KMStream* target = KMMapFileOpen(to, "wb");
        bool copied = target != nullptr;
        char buffer[4096];
        while (copied) {
            const std::size_t got = KMMapFileRead(buffer, 1, sizeof buffer, source);
            if (got == 0)
                break;
            copied = KMMapFileWrite(buffer, 1, got, target) == got;
        }
        if (target)
            copied = KMMapFileClose(target) == 0 && copied;
        KMMapFileClose(source);
        return copied;
    }
};

KernelFileSystem gKernelFiles;

void uninstall() {
    RWInstallFileSystem(nullptr);
    gKernelFiles.forgetMadeFiles();
}

}  // namespace

void KMFileSystemStart() {
    RWInstallFileSystem(&gKernelFiles);
    if (KMAtExit(uninstall) != 0)
        uninstall();
}
