#include "kernel/heap.h"
#include "kernel/released_blocks.h"
#include "kernel/runtime.h"

#include "framework/core/sanitized_build.h"
#include "platform/win32k/engine_test_hooks.h"
#include "tests/kernel/runtime_fixture.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;

namespace {

std::uint32_t wordAt(const void* address) {
    std::uint32_t word = 0;
    std::memcpy(&word, address, sizeof word);
    return word;
}

class KernelHeap : public KernelRuntimeTest {};

TEST_F(KernelHeap, BlocksAreAlignedAndGuardedOnBothSides) {
    struct Case {
        std::size_t size;
        std::size_t rearGuardOffset;
    };
    for (const Case c : {Case{0, 4}, Case{3, 4}, Case{4, 4}, Case{5, 5}, Case{16, 16}, Case{4097, 4097}}) {
        SCOPED_TRACE(c.size);
        auto* block = static_cast<std::uint8_t*>(KMMalloc(c.size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(wordAt(block - 4), 0xAAAAAAAAu);
        EXPECT_EQ(wordAt(block + c.rearGuardOffset), 0x55555555u);
        std::memset(block, 0x5A, c.size);
        KMFree(block);
    }
    const KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.frontGuardErrors + counts.rearGuardErrors, 0u);
    EXPECT_EQ(counts.bytesAllocated, 0u);
}

TEST_F(KernelHeap, StatisticsFollowAllocationsAndFrees) {
    void* small = KMMalloc(10);
    void* large = KMMalloc(70000);
    void* medium = KMMalloc(300);
    KMFree(small);
    KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.allocations, 3u);
    EXPECT_EQ(counts.frees, 1u);
    EXPECT_EQ(counts.bytesAllocated, 70300u);
    EXPECT_EQ(counts.highWatermark, 70310u);
    EXPECT_EQ(counts.largestRequest, 70000u);
    EXPECT_EQ(counts.totalAllocated, 70310u);
    EXPECT_EQ(counts.totalFreed, 10u);
    EXPECT_EQ(counts.sizeClasses[0], 0u);    // < 16: freed
    EXPECT_EQ(counts.sizeClasses[5], 1u);    // 256 to 511
    EXPECT_EQ(counts.sizeClasses[13], 1u);   // 64K to 128K
    KMFree(large);
    KMFree(medium);
    KMFree(nullptr);
    counts = KMHeapCounts();
    EXPECT_EQ(counts.frees, 3u);
    EXPECT_EQ(counts.bytesAllocated, 0u);
}

TEST_F(KernelHeap, ReportAndLeakListDescribeTheRunNewestLeakFirst) {
    std::vector<void*> leaked;
    auto* overrunBefore = static_cast<std::uint8_t*>(KMMalloc(8));
    leaked.push_back(KMMalloc(100));
    auto* overrunAfter = static_cast<std::uint8_t*>(KMMalloc(16));
    leaked.push_back(KMMalloc(2000));
    leaked.push_back(KMMalloc(1 << 20));
    overrunBefore[-1] = 0;
    overrunAfter[16] = 0;
    KMFree(overrunBefore);
    KMFree(overrunAfter);
    const std::string freeText = debugText();
    EXPECT_THAT(freeText, HasSubstr("\tFront Watchdog Altered!\n"));
    EXPECT_THAT(freeText, HasSubstr("\tRear Watchdog Altered!  "));
    clearDebugText();
    ASSERT_EQ(stop(), 1);

    const std::string report = debugText();
    const std::string expectedReport =
        "   MallocDebugReport:  counts for malloc/free\n"
        "\tNumber of mallocs made:                      5\n"
        "\tNumber of frees made:                        2\n"
        "\tMemory currently allocated:            1050676\n"
        "\tAllocated memory high watermark:       1050700\n"
        "\tMaximum size requested:                1048576\n"
        "\tTotal of all allocations:              1050700\n"
        "\tTotal of all frees:                         24\n"
        "\n"
        "\t# mallocs of size <    16:         0\n"
        "\t# mallocs of size >=   16:         0\n"
        "\t# mallocs of size >=   32:         0\n"
        "\t# mallocs of size >=   64:         1\n"
        "\t# mallocs of size >=  128:         0\n"
        "\t# mallocs of size >=  256:         0\n"
        "\t# mallocs of size >=  512:         0\n"
        "\t# mallocs of size >=   1K:         1\n"
        "\t# mallocs of size >=   2K:         0\n"
        "\t# mallocs of size >=   4K:         0\n"
        "\t# mallocs of size >=   8K:         0\n"
        "\t# mallocs of size >=  16K:         0\n"
        "\t# mallocs of size >=  32K:         0\n"
        "\t# mallocs of size >=  64K:         0\n"
        "\t# mallocs of size >= 128K:         0\n"
        "\t# mallocs of size >= 256K:         0\n"
        "\t# mallocs of size >= 512K:         0\n"
        "\t# mallocs of size >= 1M  :         1\n"
        "\n"
        "\tWatchdog errors - front:      1\n"
        "\tWatchdog errors - rear:       1\n"
        "\n"
        "\tAverage allocation size: 210140\n"
        "\tNOT Resetting counts!\n"
        " Displaying memory leak data!\n";
    ASSERT_EQ(report.substr(0, expectedReport.size()), expectedReport);
    EXPECT_THAT(report.substr(expectedReport.size()), ::testing::MatchesRegex("--Leak 0: Address [0-9A-F]+, Size 1048576\n"
                                                                              "--Leak 1: Address [0-9A-F]+, Size 2000\n"
                                                                              "--Leak 2: Address [0-9A-F]+, Size 100\n"));

    // The leaked blocks go back to the pool through a new run; the list
    // links they still carry lead only to one another.
    ASSERT_EQ(KMRuntimeStart(nullptr, 0), 1);
    for (auto it = leaked.rbegin(); it != leaked.rend(); ++it)
        KMFree(*it);
    KMRuntimeStop();
}

TEST_F(KernelHeap, ARunWithoutAllocationsReportsOnlyTheHeadingAndNoLeaks) {
    ASSERT_EQ(stop(), 1);
    EXPECT_EQ(debugText(),
              "   MallocDebugReport:  counts for malloc/free\n"
              " Displaying memory leak data!\n"
              "Tail of linked memory list is NULL!\n");
}

TEST_F(KernelHeap, FreeingBlocksInAnyOrderKeepsTheLiveListWhole) {
    void* oldest = KMMalloc(1);
    void* middle = KMMalloc(2);
    void* newest = KMMalloc(3);
    KMFree(newest);
    void* again = KMMalloc(4);
    KMFree(middle);
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    EXPECT_THAT(debugText(), ::testing::ContainsRegex("--Leak 0: Address [0-9A-F]+, Size 4\n"
                                                      "--Leak 1: Address [0-9A-F]+, Size 1\n$"));
    ASSERT_EQ(KMRuntimeStart(nullptr, 0), 1);
    KMFree(again);
    KMFree(oldest);
    KMRuntimeStop();
    // Every pool block, the exit table's too, went back.
    EXPECT_EQ(win32k::liveMemoryBlocks(), 0u);
}

// A static that goes when the module unloads releases its block after the
// runtime stopped and reported: the block is past the report, but it goes
// back to the pool, and the leaked blocks it linked keep whole links.
TEST_F(KernelHeap, ABlockReleasedAfterStopGoesBackToThePool) {
    void* oldest = KMMalloc(1);
    void* middle = KMMalloc(2);
    void* newest = KMMalloc(3);
    ASSERT_EQ(stop(), 1);
    const std::uint64_t poolBlocks = win32k::liveMemoryBlocks();
    KMFree(middle);
    EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks - 1);
    ASSERT_EQ(start(), 1);
    KMFree(oldest);
    KMFree(newest);
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    EXPECT_THAT(debugText(), HasSubstr("Tail of linked memory list is NULL!\n"));
    EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks - 3);
}

__attribute__((noinline)) void* allocateHere() {
    return KMOperatorNew(48);
}

/// The caller addresses of the leak list, newest first.
std::vector<std::uintptr_t> leakAddresses(const std::string& report) {
    std::vector<std::uintptr_t> addresses;
    for (std::size_t at = report.find("Address "); at != std::string::npos; at = report.find("Address ", at + 1))
        addresses.push_back(std::stoull(report.substr(at + 8), nullptr, 16));
    return addresses;
}

// An operator that reaches the heap through a helper hands on its own
// caller; the operator called directly records the code that called it.
TEST_F(KernelHeap, TheLeakListNamesTheCodeThatCalledTheOperator) {
    void* direct = allocateHere();
    void* handedOn = KMOperatorNew(16, reinterpret_cast<void*>(std::uintptr_t{0x1234ABC0}));
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    const std::vector<std::uintptr_t> callers = leakAddresses(debugText());
    ASSERT_EQ(callers.size(), 2u) << debugText();
    EXPECT_EQ(callers[0], 0x1234ABC0u);
    const auto here = reinterpret_cast<std::uintptr_t>(&allocateHere);
    EXPECT_GT(callers[1], here);
    EXPECT_LT(callers[1], here + 64);
    ASSERT_EQ(start(), 1);
    KMOperatorDelete(handedOn);
    KMOperatorDelete(direct);
}

// A thread's release may be finished by a later call of the heap; whoever
// reads the figures or stops the runtime sees every release that returned,
// whichever thread made it and whether or not that thread still runs.
TEST_F(KernelHeap, ReleasesOnOtherThreadsCountAtOnceAndLeaveOnlyTrueLeaks) {
    constexpr int kThreads = 6;
    std::vector<void*> fromMain;
    for (int t = 0; t < kThreads; ++t)
        fromMain.push_back(KMMalloc(static_cast<std::size_t>(100 + t)));
    std::vector<void*> fromThreads(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            KMFree(fromMain[t]);
            fromThreads[t] = KMMalloc(static_cast<std::size_t>(1000 + t));
            void* own = KMMalloc(8);
            KMFree(own);
        });
    }
    for (auto& thread : threads)
        thread.join();
    KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.allocations, static_cast<std::uint32_t>(3 * kThreads));
    EXPECT_EQ(counts.frees, static_cast<std::uint32_t>(2 * kThreads));
    EXPECT_EQ(counts.bytesAllocated, static_cast<std::uint32_t>(1000 * kThreads + 15));
    for (int t = 0; t < kThreads - 1; ++t)
        KMFree(fromThreads[t]);
    counts = KMHeapCounts();
    EXPECT_EQ(counts.frees, static_cast<std::uint32_t>(3 * kThreads - 1));
    EXPECT_EQ(counts.bytesAllocated, static_cast<std::uint32_t>(1000 + kThreads - 1));
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    EXPECT_THAT(debugText(), ::testing::ContainsRegex(" Displaying memory leak data!\n"
                                                      "--Leak 0: Address [0-9A-F]+, Size 1005\n$"));
    ASSERT_EQ(KMRuntimeStart(nullptr, 0), 1);
    KMFree(fromThreads[kThreads - 1]);
    KMRuntimeStop();
    EXPECT_EQ(win32k::liveMemoryBlocks(), 0u);
}

// A whole block released goes to the next request of its size: counted as
// freed and allocated again, with fresh guards, and named in the leak list
// by the code that asked for it the second time.
TEST_F(KernelHeap, AReleasedBlockServesTheNextRequestOfItsSizeAsANewBlock) {
    if (kAddressSanitizedBuild)
        GTEST_SKIP() << "an address-sanitized build gives every block back at once";
    auto* first = static_cast<std::uint8_t*>(KMOperatorNew(40, reinterpret_cast<void*>(std::uintptr_t{0x1000})));
    std::memset(first, 0x5A, 40);
    KMOperatorDelete(first);
    const std::uint64_t poolBlocks = win32k::liveMemoryBlocks();
    auto* second = static_cast<std::uint8_t*>(KMOperatorNew(44, reinterpret_cast<void*>(std::uintptr_t{0x2000})));
    ASSERT_EQ(second, first);
    EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks);
    EXPECT_EQ(wordAt(second - 4), 0xAAAAAAAAu);
    EXPECT_EQ(wordAt(second + 44), 0x55555555u);
    const KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.allocations, 2u);
    EXPECT_EQ(counts.frees, 1u);
    EXPECT_EQ(counts.bytesAllocated, 44u);
    EXPECT_EQ(counts.sizeClasses[1], 0u);   // 16 to 31: the first, freed
    EXPECT_EQ(counts.sizeClasses[2], 1u);   // 32 to 63: the second
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    EXPECT_THAT(debugText(), HasSubstr("\tMemory currently allocated:                 44\n"));
    EXPECT_EQ(leakAddresses(debugText()), std::vector<std::uintptr_t>{0x2000});
    ASSERT_EQ(start(), 1);
    KMOperatorDelete(second);
}

// Releasing a block twice would give it to two owners; the second release
// is counted and traced, and changes nothing else.
TEST_F(KernelHeap, ASecondReleaseOfABlockIsCountedAndGivesItOutOnlyOnce) {
    void* block = KMMalloc(24);
    KMFree(block);
    KMFree(block);
    EXPECT_THAT(debugText(), HasSubstr("\tBlock released twice!\n"));
    void* first = KMMalloc(24);
    void* second = KMMalloc(24);
    EXPECT_NE(first, second);
    KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.frees, 1u);
    EXPECT_EQ(counts.doubleReleases, 1u);
    EXPECT_EQ(counts.bytesAllocated, 48u);
    KMFree(first);
    KMFree(second);
    counts = KMHeapCounts();
    EXPECT_EQ(counts.bytesAllocated, 0u);
    EXPECT_EQ(counts.frontGuardErrors + counts.rearGuardErrors, 0u);
}

// A block that went back to the pool at its first release is no longer the
// heap's to read: the second release is refused all the same, without
// touching it, whether the block was kept or not.
TEST_F(KernelHeap, ASecondReleaseIsRefusedWhereverTheFirstSentTheBlock) {
    // 476 bytes take 512 pool bytes with header and rear guard: 2048 of
    // them fill the kept lists to the last byte.
    constexpr std::size_t kFillerSize = 476;
    constexpr std::size_t kFillers = KMReleasedBlocks::kMostKeptBytes / 512;
    struct Case {
        std::size_t size;
        bool listsFull;
        bool kept;   // where the first release sends the block
    };
    for (const Case c : {Case{24, false, true}, Case{500, false, true}, Case{1000, false, false},
                         Case{24, true, false}, Case{500, true, false}, Case{1000, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.size << (c.listsFull ? " with the kept lists full" : ""));
        std::vector<void*> fillers;
        for (std::size_t i = 0; c.listsFull && i < kFillers; ++i)
            fillers.push_back(KMMalloc(kFillerSize));
        for (void* filler : fillers)
            KMFree(filler);
        const std::uint64_t poolBlocks = win32k::liveMemoryBlocks();
        void* block = KMMalloc(c.size);
        ASSERT_NE(block, nullptr);
        KMFree(block);
        const bool kept = c.kept && !kAddressSanitizedBuild;
        EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks + (kept ? 1 : 0));
        clearDebugText();
        KMFree(block);
        EXPECT_EQ(debugText(), "\tBlock released twice!\n");
        EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks + (kept ? 1 : 0));
        const KMHeapStatistics counts = KMHeapCounts();
        EXPECT_EQ(counts.frees, fillers.size() + 1);
        EXPECT_EQ(counts.doubleReleases, 1u);
        EXPECT_EQ(counts.bytesAllocated, 0u);
        void* first = KMMalloc(c.size);
        void* second = KMMalloc(c.size);
        EXPECT_NE(first, second);
        KMFree(first);
        KMFree(second);
        EXPECT_EQ(KMHeapCounts().frontGuardErrors + KMHeapCounts().rearGuardErrors, 0u);
        ASSERT_EQ(stop(), 1);
        ASSERT_EQ(start(), 1);
    }
}

// A block with damaged guards cannot be trusted to fit its size's list: it
// goes back to the pool, and the next request gets a block of its own.
TEST_F(KernelHeap, ADamagedBlockGoesBackToThePool) {
    auto* overrun = static_cast<std::uint8_t*>(KMMalloc(16));
    const std::uint64_t poolBlocks = win32k::liveMemoryBlocks();
    overrun[16] = 0;
    KMFree(overrun);
    EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks - 1);
    EXPECT_EQ(KMHeapCounts().rearGuardErrors, 1u);
    void* next = KMMalloc(16);
    EXPECT_EQ(wordAt(static_cast<std::uint8_t*>(next) + 16), 0x55555555u);
    KMFree(next);
}

// Kept blocks are memory the pool may need: a refusing pool gets them back
// before the request fails, and runtime stop gives back the rest.
TEST_F(KernelHeap, KeptBlocksGoBackWhenThePoolRefusesAndAtStop) {
    if (kAddressSanitizedBuild)
        GTEST_SKIP() << "an address-sanitized build keeps no blocks";
    const std::uint64_t before = win32k::liveMemoryBlocks();
    KMFree(KMMalloc(100));
    KMFree(KMMalloc(200));
    EXPECT_EQ(win32k::liveMemoryBlocks(), before + 2);
    win32k::refuseMemoryAfter(0);
    EXPECT_EQ(KMMalloc(3000), nullptr);
    win32k::stopRefusingMemory();
    EXPECT_EQ(win32k::liveMemoryBlocks(), before);
    KMFree(KMMalloc(100));
    ASSERT_EQ(stop(), 1);
    // Every pool block, the exit table's too, went back.
    EXPECT_EQ(win32k::liveMemoryBlocks(), 0u);
    ASSERT_EQ(start(), 1);
}

int gHandlerCalls = 0;
void* gReserve = nullptr;

int releaseReserve(std::size_t) {
    ++gHandlerCalls;
    KMFree(gReserve);
    gReserve = nullptr;
    win32k::refuseMemoryAfter(1);
    return 1;
}

int giveUp(std::size_t) {
    ++gHandlerCalls;
    KMSetNewHandler(nullptr);
    return 0;
}

TEST_F(KernelHeap, OperatorNewRetriesThroughAHandlerThatFreesAReserve) {
    gHandlerCalls = 0;
    gReserve = KMMalloc(4096);
    EXPECT_EQ(KMSetNewHandler(releaseReserve), nullptr);
    win32k::refuseMemoryAfter(0);
    void* block = KMOperatorNew(64);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(gHandlerCalls, 1);
    EXPECT_THAT(debugText(), HasSubstr("Memory allocation failed in malloc; size = 64."));
    win32k::stopRefusingMemory();
    EXPECT_EQ(KMSetNewHandler(nullptr), releaseReserve);
    KMOperatorDelete(block);
    KMOperatorDelete(nullptr);
}

TEST_F(KernelHeap, OperatorNewWithoutAHandlerAnswersNullWhenThePoolRefuses) {
    win32k::refuseMemoryAfter(0);
    EXPECT_EQ(KMOperatorNew(8), nullptr);
    EXPECT_EQ(KMMalloc(8), nullptr);
    EXPECT_EQ(KMHeapCounts().allocations, 0u);
}

TEST_F(KernelHeap, SizesNearFourGigabytesAreRefusedBeforeThePool) {
    constexpr std::size_t kLargestBlock = 0xFFFFFFFFu - 32 - 4;
    struct Case {
        std::size_t size;
        int handlerCalls;   // 1 when the request reached the (refusing) pool
    };
    for (const Case c : {Case{kLargestBlock, 1}, Case{kLargestBlock + 1, 0}, Case{0xFFFFFFF0u, 0},
                         Case{0xFFFFFFFFu, 0}, Case{std::size_t{1} << 32, 0}, Case{(std::size_t{1} << 32) + 8, 0},
                         Case{std::numeric_limits<std::size_t>::max(), 0}}) {
        SCOPED_TRACE(c.size);
        gHandlerCalls = 0;
        win32k::refuseMemoryAfter(0);
        KMSetNewHandler(giveUp);
        EXPECT_EQ(KMOperatorNew(c.size), nullptr);
        EXPECT_EQ(gHandlerCalls, c.handlerCalls);
        win32k::stopRefusingMemory();
        if (c.handlerCalls == 0) {
            EXPECT_EQ(KMMalloc(c.size), nullptr);
        }
        KMSetNewHandler(nullptr);
    }
    const KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.bytesAllocated, 0u);
    EXPECT_EQ(counts.largestRequest, 0u);
}

TEST(KernelHeapStopped, AllocatesNothingOutsideARun) {
    EXPECT_EQ(KMMalloc(16), nullptr);
    EXPECT_EQ(KMOperatorNew(16), nullptr);
    KMFree(nullptr);
}

}  // namespace
