/*
 * Runs each created thread on a detached std::thread and tracks its end in a reference-counted
 * ThreadState, which the thread and its handles share. A thread's own state is found through a
 * thread-local, set by runThread or made on first use. Ending a thread records its exit code and
 * wakes those waiting on its handles, while the wait clock counts created threads so that process
 * exit can stop them.
 */
#include "platform/win32/threads.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/wait_clock.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The pseudo handles, as the platform spells them.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

std::atomic<DWORD> gNextThreadId{1};

// `lock` guards `finished` and `exitCode`; `id` never changes and is read without it.
struct ThreadState {
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    const DWORD id = gNextThreadId++;

    void finish(DWORD code) {
        {
            std::lock_guard hold(lock);
            // The first end wins: runThread records the real code, and the later call from the
            // thread-local's destructor, with 0, must not overwrite it.
            if (finished)
                return;
            finished = true;
            exitCode = code;
        }
        ended.notify_all();
    }
};

/// The calling thread's state; its end signals the thread's handles. The
/// program's main thread ends only with the process, whose other threads
/// never see it end (its thread-local objects go before the exit's other
/// steps, which a thread woken here would race).
struct CurrentThread {
    std::shared_ptr<ThreadState> state;
    ~CurrentThread() {
        // On Linux the main thread is the one whose thread id equals the process id.
        if (state && ::gettid() != ::getpid())
            state->finish(0);
    }
};

thread_local CurrentThread tCurrent;

std::shared_ptr<ThreadState> currentState() {
    if (!tCurrent.state)
        tCurrent.state = std::make_shared<ThreadState>();
    return tCurrent.state;
}

// Several objects may refer to one thread. Each holds a share of the state, not the thread itself,
// so closing a handle leaves the thread running.
class ThreadObject : public WaitableObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : fState(std::move(state)) {}

    DWORD wait(DWORD milliseconds) override {
        // Waiting does not reset `finished`, so once the thread has ended every later wait passes
        // too.
        std::unique_lock guard(fState->lock);
        return waitOnClock(guard, fState->ended, milliseconds, [this] { return fState->finished; }) ? WAIT_OBJECT_0
                                                                                                    : WAIT_TIMEOUT;
    }
    DWORD exitCode() {
        std::lock_guard hold(fState->lock);
        return fState->exitCode;
    }
    const std::shared_ptr<ThreadState>& state() const { return fState; }

private:
    std::shared_ptr<ThreadState> fState;
};

/// What FreeLibraryAndExitThread throws to leave the thread function.
struct ThreadExit {
    HMODULE module;
    DWORD exitCode;
};

void runThread(std::shared_ptr<ThreadState> state, LPTHREAD_START_ROUTINE start, void* parameter) {
    // Set before `start` runs, so that the thread's own id and duplicated handles come from the
    // state its creator holds, not from a second one made on demand.
    tCurrent.state = state;
    enterCreatedThread();
    DWORD code = 0;
    HMODULE unload = nullptr;
    try {
        code = start(parameter);
    } catch (const ThreadExit& exit) {
        code = exit.exitCode;
        unload = exit.module;
    }
    // Runs after the catch, when the thread function's frames are gone, and before `finish`, so a
    // waiter released by the handle finds the library already let go.
    if (unload)
        unloadUnlessProcessEnding([unload] { FreeLibrary(unload); });
    state->finish(code);
    createdThreadEnded();
}

}  // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD creationFlags,
                    DWORD* threadId) {
    if (!start || creationFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>();
    HANDLE handle = openKernelHandle(std::make_unique<ThreadObject>(state));
    if (threadId)
        *threadId = state->id;
    // Counted before the thread exists, so its end cannot lower the count first and a join cannot
    // miss it.
    createdThreadStarting();
    std::thread(runThread, state, start, parameter).detach();
    return handle;
}

HANDLE GetCurrentThread() {
    return kCurrentThread;
}

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

DWORD GetCurrentThreadId() {
    return currentState()->id;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD, BOOL,
                     DWORD options) {
    if (sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess || !target ||
        (options & ~(DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ThreadState> state;
    // The pseudo handle is resolved here, on the calling thread, so the new handle still means
    // this thread when another one uses it.
    if (source == kCurrentThread)
        state = currentState();
    else if (auto* thread = kernelObjectAs<ThreadObject>(source))
        state = thread->state();
    else
        return FALSE;
    *target = openKernelHandle(std::make_unique<ThreadObject>(state));
    // Closed only after the new handle holds the state.
    if ((options & DUPLICATE_CLOSE_SOURCE) && source != kCurrentThread)
        CloseHandle(source);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto* object = kernelObjectAs<ThreadObject>(thread);
    if (!object || !exitCode)
        return FALSE;
    *exitCode = object->exitCode();
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    std::mutex lock;
    std::condition_variable never;
    std::unique_lock guard(lock);
    // Nobody else knows this condition and the predicate stays false, so only the clock or the
    // process's exit ends the wait.
    waitOnClock(guard, never, milliseconds, [] { return false; });
}

void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
    stopIfProcessEnding();
    // Caught in runThread, so destructors on the way run. A catch-all in the thread function that
    // does not rethrow would keep the thread going.
    throw ThreadExit{module, exitCode};
}
