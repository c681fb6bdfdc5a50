/*
 * Checks one-bit glyph bitmaps drawn through a font object against FreeType's monochrome rendering
 * of the same face, and then the cache that keeps them. EngineFont supplies the platform font that
 * the manager draws from, while FreeTypeFace loads the same font as an independent judge. The
 * emboldening cases feed random glyphs or a single dot straight to the static emboldenGlyph and
 * look at the pixels that come back. Bitmaps are read in one layout throughout: rows padded to
 * 32-bit words, top row first.
 */
#include "winnt/fonts/bitmap_font_manager_nt.h"

#include "tests/fonts/engine_font.h"
#include "tests/fonts/freetype_face.h"
#include "winnt/fonts/font_metrics_nt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

bool pixel(const BYTE* bitmap, size_t rowBytes, LONG row, LONG column) {
    // The leftmost pixel is the high bit of its byte, so column 10 is bit 5 of byte 1.
    return (bitmap[size_t(row) * rowBytes + size_t(column) / 8] >> (7 - column % 8)) & 1;
}

/// A `width` × `rows` glyph of random ink in rows of 32-bit words.
std::vector<BYTE> randomGlyph(LONG width, LONG rows, std::uint32_t seed) {
    // Rounds up to whole words: 10 pixels take 4 bytes a row, 33 take 8.
    const size_t rowBytes = size_t(width + 31) / 32 * 4;
    std::vector<BYTE> bitmap(rowBytes * size_t(rows));
    // The standard fixes the sequence of mt19937 for a given seed, so a failing glyph comes back
    // the same on the next run.
    std::mt19937 random(seed);
    for (LONG r = 0; r < rows; ++r)
        for (LONG c = 0; c < width; ++c)
            if (random() % 3 == 0)
                bitmap[size_t(r) * rowBytes + size_t(c) / 8] |= BYTE(0x80 >> (c % 8));
    return bitmap;
}

}  // namespace

TEST(BitmapFontManagerNT, GlyphsAreFreeTypesMonoBitmapsInWordRows) {
    EngineFont font(dejaVuSans(), 83);
    FreeTypeFace judge(dejaVuSans());
    // A width of 0 means the same as the height. The 83 must match the size of the engine font, or
    // no bitmap would agree.
    FT_Set_Pixel_Sizes(judge.face(), 0, 83);
    GBitmapFontManagerNT manager;
    const FT_Long glyphs = judge.face()->num_glyphs;
    for (FT_Long glyph = 0; glyph < glyphs; ++glyph) {
        SCOPED_TRACE(glyph);
        GGlyphBitmapMetrics metrics;
        std::unique_ptr<GBuffer> bitmap;
        const DWORD size = manager.glyphBitmap(font.platformFont(), WORD(glyph), 0, GAngle(), 83, 1, 1, metrics,
                                               bitmap, 0);
        // The mono target selects both the hinting for one-bit output and the one-bit rendering;
        // without it FreeType would deliver a byte of grey per pixel.
        ASSERT_EQ(FT_Load_Glyph(judge.face(), FT_UInt(glyph), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_Bitmap& expected = judge.face()->glyph->bitmap;
        // The advance is in 26.6 fixed point, so the shift leaves whole pixels.
        EXPECT_EQ(metrics.glyphWidth, judge.face()->glyph->advance.x >> 6);
        // FreeType renders a glyph without contours as one blank pixel; the
        // engine gives it no bits.
        if (judge.face()->glyph->outline.n_points == 0 || expected.width == 0) {
            EXPECT_EQ(size, 0u);
            continue;
        }
        const size_t rowBytes = (expected.width + 31) / 32 * 4;
        ASSERT_EQ(size, rowBytes * expected.rows);
        ASSERT_EQ(bitmap->length(), size);
        // The row width counts the padding too: ink 33 pixels wide gives 64.
        EXPECT_EQ(metrics.rowWidth, SHORT(rowBytes * 8));
        EXPECT_EQ(metrics.rows, SHORT(expected.rows));
        EXPECT_EQ(metrics.xOrigin, judge.face()->glyph->bitmap_left);
        EXPECT_EQ(metrics.yOrigin, judge.face()->glyph->bitmap_top);
        for (unsigned r = 0; r < expected.rows; ++r)
            for (unsigned c = 0; c < rowBytes * 8; ++c) {
                // The width test has to come first. It demands blank padding, and it keeps the
                // read inside FreeType's row, whose pitch may be shorter than rowBytes.
                const bool ink = c < expected.width &&
                                 ((expected.buffer[r * expected.pitch + c / 8] >> (7 - c % 8)) & 1);
                ASSERT_EQ(pixel(bitmap->data(), rowBytes, LONG(r), LONG(c)), ink) << r << "," << c;
            }
    }
}

TEST(BitmapFontManagerNT, ACachedCodeAsksTheEngineNoMore) {
    EngineFont font(dejaVuSans(), 40);
    GBitmapFontManagerNT manager;
    GGlyphBitmapMetrics first;
    std::unique_ptr<GBuffer> bitmap;
    const DWORD size = manager.glyphBitmap(font.platformFont(), 36, 1, GAngle(), 40, 1, 1, first, bitmap, 0);
    ASSERT_GT(size, 0u);
    // Copied out because the next call reuses the bitmap pointer.
    const std::vector<BYTE> bytes(bitmap->data(), bitmap->data() + size);
    EXPECT_EQ(manager.cachedGlyphCount(), 1u);
    // Taken after the first drawing, so an equal count further down shows that neither glyphBitmap
    // nor glyphMetrics went back to the font object.
    const ULONG calls = fontObjectCalls(font.object());

    GGlyphBitmapMetrics again;
    EXPECT_EQ(manager.glyphBitmap(font.platformFont(), 36, 1, GAngle(), 40, 1, 1, again, bitmap, 0), size);
    EXPECT_FALSE(bitmap->owned());
    EXPECT_EQ(std::vector<BYTE>(bitmap->data(), bitmap->data() + size), bytes);
    EXPECT_EQ(std::memcmp(&again, &first, sizeof first), 0);
    EXPECT_EQ(manager.glyphMetrics(font.platformFont(), 36, GAngle(), again), 1);
    EXPECT_EQ(fontObjectCalls(font.object()), calls);
    // Without a font object only the cache answers.
    EXPECT_EQ(manager.glyphBitmap(nullptr, 36, 0, GAngle(), 40, 1, 1, again, bitmap, 0), size);
    EXPECT_EQ(manager.glyphBitmap(nullptr, 37, 0, GAngle(), 40, 1, 1, again, bitmap, 0), 0u);
    // The metrics still held glyph 36 from the call before, so a miss has to clear the rows.
    EXPECT_EQ(again.rows, 0);
}

TEST(BitmapFontManagerNT, AnEmptyGlyphIsCachedEmptyAndAMissingOneNot) {
    EngineFont font(dejaVuSans(), 83);
    GBitmapFontManagerNT manager;
    EXPECT_EQ(manager.cacheGlyph(font.platformFont(), 3, GAngle(), 83, 1, 1, 0), 1);  // the space
    EXPECT_EQ(manager.cacheGlyph(font.platformFont(), 60000, GAngle(), 83, 1, 1, 0), 0);
    EXPECT_EQ(manager.cacheGlyph(nullptr, 4, GAngle(), 83, 1, 1, 0), 0);
    // Only the space has an entry. A failed request leaves nothing behind that a later one could
    // mistake for an empty glyph.
    EXPECT_EQ(manager.cachedGlyphCount(), 1u);
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    // A miss returns 0 as well, so it is the positive advance below that shows the entry was
    // found.
    EXPECT_EQ(manager.glyphBitmap(nullptr, 3, 0, GAngle(), 83, 1, 1, metrics, bitmap, 0), 0u);
    EXPECT_EQ(metrics.rows, 0);
    EXPECT_GT(metrics.glyphWidth, 0);  // the space still advances
}

TEST(BitmapFontManagerNT, BoldAmountsGrowWithTheEm) {
    // The amount does not drop to 0 for a small em, and a negative em mirrors the positive one:
    // 100 gives 2 and -100 gives -2.
    const std::pair<SHORT, LONG> cases[] = {{30, 1}, {100, 2}, {200, 5}, {0, 1}, {34, 1}, {-100, -2}};
    for (auto [em, expected] : cases) {
        LONG x = 0;
        LONG y = 0;
        GBitmapFontManager::boldAmount(x, y, em);
        EXPECT_EQ(x, expected) << em;
        EXPECT_EQ(y, expected) << em;
    }
}

TEST(BitmapFontManagerNT, EmboldenedGlyphsKeepEveryInkPixelAndGrowByTheVectors) {
    struct Case {
        float angle;
        LONG right;  // how far the glyph moved right
        LONG down;   // and down
    };
    // The smear runs right and up at angle 0 and turns with the angle. Where it runs up, the old
    // ink ends 2 rows lower in the taller bitmap; where it runs left, as at 90 and 180, the old
    // ink ends 2 columns further right.
    const Case cases[] = {{0, 0, 2}, {90, 2, 2}, {180, 2, 0}, {270, 0, 0}, {30, 1, 2}};
    const std::vector<BYTE> glyph = randomGlyph(10, 20, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Goes in as the metrics of the plain glyph and comes back changed: 20 rows become 22.
        GGlyphBitmapMetrics metrics{3, 15, 32, 20, 11};
        DWORD size = 0;
        std::unique_ptr<GBuffer> out;
        ASSERT_TRUE(GBitmapFontManager::emboldenGlyph(glyph.data(), 10, 20, GAngle(c.angle), 1, 1, 100, metrics,
                                                      size, out));
        EXPECT_EQ(metrics.rows, 22);
        EXPECT_EQ(metrics.rowWidth, 32);
        EXPECT_EQ(size, 4u * 22);
        // The origin moves against the shift of the ink, so the old pixels keep their place on the
        // page: at 90 degrees 3 becomes 1 and 15 becomes 17.
        EXPECT_EQ(metrics.xOrigin, 3 - c.right);
        EXPECT_EQ(metrics.yOrigin, 15 + c.down);
        EXPECT_EQ(metrics.glyphWidth, 11);
        // The ink can reach 10 + 2 columns, so everything from column 12 on is padding.
        for (LONG r = 0; r < 22; ++r)
            for (LONG col = 12; col < 32; ++col)
                ASSERT_FALSE(pixel(out->data(), 4, r, col)) << "padding " << r << "," << col;
        for (LONG r = 0; r < 20; ++r) {
            for (LONG col = 0; col < 10; ++col) {
                if (pixel(glyph.data(), 4, r, col)) {
                    ASSERT_TRUE(pixel(out->data(), 4, r + c.down, col + c.right)) << r << "," << col;
                }
            }
        }
    }
}

TEST(BitmapFontManagerNT, BoldSmearsRightAndUpAtAmountTwo) {
    // One ink pixel becomes a 3 × 3 block: the glyph smeared along (2, 0)
    // and then along (0, 2), y up.
    std::vector<BYTE> dot(4 * 3);
    dot[4 * 2] = 0x80;  // bottom-left pixel of a 1 × 3 glyph
    GGlyphBitmapMetrics metrics{0, 3, 32, 3, 1};
    DWORD size = 0;
    std::unique_ptr<GBuffer> out;
    ASSERT_TRUE(GBitmapFontManager::emboldenGlyph(dot.data(), 1, 3, GAngle(), 1, 1, 100, metrics, size, out));
    ASSERT_EQ(metrics.rows, 5);
    // The dot moves from row 2 to row 4 and smears up through rows 3 and 2; 0xE0 is the three
    // leftmost pixels.
    const BYTE expected[5] = {0x00, 0x00, 0xE0, 0xE0, 0xE0};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(out->data()[4 * r], expected[r]) << r;
}

TEST(BitmapFontManagerNT, ABoldRequestEmboldensTheEnginesGlyph) {
    EngineFont font(dejaVuSans(), 100);
    GBitmapFontManagerNT manager;
    GGlyphBitmapMetrics plain;
    GGlyphBitmapMetrics bold;
    std::unique_ptr<GBuffer> bitmap;
    manager.glyphBitmap(font.platformFont(), 36, 0, GAngle(), 100, 1, 1, plain, bitmap, 0);
    manager.glyphBitmap(font.platformFont(), 36, 0, GAngle(), 100, 1, 1, bold, bitmap, 1);
    // At an em of 100 the amount is 2, and at angle 0 the growth is up and to the right, which
    // leaves xOrigin alone.
    EXPECT_EQ(bold.rows, plain.rows + 2);
    EXPECT_EQ(bold.yOrigin, plain.yOrigin + 2);
    EXPECT_EQ(bold.xOrigin, plain.xOrigin);
}

TEST(FontMetricsNT, MeasuresNothing) {
    GFontMetricsNT metrics;
    // One slot for each of the codes 32, 33 and 34.
    SHORT widths[3] = {};
    SHORT a = 0;
    SHORT b = 0;
    EXPECT_EQ(metrics.widthsOfRange(nullptr, 32, 34, widths), 0);
    EXPECT_EQ(metrics.widthOf(nullptr, 32, a), 0);
    EXPECT_EQ(metrics.underlineMetrics(nullptr, 40, a, b), 0);
    EXPECT_EQ(metrics.strikeoutMetrics(nullptr, 40, a, b), 0);
}
