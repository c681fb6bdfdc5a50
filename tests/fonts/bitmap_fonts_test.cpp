/*
 * Checks bitmap and TrueType font bodies, the handles in front of them and a scaled view, using
 * glyphs of DejaVu Sans at 100 pixels. Bodies are built from a creation record that points at the
 * fixture's engine font. Glyphs asked for then land in a cache, and the tests tell a cached answer
 * from a fresh one by the generation counter and the number of engine calls. Later tests move or
 * store those caches and take the platform font away, so that only what was kept can answer.
 */
#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/glyph_cache.h"
#include "fonts/scaled_font.h"
#include "fonts/tt_font.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/stored_checks.h"
#include "fonts/bitmap_glyph_cache_node.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr WORD kGlyphA = 36;           // "A" of DejaVu Sans
constexpr WORD kGlyphSpace = 3;
// A character code, not a glyph index like the two above, so it goes with kUnicodeCodes and has to
// be mapped before its glyph is known.
constexpr WORD kCodeAWithDiaeresis = 0xC4;

// Members are destroyed in reverse order, so the engine font goes before the pool.
class BitmapFonts : public ::testing::Test {
protected:
    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};
    EngineFont fEngineFont{dejaVuSans(), 100};

    // The record holds the fixture's own platform font, and its em height matches the 100 the
    // engine font was made with. A rendered weight above the face's weight asks for simulated
    // bold.
    GFontCreationRecord record(WORD weight = 400, WORD renderedWeight = 400) const {
        GFontCreationRecord r;
        r.platformFont = fEngineFont.platformFont();
        r.description.emHeight = 100;
        r.description.weight = weight;
        r.description.widthScale = 1;
        r.description.heightScale = 1;
        r.description.charSet = 4;
        r.rendering.renderedWeight = renderedWeight;
        r.rendering.sourceCodeType = kUnicodeCodes;
        return r;
    }
    // A running total: tests read it before and after a call, and an equal number means that the
    // engine was not asked.
    ULONG engineCalls() const { return fontObjectCalls(fEngineFont.object()); }
};

// Calls saveGuts directly, so the image holds what the object writes of itself.
std::vector<BYTE> storedImage(const MPersistent& object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    object.saveGuts(out);
    return buffer.bytes();
}

}  // namespace

TEST_F(BitmapFonts, ABitmapGlyphAskedTwiceRaisesTheGenerationOnce) {
    GBitmapFontImp body(record());
    EXPECT_EQ(body.fontType(), 1);
    EXPECT_EQ(body.hasGlyph(kGlyphA, kGlyphIndexCodes), 1);
    EXPECT_EQ(body.generation(), 1u);
    // Taken after the first request, so the second one has to be answered from the cache: neither
    // the call count nor the generation may move.
    const ULONG calls = engineCalls();
    EXPECT_EQ(body.hasGlyph(kGlyphA, kGlyphIndexCodes), 1);
    EXPECT_EQ(body.generation(), 1u);
    EXPECT_EQ(engineCalls(), calls);
}

TEST_F(BitmapFonts, ABitmapGlyphThatDoesNotComeIsMissingAndAnEmptyOneIsThere) {
    GBitmapFontImp body(record());
    EXPECT_EQ(body.hasGlyph(3, kGlyphIndexCodes), 1);  // the space: no bits
    EXPECT_EQ(body.hasGlyph(60000, kGlyphIndexCodes), 0);
    // Only the space counted. A glyph with no bits is cached like any other, while one the engine
    // can't deliver leaves the generation alone.
    EXPECT_EQ(body.generation(), 1u);
    body.setPlatformFont(nullptr);  // as after spooling: only the cache answers
    EXPECT_EQ(body.hasGlyph(3, kGlyphIndexCodes), 1);
    // Glyph 4 was not asked for while the platform font was there, so the cache has nothing to
    // answer with.
    EXPECT_EQ(body.hasGlyph(4, kGlyphIndexCodes), 0);
}

// Mode bit 1 loads bitmaps and bit 2 loads TrueType data. A body given only the other kind's bit
// still answers 1, but does no work.
TEST_F(BitmapFonts, RangeModesWithoutTheirBitDoNothing) {
    GBitmapFontImp bitmapBody(record());
    GTTFontImp trueTypeBody(record());
    const ULONG calls = engineCalls();
    EXPECT_EQ(bitmapBody.hasGlyphsForRange(2, kGlyphIndexCodes), 1);
    EXPECT_EQ(trueTypeBody.hasGlyphsForRange(1, kUnicodeCodes), 1);
    EXPECT_EQ(engineCalls(), calls);
    EXPECT_EQ(bitmapBody.generation(), 0u);
    // The reader has no glyph cache at all until something is loaded into it.
    EXPECT_EQ(trueTypeBody.fontFile()->reader()->glyphCache(), nullptr);

    EXPECT_EQ(bitmapBody.hasGlyphsForRange(1, kGlyphIndexCodes), 1);
    // With one step for each newly cached glyph, 224 means that the range brought in 224 glyphs.
    EXPECT_EQ(bitmapBody.generation(), 224u);
    EXPECT_EQ(trueTypeBody.hasGlyphsForRange(2, kUnicodeCodes), 1);
}

// The two weights are compared with each other, not with a fixed bold limit: 800 rendered at 1000
// is emboldened, 1000 at 1000 is not. Emboldening shows as two more rows than the plain 400 glyph
// has.
TEST_F(BitmapFonts, SimulatedBoldEmboldensOnlyAFaceLighterThanItsRendering) {
    struct Case {
        WORD weight;
        WORD rendered;
        bool emboldened;
    };
    const Case cases[] = {{1000, 1000, false}, {800, 1000, true}, {400, 400, false}, {400, 700, true}};
    GBitmapFontImp plain(record());
    GGlyphBitmapMetrics plainMetrics;
    std::unique_ptr<GBuffer> bitmap;
    plain.glyphBitmap(kGlyphA, 0, plainMetrics, bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        GBitmapFontImp body(record(c.weight, c.rendered));
        GGlyphBitmapMetrics metrics;
        ASSERT_GT(body.glyphBitmap(kGlyphA, 0, metrics, bitmap), 0u);
        EXPECT_EQ(metrics.rows, plainMetrics.rows + (c.emboldened ? 2 : 0));
    }
}

// The glyph source is moved, not copied: the same pointer turns up in the live body with its one
// cached glyph, and the giver is left with none. After that the giver can't make a bitmap,
// although its record named a platform font.
TEST_F(BitmapFonts, AdoptingResourcesMovesTheGlyphSource) {
    GBitmapFontImp live(record());
    GBitmapFontImp restored(record());
    restored.hasGlyph(kGlyphA, kGlyphIndexCodes);
    GBitmapFontManager* source = restored.glyphSource();
    live.adoptResources(&restored);
    EXPECT_EQ(live.glyphSource(), source);
    EXPECT_EQ(restored.glyphSource(), nullptr);
    EXPECT_EQ(live.glyphSource()->cachedGlyphCount(), 1u);
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    EXPECT_EQ(restored.glyphBitmap(kGlyphA, 0, metrics, bitmap), 0u);
}

TEST_F(BitmapFonts, TrueTypeGlyphsComeWithTheirComponentsAndRaiseTheReadersGeneration) {
    GTTFontImp body(record());
    ASSERT_NE(body.fontFile(), nullptr);
    EXPECT_EQ(body.fontType(), 3);
    EXPECT_EQ(body.isUsable(), 1);
    GTTFontFileReader* reader = body.fontFile()->reader();
    const DWORD generation = reader->generation();
    ASSERT_EQ(body.hasGlyph(kCodeAWithDiaeresis, kUnicodeCodes), 1);
    // Compared with greater-than because the composite glyph brings its components along, so the
    // counter may rise by more than one.
    EXPECT_GT(reader->generation(), generation);
    const WORD glyph = body.charToGlyph(kCodeAWithDiaeresis, kUnicodeCodes);
    std::unique_ptr<GBuffer> data;
    ASSERT_EQ(reader->cachedGlyphData(glyph, data), 1);
    EXPECT_EQ(reader->cachedGlyphData(kGlyphA, data), 1);  // its first component
    EXPECT_EQ(reader->cachedOutline(glyph, data), 1);
    EXPECT_EQ(body.hasGlyph(0xFFFF, kUnicodeCodes), 1);  // maps to glyph 0, which exists

    SHORT position = 0;
    SHORT thickness = 0;
    EXPECT_EQ(body.underlineMetrics(position, thickness), 1);
    // The division rounds up: 90 units are 4.39 pixels, and 11047 / 2048 gives 5.
    EXPECT_EQ(thickness, 5);  // (90 × 100 + 2047) / 2048
}

TEST_F(BitmapFonts, HandlesForwardToTheirBodies) {
    GTTFont font(record(), nullptr);
    EXPECT_EQ(font.fontType(), 3);
    EXPECT_EQ(font.isUsable(), 1);
    WORD count = 0;
    EXPECT_EQ(font.numGlyphs(count), 1);
    EXPECT_GT(count, 5000);
    WORD advance = 0;
    SHORT bearing = 0;
    EXPECT_EQ(font.horizontalMetrics(kGlyphA, advance, bearing), 1);
    // The advance is in font units, not pixels: 1401 × 100 / 2048 is the 68 pixels mentioned
    // below.
    EXPECT_EQ(advance, 1401);
    GGlyphBox box;
    EXPECT_EQ(font.inkBox(kGlyphA, box), 1);
    // The outline of "A" runs from x 16 to 1384 and from y 0 to 1493 of
    // 2048 units: at 100 pixels its ink is 67 pixels wide, 1 in from the
    // origin, not its advance of 68, and 73 high, from the baseline up.
    EXPECT_NEAR(box.left, 1, 1);
    EXPECT_NEAR(box.width, 67, 1);
    EXPECT_NEAR(box.top, 73, 1);
    EXPECT_NEAR(box.height, 73, 1);
    // A space succeeds with an empty box, whereas the handle without a body further down answers
    // 0.
    EXPECT_EQ(font.inkBox(kGlyphSpace, box), 1);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.height, 0);

    GBitmapFont bitmapFont(record(), nullptr);
    EXPECT_EQ(bitmapFont.fontType(), 1);
    GBitmapFont empty;
    // The fields start at 1 so that the zero rows below prove that a failed call clears them.
    GGlyphBitmapMetrics metrics{1, 1, 1, 1, 1};
    std::unique_ptr<GBuffer> bitmap;
    EXPECT_EQ(empty.glyphBitmap(kGlyphA, 0, metrics, bitmap), 0u);
    EXPECT_EQ(metrics.rows, 0);
    EXPECT_EQ(empty.inkBox(kGlyphA, box), 0);
}

// The view scales the bitmap's rows and origin but leaves glyphWidth as the font gave it. A glyph
// the font lacks stays missing through the view.
TEST_F(BitmapFonts, AScaledViewScalesTheFontsGlyphBitmap) {
    GBitmapFont font(record(), nullptr);
    GGlyphBitmapMetrics plain;
    std::unique_ptr<GBuffer> bitmap;
    const DWORD size = font.glyphBitmap(kGlyphA, 0, plain, bitmap);
    GScaledFont same(font, 1, 1);
    GGlyphBitmapMetrics metrics;
    EXPECT_EQ(same.glyphBitmap(kGlyphA, 0, metrics, bitmap), size);
    GScaledFont twice(font, 2, 2);
    ASSERT_GT(twice.glyphBitmap(kGlyphA, 0, metrics, bitmap), 0u);
    EXPECT_EQ(metrics.rows, 2 * plain.rows);
    EXPECT_EQ(metrics.yOrigin, 2 * plain.yOrigin);
    EXPECT_EQ(metrics.glyphWidth, plain.glyphWidth);
    EXPECT_EQ(twice.glyphBitmap(60000, 0, metrics, bitmap), 0u);
}

TEST_F(BitmapFonts, BodiesComeBackWithTheirGlyphsAndReader) {
    GTTFontImp body(record());
    body.hasGlyph(kCodeAWithDiaeresis, kUnicodeCodes);
    // The qualified call skips the TrueType override and fills the bitmap cache, so the body has
    // both kinds of glyph to store.
    body.GBitmapFontImp::hasGlyph(kGlyphA, kGlyphIndexCodes);
    body.markStored(7);  // the reader joins the pool's downloaded readers
    expectSizeIsBytesWritten(body);
    const std::vector<BYTE> image = storeToBytes(&body);
    auto back = restoreFromBytes<GTTFontImp>(image);
    ASSERT_NE(back, nullptr);
    // The very same reader is expected, not an equal one. This needs markStored before the image
    // is made, since restoring finds the reader through the pool.
    EXPECT_EQ(back->fontFile()->reader(), body.fontFile()->reader());
    EXPECT_EQ(back->glyphSource()->cachedGlyphCount(), 1u);
    EXPECT_TRUE(back->isEqual(&body));
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    // Without a platform font the bitmap can only come from the restored cache.
    back->setPlatformFont(nullptr);
    EXPECT_GT(back->glyphBitmap(kGlyphA, 0, metrics, bitmap), 0u);
    expectEveryCutFails<GTTFontImp>(image);

    GBitmapFont handle(record(), nullptr);
    expectSizeIsBytesWritten(handle);
    GBitmapGlyphCacheNode node;
    expectSizeIsBytesWritten(node);
    // Saving through the base class reference must write as much as saving the handle itself.
    EXPECT_EQ(storedImage(handle).size(), storedImage(static_cast<const GFont&>(handle)).size());
}

TEST_F(BitmapFonts, AGlyphNodeOfTheFirstVersionComesBackWithoutItsAdvance) {
    auto bitmap = std::make_unique<GBuffer>(new BYTE[4]{0x80, 0, 0, 0}, 4, true);
    GBitmapGlyphCacheNode node(bitmap.get(), GGlyphBitmapMetrics{1, 2, 32, 1, 9});
    std::vector<BYTE> image = storeToBytes(&node);
    // Version 2 and the five values become version 1 and the four.
    image.resize(image.size() - 2);
    // The index counts from the end of the shortened image, so the resize must come first. The
    // four remaining values take two bytes each, 8 in all, and the version byte stands 4 before
    // them.
    image[image.size() - 12] = 1;
    auto back = restoreFromBytes<GBitmapGlyphCacheNode>(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->metrics().rows, 1);
    // The advance of 9 went with the two bytes cut off, so it comes back as 0.
    EXPECT_EQ(back->metrics().glyphWidth, 0);
    // A version above 2 is refused as a whole and gives no node.
    image[image.size() - 12] = 3;
    EXPECT_EQ(restoreFromBytes<GBitmapGlyphCacheNode>(image), nullptr);
}
