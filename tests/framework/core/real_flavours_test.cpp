// What both flavours of `real` answer alike: this file is built into a
// program of each flavour.
#include "framework/core/real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

real fromBits(std::uint32_t bits) {
    return real(std::bit_cast<float>(bits));
}

}  // namespace

TEST(RealFlavours, ConversionToLongTruncatesSaturatesAndTakesNaNAsZero) {
    const struct {
        std::uint32_t bits;
        std::int32_t expected;
    } cases[] = {
        {0x3FF33333, 1},            // 1.9
        {0xBFF33333, -1},           // -1.9
        {0x80000000, 0},            // -0
        {0x4EFFFFFF, 2147483520},   // the largest float below 2^31
        {0x4F000000, kMost},        // 2^31
        {0xCF000000, kLeast},       // -2^31, exactly the least long
        {0xCF000001, kLeast},       // just below it
        {0x7F800000, kMost},        // infinity
        {0xFF800000, kLeast},       // minus infinity
        {0x7FC00000, 0},            // not a number
        {0x00000001, 0},            // the smallest denormal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(realToLong(fromBits(c.bits)), c.expected);
    }
}

TEST(RealFlavours, AbsoluteValueAndFinitenessFollowTheFloat) {
    const struct {
        std::uint32_t bits;
        std::uint32_t absoluteBits;
        bool finite;
    } cases[] = {
        {0xBFC00000, 0x3FC00000, true},    // -1.5
        {0x3FC00000, 0x3FC00000, true},    // 1.5
        {0x7F7FFFFF, 0x7F7FFFFF, true},    // the largest float
        {0xFF800000, 0x7F800000, false},   // minus infinity
        {0x00000001, 0x00000001, true},    // the smallest denormal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(realToFloat(realAbs(fromBits(c.bits)))), c.absoluteBits);
        EXPECT_EQ(realIsFinite(fromBits(c.bits)), c.finite);
    }
    EXPECT_FALSE(realIsFinite(fromBits(0x7FC00000)));
}
