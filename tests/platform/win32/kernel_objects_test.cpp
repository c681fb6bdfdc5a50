#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/semaphore.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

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
