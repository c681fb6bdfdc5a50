// The clock that the platform's timed waits follow (WaitForSingleObject with
// a time-out, Sleep). It is the host's steady clock until a test pins it:
// pinned time stands still and moves only when the test advances it, so a
// test steps a waiting thread through its time-outs without sleeping.
//
// The clock also knows the threads that CreateThread started, so that a
// test can wait for them to end, and so that at process exit they stop as
// the platform stops them: a started thread that waits once the process is
// ending never runs again, one waiting as exit begins is woken to stop, and
// exit goes on only once every started thread has stopped or ended (the
// platform ends every other thread before the exit's unloads run).
#pragma once

#include "platform/win32/windows_types.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

// ---- for tests ----

/// Timed waits begun from now on follow the pinned clock.
void pinWaitClock();
/// Back to the host's clock; waits pending on the pinned clock end at once,
/// as timed out.
void unpinWaitClock();
/// Moves the pinned clock on; every wait whose time-out has passed is woken
/// and no longer counts as pending when this returns.
void advanceWaitClock(DWORD milliseconds);
/// Blocks until `count` timed waits are pending on the pinned clock (true)
/// or no thread started by CreateThread is running any more (false).
bool awaitPendingWaits(size_t count);
/// Blocks until every thread started by CreateThread has ended.
void joinCreatedThreads();

// ---- process exit ----

/// Has the process marked as ending when exit begins, before the exit-time
/// destructors of everything made so far run, and the started threads
/// stopped (the platform ends the other threads and tells the libraries
/// that the process is going away before any of that). A started thread
/// that neither waits nor ends holds exit up.
void watchProcessExit();
/// True once exit has begun after a `watchProcessExit`.
bool processExiting();

// ---- for the stand-in's waits and threads ----

/// Blocks on `changed`, whose mutex `guard` holds, until `ready` answers
/// true or `milliseconds` pass on the wait clock (INFINITE: no time-out);
/// answers `ready()`. `guard` is held again on return.
bool waitOnClock(std::unique_lock<std::mutex>& guard, std::condition_variable& changed, DWORD milliseconds,
                 const std::function<bool()>& ready);
/// Counts a thread that CreateThread is about to start as running until
/// it calls `createdThreadEnded`.
void createdThreadStarting();
/// Marks the calling thread as one that CreateThread started.
void enterCreatedThread();
void createdThreadEnded();
/// Never returns when the calling thread was started by CreateThread and
/// the process is ending; otherwise returns at once.
void stopIfProcessEnding();
/// Runs `unload` (a library's last release) on the calling thread, unless
/// it was started by CreateThread and the process is ending, when it never
/// returns; exit waits for an unload under way.
void unloadUnlessProcessEnding(const std::function<void()>& unload);
