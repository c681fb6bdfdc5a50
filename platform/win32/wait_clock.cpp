#include "platform/win32/wait_clock.h"

#include "platform/win32/kernel_object.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

/// A wait that the pinned clock ends when its time comes, or that the
/// process's exit ends to stop its thread: whom to wake. Lives on the
/// waiting thread's stack while it is registered.
struct PendingWait {
    std::mutex* lock;
    std::condition_variable* changed;
    unsigned long long deadline;
    // Set under the clock's lock before the waiter is woken; read under the
    // waiter's own lock, which must never wait for the clock's.
    std::atomic<bool> expired = false;
};

struct ClockState {
    std::mutex lock;
    std::condition_variable changed;
    // Read by waiters that hold their object's lock, which must never wait
    // for the clock's: atomics, written under the clock's lock.
    std::atomic<bool> pinned = false;
    std::atomic<bool> processEnding = false;
    unsigned long long now = 0;
    // Timed waits on the pinned clock.
    std::vector<PendingWait*> pending;
    // Waits of started threads, which exit wakes to stop them.
    std::vector<PendingWait*> stoppable;
    size_t runningThreads = 0;
    // Started threads that exit has stopped.
    size_t stoppedThreads = 0;
};

// Never destroyed: started threads may still wait while the process exits.
ClockState& waitClock() {
    static auto* state = new ClockState;
    return *state;
}

thread_local bool tCreatedThread = false;

/// Wakes `wait` through its own lock, so that a waiter between its check
/// and its sleep cannot miss the call.
void wake(PendingWait& wait) {
    { std::lock_guard hold(*wait.lock); }
    wait.changed->notify_all();
}

/// Expires the pending waits that `expire` picks; the clock's lock is held.
template <class Pick>
void expireWaits(ClockState& state, Pick expire) {
    auto keep = std::stable_partition(state.pending.begin(), state.pending.end(),
                                      [&](PendingWait* wait) { return !expire(*wait); });
    for (auto it = keep; it != state.pending.end(); ++it) {
        (*it)->expired = true;
        wake(**it);
    }
    state.pending.erase(keep, state.pending.end());
    state.changed.notify_all();
}

// Held while a started thread unloads a library and while exit marks the
// process as ending: exit never runs alongside an unload, which would race
// the C runtime's own teardown of the same library. Recursive, as an
// unloading library's destructors may load or free others. Never destroyed.
std::recursive_mutex& unloadLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// As the platform ends every other thread before the exit's unloads and
// destructors run, exit stops each started thread at its next wait (and
// wakes those that wait now) and goes on only once they have stopped or
// ended: nothing it tears down is then in use.
void markProcessEnding() {
    ClockState& state = waitClock();
    {
        std::lock_guard unloading(unloadLock());
        std::lock_guard hold(state.lock);
        state.processEnding = true;
    }
    std::unique_lock hold(state.lock);
    for (PendingWait* wait : state.stoppable)
        wake(*wait);
    // A started thread that calls exit stops nothing of its own.
    const size_t self = tCreatedThread ? 1 : 0;
    state.changed.wait(hold, [&] { return state.stoppedThreads + self >= state.runningThreads; });
}

[[noreturn]] void stopForever() {
    ClockState& state = waitClock();
    {
        std::lock_guard hold(state.lock);
        state.stoppedThreads += 1;
        state.changed.notify_all();
    }
    std::mutex parked;
    std::condition_variable never;
    std::unique_lock hold(parked);
    for (;;)
        never.wait(hold);
}

/// A wait the pinned clock times, or one of a started thread that exit may
/// end: registered while the object's lock is let go, so that the clock and
/// exit, which wake under the clock's lock, never wait for a lock that a
/// waiter holds while it waits for the clock's.
void waitRegistered(std::unique_lock<std::mutex>& guard, std::condition_variable& changed, DWORD milliseconds,
                    const std::function<bool()>& ready) {
    ClockState& state = waitClock();
    PendingWait wait{guard.mutex(), &changed, 0};
    const bool stoppable = tCreatedThread;
    bool pinned = false;
    guard.unlock();
    {
        std::lock_guard hold(state.lock);
        pinned = state.pinned && milliseconds != INFINITE;
        if (pinned) {
            wait.deadline = state.now + milliseconds;
            state.pending.push_back(&wait);
        }
        if (stoppable)
            state.stoppable.push_back(&wait);
        state.changed.notify_all();
    }
    guard.lock();
    const auto woken = [&] { return ready() || wait.expired || (stoppable && state.processEnding); };
    if (pinned || milliseconds == INFINITE)
        changed.wait(guard, woken);
    else
        changed.wait_for(guard, std::chrono::milliseconds(milliseconds), woken);
    guard.unlock();
    {
        std::lock_guard hold(state.lock);
        std::erase(state.pending, &wait);
        std::erase(state.stoppable, &wait);
        state.changed.notify_all();
    }
    guard.lock();
}

}  // namespace

void pinWaitClock() {
    std::lock_guard hold(waitClock().lock);
    waitClock().pinned = true;
}

void unpinWaitClock() {
    ClockState& state = waitClock();
    std::lock_guard hold(state.lock);
    state.pinned = false;
    expireWaits(state, [](const PendingWait&) { return true; });
}

void advanceWaitClock(DWORD milliseconds) {
    ClockState& state = waitClock();
    std::lock_guard hold(state.lock);
    state.now += milliseconds;
    expireWaits(state, [&](const PendingWait& wait) { return wait.deadline <= state.now; });
}

bool awaitPendingWaits(size_t count) {
    ClockState& state = waitClock();
    std::unique_lock hold(state.lock);
    state.changed.wait(hold, [&] { return state.pending.size() >= count || state.runningThreads == 0; });
    return state.pending.size() >= count;
}

void joinCreatedThreads() {
    ClockState& state = waitClock();
    std::unique_lock hold(state.lock);
    state.changed.wait(hold, [&] { return state.runningThreads == 0; });
}

bool waitOnClock(std::unique_lock<std::mutex>& guard, std::condition_variable& changed, DWORD milliseconds,
                 const std::function<bool()>& ready) {
    // A stopped thread lets go of the object first, so the exiting thread
    // can still use it.
    const auto stopWhenEnding = [&] {
        if (tCreatedThread && waitClock().processEnding) {
            guard.unlock();
            stopForever();
        }
    };
    stopWhenEnding();
    if (!ready() && milliseconds != 0) {
        if (tCreatedThread || (waitClock().pinned && milliseconds != INFINITE))
            waitRegistered(guard, changed, milliseconds, ready);
        else if (milliseconds == INFINITE)
            changed.wait(guard, ready);
        else
            changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ready);
    }
    stopWhenEnding();
    return ready();
}

void createdThreadStarting() {
    {
        std::lock_guard hold(waitClock().lock);
        waitClock().runningThreads += 1;
    }
    // After whatever made the thread was built, so that at exit the thread
    // stops before that maker's exit-time destructors run.
    watchProcessExit();
}

void watchProcessExit() {
    std::atexit(markProcessEnding);
}

bool processExiting() {
    return waitClock().processEnding;
}

void enterCreatedThread() {
    tCreatedThread = true;
}

void createdThreadEnded() {
    std::lock_guard hold(waitClock().lock);
    waitClock().runningThreads -= 1;
    waitClock().changed.notify_all();
}

void unloadUnlessProcessEnding(const std::function<void()>& unload) {
    std::unique_lock hold(unloadLock());
    if (tCreatedThread && waitClock().processEnding) {
        hold.unlock();
        stopForever();
    }
    unload();
}

void stopIfProcessEnding() {
    if (tCreatedThread && waitClock().processEnding)
        stopForever();
}
