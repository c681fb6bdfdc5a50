#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/mutex.h"
#include "platform/win32/semaphore.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

TEST(Semaphore, ASecondWaitFromTheSameThreadDoesNotPass) {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST(Semaphore, AWaiterPassesOnceTheHolderReleases) {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    std::atomic<bool> passed = false;
    std::thread waiter([&] {
        WaitForSingleObject(semaphore, INFINITE);
        passed = true;
    });
    EXPECT_FALSE(passed);
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    waiter.join();
    EXPECT_TRUE(passed);
    CloseHandle(semaphore);
}

TEST(Semaphore, ReleasingPastTheMaximumFails) {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    LONG previous = -1;
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, -1);
    CloseHandle(semaphore);
}

TEST(Mutex, ItsOwnerMayTakeItAgainAndOnlyTheOwnerReleasesIt) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 10), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    other.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    std::thread now([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
    });
    now.join();
    CloseHandle(mutex);
}

TEST(Mutex, HandlesToOneNameAreOneMutex) {
    TemporaryRoot root;
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Shared");
    HANDLE second = CreateMutexW(nullptr, FALSE, u"shared");
    ASSERT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "the owner takes it again";
    std::thread other([&] { EXPECT_EQ(WaitForSingleObject(second, 10), WAIT_TIMEOUT); });
    other.join();
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(ReleaseMutex(first));
    CloseHandle(first);
    CloseHandle(second);
}

/// Runs `body` in a child process and answers its exit status.
template <class Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Mutex, ANamedMutexHeldInOneProcessKeepsAnotherOutUntilItsHolderDies) {
    TemporaryRoot root;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Printer data");
    EXPECT_EQ(inChild([] {
                  HANDLE mine = CreateMutexW(nullptr, FALSE, u"Printer data");
                  return WaitForSingleObject(mine, 20) == WAIT_TIMEOUT ? 0 : 1;
              }),
              0);
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(inChild([] {
                  HANDLE mine = CreateMutexW(nullptr, FALSE, u"Printer data");
                  return WaitForSingleObject(mine, 0) == WAIT_OBJECT_0 && ReleaseMutex(mine) ? 0 : 1;
              }),
              0);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        HANDLE mine = CreateMutexW(nullptr, TRUE, u"Printer data");
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(mine ? 0 : 1);
    }
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    close(ready[0]);
    close(ready[1]);
    CloseHandle(mutex);
}

TEST(KernelHandles, ClosedOrUnknownHandlesFail) {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    ASSERT_TRUE(CloseHandle(semaphore));
    EXPECT_FALSE(CloseHandle(semaphore));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_FAILED);
    EXPECT_EQ(CreateSemaphoreW(nullptr, 2, 1, nullptr), nullptr);
}

TEST(Files, DispositionsDecideWhetherAFileIsCreated) {
    TemporaryRoot root;
    const std::u16string path = widenText(root.path().string(), CP_UTF8) + u"\\new.tmp";
    EXPECT_EQ(CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(created));
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    HANDLE opened = CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE);
    CloseHandle(opened);
}

}  // namespace
