#include "framework/settings/capabilities.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Capabilities, SettingABitBeyondTheCountGrowsTheSet) {
    GCapabilities capabilities(136, 8);
    EXPECT_FALSE(capabilities.isSet(8));
    capabilities.set(8);
    EXPECT_EQ(capabilities.size(), 9u);
    EXPECT_TRUE(capabilities.isSet(8));
    capabilities.set(100);
    EXPECT_EQ(capabilities.size(), 101u);
    EXPECT_EQ(capabilities.count(), 2u);
    EXPECT_FALSE(capabilities.isSet(99));
}

TEST(Capabilities, ClearingABitBeyondTheCountDoesNothing) {
    GCapabilities capabilities(136, 8, 3);
    capabilities.clear(20);
    EXPECT_EQ(capabilities.size(), 8u);
    EXPECT_TRUE(capabilities.isSet(3));
    capabilities.clear(3);
    EXPECT_EQ(capabilities.count(), 0u);
}

TEST(Capabilities, TheLastNumberIsNoBit) {
    GCapabilities capabilities(136, 8);
    capabilities.set(0xFFFFFFFF);
    EXPECT_EQ(capabilities.size(), 8u);
    EXPECT_FALSE(capabilities.isSet(0xFFFFFFFF));
}

TEST(Capabilities, ListQueries) {
    const DWORD set[] = {1, 4, 10};
    GCapabilities capabilities(127, 8, set, 3);
    EXPECT_EQ(capabilities.size(), 11u);
    EXPECT_EQ(capabilities.count(), 3u);

    const DWORD someSet[] = {0, 4}, noneSet[] = {0, 2, 30}, beyond[] = {1, 11};
    const struct {
        const char* what;
        const DWORD* bits;
        WORD length;
        bool all, any, inRange;
    } cases[] = {
        {"empty list", nullptr, 0, true, false, true},
        {"all set", set, 3, true, true, true},
        {"some set", someSet, 2, false, true, true},
        {"none set, one beyond", noneSet, 3, false, false, false},
        {"set and beyond", beyond, 2, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capabilities.allSet(c.bits, c.length), c.all);
        EXPECT_EQ(capabilities.anySet(c.bits, c.length), c.any);
        EXPECT_EQ(capabilities.allInRange(c.bits, c.length), c.inRange);
    }

    const DWORD clearing[] = {4, 50};
    capabilities.clearList(clearing, 2);
    EXPECT_FALSE(capabilities.isSet(4));
    EXPECT_EQ(capabilities.size(), 11u);
    const DWORD growing[] = {2, 40, 5};
    capabilities.setList(growing, 3);
    EXPECT_EQ(capabilities.size(), 41u);
    EXPECT_EQ(capabilities.count(), 5u);
}

TEST(Capabilities, EqualityComparesCountAndBits) {
    const GCapabilities a(1, 16, 3), same(1, 16, 3), otherBit(1, 16, 4), otherCount(1, 17, 3),
        otherId(2, 16, 3);
    EXPECT_TRUE(a.equalContents(&same));
    EXPECT_FALSE(a.equalContents(&otherBit));
    EXPECT_FALSE(a.equalContents(&otherCount));
    EXPECT_FALSE(a.equalContents(&otherId));
}

TEST(Capabilities, AStoredSetOfNoBitsLeavesTheSetAsItWas) {
    const GCapabilities none(136, 0);
    EXPECT_EQ(restoreFromBytes<GCapabilities>(storeToBytes(&none))->size(), 0u);

    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    none.saveGuts(out);
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    GCapabilities existing(136, 8, 2);
    existing.restoreGuts(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(existing.size(), 8u);
    EXPECT_TRUE(existing.isSet(2));
}

}  // namespace
