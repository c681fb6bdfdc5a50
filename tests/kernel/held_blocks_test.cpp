// The table of held pool blocks against a standard set, over random adds and
// removes. The addresses come in families alike in their low 44 bits, which
// a multiplicative hash of a small table sends to one slot, so runs of
// collisions form, wrap past the table's end and are cut by removals in
// their middle; the table grows far past its inline slots and shrinks back.
// The addresses are never read.
#include "kernel/held_blocks.h"

#include "platform/win32k/engine_test_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int kFamilies = 96;
constexpr int kFamilySize = 16;
constexpr std::uintptr_t kFamilyStep = std::uintptr_t{1} << 44;
/// The blocks a round holds before its filling stops: a table at most half
/// full has grown three times past its 256 inline slots by then.
constexpr std::size_t kMostHeld = 600;

/// Pool-aligned addresses, `kFamilySize` in each family.
std::vector<const void*> collidingAddresses(std::mt19937& random) {
    std::uniform_int_distribution<std::uintptr_t> low(1, (kFamilyStep >> 4) - 1);
    std::vector<const void*> addresses;
    for (int family = 0; family < kFamilies; ++family) {
        const std::uintptr_t base = low(random) << 4;
        for (int member = 0; member < kFamilySize; ++member)
            addresses.push_back(reinterpret_cast<const void*>(base + member * kFamilyStep));
    }
    return addresses;
}

void expectSameMembers(const KMHeldBlocks& table, const std::set<const void*>& expected,
                       const std::vector<const void*>& addresses) {
    for (const void* address : addresses)
        ASSERT_EQ(table.holds(address), expected.count(address) == 1) << address;
}

/// The table beside a standard set, each change made to both and checked at
/// the address it touched, every member checked now and then.
class Mirrored {
public:
    explicit Mirrored(const std::vector<const void*>& addresses) : fAddresses(addresses) {}

    void change(const void* address, bool add) {
        if (add) {
            ASSERT_TRUE(fTable->add(address));
            fExpected.insert(address);
        } else {
            fTable->remove(address);
            fExpected.erase(address);
        }
        ASSERT_EQ(fTable->holds(address), add) << address;
        if (++fChanges % 499 == 0)
            check();
    }
    void check() const { expectSameMembers(*fTable, fExpected, fAddresses); }
    std::size_t size() const { return fExpected.size(); }

private:
    const std::vector<const void*>& fAddresses;
    const std::unique_ptr<KMHeldBlocks> fTable = std::make_unique<KMHeldBlocks>();
    std::set<const void*> fExpected;
    int fChanges = 0;
};

// Each round fills the table far past its inline slots (three adds
// to one remove, an address added again or removed unheld alike), churns
// it (one add to three removes), then empties it in a random order, when
// it gives its grown slots back to the pool.
TEST(HeldBlocks, RandomAddsAndRemovesOfCollidingAddressesAgreeWithASet) {
    std::mt19937 random(20261215);
    const std::vector<const void*> addresses = collidingAddresses(random);
    std::uniform_int_distribution<std::size_t> pick(0, addresses.size() - 1);
    const std::uint64_t poolBlocks = win32k::liveMemoryBlocks();
    Mirrored table(addresses);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::bernoulli_distribution mostlyAdds(0.75);
        while (table.size() < kMostHeld && !::testing::Test::HasFatalFailure())
            table.change(addresses[pick(random)], mostlyAdds(random));
        EXPECT_GT(win32k::liveMemoryBlocks(), poolBlocks) << "the table grew into the pool";
        std::bernoulli_distribution mostlyRemoves(0.25);
        for (int i = 0; i < 4000 && !::testing::Test::HasFatalFailure(); ++i)
            table.change(addresses[pick(random)], mostlyRemoves(random));
        table.check();
        std::vector<const void*> order = addresses;
        std::shuffle(order.begin(), order.end(), random);
        for (const void* address : order)
            table.change(address, false);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        table.check();
        EXPECT_EQ(win32k::liveMemoryBlocks(), poolBlocks) << "an empty table keeps no pool block";
    }
}

// Half the inline slots fill before the table must grow.
TEST(HeldBlocks, AnAddThePoolRefusesRoomForFailsAndKeepsWhatWasHeld) {
    std::mt19937 random(7);
    const std::vector<const void*> addresses = collidingAddresses(random);
    const auto table = std::make_unique<KMHeldBlocks>();
    std::size_t held = 0;
    win32k::refuseMemoryAfter(0);
    while (held < addresses.size() && table->add(addresses[held]))
        ++held;
    win32k::stopRefusingMemory();
    EXPECT_EQ(held, 128u);
    const std::set<const void*> expected(addresses.begin(), addresses.begin() + static_cast<std::ptrdiff_t>(held));
    expectSameMembers(*table, expected, addresses);
    ASSERT_TRUE(table->add(addresses[held]));
    EXPECT_TRUE(table->holds(addresses[held]));
    for (const void* address : addresses)
        table->remove(address);
    expectSameMembers(*table, {}, addresses);
}

}  // namespace
