// The kernel flavour of `real` (this program is built with PD_KERNEL),
// judged against the processor's double-precision arithmetic and libm.
#include "framework/core/real.h"
#include "framework/services/angle.h"

#include "platform/toolsh/file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#ifndef PD_KERNEL
#error "built in the kernel flavour only"
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;

float f(real value) {
    return value.toFloat();
}

real r(float value) {
    return real(value);
}

// Compares bits, so that 0 and -0 count as different, which == would hide. Two NaNs match whatever
// their bits, since their sign and payload carry no result.
bool sameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(Real, EdgeCasesOfTheArithmeticAndFunctions) {
    // Built from its bits, so the checks below do not depend on converting a decimal constant.
    const real pi = real::fromBits(0x40490FDB);
    EXPECT_EQ(f(realCos(real(std::int32_t{0}))), 1.0f);
    EXPECT_EQ(f(realCos(pi)), -1.0f);
    EXPECT_EQ(f(realCos(-pi / real(std::int32_t{3}))), f(realCos(pi / real(std::int32_t{3}))));
    EXPECT_FLOAT_EQ(f(realSin(pi / real(std::int32_t{2}))), 1.0f);
    // The second constant is twice pi, so the argument is 0.5 plus six full turns, about 38.2.
    // Floats there lie 2^-18 apart, roughly 3.8e-6, so the argument itself is rounded and the
    // tolerance is wider than elsewhere.
    EXPECT_NEAR(f(realSin(r(0.5f) + real(std::int32_t{6}) * real::fromBits(0x40C90FDB))), std::sin(0.5), 4e-6);
    EXPECT_EQ(f(realSqrt(real(std::int32_t{4}))), 2.0f);
    EXPECT_EQ(f(realSqrt(r(1.0e6f))), 1000.0f);
    EXPECT_TRUE(real(std::int32_t{-2}) < real(std::int32_t{-1}));
    EXPECT_TRUE(real(std::int32_t{-1}) > real(std::int32_t{-2}));
    EXPECT_FALSE(real(std::int32_t{-1}) < real(std::int32_t{-1}));
    EXPECT_EQ(f(realTrunc(r(-1.5f))), -1.0f);
    EXPECT_EQ(f(realFmod(r(7.5f), r(2.0f))), 1.5f);
    // Angles are brought into the range from 0 up to 360: -400 + 720 = 320, and 720 becomes 0.
    // Infinity has no remainder and is taken as 0.
    EXPECT_EQ(f(GAngle(real(std::int32_t{-400})).degrees()), 320.0f);
    EXPECT_EQ(f(GAngle(real(std::int32_t{720})).degrees()), 0.0f);
    EXPECT_EQ(f(GAngle(r(1.0e9f)).degrees()), std::fmod(1.0e9f, 360.0f));
    EXPECT_EQ(f(GAngle(r(std::numeric_limits<float>::infinity())).degrees()), 0.0f);
    EXPECT_EQ(f(real(std::uint16_t{6}) / r(4.0f)), 1.5f);
    EXPECT_EQ(f(r(3.0f) / std::uint16_t{4}), 0.75f);
    EXPECT_EQ(f(real(std::int16_t{-3})), -3.0f);
    EXPECT_EQ(f(real(std::uint16_t{65535})), 65535.0f);
    EXPECT_EQ(f(-r(2.5f)), -2.5f);
    EXPECT_EQ(real().toLong(), 0);
    // Conversion cuts towards zero; rounding down would give -8.
    EXPECT_EQ(r(-7.9f).toLong(), -7);
}

// A double has 53 bits of precision against 24 in a float, enough that rounding its result to
// single gives the correctly rounded answer. The kernel arithmetic must therefore match bit for
// bit, with no tolerance.
TEST(Real, ArithmeticEqualsDoubleRoundedToSingle) {
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> plain(-1.0e4f, 1.0e4f);
    int failures = 0;
    // Gives up after ten failures, so a broken operation does not flood the log.
    for (int i = 0; i < 100000 && failures < 10; ++i) {
        // Half the pairs from any bit pattern (denormals and extremes), half
        // from everyday values.
        float a = i % 2 ? std::bit_cast<float>(bits(random)) : plain(random);
        float b = i % 2 ? std::bit_cast<float>(bits(random)) : plain(random);
        // Only NaN operands are skipped. Infinities stay in, so a NaN can still come out, for
        // instance from infinity minus infinity, and sameFloat accepts it.
        if (std::isnan(a) || std::isnan(b))
            continue;
        const double da = a, db = b;
        const float expected[] = {static_cast<float>(da + db), static_cast<float>(da - db),
                                  static_cast<float>(da * db), static_cast<float>(da / db)};
        const float actual[] = {f(r(a) + r(b)), f(r(a) - r(b)), f(r(a) * r(b)), f(r(a) / r(b))};
        for (int op = 0; op < 4; ++op) {
            if (!sameFloat(expected[op], actual[op])) {
                ++failures;
                ADD_FAILURE() << a << " op" << op << " " << b << ": " << actual[op] << " instead of "
                              << expected[op];
            }
        }
        // Comparisons follow the processor's rules, under which 0 equals -0, unlike in sameFloat.
        EXPECT_EQ(r(a) == r(b), a == b);
        EXPECT_EQ(r(a) < r(b), a < b);
    }
}

TEST(Real, TrigonometryMatchesLibmWithinTwoMillionths) {
    std::mt19937 random(7);
    // Covers four full turns to each side, so the reduction of the argument is tested along with
    // the function.
    std::uniform_real_distribution<float> angle(static_cast<float>(-8 * kPi), static_cast<float>(8 * kPi));
    double worstCos = 0, worstSin = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = angle(random);
        // Libm gets the very float that the kernel got, widened to double, so the difference
        // measures the kernel function alone.
        worstCos = std::max(worstCos, std::fabs(f(realCos(r(x))) - std::cos(double{x})));
        worstSin = std::max(worstSin, std::fabs(f(realSin(r(x))) - std::sin(double{x})));
    }
    EXPECT_LT(worstCos, 2e-6);
    EXPECT_LT(worstSin, 2e-6);
}

TEST(Real, ArctangentMatchesLibmWithinTwoMillionthsUpToAMillion) {
    std::mt19937 random(11);
    // Draws the power of ten and not the value: magnitudes from 1e-8 to 1e6 then come up evenly,
    // where a plain draw up to a million would almost never give a small one.
    std::uniform_real_distribution<float> exponent(-8.0f, 6.0f);
    double worst = 0;
    for (int i = 0; i < 100000; ++i) {
        const float magnitude = std::pow(10.0f, exponent(random));
        const float x = i % 2 ? magnitude : -magnitude;
        worst = std::max(worst, std::fabs(f(realAtan(r(x))) - std::atan(double{x})));
    }
    EXPECT_LT(worst, 2e-6);
    // Fixed points that random draws would miss, among them zero and infinity, whose arctangent is
    // half of pi.
    for (float x : {0.0f, 0.41421357f, 1.0f, 2.4142137f, 1.0e6f, -1.0e6f, std::numeric_limits<float>::infinity()})
        EXPECT_NEAR(f(realAtan(r(x))), std::atan(double{x}), 2e-6) << x;
}

TEST(Real, AngleSineAndCosineWithinAMillionth) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> degrees(-1000.0f, 1000.0f);
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        const GAngle angle(r(degrees(random)));
        // The reference starts from the degrees the angle actually holds after reduction, so
        // rounding while reducing is not charged to sin and cos.
        const double radians = double{f(angle.degrees())} * kPi / 180.0;
        worst = std::max(worst, std::fabs(f(angle.sin()) - std::sin(radians)));
        worst = std::max(worst, std::fabs(f(angle.cos()) - std::cos(radians)));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(Real, SquareRootIsWithinTwoToTheMinus22AcrossTheWholeRange) {
    std::mt19937 random(5);
    // Draws bit patterns, from the smallest denormal to the largest finite float, so all exponents
    // are equally likely. Drawing values would leave the small ones out.
    std::uniform_int_distribution<std::uint32_t> positive(1, 0x7F7FFFFF);
    for (int i = 0; i < 100000; ++i) {
        const float x = std::bit_cast<float>(positive(random));
        const double expected = std::sqrt(double{x});
        // The bound is relative to the root, about 2.4e-7 of it, because roots in this range
        // differ by many powers of ten.
        ASSERT_LE(std::fabs(f(realSqrt(r(x))) - expected), expected * std::ldexp(1.0, -22)) << x;
    }
}

TEST(Real, SquareRootOfALargeValueIsItsRootNotAnUnconvergedGuess) {
    // The float 1.0e12f is really 999999995904; its root, 999999.998, rounds to exactly 1.0e6f, so
    // equality can be asked for.
    EXPECT_EQ(f(realSqrt(r(1.0e12f))), 1.0e6f);
    EXPECT_EQ(f(realSqrt(r(1.0e-12f))), std::sqrt(1.0e-12f));
}

// Negative values, minus infinity and NaN give 0 instead of NaN, so callers get a usable number
// for every input. Infinity stays infinite.
TEST(Real, SquareRootAnswersDefinedValuesAtTheEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        float root;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{-0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{-1.0e30f, 0.0f},
                         Case{-inf, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{inf, inf},
                         Case{std::numeric_limits<float>::denorm_min(), std::sqrt(std::numeric_limits<float>::denorm_min())},
                         Case{std::numeric_limits<float>::min(), std::sqrt(std::numeric_limits<float>::min())},
                         Case{std::numeric_limits<float>::max(), std::sqrt(std::numeric_limits<float>::max())}}) {
        SCOPED_TRACE(c.x);
        const float root = f(realSqrt(r(c.x)));
        // Infinity needs its own comparison, since infinity minus infinity is NaN and EXPECT_NEAR
        // would fail. For a root of 0 the tolerance below is also 0, so the answer must be exactly
        // zero.
        if (std::isinf(c.root))
            EXPECT_EQ(root, c.root);
        else
            EXPECT_NEAR(root, c.root, c.root * std::ldexp(1.0f, -23));
    }
}

TEST(Real, StoredAsTheFourBytesOfAFloat) {
    // The process id keeps test programs running at the same time out of each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("real_test_" + std::to_string(::getpid()));
    {
        // The file object ends with this scope, before the size is taken and the file is opened
        // again, so that all bytes have been written out.
        RWFile file(path.c_str(), "wb+");
        ASSERT_TRUE(file.isValid());
        RWbostream out(file);
        out << r(-1.25f);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    {
        RWFile file(path.c_str(), "rb");
        RWbistream in(file);
        real back;
        in >> back;
        EXPECT_EQ(f(back), -1.25f);
    }
    std::filesystem::remove(path);
}

TEST(RealPair, HoldsTwoReals) {
    GRealPair pair(r(1.5f), r(-2.0f));
    // The copy is changed first and the original read afterwards, which shows that they share no
    // state.
    GRealPair copy = pair;
    copy.setFirst(r(3.0f));
    copy.setSecond(r(4.0f));
    EXPECT_EQ(f(pair.first()), 1.5f);
    EXPECT_EQ(f(pair.second()), -2.0f);
    EXPECT_EQ(f(copy.first()), 3.0f);
    EXPECT_EQ(f(copy.second()), 4.0f);
    EXPECT_FALSE(copy == pair);
    copy = pair;
    EXPECT_TRUE(copy == pair);
}

}  // namespace
