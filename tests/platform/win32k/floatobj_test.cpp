/*
 * Checks the FLOATOBJ calls by packing C++ floats into objects, running the calls and reading the
 * results back as float, LONG or truth values. The arithmetic calls write their result into the
 * first operand, so several steps chain on one object and their order matters.
 */
#include "platform/win32k/floatobj.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

FLOATOBJ make(float value) {
    FLOATOBJ object{};
    FLOATOBJ_SetFloat(&object, value);
    return object;
}

TEST(FloatObj, GetLongTruncatesSaturatesAndAnswersZeroForNotANumber) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr LONG lowest = std::numeric_limits<LONG>::min();
    constexpr LONG highest = std::numeric_limits<LONG>::max();
    struct Case {
        float value;
        LONG expected;
    };
    // Floats are 128 apart just below 2^31 and 256 apart above it, so 2147483520 is the largest
    // that still fits a LONG and 2147483648 already saturates. On the negative side -2147483648
    // fits exactly and -2147483904 is the next float below it.
    for (const Case c : {Case{0.0f, 0}, Case{-0.0f, 0}, Case{1.999f, 1}, Case{-1.999f, -1}, Case{-1.5f, -1},
                         Case{2147483520.0f, 2147483520}, Case{2147483648.0f, highest}, Case{1.0e20f, highest},
                         Case{inf, highest}, Case{-2147483648.0f, lowest}, Case{-2147483904.0f, lowest},
                         Case{-inf, lowest}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                         Case{-std::numeric_limits<float>::quiet_NaN(), 0},
                         Case{std::numeric_limits<float>::denorm_min(), 0}}) {
        SCOPED_TRACE(c.value);
        FLOATOBJ object = make(c.value);
        EXPECT_EQ(FLOATOBJ_GetLong(&object), c.expected);
    }
}

TEST(FloatObj, OperationsComputeInSinglePrecision) {
    FLOATOBJ a = make(1.0f);
    // 2^-30 is far below half the gap between 1 and the next float, 2^-23, so the sum rounds back
    // to 1.
    FLOATOBJ tiny = make(std::ldexp(1.0f, -30));
    FLOATOBJ_Add(&a, &tiny);
    EXPECT_EQ(FLOATOBJ_GetFloat(&a), 1.0f);

    FLOATOBJ third = make(1.0f);
    FLOATOBJ three{};
    FLOATOBJ_SetLong(&three, 3);
    FLOATOBJ_Div(&third, &three);
    EXPECT_EQ(FLOATOBJ_GetFloat(&third), 1.0f / 3.0f);
    // A third times 3 rounds to exactly 1, less 3 is -2, and negated 2.
    FLOATOBJ_Mul(&third, &three);
    FLOATOBJ_Sub(&third, &three);
    FLOATOBJ_Neg(&third);
    EXPECT_EQ(FLOATOBJ_GetFloat(&third), 2.0f);
    // From 2 the steps give -8, then -7, then -1.
    FLOATOBJ_MulLong(&third, -4);
    FLOATOBJ_AddLong(&third, 1);
    FLOATOBJ_DivLong(&third, 7);
    EXPECT_EQ(FLOATOBJ_GetFloat(&third), -1.0f);
    EXPECT_TRUE(FLOATOBJ_EqualLong(&third, -1));

    FLOATOBJ zero = make(0.0f);
    FLOATOBJ one = make(1.0f);
    FLOATOBJ_Div(&one, &zero);
    EXPECT_TRUE(std::isinf(FLOATOBJ_GetFloat(&one)));
}

TEST(FloatObj, NothingComparesWithNotANumber) {
    FLOATOBJ nan = make(std::numeric_limits<float>::quiet_NaN());
    FLOATOBJ one = make(1.0f);
    FLOATOBJ minusTwo = make(-2.0f);
    EXPECT_FALSE(FLOATOBJ_Equal(&nan, &nan));
    EXPECT_FALSE(FLOATOBJ_LessThan(&nan, &one));
    EXPECT_FALSE(FLOATOBJ_GreaterThan(&nan, &one));
    EXPECT_TRUE(FLOATOBJ_LessThan(&minusTwo, &one));
    EXPECT_TRUE(FLOATOBJ_GreaterThan(&one, &minusTwo));
}

TEST(FloatObj, AnUnknownTransformGivesZerosAndTheGeneralKind) {
    FLOATOBJ_XFORM xform{};
    // Starts at 5 so that the 0 read back must have been written by the call.
    xform.eM11 = make(5.0f);
    EXPECT_NE(XFORMOBJ_iGetFloatObjXform(nullptr, &xform), 0u);
    EXPECT_EQ(FLOATOBJ_GetFloat(&xform.eM11), 0.0f);
}

}  // namespace
