/*
 * Checks a view that scales a font's description and glyph bitmaps by a horizontal and a vertical
 * factor while the font itself stays as it is. Sizes are truncated, the sign of a factor is
 * dropped, and zero factors mean no scaling. The bitmap tests set pixels by hand, scale them and
 * read them back; the metrics record passed along is both input and output, and a refused bitmap
 * leaves it alone.
 */
#include "fonts/scaled_font.h"

#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScaledFont : public ::testing::Test {
protected:
    FontTestFactory& fFactory = FontTestFactory::make();
    TestFont fFont{new TestFontImp(sampleCreationRecord()), nullptr};
};

/// Whether pixel (row, column) is set in rows of `rowBytes` bytes.
bool pixel(const GBuffer& bitmap, DWORD rowBytes, DWORD row, DWORD column) {
    // The highest bit is the leftmost pixel: column 9 is byte 1 of its row, mask 0x40. Nothing is
    // range-checked, so the row and column must lie inside the bitmap.
    return bitmap.data()[row * rowBytes + column / 8] & (0x80 >> (column % 8));
}

/// A 32-bit-wide glyph of `rows` rows with `set` pixels.
std::vector<BYTE> glyph(DWORD rows, std::initializer_list<std::pair<DWORD, DWORD>> set) {
    // Four bytes a row limit columns to 0 through 31; pixel (9, 31) lands in byte 39, mask 0x01.
    std::vector<BYTE> bytes(rows * 4);
    for (auto [row, column] : set)
        bytes[row * 4 + column / 8] |= static_cast<BYTE>(0x80 >> (column % 8));
    return bytes;
}

TEST_F(ScaledFont, DescriptionIsScaledAndTruncated) {
    const GScaledFont view(fFont, 1.5f, 0.33f);
    GFontDescriptionRecord d;
    view.description(d);
    // Rounding would fail here: 4.95 must become 4, 0.99 must become 0, and the width 67.5 must
    // become 67.
    EXPECT_EQ(d.ascent, 26);           // 80 x 0.33
    EXPECT_EQ(d.internalLeading, 4);   // 15 x 0.33
    EXPECT_EQ(d.externalLeading, 0);   // 3 x 0.33
    EXPECT_EQ(d.emHeight, 33);
    EXPECT_EQ(d.averageCharWidth, 67);  // 45 x 1.5
    EXPECT_EQ(d.maxCharWidth, 180);
    EXPECT_EQ(d.xResolution, 600);
    EXPECT_EQ(d.faceName, RWCString("Arial"));
    EXPECT_EQ(view.height(), 33);
    EXPECT_EQ(view.firstChar(), 32);
    EXPECT_FLOAT_EQ(view.baselineAngle().degrees(), 12.7f);
}

TEST_F(ScaledFont, ZeroAndNegativeFactorsGiveNoNegativeSizes) {
    // Negative zero equals zero but carries a sign bit, so a test of that bit alone would tell the
    // two apart.
    for (float zero : {0.0f, -0.0f}) {
        const GScaledFont view(fFont, zero, zero);
        EXPECT_TRUE(view.isUnscaled());
        GFontDescriptionRecord d;
        view.description(d);
        EXPECT_EQ(d, fFont.metrics());
    }
    const GScaledFont mirrored(fFont, -2.0f, -0.5f);
    EXPECT_EQ(mirrored.height(), 50);
    GFontDescriptionRecord d;
    mirrored.description(d);
    // The maximum width of 120 times 2, with the minus sign dropped.
    EXPECT_EQ(d.maxCharWidth, 240);
}

TEST_F(ScaledFont, DoublingMakesEachPixelATwoByTwoBlock) {
    const GScaledFont view(fFont, 2.0f, 2.0f);
    // The marks are the first pixel, the last pixel and the last bit of a byte; column 7 doubles
    // to columns 14 and 15, which crosses into the next byte.
    std::vector<BYTE> source = glyph(10, {{0, 0}, {9, 31}, {4, 7}});
    GBuffer bitmap(source.data(), static_cast<DWORD>(source.size()), false);
    GGlyphBitmapMetrics metrics{-3, 7, 32, 10, 25};
    std::unique_ptr<GBuffer> out;
    // 64 columns take 8 bytes a row, and 20 rows of them make 160.
    EXPECT_EQ(view.scaleGlyphBitmap(bitmap, metrics, out), 160u);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->length(), 160u);
    EXPECT_EQ(metrics.rowWidth, 64);
    EXPECT_EQ(metrics.rows, 20);
    EXPECT_EQ(metrics.xOrigin, -6);
    EXPECT_EQ(metrics.yOrigin, 14);
    // Unlike the origin and the row size, the glyph width comes back unscaled.
    EXPECT_EQ(metrics.glyphWidth, 25);
    int set = 0;
    for (DWORD row = 0; row < 20; ++row) {
        for (DWORD column = 0; column < 64; ++column) {
            // Each output pixel is looked up at half its row and column, so (19, 63) must equal
            // source pixel (9, 31).
            const bool expected = source[(row / 2) * 4 + (column / 2) / 8] & (0x80 >> ((column / 2) % 8));
            EXPECT_EQ(pixel(*out, 8, row, column), expected) << row << "," << column;
            set += expected;
        }
    }
    EXPECT_EQ(set, 12);
}

TEST_F(ScaledFont, HalvingKeepsOnlyOddSourceRowsAndColumns) {
    const GScaledFont view(fFont, 0.5f, 0.5f);
    // Output pixel (r, c) comes from source pixel (2r + 1, 2c + 1): (1, 1) arrives at (0, 0) and
    // (3, 5) at (1, 2), while the other three have an even row or column and vanish.
    std::vector<BYTE> source = glyph(4, {{0, 0}, {1, 0}, {1, 1}, {3, 5}, {2, 3}});
    GBuffer bitmap(source.data(), static_cast<DWORD>(source.size()), false);
    GGlyphBitmapMetrics metrics{0, 0, 32, 4, 10};
    std::unique_ptr<GBuffer> out;
    EXPECT_EQ(view.scaleGlyphBitmap(bitmap, metrics, out), 8u);  // 16 bits wide: 4-byte rows, 2 rows
    EXPECT_EQ(metrics.rowWidth, 32);
    EXPECT_EQ(metrics.rows, 2);
    std::vector<std::pair<DWORD, DWORD>> on;
    for (DWORD row = 0; row < 2; ++row) {
        for (DWORD column = 0; column < 16; ++column) {
            if (pixel(*out, 4, row, column))
                on.emplace_back(row, column);
        }
    }
    EXPECT_EQ(on, (std::vector<std::pair<DWORD, DWORD>>{{0, 0}, {1, 2}}));
}

TEST_F(ScaledFont, RefusesABitmapShorterThanItsMetricsOrTooLargeToDescribe) {
    // One byte short of the 40 that 10 rows of 4 bytes need.
    std::vector<BYTE> source(39);
    GBuffer bitmap(source.data(), 39, false);
    GGlyphBitmapMetrics metrics{0, 0, 32, 10, 10};
    std::unique_ptr<GBuffer> out;
    EXPECT_EQ(GScaledFont(fFont, 2.0f, 2.0f).scaleGlyphBitmap(bitmap, metrics, out), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(metrics.rows, 10);
    std::vector<BYTE> whole(40);
    GBuffer enough(whole.data(), 40, false);
    // This buffer is long enough, so the refusal comes from the size: 32 columns times 5000 is
    // 160000. The call reuses the metrics, which the first refusal left unchanged.
    EXPECT_EQ(GScaledFont(fFont, 5000.0f, 1.0f).scaleGlyphBitmap(enough, metrics, out), 0u);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
