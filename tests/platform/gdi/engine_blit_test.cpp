/*
 * Runs the engine's blit, copy and stretch calls on tiny bitmaps and compares the resulting pixels
 * with values worked out by hand or by rule. A test sets up source and target, adds a mask, brush
 * or colour table where the case needs one, makes the call, and reads the target back through
 * EngineBitmap's own arithmetic. Several tests leave pixels unset and count on a new bitmap being
 * all 0, which is also how they see that nothing was written outside the target rectangle.
 */
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/halftone_pattern.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/translate_objects.h"
#include "tests/platform/gdi/engine_bitmap.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A ROP4 holds two ROP3 codes: the low byte applies where the mask is 1, the high byte where it is
// 0. With 0xCC, source copy, in both, the mask makes no difference.
constexpr ROP4 kSourceCopy = 0xCCCC;

/// Eight pixels, one for each combination of pattern, source and
/// destination bits: pixel i (at i % 4, i / 4) has P = bit 2 of i, S = bit
/// 1, D = bit 0, so the result of a ROP3 there is its bit i.
TEST(EngBitBlt, EveryRop3FollowsItsTruthTableOnOneBitPixels) {
    EngineBitmap pattern(4, 2, BMF_1BPP), source(4, 2, BMF_1BPP);
    for (LONG i = 0; i < 8; ++i) {
        pattern.setPixel(i % 4, i / 4, i >> 2 & 1);
        source.setPixel(i % 4, i / 4, i >> 1 & 1);
    }
    EngineBrush brush(EngCreatePatternBrush(BrushRealizer{}, pattern.surface(), 0, 1));
    for (ULONG rop3 = 0; rop3 < 256; ++rop3) {
        SCOPED_TRACE(rop3);
        EngineBitmap target(4, 2, BMF_1BPP);
        for (LONG i = 0; i < 8; ++i)
            target.setPixel(i % 4, i / 4, i & 1);
        RECTL whole{0, 0, 4, 2};
        POINTL origin{0, 0};
        // The same code goes in both halves, as no mask is given. For 0xCC, pixel 2 (P = 0, S = 1,
        // D = 0) should become 0xCC >> 2 & 1 = 1, which is its source bit.
        ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, &whole, &origin, nullptr,
                              brush.get(), &origin, rop3 << 8 | rop3));
        for (LONG i = 0; i < 8; ++i)
            EXPECT_EQ(target.pixel(i % 4, i / 4), rop3 >> i & 1) << "pixel " << i;
    }
}

// With P = 0xF0, S = 0xCC and D = 0xAA in every bit position, a ROP3 gives
// back its own code.
TEST(EngBitBlt, EveryRop3GivesItsCodeOverTheClassicInputsAt8And24Bits) {
    struct Case {
        ULONG format;
        ULONG spread;  // the byte repeated in each colour byte
    };
    // Multiplying by the spread repeats a byte in each colour byte, so 0xCC becomes 0xCCCCCC at 24
    // bits. As an example of the rule, code 0x5A is D ^ P, and 0xAA ^ 0xF0 is 0x5A.
    for (const Case& c : {Case{BMF_8BPP, 0x01}, Case{BMF_24BPP, 0x010101}}) {
        EngineBitmap source(2, 2, c.format);
        source.fill(0xCC * c.spread);
        EngineBrush brush(EngCreateSolidBrush(0xF0 * c.spread));
        for (ULONG rop3 = 0; rop3 < 256; ++rop3) {
            SCOPED_TRACE(testing::Message() << c.format << " rop " << rop3);
            EngineBitmap target(2, 2, c.format);
            target.fill(0xAA * c.spread);
            RECTL whole{0, 0, 2, 2};
            POINTL origin{0, 0};
            ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, &whole, &origin,
                                  nullptr, brush.get(), nullptr, rop3 << 8 | rop3));
            // One pixel is enough, because the source, brush and target are each a single flat
            // colour.
            EXPECT_EQ(target.pixel(1, 1), rop3 * c.spread);
        }
    }
}

TEST(EngBitBlt, MaskChoosesTheForegroundRopWhereItIsOne) {
    EngineBitmap source(2, 2, BMF_8BPP), mask(3, 3, BMF_1BPP), target(2, 2, BMF_8BPP);
    source.fill(0x11);
    target.fill(0x99);
    mask.setPixel(1, 1, 1);
    mask.setPixel(2, 2, 1);
    EngineBrush brush(EngCreateSolidBrush(0x77));
    RECTL whole{0, 0, 2, 2};
    // The mask is larger than the target and read from (1, 1), so target (0, 0) looks at mask (1,
    // 1), which is 1, and target (1, 0) looks at mask (2, 1), which is 0. Ignoring the offset
    // would swap neither diagonal cleanly and fail the checks.
    POINTL sourceAt{0, 0}, maskAt{1, 1};
    // Source copy where the mask is 1, pattern copy where it is 0.
    ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), mask.surface(), nullptr, nullptr, &whole, &sourceAt,
                          &maskAt, brush.get(), nullptr, 0xF0CC));
    EXPECT_EQ(target.pixel(0, 0), 0x11u);
    EXPECT_EQ(target.pixel(1, 1), 0x11u);
    EXPECT_EQ(target.pixel(1, 0), 0x77u);
    EXPECT_EQ(target.pixel(0, 1), 0x77u);
}

TEST(EngBitBlt, OverlappingMoveWithinOneBitmapReadsTheSourceAsItWas) {
    EngineBitmap bitmap(6, 1, BMF_8BPP);
    for (LONG x = 0; x < 6; ++x)
        bitmap.setPixel(x, 0, x + 1);
    // Moves columns 0 to 4 one step right within the same row. Copying in place from left to right
    // would overwrite each source pixel before it was read and smear the 1 across the row; done
    // properly, 1 2 3 4 5 6 becomes 1 1 2 3 4 5.
    RECTL target{1, 0, 6, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(EngBitBlt(bitmap.surface(), bitmap.surface(), nullptr, nullptr, nullptr, &target, &from, nullptr,
                          nullptr, nullptr, kSourceCopy));
    for (LONG x = 1; x < 6; ++x)
        EXPECT_EQ(bitmap.pixel(x, 0), static_cast<ULONG>(x));
}

TEST(EngCopyBits, TranslatesEachPixelThroughTheTable) {
    struct Case {
        ULONG sourceFormat;
        ULONG targetFormat;
        USHORT destinationType;
        std::vector<ULONG> table;
        ULONG expected[2];  // for source pixels 0 and 1
    };
    // The two rows with 0x123456 differ only in the byte order of the table's colours: PAL_BGR
    // entries land in a 24-bit pixel as they stand, PAL_RGB entries with first and last byte
    // swapped. White reads the same either way and could not show this. For the 1-bit target, the
    // dark grey must go to black. Entries of type PAL_INDEXED are already target values.
    const Case cases[] = {
        {BMF_1BPP, BMF_8BPP, PAL_BGR, {0x000000, 0xFFFFFF}, {0x00, 0xFF}},
        {BMF_1BPP, BMF_24BPP, PAL_BGR, {0x123456, 0xFFFFFF}, {0x123456, 0xFFFFFF}},
        {BMF_1BPP, BMF_24BPP, PAL_RGB, {0x123456, 0xFFFFFF}, {0x563412, 0xFFFFFF}},
        {BMF_8BPP, BMF_1BPP, PAL_BGR, {0xFFFFFF, 0x202020}, {1, 0}},
        {BMF_8BPP, BMF_8BPP, PAL_INDEXED, {7, 9}, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceFormat << " to " << c.targetFormat);
        // The target is one pixel wider than the copy, so column 0 can show that nothing spilled
        // to the left.
        EngineBitmap source(2, 1, c.sourceFormat), target(3, 1, c.targetFormat);
        source.setPixel(1, 0, 1);
        std::vector<ULONG> table = c.table;
        XLATEOBJ xlate{0, XO_TABLE, static_cast<USHORT>(PAL_INDEXED), c.destinationType,
                       static_cast<ULONG>(table.size()), table.data()};
        RECTL rect{1, 0, 3, 1};
        POINTL from{0, 0};
        ASSERT_TRUE(EngCopyBits(target.surface(), source.surface(), nullptr, &xlate, &rect, &from));
        EXPECT_EQ(target.pixel(1, 0), c.expected[0]);
        EXPECT_EQ(target.pixel(2, 0), c.expected[1]);
        EXPECT_EQ(target.pixel(0, 0), 0u);
    }
}

TEST(EngBitBlt, ReadsABottomUpSourceByItsRowsFromTheTop) {
    EngineBitmap source(3, 3, BMF_8BPP, false), target(3, 3, BMF_8BPP);
    for (LONG y = 0; y < 3; ++y) {
        for (LONG x = 0; x < 3; ++x)
            source.setPixel(x, y, static_cast<ULONG>(10 * y + x));
    }
    RECTL rect{1, 1, 3, 3};
    // Target (1, 1) takes source (0, 1), value 10, and target (1, 2) takes source (0, 2), value
    // 20. Reading the rows from the wrong end would put 10 and 0 there instead.
    POINTL from{0, 1};
    ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, &rect, &from, nullptr,
                          nullptr, nullptr, kSourceCopy));
    EXPECT_EQ(target.pixel(1, 1), 10u);
    EXPECT_EQ(target.pixel(2, 1), 11u);
    EXPECT_EQ(target.pixel(1, 2), 20u);
    EXPECT_EQ(target.pixel(0, 0), 0u);
}

TEST(EngStretchBlt, AMaskKeepsTheDestinationWhereItIsZero) {
    EngineBitmap source(2, 1, BMF_8BPP), mask(2, 1, BMF_1BPP), target(4, 1, BMF_8BPP);
    source.fill(0x11);
    mask.setPixel(1, 0, 1);
    target.fill(0x99);
    // Each source pixel covers two target pixels, and the mask is stretched along with the source:
    // its 0 at column 0 protects targets 0 and 1, its 1 at column 1 lets 0x11 into targets 2 and
    // 3.
    RECTL from{0, 0, 2, 1}, to{0, 0, 4, 1};
    POINTL maskAt{0, 0};
    ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), mask.surface(), nullptr, nullptr, nullptr, nullptr,
                              &to, &from, &maskAt, COLORONCOLOR));
    EXPECT_EQ(target.pixel(0, 0), 0x99u);
    EXPECT_EQ(target.pixel(1, 0), 0x99u);
    EXPECT_EQ(target.pixel(2, 0), 0x11u);
    EXPECT_EQ(target.pixel(3, 0), 0x11u);
}

TEST(EngStretchBlt, ColourOnColourRepeatsAndMirrorsPixels) {
    EngineBitmap source(2, 2, BMF_8BPP);
    source.setPixel(0, 0, 1);
    source.setPixel(1, 0, 2);
    source.setPixel(0, 1, 3);
    source.setPixel(1, 1, 4);
    RECTL from{0, 0, 2, 2};
    struct Case {
        RECTL to;
        const char* expected;  // digits of the pixels
    };
    // A rectangle whose left and right, or top and bottom, are exchanged asks for a mirrored
    // image: {4, 0, 0, 4} turns the top row 1 2 into 2211. The last row keeps the source's size
    // and checks that the border around it stays 0.
    const Case cases[] = {
        {{0, 0, 4, 4}, "1122\n1122\n3344\n3344\n"},
        {{4, 0, 0, 4}, "2211\n2211\n4433\n4433\n"},
        {{0, 4, 4, 0}, "3344\n3344\n1122\n1122\n"},
        {{1, 1, 3, 3}, "0000\n0120\n0340\n0000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EngineBitmap target(4, 4, BMF_8BPP);
        RECTL to = c.to;
        ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &to, &from, nullptr, COLORONCOLOR));
        std::string digits;
        for (LONG y = 0; y < 4; ++y) {
            // One digit per pixel, which works because the values here stay below 10.
            for (LONG x = 0; x < 4; ++x)
                digits += static_cast<char>('0' + target.pixel(x, y));
            digits += '\n';
        }
        EXPECT_EQ(digits, c.expected);
    }
}

TEST(EngStretchBlt, ShrinkingModesKeepBlackOrWhiteOrTakeTheCentre) {
    // 1 bit: 0 black, 1 white; each target pixel stands for two sources.
    struct Case {
        ULONG mode;
        ULONG expected[2];
    };
    // The source row is 0 1 1 1, so the target pixels stand for the pairs 0 1 and 1 1.
    // BLACKONWHITE ANDs a pair, giving 0 and 1; WHITEONBLACK ORs it, giving 1 and 1. COLORONCOLOR
    // picks the column at the pair's centre, the second of the two, so the black pixel is dropped.
    const Case cases[] = {{BLACKONWHITE, {0, 1}}, {WHITEONBLACK, {1, 1}}, {COLORONCOLOR, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EngineBitmap source(4, 1, BMF_1BPP), target(2, 1, BMF_1BPP);
        source.fill(1);
        source.setPixel(0, 0, 0);
        RECTL from{0, 0, 4, 1}, to{0, 0, 2, 1};
        ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &to, &from, nullptr, c.mode));
        EXPECT_EQ(target.pixel(0, 0), c.expected[0]);
        EXPECT_EQ(target.pixel(1, 0), c.expected[1]);
    }
}

TEST(EngStretchBlt, HalftoneDithersGreyInASixteenCellPatternFromItsOrigin) {
    for (ULONG grey : {0u, 64u, 128u, 192u, 255u}) {
        SCOPED_TRACE(grey);
        EngineBitmap source(1, 1, BMF_8BPP), target(16, 16, BMF_1BPP), shifted(16, 16, BMF_1BPP);
        source.setPixel(0, 0, grey);
        RECTL from{0, 0, 1, 1}, to{0, 0, 16, 16};
        // One source pixel fills the whole target, so the only variation left comes from the
        // dither pattern and where it starts.
        POINTL origin{0, 0}, moved{3, 5};
        ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, &origin,
                                  &to, &from, nullptr, HALFTONE));
        ASSERT_TRUE(EngStretchBlt(shifted.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, &moved,
                                  &to, &from, nullptr, HALFTONE));
        int white = 0;
        for (LONG y = 0; y < 16; ++y) {
            for (LONG x = 0; x < 16; ++x) {
                white += static_cast<int>(target.pixel(x, y));
                // Moving the origin by (3, 5) must move the pattern by the same amount. The
                // remainder by 16 wraps it round, since the pattern repeats every 16 cells.
                EXPECT_EQ(shifted.pixel((x + 3) % 16, (y + 5) % 16), target.pixel(x, y));
            }
        }
        // The target has 256 cells, so the number of white ones should follow the grey value. The
        // tolerance of 1 covers the mismatch between 256 cells and a highest grey of 255.
        EXPECT_NEAR(white, static_cast<int>(grey), 1);
    }
}

TEST(EngStretchBlt, AShrunkPixelAtTheSourcesEdgeStillReadsItsCentre) {
    // Five source columns from -3 onto four: the third target pixel's block
    // once ended where its centre, column 0, begins, and read nothing.
    EngineBitmap source(2, 1, BMF_8BPP), target(4, 1, BMF_8BPP);
    source.setPixel(0, 0, 0x40);
    source.setPixel(1, 0, 0x80);
    // Each target pixel spans 1.25 source columns. The third runs from -0.5 to 0.75 with its
    // centre at 0.125, so it takes column 0, 0x40. The fourth runs from 0.75 to 2 and touches
    // columns 0 and 1, whose mean is 0x60. Columns below 0 lie outside the bitmap.
    RECTL from{-3, 0, 2, 1}, to{0, 0, 4, 1};
    ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &to,
                              &from, nullptr, HALFTONE));
    EXPECT_EQ(target.pixel(2, 0), 0x40u);
    EXPECT_EQ(target.pixel(3, 0), 0x60u);  // the mean of both columns
}

TEST(HalftonePattern, HoldsEveryRankOnceAndSpreadsNeighbours) {
    std::set<ULONG> ranks;
    for (ULONG row = 0; row < 16; ++row) {
        for (ULONG column = 0; column < 16; ++column)
            ranks.insert(halftoneRank(column, row));
    }
    // 256 different unsigned values with a highest of 255 can only be 0 to 255, each once.
    EXPECT_EQ(ranks.size(), 256u);
    EXPECT_EQ(*ranks.rbegin(), 255u);
    // The first four ranks lie in the four quadrants' corners.
    EXPECT_EQ(halftoneRank(0, 0), 0u);
    // The second rank lies half a pattern away in both directions, which keeps the first white
    // cells far apart.
    EXPECT_EQ(halftoneRank(8, 8), 1u);
}

TEST(EngStretchBltROP, CombinesTheStretchedSourceWithBrushAndDestination) {
    EngineBitmap source(1, 1, BMF_8BPP), target(2, 2, BMF_8BPP);
    source.setPixel(0, 0, 0x0F);
    target.fill(0xF0);
    EngineBrush brush(EngCreateSolidBrush(0x3C));
    RECTL from{0, 0, 1, 1}, to{0, 0, 2, 2};
    // 0x28 is D & (P ^ S): true where D is set and P and S differ.
    ASSERT_TRUE(EngStretchBltROP(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &to,
                                 &from, nullptr, COLORONCOLOR, brush.get(), 0x2828));
    // 0x3C ^ 0x0F is 0x33, and with 0xF0 that leaves 0x30.
    EXPECT_EQ(target.pixel(1, 1), 0xF0u & (0x3Cu ^ 0x0Fu));
}

}  // namespace
