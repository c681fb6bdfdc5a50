// Unit conversions of custom paper sizes, checked against exact rational
// arithmetic over physical lengths rather than against the conversion table.
#include "framework/device/custom_media_size.h"
#include "framework/device/media.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Checks the conversion of paper sizes between units and into dots, the GCustomMediaSize methods
// built on it, and the reduction of angles to one turn. A second conversion in plain integer
// arithmetic, made of lengthOf and exactConversion, supplies the expected values for every ordered
// pair of the units listed here. The tables after it fix single cases by hand. Sizes that pass
// through an intermediate unit are rounded or cut off more than once, so their expected values
// depend on the order of the steps.
constexpr LONG kUnits[] = {kUnitHundredthsOfInch, kUnitMillimetres, kUnitTenThousandthsOfInch, kUnitMicrometres};

// Each unit's length in hundredths of a micrometre, where all four are whole.
std::uint64_t lengthOf(LONG unit) {
    // A hundredth of an inch is 254 micrometres, hence 25400, and a ten-thousandth is 2.54
    // micrometres, hence 254. The scale has to be finer than a micrometre for that last one to be
    // whole.
    switch (unit) {
    case kUnitHundredthsOfInch:
        return 25400;
    case kUnitMillimetres:
        return 100000;
    case kUnitTenThousandthsOfInch:
        return 254;
    // Micrometres are what is left over, so an unknown unit would be measured as micrometres too;
    // only members of kUnits are passed in.
    default:
        return 100;
    }
}

// value × from / to, to the nearest whole number with halves up, saturated.
DWORD exactConversion(DWORD value, LONG from, LONG to) {
    // The product is formed in the wide type before the division, since a large DWORD times 100000
    // does not fit 32 bits.
    const unsigned __int128 numerator = static_cast<unsigned __int128>(value) * lengthOf(from);
    // Everything is doubled so that the added half stays whole. For 50 ten-thousandths to
    // hundredths of an inch this is (25400 + 25400) / 50800 = 1; for 49 it is 50292 / 50800 = 0.
    const unsigned __int128 rounded = (2 * numerator + lengthOf(to)) / (2 * lengthOf(to));
    return rounded > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                        : static_cast<DWORD>(rounded);
}

TEST(MediaUnits, EveryUnitPairMatchesExactArithmetic) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (LONG from : kUnits) {
        for (LONG to : kUnits) {
            SCOPED_TRACE(::testing::Message() << from << " to " << to);
            int failures = 0;
            auto check = [&](DWORD value) {
                // Width and height differ, so a swap of the two or a conversion of only one shows
                // up.
                const GULongPair converted = convertMediaSize(from, to, {value, value / 3});
                const DWORD expectedWidth = from == to ? value : exactConversion(value, from, to);
                const DWORD expectedHeight = from == to ? value / 3 : exactConversion(value / 3, from, to);
                // The counter moves only on a mismatch, and only the first four of a unit pair are
                // reported, which keeps a broken conversion from flooding the log.
                if ((converted.width != expectedWidth || converted.height != expectedHeight) && ++failures < 5)
                    ADD_FAILURE() << "value " << value << ": " << converted.width << " x " << converted.height;
            };
            for (DWORD value = 0; value <= 300000; ++value)
                check(value);
            for (int i = 0; i < 20000; ++i)
                check(static_cast<DWORD>(random()));
            // From millimetres to micrometres this would be a thousand times too large for a
            // DWORD, so it must saturate and not wrap round.
            check(std::numeric_limits<DWORD>::max());
        }
    }
}

TEST(MediaUnits, RoundingMatchesTheKnownCases) {
    const struct {
        LONG from, to;
        DWORD value, expected;
    } cases[] = {
        {kUnitMillimetres, kUnitHundredthsOfInch, 1, 4},          // 3.937
        {kUnitHundredthsOfInch, kUnitMillimetres, 1, 0},          // 0.254
        {kUnitHundredthsOfInch, kUnitMillimetres, 2, 1},          // 0.508
        {kUnitMicrometres, kUnitTenThousandthsOfInch, 25, 10},    // 9.84
        {kUnitTenThousandthsOfInch, kUnitHundredthsOfInch, 50, 1},  // an exact half goes up
        {kUnitTenThousandthsOfInch, kUnitHundredthsOfInch, 49, 0},
        {kUnitMicrometres, kUnitMillimetres, 500, 1},
        {kUnitMicrometres, kUnitMillimetres, 499, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << ": " << c.value);
        EXPECT_EQ(convertMediaSize(c.from, c.to, {c.value, 0}).width, c.expected);
    }
}

TEST(MediaUnits, UnknownUnitsLeaveTheSizeAsItIs) {
    // The unknown unit is tried as source and as target; either way the numbers come back
    // unchanged and nothing signals an error.
    for (LONG unknown : {-1, 4, 1000}) {
        EXPECT_EQ(convertMediaSize(unknown, kUnitMillimetres, {123, 456}), (GULongPair{123, 456}));
        EXPECT_EQ(convertMediaSize(kUnitMillimetres, unknown, {123, 456}), (GULongPair{123, 456}));
    }
}

TEST(MediaUnits, SizeInDotsPassesThroughTenThousandthsOfAnInch) {
    // The step to ten-thousandths rounds, the step to dots cuts off: 82677 * 600 / 10000 is
    // 4960.62 and gives 4960. In the last row 1 mm is 393.7, rounded to 394, and 394 * 600 / 10000
    // = 23.64 gives 23.
    const struct {
        const char* what;
        LONG unit;
        GULongPair size;
        WORD xResolution, yResolution;
        GULongPair dots;
    } cases[] = {
        {"letter", kUnitHundredthsOfInch, {850, 1100}, 600, 600, {5100, 6600}},
        {"letter, unequal axes", kUnitHundredthsOfInch, {850, 1100}, 300, 1200, {2550, 13200}},
        {"A4", kUnitMillimetres, {210, 297}, 600, 600, {4960, 7015}},  // 82677 and 116929 ten-thousandths
        {"A4 in micrometres", kUnitMicrometres, {210000, 297000}, 600, 600, {4960, 7015}},
        {"no resolution", kUnitMillimetres, {210, 297}, 0, 0, {0, 0}},
        {"saturates", kUnitMillimetres, {0xFFFFFFFF, 1}, 65535, 600, {0xFFFFFFFF, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mediaSizeInDots(c.unit, c.size, c.xResolution, c.yResolution), c.dots);
        GCustomMediaSize custom(16384, "Custom", c.unit, c.size.width, c.size.height, 0);
        EXPECT_EQ(custom.sizeInDots(c.xResolution, c.yResolution), c.dots);
    }
}

TEST(MediaUnits, SetUnitConvertsWhileSetUnitAndSizeDoesNot) {
    GCustomMediaSize size(16384, "A4", kUnitMillimetres, 210, 297, 0);
    // sizeInUnit only answers a converted size; the object itself stays in millimetres, as the
    // next line checks.
    EXPECT_EQ(size.sizeInUnit(kUnitMicrometres), (GULongPair{210000, 297000}));
    EXPECT_EQ(size.unit(), kUnitMillimetres);
    // Here the stored numbers are replaced by rounded ones: 210 mm are 826.77 hundredths and
    // become 827, 297 mm are 1169.29 and become 1169.
    size.setUnit(kUnitHundredthsOfInch);
    EXPECT_EQ(size.size(), (GULongPair{827, 1169}));
    size.setUnitAndSize(kUnitMillimetres, 100, 200);
    EXPECT_EQ(size.size(), (GULongPair{100, 200}));
    size.setSizePair({5, 6});
    EXPECT_EQ(size.size(), (GULongPair{5, 6}));
    EXPECT_EQ(size.unit(), kUnitMillimetres);
}

TEST(MediaUnits, ASizeMeasuredInDotsIsHeldInTheUnitAsked) {
    // 5100 x 6600 dots at 600 dpi are 850 x 1100 hundredths, then 216 x 279 mm.
    GCustomMediaSize size(16385, "Letter", 600, 600, kUnitMillimetres, 5100, 6600, 9);
    EXPECT_EQ(size.unit(), kUnitMillimetres);
    // The second step rounds: 850 hundredths are 215.9 mm and 1100 are 279.4 mm.
    EXPECT_EQ(size.size(), (GULongPair{216, 279}));
    EXPECT_EQ(size.objectId(), 9u);
    // Truncated on the way in: 5105 dots are still 850 hundredths.
    GCustomMediaSize truncated(16385, "Letter", 600, 600, kUnitHundredthsOfInch, 5105, 6605, 9);
    EXPECT_EQ(truncated.size(), (GULongPair{850, 1100}));
}

TEST(MediaUnits, ASizeMeasuredAtNoResolutionIsEmptyRatherThanADivisionByZero) {
    // Only the axis without a resolution becomes 0; the height is still 6600 / 600 = 11 inches.
    GCustomMediaSize size(16385, "Broken", 0, 600, kUnitHundredthsOfInch, 5100, 6600, 0);
    EXPECT_EQ(size.size(), (GULongPair{0, 1100}));
}

TEST(MediaUnits, TheSameSizeInTwoUnitsIsEqual) {
    const GCustomMediaSize inMillimetres(16384, "A4", kUnitMillimetres, 210, 297, 3);
    const GCustomMediaSize inMicrometres(16384, "A4", kUnitMicrometres, 210000, 297000, 3);
    EXPECT_TRUE(inMillimetres.equalContents(&inMicrometres));
    EXPECT_TRUE(inMicrometres.equalContents(&inMillimetres));

    // The row with one micrometre more is the sharpest: 210001 micrometres round to 210 mm, so a
    // comparison made in millimetres would call the two equal.
    const struct {
        const char* what;
        GCustomMediaSize other;
    } unequal[] = {
        {"another name", GCustomMediaSize(16384, "A4 paper", kUnitMicrometres, 210000, 297000, 3)},
        {"another code", GCustomMediaSize(16386, "A4", kUnitMicrometres, 210000, 297000, 3)},
        {"another id", GCustomMediaSize(16384, "A4", kUnitMicrometres, 210000, 297000, 4)},
        {"a micrometre more", GCustomMediaSize(16384, "A4", kUnitMicrometres, 210001, 297000, 3)},
        {"same unit, other size", GCustomMediaSize(16384, "A4", kUnitMillimetres, 210, 298, 3)},
    };
    for (const auto& c : unequal) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(inMillimetres.equalContents(&c.other));
    }
}

TEST(MediaUnits, NormalizeAngleBringsEveryAngleIntoOneTurn) {
    // The remainder of a negative number is negative in C++, so a turn has to be added: -721
    // leaves -1 and becomes 359. The smallest LONG leaves -128 and becomes 232; it cannot be
    // negated first, because its positive counterpart does not fit a LONG.
    const struct {
        LONG degrees, normalized;
    } cases[] = {
        {0, 0},   {90, 90},   {359, 359},  {360, 0},    {450, 90},
        {720, 0}, {-1, 359},  {-90, 270},  {-360, 0},   {-721, 359},
        {std::numeric_limits<LONG>::min(), 232}, {std::numeric_limits<LONG>::max(), 127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeAngle(c.degrees), c.normalized) << c.degrees;
}

}  // namespace
