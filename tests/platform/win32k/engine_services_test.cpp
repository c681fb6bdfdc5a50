/*
 * Drives the engine's debug print, clock, pool and semaphore calls, with win32k hooks to capture
 * text, pin the time, count blocks and refuse memory. A hook stays in force after the call that
 * sets it, so each test that captures, pins or refuses takes that back before it ends. Block
 * counting alone stays on for the whole run.
 */
#include "platform/win32k/debug_print.h"
#include "platform/win32k/engine_memory.h"
#include "platform/win32k/engine_semaphore.h"
#include "platform/win32k/engine_test_hooks.h"
#include "platform/win32k/engine_time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Before any allocation of the program, so every pool block is counted.
const bool kCounting = (win32k::countMemoryBlocks(), true);

void print(const char* prefix, const char* format, ...) {
    // EngDebugPrint takes a va_list, so the variadic arguments are packed here and released only
    // after it returns.
    va_list arguments;
    va_start(arguments, format);
    EngDebugPrint(prefix, format, arguments);
    va_end(arguments);
}

TEST(EngineServices, DebugPrintCanBeCapturedWithItsPrefix) {
    std::string captured;
    win32k::captureDebugPrint([&](std::string_view text) { captured += text; });
    print("drv: ", "%s %lu|", "size", 42ul);
    print("", "%9lu\n", 7ul);
    // Drops the callback while the string it refers to is still alive.
    win32k::captureDebugPrint({});
    EXPECT_EQ(captured, "drv: size 42|        7\n");
}

TEST(EngineServices, TheLocalTimeCanBePinned) {
    win32k::pinLocalTime({2026, 12, 13, 1, 2, 3, 4, 0});
    ENG_TIME_FIELDS time{};
    EngQueryLocalTime(&time);
    win32k::unpinLocalTime();
    EXPECT_EQ(time.usDay, 13);
    EXPECT_EQ(time.usMilliseconds, 4);
    EngQueryLocalTime(&time);
    EXPECT_GE(time.usYear, 2024);
    EXPECT_LT(time.usMilliseconds, 1000);
    EngQueryLocalTime(nullptr);
}

TEST(EngineServices, ThePoolZeroesOnRequestAndRefusesWhenTold) {
    const std::uint64_t live = win32k::liveMemoryBlocks();
    auto* block = static_cast<std::uint8_t*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x41424344));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(block[0] | block[63], 0);
    EXPECT_EQ(win32k::liveMemoryBlocks(), live + 1);
    // One more allocation is granted and the next one gets null, until the hook is stopped.
    win32k::refuseMemoryAfter(1);
    void* granted = EngAllocMem(0, 8, 0);
    EXPECT_NE(granted, nullptr);
    EXPECT_EQ(EngAllocMem(0, 8, 0), nullptr);
    win32k::stopRefusingMemory();
    EngFreeMem(granted);
    EngFreeMem(block);
    EngFreeMem(nullptr);
    EXPECT_EQ(win32k::liveMemoryBlocks(), live);
}

TEST(EngineServices, ASemaphoreIsTakenAgainByItsHolderAndExcludesOthers) {
    HSEMAPHORE semaphore = EngCreateSemaphore();
    ASSERT_NE(semaphore, nullptr);
    EngAcquireSemaphore(semaphore);
    // A lock its holder could not take twice would hang here. Both releases are needed, or the
    // threads below would wait forever.
    EngAcquireSemaphore(semaphore);
    EngReleaseSemaphore(semaphore);
    EngReleaseSemaphore(semaphore);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                EngAcquireSemaphore(semaphore);
                ++counter;
                EngReleaseSemaphore(semaphore);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The counter is a plain long, so 8 threads of 1000 steps reach 8000 dependably only if the
    // semaphore keeps their increments apart.
    EXPECT_EQ(counter, 8000);
    EngDeleteSemaphore(semaphore);
    EngDeleteSemaphore(nullptr);
    void* here = PsGetCurrentThreadId();
    void* there = nullptr;
    std::thread([&] { there = PsGetCurrentThreadId(); }).join();
    EXPECT_NE(here, there);
    EXPECT_EQ(here, PsGetCurrentThreadId());
}

}  // namespace
