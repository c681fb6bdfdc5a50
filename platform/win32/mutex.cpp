#include "platform/win32/mutex.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/state_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process id, asked of the system once and again in each forked child
// rather than on every wait and release.
std::atomic<pid_t> gProcessId{0};

pid_t currentProcess() {
    static const bool kept = [] {
        ::pthread_atfork(nullptr, nullptr, [] { gProcessId = ::getpid(); });
        return true;
    }();
    (void)kept;
    pid_t id = gProcessId.load();
    if (id == 0) {
        id = ::getpid();
        gProcessId = id;
    }
    return id;
}

// What every handle to one mutex of this process shares. Ownership is
// settled among the threads here first; only the winning thread then takes
// the file lock, so it is held at most once per process. The owner is known
// by process and thread: a child made by fork starts with a copy of this
// state and the forking thread's id, yet owns nothing.
class MutexState {
public:
    explicit MutexState(std::filesystem::path lockFile) : fLockFile(std::move(lockFile)) {}

    DWORD wait(DWORD milliseconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock guard(fLock);
        if (ownedByCaller()) {
            ++fDepth;
            return WAIT_OBJECT_0;
        }
        forgetOtherProcess();
        const auto free = [this] { return fOwner == std::thread::id(); };
        if (milliseconds == INFINITE)
            fFreed.wait(guard, free);
        else if (!fFreed.wait_until(guard, deadline, free))
            return WAIT_TIMEOUT;
        fOwner = std::this_thread::get_id();
        fOwnerProcess = currentProcess();
        guard.unlock();
        const DWORD status = lockFile(milliseconds, deadline);
        guard.lock();
        if (status == WAIT_OBJECT_0) {
            fDepth = 1;
        } else {
            fOwner = std::thread::id();
            fFreed.notify_one();
        }
        return status;
    }

    bool release() {
        std::lock_guard guard(fLock);
        if (!ownedByCaller()) {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        if (--fDepth > 0)
            return true;
        if (fFile >= 0) {
            ::flock(fFile, LOCK_UN);
            ::close(fFile);
            fFile = -1;
        }
        fOwner = std::thread::id();
        fFreed.notify_one();
        return true;
    }

private:
    bool ownedByCaller() const { return fOwnerProcess == currentProcess() && fOwner == std::this_thread::get_id(); }

    // Ownership copied from the parent of a fork is the parent's, not ours.
    void forgetOtherProcess() {
        if (fOwner == std::thread::id() || fOwnerProcess == currentProcess())
            return;
        if (fFile >= 0)
            ::close(fFile);
        fFile = -1;
        fOwner = std::thread::id();
        fDepth = 0;
    }

    // The file is opened afresh for every ownership: a lock taken through a
    // descriptor another process inherited would be that process's too.
    DWORD lockFile(DWORD milliseconds, Clock::time_point deadline) {
        if (fLockFile.empty())
            return WAIT_OBJECT_0;
        const int file = openLockFile();
        if (file < 0)
            return WAIT_FAILED;
        const bool blocking = milliseconds == INFINITE;
        while (::flock(file, blocking ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            if (why == EINTR)
                continue;
            const bool busy = !blocking && why == EWOULDBLOCK;
            if (!busy || Clock::now() >= deadline) {
                ::close(file);
                return busy ? WAIT_TIMEOUT : WAIT_FAILED;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fFile = file;
        return WAIT_OBJECT_0;
    }

    // The folder is made only when the file cannot be opened without it.
    int openLockFile() const {
        const int file = ::open(fLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0 || errno != ENOENT)
            return file;
        std::error_code error;
        std::filesystem::create_directories(fLockFile.parent_path(), error);
        return ::open(fLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }

    const std::filesystem::path fLockFile;  // empty for a mutex without a name
    std::mutex fLock;
    std::condition_variable fFreed;
    std::thread::id fOwner;
    pid_t fOwnerProcess = 0;
    DWORD fDepth = 0;
    int fFile = -1;
};

class Mutex : public WaitableObject {
public:
    explicit Mutex(std::shared_ptr<MutexState> state) : fState(std::move(state)) {}
    DWORD wait(DWORD milliseconds) override { return fState->wait(milliseconds); }
    bool release() { return fState->release(); }

private:
    std::shared_ptr<MutexState> fState;
};

// Named mutexes of this process, by lock file, while a handle holds them.
// Never destroyed, as the handle table is not.
std::shared_ptr<MutexState> namedState(const std::filesystem::path& lockFile) {
    static auto* lock = new std::mutex;
    static auto* states = new std::map<std::filesystem::path, std::weak_ptr<MutexState>>;
    std::lock_guard guard(*lock);
    std::weak_ptr<MutexState>& slot = (*states)[lockFile];
    std::shared_ptr<MutexState> state = slot.lock();
    if (!state) {
        state = std::make_shared<MutexState>(lockFile);
        slot = state;
    }
    return state;
}

}  // namespace

HANDLE CreateMutexW(void*, BOOL initialOwner, const WCHAR* name) {
    std::shared_ptr<MutexState> state =
        name && *name ? namedState(pdstore::root() / "locks" / ("m_" + pdstore::foldedName(name)))
                      : std::make_shared<MutexState>(std::filesystem::path());
    if (initialOwner && state->wait(INFINITE) != WAIT_OBJECT_0)
        return nullptr;
    return openKernelHandle(std::make_unique<Mutex>(std::move(state)));
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto* object = kernelObjectAs<Mutex>(mutex);
    return object && object->release() ? TRUE : FALSE;
}
