// Threads, thread handles and timed waits on the pinned wait clock.
#include "platform/win32/code_pages.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/semaphore.h"
#include "platform/win32/threads.h"
#include "platform/win32/wait_clock.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

class PinnedWaitClock : public ::testing::Test {
protected:
    void SetUp() override { pinWaitClock(); }
    void TearDown() override {
        // The clock is let go before the join: a thread still in a timed wait on the pinned clock
        // would have nobody left to advance it, and the join could not end.
        unpinWaitClock();
        joinCreatedThreads();
    }
};

/// Runs `work` on a thread made by CreateThread and answers its handle.
HANDLE startThread(std::function<DWORD()>& work) {
    // The thread gets the address of the function object, not a copy, so the caller must keep it
    // alive until the thread has ended. The lambda captures nothing, which lets it turn into a
    // plain start routine.
    return CreateThread(
        nullptr, 0, [](void* argument) { return (*static_cast<std::function<DWORD()>*>(argument))(); }, &work, 0,
        nullptr);
}

// A thread that has not ended answers STILL_ACTIVE. If the call itself fails, the failure is
// recorded and the test goes on with 0.
DWORD exitCode(HANDLE thread) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    return code;
}

TEST_F(PinnedWaitClock, TimedWaitsEndOnlyWhenThePinnedClockReachesTheirTimeOut) {
    // The count starts at 0 and nobody releases it in this test, so a wait on it can end by its
    // time-out alone.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    HANDLE idle = nullptr;  // this thread, which outlives every wait below
    // GetCurrentThread answers a pseudo handle that means whichever thread uses it. Without the
    // duplicate, the worker would be waiting on itself instead of on this thread.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &idle, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    // Sleep gives no result, so its case answers 1 to show that the thread got past it.
    const struct {
        const char* what;
        std::function<DWORD()> wait;
        DWORD answer;
    } cases[] = {
        {"sleep", [] { Sleep(300); return DWORD{1}; }, 1},
        {"semaphore", [&] { return WaitForSingleObject(semaphore, 300); }, WAIT_TIMEOUT},
        {"running thread", [&] { return WaitForSingleObject(idle, 300); }, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<DWORD()> work = c.wait;
        HANDLE thread = startThread(work);
        ASSERT_NE(thread, nullptr);
        // The worker must be in its wait before the clock moves. Were the clock advanced first,
        // the wait would count its 300 from the later time and outlast the two steps below.
        ASSERT_TRUE(awaitPendingWaits(1));
        // At 299 of 300 the wait is still pending and the thread still running; the single step
        // below reaches 300 and ends it.
        advanceWaitClock(299);
        ASSERT_TRUE(awaitPendingWaits(1));
        EXPECT_EQ(exitCode(thread), STILL_ACTIVE);
        advanceWaitClock(1);
        // This wait has no time-out, so it needs no movement of the clock; it ends when the worker
        // does.
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(exitCode(thread), c.answer);
        EXPECT_TRUE(CloseHandle(thread));
    }
    EXPECT_TRUE(CloseHandle(idle));
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(PinnedWaitClock, AWaitPassesWhenItsObjectIsSignalledWithoutTheClock) {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    std::function<DWORD()> work = [&] { return WaitForSingleObject(semaphore, 300); };
    HANDLE thread = startThread(work);
    ASSERT_TRUE(awaitPendingWaits(1));
    // The clock stands still throughout this test, so the release is what ends the wait, and the
    // thread's exit code is the wait's own answer.
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(exitCode(thread), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(semaphore);
}

TEST_F(PinnedWaitClock, ADuplicatedThreadHandleIsSignalledWhenThatThreadEnds) {
    HANDLE duplicate = nullptr;
    std::atomic<DWORD> id = 0;
    std::thread other([&] {
        id = GetCurrentThreadId();
        EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &duplicate, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        // A time-out of 0 only asks for the state: the thread is running this very line, so its
        // handle cannot be signalled yet.
        EXPECT_EQ(WaitForSingleObject(duplicate, 0), WAIT_TIMEOUT);
    });
    // The join also makes the write to duplicate, a plain variable, visible to this thread.
    other.join();
    ASSERT_NE(duplicate, nullptr);
    EXPECT_NE(id.load(), GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(duplicate, 300), WAIT_OBJECT_0) << "no clock needed once the thread ended";
    HANDLE second = nullptr;
    // The source is itself a duplicate and its thread has already ended. The new handle must take
    // over that signalled state, while the flag closes the source in the same call.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), duplicate, GetCurrentProcess(), &second, 0, FALSE,
                                DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
    EXPECT_FALSE(CloseHandle(duplicate)) << "closed by the duplication";
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(second));
}

TEST(Threads, BadArgumentsCreateNothing) {
    // Counted before the semaphore is made, so once that is closed any difference would be a
    // handle left behind by a refused call.
    const size_t handles = openKernelHandleCount();
    HANDLE target = nullptr;
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), semaphore, GetCurrentProcess(), &target, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS)) << "only threads are duplicated";
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), nullptr, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS));
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), nullptr, GetCurrentProcess(), &target, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(target, nullptr);
    CloseHandle(semaphore);
    EXPECT_EQ(openKernelHandleCount(), handles);
}

TEST(Threads, FreeLibraryAndExitThreadUnloadsTheLibraryItRunsInAfterLeavingIt) {
    HMODULE probe = LoadLibraryW(widenText(kExitProbePath, CP_UTF8).c_str());
    ASSERT_NE(probe, nullptr);
    auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(GetProcAddress(probe, "probeThread"));
    ASSERT_NE(start, nullptr);
    // The library's handle is passed as the argument so that the thread can release the library it
    // runs in; the test never frees it itself.
    HANDLE thread = CreateThread(nullptr, 4096, start, probe, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(exitCode(thread), 7u);
    // RTLD_NOLOAD answers a handle if the library is still loaded and never loads it anew, so null
    // proves that it is gone. The thread must have been waited for first.
    EXPECT_EQ(dlopen(kExitProbePath, RTLD_NOW | RTLD_NOLOAD), nullptr);
    CloseHandle(thread);
}

// Exit once went on to the exit-time destructors while a started thread was
// still running between two waits: the module keeper's watchdog then waited
// on a semaphore that a destructor was deleting. Exit now stops each started
// thread at its next wait first. The thread here is busy when exit begins,
// and the object torn down after exit's other handlers must find it stopped.
std::atomic<bool> gExitBegun = false;
std::atomic<bool> gBusy = false;

// Leaves through _Exit, which runs no further handlers, with a code of 3 that the test below can
// tell from the 0 of an orderly exit.
struct TornDownAtExit {
    ~TornDownAtExit() {
        if (gBusy) {
            std::fputs("torn down while a started thread ran\n", stderr);
            std::_Exit(3);
        }
    }
};

[[noreturn]] void exitWhileAStartedThreadIsBusy() {
    static TornDownAtExit tornDown;  // made first: destroyed after exit's other handlers
    // The semaphore and the work are static because the thread goes on using them while exit runs.
    // It also lets the work reach the semaphore without a capture.
    static HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    static std::function<DWORD()> work = [] {
        gBusy = true;
        while (!gExitBegun)
            std::this_thread::yield();
        // Keeps the thread busy for a while after exit has begun, so that an exit which did not
        // wait for it would meet gBusy still set.
        for (int step = 0; step < 10000; ++step)
            std::this_thread::yield();
        gBusy = false;
        // The semaphore is never released: this is the wait at which exit can stop the thread, and
        // gBusy is cleared just before it.
        return WaitForSingleObject(semaphore, INFINITE);
    };
    startThread(work);
    // Exit must not begin before the thread is in its work, or the test would pass without having
    // tried anything.
    while (!gBusy)
        std::this_thread::yield();
    // Registered after the thread started, so it runs before exit stops it.
    std::atexit([] { gExitBegun = true; });
    std::exit(0);
}

TEST(ThreadsDeathTest, ExitStopsAStartedThreadBeforeItTearsDownWhatTheThreadMayUse) {
    // A fresh process: it has no thread but the one it starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, whose exit code is the verdict: 0 passes and the 3 of
    // TornDownAtExit fails. The empty pattern accepts any output.
    EXPECT_EXIT(exitWhileAStartedThreadIsBusy(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
