/*
 * Tests the per-thread values kept under a key and the heap accounting behind them. A value is set
 * once, read any number of times and taken to empty the key again. After the last take the heap
 * counts must be back at zero, which shows that a thread's record does not outlive its values. The
 * thread tests gather results in locals of the test body and read them only after the join.
 */
#include "kernel/heap.h"
#include "kernel/thread_local_storage.h"

#include "tests/kernel/runtime_fixture.h"

#include <cstdint>
#include <thread>
#include <vector>

namespace {

class KernelThreadLocal : public KernelRuntimeTest {};

// Makes a recognisable pointer from a small number; it is only compared and must not be
// dereferenced.
void* tag(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

TEST_F(KernelThreadLocal, ASecondSetKeepsTheFirstValueUntilTaken) {
    const std::uint32_t key = KMThreadLocalKey();
    const std::uint32_t other = KMThreadLocalKey();
    EXPECT_NE(key, 0u);
    EXPECT_NE(key, other);
    EXPECT_EQ(KMThreadLocalGet(key), nullptr);
    EXPECT_EQ(KMThreadLocalSet(key, tag(1)), 1);
    // A set on a filled key answers 0 and is dropped, so the get below still finds 1, not 2.
    EXPECT_EQ(KMThreadLocalSet(key, tag(2)), 0);
    EXPECT_EQ(KMThreadLocalSet(other, tag(3)), 1);
    EXPECT_EQ(KMThreadLocalGet(key), tag(1));
    EXPECT_EQ(KMThreadLocalTake(key), tag(1));
    EXPECT_EQ(KMThreadLocalGet(key), nullptr);
    EXPECT_EQ(KMThreadLocalTake(key), nullptr);
    EXPECT_EQ(KMThreadLocalGet(other), tag(3));
    EXPECT_EQ(KMThreadLocalTake(other), tag(3));
    // The thread's record went with its last value.
    EXPECT_EQ(KMHeapCounts().bytesAllocated, 0u);
}

TEST_F(KernelThreadLocal, ValuesOfOneKeyStayApartBetweenThreads) {
    const std::uint32_t key = KMThreadLocalKey();
    ASSERT_EQ(KMThreadLocalSet(key, tag(100)), 1);
    // Starts as something other than null, so that a null afterwards proves the other thread
    // looked and found nothing.
    void* seenElsewhere = tag(1);
    std::thread([&] {
        seenElsewhere = KMThreadLocalGet(key);
        EXPECT_EQ(KMThreadLocalSet(key, tag(200)), 1);
        EXPECT_EQ(KMThreadLocalTake(key), tag(200));
    }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(KMThreadLocalTake(key), tag(100));
}

// Eight threads share keys, the live-block list and the statistics at once;
// the thread sanitizer run of this program checks that nothing races.
TEST_F(KernelThreadLocal, EightThreadsKeepTheirOwnValuesAndTheHeapBalanced) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back(KMThreadLocalKey());
    // One slot per thread, written by that thread alone and read after the joins, so no lock is
    // needed.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Sizes run from 16 to 915 bytes and differ by round and thread, so the blocks
                // fall into several size classes.
                void* block = KMOperatorNew(static_cast<std::size_t>(16 + (round * 37 + t) % 900));
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    // The value tells thread, round and key apart for the check that follows:
                    // thread 2 in round 5 stores 3051 under key 1. A set answers 1 only if the
                    // take of the round before emptied the key.
                    void* const mine = tag(static_cast<std::uintptr_t>((t + 1) * 1000 + round * 10 + k));
                    if (KMThreadLocalSet(keys[k], mine) != 1)
                        ++mismatches[t];
                }
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    void* const mine = tag(static_cast<std::uintptr_t>((t + 1) * 1000 + round * 10 + k));
                    if (KMThreadLocalGet(keys[k]) != mine || KMThreadLocalTake(keys[k]) != mine)
                        ++mismatches[t];
                }
                KMOperatorDelete(block);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    const KMHeapStatistics counts = KMHeapCounts();
    EXPECT_EQ(counts.allocations, counts.frees);
    EXPECT_EQ(counts.bytesAllocated, 0u);
    EXPECT_EQ(counts.totalAllocated, counts.totalFreed);
    for (std::uint32_t live : counts.sizeClasses)
        EXPECT_EQ(live, 0u);
}

}  // namespace
