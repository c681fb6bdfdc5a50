// Hatch patterns and the text graphic: the eight-row patterns with their
// two colours, the stored forms that bring each class back as itself beside
// the bitmap whose number the hatch shares, and the text graphic's handler.
#include "graphics/dither_pattern.h"
#include "graphics/hatch_pattern.h"
#include "graphics/text_graphic.h"

#include "framework/core/composite.h"
#include "graphics/figure_graphics.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"
#include "tests/graphics/recording_handlers.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

using Rows = std::vector<BYTE>;

// Takes exactly dataSize() bytes, so comparing the result with a list of eight also checks that
// the rows are one byte each, without padding. The bytes are copied and stay usable after the
// bitmap is gone.
Rows rowsOf(const GBitmap& bitmap) {
    return Rows(bitmap.bits(), bitmap.bits() + bitmap.dataSize());
}

TEST(HatchPattern, EachIndexHasItsRowsAndUnknownIndexesTheCross) {
    // A clear bit shows the foreground. 0xF7 clears only the bit 0x08, which gives an upright line
    // one pixel wide, and the 0x00 row is the level line through it.
    const Rows cross{0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0xF7, 0xF7, 0xF7};
    const struct {
        int index;
        Rows rows;
    } cases[] = {
        {0, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}},
        {1, {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7}},
        {2, {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE}},
        {3, {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}},
        {4, {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}},
        {5, cross},
        {7, cross},
        {-1, cross},
    };
    // 7 and -1 lie above and below the indexes with rows of their own, so the fallback is tried on
    // both sides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const GHatchPattern hatch(c.index, GRGBColor(0, 0, 0, 255), GRGBColor(255, 255, 255, 255));
        EXPECT_EQ(rowsOf(hatch), c.rows);
        GRect bounds;
        hatch.bounds(bounds);
        EXPECT_EQ(bounds, (GRect{0, 0, 8, 8}));
        EXPECT_EQ(hatch.bitsPerPixel(), 1);
        EXPECT_EQ(hatch.isCompressed(), 0);
    }
}

TEST(HatchPattern, TheForegroundIsPaletteEntryZero) {
    // Red is passed first and must land in entry 0, the one a clear bit selects. Swapped entries
    // would leave the row bytes as they are, so the test of the rows could not notice them.
    const GHatchPattern hatch(0, GRGBColor(255, 0, 0, 255), GRGBColor(0, 0, 255, 255));
    ASSERT_NE(hatch.palette(), nullptr);
    ASSERT_EQ(hatch.palette()->entries(), 2u);
    const GRGBColor red(255, 0, 0, 255), blue(0, 0, 255, 255);
    EXPECT_TRUE(hatch.palette()->at(0)->equalContents(&red));
    EXPECT_TRUE(hatch.palette()->at(1)->equalContents(&blue));
}

// The hatch shares the bitmap's class number: a search for bitmaps finds it,
// yet each comes back from its stored form as the class it was.
TEST(HatchPattern, HatchAndBitmapEachComeBackAsThemselves) {
    const GHatchPattern hatch(4, GRGBColor(0, 0, 0, 255), GRGBColor(255, 255, 255, 255));
    // Copying through a GBitmap reference gives a plain GBitmap with the hatch's pixels. Both
    // objects then have the same class number, so isA() cannot tell them apart and the checks
    // below need dynamic_cast.
    const GBitmap& plain = hatch;
    const GBitmap bitmap(plain);
    EXPECT_EQ(hatch.isA(), GBitmap::kClassNumber);

    const auto restoredHatch = restoreFromBytes<MPersistent>(storeToBytes(&hatch));
    const auto restoredBitmap = restoreFromBytes<MPersistent>(storeToBytes(&bitmap));
    ASSERT_NE(dynamic_cast<GHatchPattern*>(restoredHatch.get()), nullptr);
    ASSERT_NE(restoredBitmap, nullptr);
    EXPECT_EQ(dynamic_cast<GHatchPattern*>(restoredBitmap.get()), nullptr);
    EXPECT_EQ(rowsOf(*static_cast<GHatchPattern*>(restoredHatch.get())), rowsOf(hatch));
    EXPECT_EQ(storeToBytes(&hatch).size(), storeToBytes(&bitmap).size() + 4) << "the version word";

    MPersistentComposite list;
    list.add(new GHatchPattern(hatch));
    EXPECT_NE(dynamic_cast<GHatchPattern*>(list.findByClass(GBitmap::kClassNumber)), nullptr);
}

TEST(HatchPattern, EveryTruncationFailsCleanly) {
    const GHatchPattern hatch(2, GRGBColor(0, 0, 0, 255), GRGBColor(255, 255, 255, 255));
    const std::vector<std::uint8_t> bytes = storeToBytes(&hatch);
    // Starts at no bytes at all and stops one short of the full length, since the whole image is
    // meant to restore.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(bytes).first(cut)), nullptr);
    }
}

TEST(TextGraphic, ReachesItsHandlerAndComesBackWithItsParts) {
    GTextGraphic text(nullptr, 12);
    text.add(new GRectangleGraphic(GRect{1, 2, 3, 4}, nullptr, 0));
    RecordingHandlers handlers;
    text.dispatchTo(&handlers);
    // One name is logged although the text graphic holds a rectangle: dispatching hands over the
    // whole object and does not go on to its parts.
    EXPECT_EQ(handlers.fLog, std::vector<std::string>{"handleTextGraphic"});

    const auto restored = restoreFromBytes<MPersistent>(storeToBytes(&text));
    ASSERT_NE(dynamic_cast<GTextGraphic*>(restored.get()), nullptr);
    EXPECT_EQ(restored->entries(), 1u);
    EXPECT_TRUE(restored->equalContents(&text));
}

// Counts the pixels that take palette entry 0: a byte of 0xF7, for instance, adds 8 - 7 = 1.
int zeroBits(const GBitmap& bitmap) {
    int zeros = 0;
    for (BYTE b : rowsOf(bitmap))
        zeros += 8 - std::popcount(b);
    return zeros;
}

// A bit is cleared when its threshold is not above the colour's darkness. Grey 128 has darkness
// 255 - 128 = 127, black has 255 and white 0, which clears nothing.
TEST(DitherPattern, DarknessDecidesHowManyBitsShowTheColour) {
    GBitmap out;
    EXPECT_EQ(zeroBits(makeDitherPatternBitmap(out, GRGBColor(255, 255, 255, 255))), 0);
    EXPECT_EQ(zeroBits(makeDitherPatternBitmap(out, GRGBColor(0, 0, 0, 255))), 256);
    // 137 of the table's thresholds are 127 or less.
    EXPECT_EQ(zeroBits(makeDitherPatternBitmap(out, GRGBColor(128, 128, 128, 255))), 137);
    // Red fills the tile as black does, so a single full component does not lighten it. An average
    // of the three would give darkness 170 and leave the bit with threshold 205 set.
    makeDitherPatternBitmap(out, GRGBColor(255, 0, 0, 255));
    EXPECT_EQ(zeroBits(out), 256);
    GRect bounds;
    out.bounds(bounds);
    EXPECT_EQ(bounds, (GRect{0, 0, 16, 16}));
    const GRGBColor red(255, 0, 0, 255), white(255, 255, 255, 255);
    ASSERT_NE(out.palette(), nullptr);
    EXPECT_TRUE(out.palette()->at(0)->equalContents(&red));
    EXPECT_TRUE(out.palette()->at(1)->equalContents(&white));
    // Row 0's bit 0 has threshold 205: a colour of darkness 205 clears it,
    // one of 204 does not.
    EXPECT_EQ(rowsOf(makeDitherPatternBitmap(out, GRGBColor(50, 50, 50, 255)))[0] & 0x80, 0);
    // 255 - 51 = 204 is one short of the threshold. The mask is 0x80 because bit 0 is counted from
    // the top of the byte.
    EXPECT_EQ(rowsOf(makeDitherPatternBitmap(out, GRGBColor(51, 51, 51, 255)))[0] & 0x80, 0x80);
}

}  // namespace
