// Built in both flavours of `real`: the exact results do not depend on how
// the real computes.
#include "framework/core/real_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Results are clamped to these two limits, never wrapped.
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// The expected values are those of the floats themselves: 0.1f is a little
// above a tenth, 1e-6f a little below a millionth, 0.85f a little above.
TEST(RealScaling, TruncatesTheExactProduct) {
    // The addend joins the exact product before the single cut towards zero. For -3 x 0.5 + 2 the
    // sum is 0.5 and the answer 0; cutting the product first would give -1 + 2 = 1. Clamping comes
    // last as well: 100 x 33554432 is beyond 32 bits, yet adding -3355443199 leaves 1. Tiny
    // products still count, as -5 x 1e-30 + 3 lies just below 3 and gives 2.
    const struct {
        std::int64_t value;
        float factor;
        std::int64_t addend;
        std::int32_t expected;
    } cases[] = {
        {3, 0.5f, 0, 1},
        {-3, 0.5f, 0, -1},
        {3, 0.5f, -2, 0},
        {-3, 0.5f, 2, 0},
        {7, 0.1f, 0, 0},
        {10, 0.1f, 0, 1},
        {1000000, 1e-6f, 0, 0},
        {12345, 0.97f, 7, 11981},
        {5, 1e-30f, 3, 3},
        {-5, 1e-30f, 3, 2},
        {5, 1e-30f, -3, -2},
        {std::int64_t{1} << 40, 1073741824.0f, 0, kHighest},
        {std::int64_t{1} << 40, -1073741824.0f, 0, kLowest},
        {3, 1.0f, std::int64_t{1} << 40, kHighest},
        {-1, kInfinity, 0, kLowest},
        {0, kInfinity, 0, 0},
        {5, kNotANumber, 0, 0},
        // Either side of the operands that the product takes in 64 bits.
        {4294967295, 0.5f, 0, 2147483647},
        {-4294967295, 0.5f, 0, -2147483647},
        {4294967296, 0.5f, 0, kHighest},
        {-4294967296, 0.5f, -1, kLowest},
        {3, 1.5f, -4294967295, kLowest},
        {3, 1.5f, -4294967296, kLowest},
        {-3, 1.5f, 2147483652, 2147483647},
        {5, 0x1p-38f, 0, 0},
        {-5, 0x1p-38f, 1, 0},
        {-5, 0x1p-39f, 1, 0},
        {5, 0x1p-39f, -1, 0},
        {16777215, 16777215.0f, 0, kHighest},
        {-1, 16777215.0f, 0, -16777215},
        {2147483647, 1.0f, 1, kHighest},
        {-2147483647, 1.0f, -2, kLowest},
        {std::numeric_limits<std::int64_t>::max(), 1.0f, std::numeric_limits<std::int64_t>::max(), kHighest},
        {std::numeric_limits<std::int64_t>::min(), 1.0f, std::numeric_limits<std::int64_t>::min(), kLowest},
        {1234, 1.0f, -34, 1200},
        {1234, -1.0f, 34, -1200},
        {100, 33554432.0f, -3355443199, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " x " << c.factor << " + " << c.addend);
        EXPECT_EQ(truncatedProduct(c.value, real(c.factor), c.addend), c.expected);
    }
}

TEST(RealScaling, TruncatesTheExactQuotient) {
    // Again only the final sum is cut: -1 / 3 + 5 is 4.67 and gives 4. The float 0.85f is slightly
    // above 0.85, so 5100 divided by it falls just short of 6000 and gives 5999. Division by zero
    // goes to the limit on the side of the value's sign, and 0 / 0 gives 0. An infinite divisor
    // leaves just the addend, while a divisor that is not a number yields 0 and drops the addend
    // too.
    const struct {
        std::int64_t value;
        float divisor;
        std::int64_t addend;
        std::int32_t expected;
    } cases[] = {
        {10, 4.0f, 0, 2},
        {10, 0.25f, 0, 40},
        {-10, 3.0f, 0, -3},
        {1, 3.0f, 5, 5},
        {-1, 3.0f, 5, 4},
        {5100, 0.85f, 0, 5999},
        {1, 1e30f, -1, 0},
        {1, 1e-30f, 0, kHighest},
        {-1, 1e-30f, 0, kLowest},
        {7, 0.0f, 0, kHighest},
        {-7, 0.0f, 0, kLowest},
        {0, 0.0f, 0, 0},
        {0, 2.0f, 9, 9},
        {5, kInfinity, 2, 2},
        {5, kNotANumber, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.divisor << " + " << c.addend);
        // The divisor is passed as a real, so the exactness asked for here holds for both
        // flavours.
        EXPECT_EQ(truncatedQuotient(c.value, real(c.divisor), c.addend), c.expected);
    }
}

}  // namespace
