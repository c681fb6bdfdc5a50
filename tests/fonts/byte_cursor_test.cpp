// The bounds-checked cursor through which font bytes are read.
#include "framework/services/byte_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<BYTE> kBytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

TEST(ByteCursor, ReadsBothByteOrders) {
    GByteCursor in(kBytes);
    EXPECT_EQ(in.be16(), 0x1234);
    EXPECT_EQ(in.le16(), 0x7856);
    EXPECT_EQ(in.u8(), 0x9A);
    EXPECT_EQ(in.remaining(), 1u);
    GByteCursor again(kBytes);
    EXPECT_EQ(again.be32(), 0x12345678u);
    EXPECT_EQ(GByteCursor(kBytes).le32(), 0x78563412u);
    EXPECT_EQ(GByteCursor(kBytes).sbe16(), 0x1234);
    EXPECT_TRUE(in.ok());
}

TEST(ByteCursor, AReadPastTheEndFailsAndStaysFailed) {
    GByteCursor in(kBytes);
    in.skip(4);
    EXPECT_EQ(in.be32(), 0u);  // two bytes left: nothing is read
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(in.u8(), 0u);  // would fit, but the cursor has failed
    EXPECT_TRUE(in.take(1).empty());
    EXPECT_FALSE(GByteCursor(kBytes).seek(7).ok());
    EXPECT_TRUE(GByteCursor(kBytes).seek(6).ok());
}

TEST(ByteCursor, SlicesOnlyRangesInsideItsBytes) {
    const GByteCursor in(kBytes);
    GByteCursor middle = in.slice(2, 3);
    EXPECT_EQ(middle.be16(), 0x5678);
    EXPECT_EQ(middle.be16(), 0);  // the slice ends before 0xBC
    EXPECT_FALSE(middle.ok());
    EXPECT_TRUE(in.slice(6, 0).ok());
    // Offsets and lengths that would wrap an unchecked sum.
    for (auto [offset, length] : {std::pair<size_t, size_t>{7, 0}, {2, 5}, {1, SIZE_MAX}, {SIZE_MAX, 2}}) {
        GByteCursor part = in.slice(offset, length);
        EXPECT_FALSE(part.ok()) << offset << " " << length;
        EXPECT_EQ(part.size(), 0u);
    }
    EXPECT_FALSE(in.sliceFrom(7).ok());
    EXPECT_EQ(in.sliceFrom(5).u8(), 0xBC);
}

}  // namespace
