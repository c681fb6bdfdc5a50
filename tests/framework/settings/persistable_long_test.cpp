/*
 * Exercises two integer keys over the same 32 bits, one ordered as signed and the other as
 * unsigned. Within a class compareTo goes by value; between classes it falls back to addresses.
 * isEqual looks at the value alone, while equalContents also wants the same id.
 */
#include "framework/settings/persistable_long.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

TEST(PersistableLong, OrdersSignedOrUnsignedByClass) {
    const struct {
        DWORD bits, otherBits;
        int signedOrder, unsignedOrder;
    } cases[] = {
        {1, 1, 0, 0},
        {1, 2, -1, -1},
        {1, 0xFFFFFFFF, 1, -1},  // 1 against -1 and against the largest unsigned value
        {0x80000000, 0x7FFFFFFF, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " against " << c.otherBits);
        // One pair of bit patterns feeds both classes: 0x80000000 is the smallest signed number
        // and so comes before 0x7FFFFFFF, but as unsigned it comes after it.
        const GPersistableLong a(static_cast<LONG>(c.bits)), b(static_cast<LONG>(c.otherBits));
        const GPersistableULong ua(c.bits), ub(c.otherBits);
        EXPECT_EQ(a.compareTo(&b), c.signedOrder);
        EXPECT_EQ(b.compareTo(&a), -c.signedOrder);
        EXPECT_EQ(ua.compareTo(&ub), c.unsignedOrder);
        EXPECT_EQ(ub.compareTo(&ua), -c.unsignedOrder);
    }
}

TEST(PersistableLong, AnotherClassIsOrderedByAddress) {
    const GPersistableLong five(5);
    const GPersistableULong unsignedFive(5);
    // std::less gives a total order even for unrelated addresses, which the built-in operator does
    // not promise. Where the objects land varies, so the expected sign is worked out here.
    const bool lower = std::less<const void*>()(&five, &unsignedFive);
    EXPECT_EQ(five.compareTo(&unsignedFive), lower ? -1 : 1);
    EXPECT_FALSE(five.isEqual(&unsignedFive));
}

TEST(PersistableLong, KeysAreEqualByValueWhateverTheirIds) {
    GPersistableLong a(7), b(7);
    b.setObjectId(3);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.equalContents(&b));
    // Back to the id that a has had since construction, which makes the contents equal again.
    b.setObjectId(0);
    EXPECT_TRUE(a.equalContents(&b));
    const GPersistableLong other(8);
    EXPECT_FALSE(a.isEqual(&other));
}

TEST(PersistableLong, CopyHasIdZeroAndANewStamp) {
    GPersistableLong signedKey(-4);
    GPersistableULong unsignedKey(std::numeric_limits<DWORD>::max());
    signedKey.setObjectId(6);
    unsignedKey.setObjectId(6);
    std::unique_ptr<GPersistableLong> signedCopy(signedKey.copy());
    std::unique_ptr<GPersistableULong> unsignedCopy(unsignedKey.copy());
    EXPECT_EQ(signedCopy->objectId(), 0u);
    EXPECT_EQ(unsignedCopy->objectId(), 0u);
    // The stamp is not carried over, so a copy can be told from its original even though the
    // values match.
    EXPECT_NE(signedCopy->stamp(), signedKey.stamp());
    EXPECT_NE(unsignedCopy->stamp(), unsignedKey.stamp());
    EXPECT_EQ(signedCopy->value(), -4);
    EXPECT_EQ(unsignedCopy->value(), std::numeric_limits<DWORD>::max());
}

}  // namespace
