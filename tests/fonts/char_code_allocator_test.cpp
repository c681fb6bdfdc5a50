#include "fonts/char_code_allocator.h"

#include <gtest/gtest.h>

namespace {

/// Steps by one and jumps from 0x2000 to 0x2100, past the codes that pass
/// through, as the PCL XL writer's numbering does.
class SteppingAllocator : public GCharCodeAllocator {
public:
    void startAt(WORD code) { fNextCode = code; }

protected:
    void advance() override {
        ++fNextCode;
        if (fNextCode == 0x2000)
            fNextCode = 0x2100;
    }
};

TEST(CharCodeAllocator, CodesInThePassingRangesKeepTheirValue) {
    SteppingAllocator allocator;
    for (WORD code : {0x0041, 0x00FF, 0x2005, 0x20FF, 0xFF00, 0xFF20, 0xFFFF})
        EXPECT_EQ(allocator.mapCode(code), code) << code;
}

TEST(CharCodeAllocator, ACharacterKeepsItsCodeUntilReset) {
    SteppingAllocator allocator;
    EXPECT_EQ(allocator.mapCode(0x100), 256);
    EXPECT_EQ(allocator.mapCode(0x4E00), 257);
    EXPECT_EQ(allocator.mapCode(0x100), 256);
    EXPECT_EQ(allocator.mapCode(0xFEFF), 258);  // the last second-level table
    allocator.reset();
    EXPECT_EQ(allocator.mapCode(0x4E00), 256);
}

TEST(CharCodeAllocator, TheSequenceJumpsPastThePassingBlock) {
    SteppingAllocator allocator;
    allocator.startAt(0x1FFF);
    EXPECT_EQ(allocator.mapCode(0x3000), 0x1FFF);
    EXPECT_EQ(allocator.mapCode(0x3001), 0x2100);
}

TEST(CharCodeAllocator, AnExhaustedSequenceGivesNewCharactersZero) {
    SteppingAllocator allocator;
    allocator.startAt(0xFFFF);
    EXPECT_EQ(allocator.mapCode(0x3000), 0xFFFF);
    EXPECT_EQ(allocator.mapCode(0x3001), 0);  // would share a code
    EXPECT_EQ(allocator.mapCode(0x3001), 0);
    EXPECT_EQ(allocator.mapCode(0x3000), 0xFFFF);
    allocator.reset();
    EXPECT_EQ(allocator.mapCode(0x3001), 256);
}

// A code taken for no character comes from the same sequence, so no
// character is ever given it, and none is left once the sequence is spent.
TEST(CharCodeAllocator, ACodeTakenForNoCharacterIsNeverGivenToOne) {
    SteppingAllocator allocator;
    EXPECT_EQ(allocator.mapCode(0x3000), 256);
    EXPECT_EQ(allocator.takeCode(), 257);
    EXPECT_EQ(allocator.mapCode(0x3001), 258);
    allocator.startAt(0xFFFF);
    EXPECT_EQ(allocator.takeCode(), 0xFFFF);
    EXPECT_EQ(allocator.takeCode(), 0);
    EXPECT_EQ(allocator.mapCode(0x3002), 0);
    EXPECT_EQ(allocator.mapCode(0x3000), 256);
}

}  // namespace
