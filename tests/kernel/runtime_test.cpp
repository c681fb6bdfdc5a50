/*
 * Tests the runtime's start and stop, its exit list and its random numbers. Numbered recorder
 * functions append to one global list, whose order is then compared with the order expected. Exit
 * functions run at the stop, last registered first, and initialisers at the start, in table order.
 */
#include "kernel/exit_list.h"
#include "kernel/random.h"
#include "kernel/runtime.h"

#include "platform/win32k/engine_test_hooks.h"
#include "tests/kernel/runtime_fixture.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// Plain functions have no other place to leave their number, so a test that reads the list clears
// it first.
std::vector<int> gCalls;

// Exit functions take no argument, so the number has to be part of the function itself.
template <int N>
void record() {
    gCalls.push_back(N);
}

template <int... N>
constexpr std::array<KMExitFunction, sizeof...(N)> recorders(std::integer_sequence<int, N...>) {
    return {record<N>...};
}

constexpr auto kRecorders = recorders(std::make_integer_sequence<int, 40>());

class KernelExitList : public KernelRuntimeTest {};

TEST_F(KernelExitList, RunsEveryRegistrationLastFirstAcrossTableGrowth) {
    gCalls.clear();
    for (KMExitFunction f : kRecorders)
        ASSERT_EQ(KMAtExit(f), 0);
    ASSERT_EQ(stop(), 1);
    std::vector<int> expected;
    for (int i = static_cast<int>(kRecorders.size()) - 1; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(gCalls, expected);
}

TEST_F(KernelExitList, ARegistrationThatCannotGrowTheTableIsRefusedAndNotRun) {
    gCalls.clear();
    // Registered until one needs a new table, which the pool refuses.
    int registered = 0;
    // Memory is refused from the first request on, so registrations succeed only while the present
    // table has room. The bound of 100 ends the loop should that never happen.
    win32k::refuseMemoryAfter(0);
    while (registered < 100 && KMAtExit(kRecorders[static_cast<std::size_t>(registered % 40)]) == 0)
        ++registered;
    win32k::stopRefusingMemory();
    EXPECT_LT(registered, 40);
    EXPECT_EQ(KMAtExit(record<39>), 0);
    ASSERT_EQ(stop(), 1);
    // The refused registration must not have run: only the accepted ones and the late 39 count,
    // with 39 first and 0 last.
    ASSERT_EQ(gCalls.size(), static_cast<std::size_t>(registered) + 1);
    EXPECT_EQ(gCalls.front(), 39);
    EXPECT_EQ(gCalls.back(), 0);
}

TEST(KernelExitListStopped, RefusesRegistrationsOutsideARun) {
    EXPECT_EQ(KMAtExit(record<0>), -1);
}

TEST(KernelRuntime, RunsTheInitialiserTableInOrderSkippingEmptyEntries) {
    gCalls.clear();
    const KMInitialiser table[] = {record<3>, nullptr, record<1>, record<2>};
    ASSERT_EQ(KMRuntimeStart(table, std::size(table)), 1);
    EXPECT_EQ(gCalls, (std::vector<int>{3, 1, 2}));
    win32k::captureDebugPrint([](std::string_view) {});
    EXPECT_EQ(KMRuntimeStop(), 1);
    win32k::captureDebugPrint({});
}

TEST(KernelRandom, FollowsTheGeneratorFromASeedMadeOfTheClock) {
    struct Case {
        // The second seed is day 13 shifted left by 27, hour 1 by 22, minute 2 by 16 and second 3
        // by 10, plus 4 milliseconds: 0x68000000 + 0x400000 + 0x20000 + 0xC00 + 4. Year and month
        // do not enter, as the first case gives 1.
        ENG_TIME_FIELDS time;
        std::vector<int> values;
    };
    // Seed 1 (only the millisecond set), then day 13, 01:02:03.004, whose
    // seed is 0x68420C04.
    const Case cases[] = {
        {{2026, 12, 0, 0, 0, 0, 1, 0}, {346, 130, 10982}},
        {{2026, 12, 13, 1, 2, 3, 4, 0}, {29373, 30273, 17126}},
    };
    for (const Case& c : cases) {
        win32k::pinLocalTime(c.time);
        KMSeedRandom();
        std::vector<int> values;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            values.push_back(KMRandom());
        EXPECT_EQ(values, c.values);
    }
    win32k::unpinLocalTime();
}

}  // namespace
