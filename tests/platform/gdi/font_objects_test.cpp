/*
 * Checks the engine's path objects and font objects, mostly by comparing them with what FreeType
 * gives for the same font file and size. Tests read a font file, realize a font object through the
 * FontObject wrapper, and ask it for metrics, transforms, bitmaps or outlines; outlines are
 * flattened by fontChunksOf so that flags and points can be compared. Later tests count glyph
 * loads to show that results are cached per font object and shared between threads. The image
 * bytes must outlive the font object made from them.
 */
#include "platform/gdi/font_objects.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns an empty vector if the file cannot be opened. Callers declare the result before the font
// object, so it is destroyed after it.
std::vector<BYTE> readFontFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The name fields of IFIMETRICS are byte offsets from the start of the structure, so the offset is
// added to a BYTE pointer before the cast. The name is read up to its terminating zero.
std::u16string nameAt(const IFIMETRICS* ifi, PTRDIFF offset) {
    return std::u16string(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset));
}

// Owns a copy of the points, so it stays usable after the path is enumerated further or deleted.
struct FontChunk {
    FLONG flags;
    std::vector<POINTFIX> points;
};

// Collects a path's chunks from the beginning, wherever an earlier enumeration stopped. An empty
// or refused path gives an empty list, since chunks without points are dropped.
std::vector<FontChunk> fontChunksOf(PATHOBJ* path) {
    std::vector<FontChunk> chunks;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more = TRUE;
    while (more) {
        // FALSE arrives together with the last chunk, not after it, so the data has to be taken
        // before the loop condition is tested again.
        more = PATHOBJ_bEnum(path, &data);
        if (data.count > 0)
            chunks.push_back(FontChunk{data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
    }
    return chunks;
}

// Ties a font object to a scope. pfo is null when the image is refused, so tests that need the
// font check it first.
struct FontObject {
    explicit FontObject(const std::vector<BYTE>& image, LONG emHeight, bool vertical = false,
                        XFORML shape = {1, 0, 0, 1, 0, 0}, FLONG simulations = 0) {
        FontRealization realization;
        realization.image = image;
        realization.emHeight = emHeight;
        realization.vertical = vertical;
        realization.shape = shape;
        realization.simulations = simulations;
        pfo = realizeFontObject(realization);
    }
    explicit FontObject(const FontRealization& realization) : pfo(realizeFontObject(realization)) {}
    ~FontObject() { deleteFontObject(pfo); }
    FONTOBJ* pfo = nullptr;
};

}  // namespace

// A figure that changes from lines to curves is split into one chunk per kind. The start flag sits
// on its first chunk and the end and close flags on its last. The first chunk holds the start and
// two line points, the second only the three curve points, because the curve goes on from the last
// line point.
TEST(EnginePath, ChunksRunsOfOneKindAndClosesByFlag) {
    PATHOBJ* path = EngCreatePath();
    ASSERT_NE(path, nullptr);
    POINTFIX lines[2] = {{160, 0}, {160, 160}};
    POINTFIX curve[3] = {{100, 200}, {50, 200}, {0, 160}};
    ASSERT_TRUE(PATHOBJ_bMoveTo(path, {0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, lines, 2));
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(path, curve, 3));
    ASSERT_TRUE(PATHOBJ_bCloseFigure(path));
    ASSERT_TRUE(PATHOBJ_bMoveTo(path, {16, 16}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, lines, 1));
    // Curves take points in threes, so two are refused. The third chunk below still has two points
    // and no curve, which shows that the refused call added nothing.
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(path, curve, 2));

    const std::vector<FontChunk> chunks = fontChunksOf(path);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].flags, PD_BEGINSUBPATH | PD_RESETSTYLE);
    EXPECT_EQ(chunks[0].points.size(), 3u);
    // Closing is expressed by the flag alone; the start point is not appended as an extra point.
    EXPECT_EQ(chunks[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    EXPECT_EQ(chunks[1].points.size(), 3u);
    EXPECT_EQ(chunks[2].flags, PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH);
    EXPECT_EQ(chunks[2].points.size(), 2u);

    RECTFX bounds;
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, 0);
    EXPECT_EQ(bounds.xRight, 160);
    // Halfway along the curve y is (160 + 3 * 200 + 3 * 200 + 160) / 8 = 190. A box around the
    // control points would give 200 instead.
    EXPECT_EQ(bounds.yBottom, 190);  // the curve's top, below its control points
    EngDeletePath(path);
}

TEST(EnginePath, CallsOnUnknownPathsFail) {
    PATHOBJ stray{0, 0};
    EXPECT_FALSE(PATHOBJ_bMoveTo(&stray, {0, 0}));
    PATHDATA data;
    // A refused enumeration has to set the count to 0, since fontChunksOf reads it without looking
    // at the result first.
    EXPECT_FALSE(PATHOBJ_bEnum(&stray, &data));
    EXPECT_EQ(data.count, 0u);
    PATHOBJ* path = EngCreatePath();
    POINTFIX point{1, 1};
    EXPECT_FALSE(PATHOBJ_bPolyLineTo(path, &point, 1));  // no current point
    EXPECT_FALSE(PATHOBJ_bCloseFigure(path));
    EngDeletePath(path);
}

TEST(EngineFont, MetricsComeFromTheFontsTables) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    // The third argument asks for the vertical variant of the face, which is why the names below
    // start with "@", the Windows mark for vertical fonts.
    FontObject font(image, 83, true);
    ASSERT_NE(font.pfo, nullptr);
    IFIMETRICS* ifi = FONTOBJ_pifi(font.pfo);
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(nameAt(ifi, ifi->dpwszFamilyName), u"@DejaVu Sans");
    EXPECT_EQ(nameAt(ifi, ifi->dpwszFaceName), u"@DejaVu Sans");
    EXPECT_EQ(nameAt(ifi, ifi->dpwszStyleName), u"Book");
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    EXPECT_EQ(ifi->usWinWeight, 400);
    EXPECT_EQ(ifi->fsSelection & FM_SEL_ITALIC, 0);
    // These values are in design units, 2048 to the em, so the height of 83 has no influence on
    // them. A negative position lies below the baseline.
    EXPECT_EQ(ifi->fwdUnderscorePosition, -40);
    EXPECT_EQ(ifi->fwdUnderscoreSize, 90);
    EXPECT_EQ(ifi->fwdStrikeoutPosition, 530);
    EXPECT_EQ(ifi->fwdStrikeoutSize, 102);
    EXPECT_EQ(font.pfo->flFontType & FO_TYPE_TRUETYPE, FO_TYPE_TRUETYPE);
    EXPECT_NE(font.pfo->iTTUniq, 0u);

    ULONG size = 0;
    // Comparing the pointers shows that the font object hands out the caller's own bytes and not a
    // copy.
    EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(font.pfo, &size), image.data());
    EXPECT_EQ(size, image.size());
    XFORML matrix;
    EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.pfo), &matrix), GX_SCALE);
    // The scale is em height over units per em: 83 / 2048, about 0.0405 pixels for each design
    // unit.
    EXPECT_FLOAT_EQ(matrix.eM22, 83.0f / 2048.0f);
    // The three counted calls are those for the metrics, the font file and the transform object.
    // Reading the matrix through XFORMOBJ_iGetXform does not count as a call on the font.
    EXPECT_EQ(fontObjectCalls(font.pfo), 3u);
}

TEST(EngineFont, InverseTransformTakesDevicePointsBackToDesignUnits) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    // An em of 1024 pixels over 2048 units is a scale of one half, so the inverse doubles each
    // value: 160 becomes 320 and -8 becomes -16.
    FontObject font(image, 1024);
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font.pfo);
    POINTL in[2] = {{160, -320}, {-8, 0}};
    POINTL out[2];
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xform, XF_INV_LTOL, 2, in, out));
    EXPECT_EQ(out[0].x, 320);
    EXPECT_EQ(out[0].y, -640);
    EXPECT_EQ(out[1].x, -16);
    // The same object refuses the forward mode that yields fixed-point results.
    EXPECT_FALSE(XFORMOBJ_bApplyXform(xform, XF_LTOFX, 2, in, out));
}

TEST(EngineFont, GlyphBitsAreFreeTypesMonoBitmapInByteRows) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    FontObject font(image, 83);
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Memory_Face(library, image.data(), FT_Long(image.size()), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 83);
    for (HGLYPH glyph : {36u, 68u}) {
        SCOPED_TRACE(glyph);
        void* data = nullptr;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_GLYPHBITS, 1, &glyph, &data), 1u);
        const GLYPHBITS* bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
        // The reference must be loaded with monochrome hinting and rendering like the engine's
        // bits; other flags would move edges and change pixels.
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME), 0);
        const FT_Bitmap& expected = face->glyph->bitmap;
        ASSERT_EQ(bits->sizlBitmap.cx, LONG(expected.width));
        ASSERT_EQ(bits->sizlBitmap.cy, LONG(expected.rows));
        EXPECT_EQ(bits->ptlOrigin.x, face->glyph->bitmap_left);
        EXPECT_EQ(bits->ptlOrigin.y, -face->glyph->bitmap_top);
        // Rows in GLYPHBITS are rounded up to whole bytes, so 10 pixels take 2 bytes. FreeType's
        // rows are pitch bytes apart, which may be more, and therefore each row is compared
        // separately.
        const size_t rowBytes = (expected.width + 7) / 8;
        for (unsigned row = 0; row < expected.rows; ++row)
            EXPECT_EQ(0, std::memcmp(bits->aj + row * rowBytes, expected.buffer + row * expected.pitch, rowBytes));
    }
    HGLYPH space = 3;  // no outline: no bits, only the advance
    void* spaceData = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_GLYPHBITS, 1, &space, &spaceData), 1u);
    const GLYPHDATA* glyph = static_cast<GLYPHDATA*>(spaceData);
    EXPECT_EQ(glyph->gdf.pgb->sizlBitmap.cx, 0);
    EXPECT_EQ(glyph->gdf.pgb->sizlBitmap.cy, 0);
    FT_Load_Glyph(face, 3, FT_LOAD_TARGET_MONO);
    // FreeType's advance is in 64ths of a pixel and fxD in 16ths, hence the division by 4: 26
    // pixels are 1664 in the first and 416 in the second.
    EXPECT_EQ(glyph->fxD, face->glyph->advance.x / 4);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // An index beyond the font's glyphs must give a count of 0 and leave the null pointer as it
    // was.
    HGLYPH pastEnd = 60000;
    void* data = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_GLYPHBITS, 1, &pastEnd, &data), 0u);
    EXPECT_EQ(data, nullptr);
}

TEST(EngineFont, GlyphPathHasOneFigurePerContourWithoutRepeatedStart) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    // At an em of 2048 pixels one design unit is one pixel, so scaling does not round the outline.
    FontObject font(image, 2048);
    HGLYPH l = 79;  // "l": one rectangle
    void* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_PATHOBJ, 1, &l, &data), 1u);
    std::vector<FontChunk> chunks = fontChunksOf(static_cast<GLYPHDATA*>(data)->gdf.ppo);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].flags, PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    // Four points make the whole rectangle: the fourth side comes from the close flag, and a
    // repeated start would show up as a fifth point.
    EXPECT_EQ(chunks[0].points.size(), 4u);

    HGLYPH o = 82;  // "o": two contours of quadratic curves raised to cubics
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_PATHOBJ, 1, &o, &data), 1u);
    chunks = fontChunksOf(static_cast<GLYPHDATA*>(data)->gdf.ppo);
    int figures = 0;
    for (const FontChunk& chunk : chunks) {
        // Starts are counted instead of chunks, because a figure made of both lines and curves
        // spans several chunks.
        figures += (chunk.flags & PD_BEGINSUBPATH) ? 1 : 0;
        if (chunk.flags & PD_BEZIERS) {
            // Each cubic adds three points, and a chunk that opens a figure also carries its
            // start: four curves make 13 points there and 12 in a chunk that continues one.
            EXPECT_EQ((chunk.points.size() - ((chunk.flags & PD_BEGINSUBPATH) ? 1 : 0)) % 3, 0u);
        }
    }
    EXPECT_EQ(figures, 2);
}

/// The points of the glyph's path taken back through the font's own
/// transform: 28.4 design units, y down.
std::vector<POINTL> designPoints(FONTOBJ* pfo, HGLYPH glyph) {
    void* data = nullptr;
    // An empty result stands for failure. The caller notices it through its checks for emptiness
    // and for an equal number of points.
    if (FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &glyph, &data) != 1)
        return {};
    std::vector<POINTL> points;
    // Chunk borders and flags are dropped, as only the positions and their order are compared. The
    // values keep their 28.4 scale.
    for (const FontChunk& chunk : fontChunksOf(static_cast<GLYPHDATA*>(data)->gdf.ppo))
        for (const POINTFIX& point : chunk.points)
            points.push_back(POINTL{point.x, point.y});
    std::vector<POINTL> design(points.size());
    if (!XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(pfo), XF_INV_LTOL, ULONG(points.size()), points.data(),
                              design.data()))
        return {};
    return design;
}

// A glyph's path is its outline taken to the device by the font's
// transform, once: a driver that takes it back through that transform gets
// the upright glyph whatever the turn or stretch, leaning only by the
// simulated italic (about 12 degrees), which is no part of the transform
// and which the font object reports.
TEST(EngineFont, AGlyphPathTakenBackThroughTheFontsTransformIsTheUprightGlyph) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    // The reference is scaled by 1 and neither turned nor slanted, so its points are the plain
    // design outline times 16.
    const FontObject upright(image, 2048);
    const HGLYPH l = 79;
    const std::vector<POINTL> wanted = designPoints(upright.pfo, l);
    ASSERT_FALSE(wanted.empty());
    // Both the sine and the cosine of 45 degrees, which makes the turned matrices below pure
    // rotations.
    const float c = 0.70710678f;
    struct Case {
        const char* name;
        XFORML shape;
        FLONG simulations;
        // Sideways shift per unit of height; 0.2126 is the tangent of 12 degrees. A point 1000
        // units above the baseline moves about 213 units to the right.
        double lean;
    };
    const Case cases[] = {
        {"turned 45 degrees", {c, -c, c, c, 0, 0}, 0, 0},
        {"turned 90 degrees", {0, -1, 1, 0, 0, 0}, 0, 0},
        {"stretched twice as wide", {2, 0, 0, 1, 0, 0}, 0, 0},
        {"mirrored", {-1, 0, 0, 1, 0, 0}, 0, 0},
        {"simulated italic", {1, 0, 0, 1, 0, 0}, FO_SIM_ITALIC, 0.2126},
        {"simulated italic turned 45 degrees", {c, -c, c, c, 0, 0}, FO_SIM_ITALIC, 0.2126},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const FontObject font(image, 2048, false, test.shape, test.simulations);
        // The reported slant depends on the simulation only, so the turned italic case expects the
        // same value as the upright one.
        EXPECT_NEAR(simulatedItalicSlant(font.pfo), test.lean, 1e-6);
        const std::vector<POINTL> got = designPoints(font.pfo, l);
        // Points are paired by index below, so the shape may change neither their number nor their
        // order.
        ASSERT_EQ(got.size(), wanted.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // y runs down: a lean to the right moves points above the
            // baseline (negative y) to the right.
            const double x = wanted[i].x - test.lean * wanted[i].y;
            // The tolerance of 48 is 3 design units in 28.4, which leaves room for rounding in
            // both directions of the transform.
            EXPECT_NEAR(got[i].x, x, 48) << i;
            EXPECT_NEAR(got[i].y, wanted[i].y, 48) << i;
        }
    }
}

// Every page asks for the same glyphs again: each is loaded through
// FreeType once per kind and handed out as the same object, which stays
// whole while other glyphs are asked for and goes with the font object
// (the sanitizer build sees a leak).
// A glyph's path and its bits are one drawing of the glyph: for every
// shape and simulation the path's bounds are the box of the bitmap's pixels,
// to within the hinting of the bits (glyphs of straight edges, whose bounds
// hold no curve's control points).
TEST(EngineFont, AGlyphsPathLiesOverItsBitsInEveryShape) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    struct Case {
        const char* name;
        XFORML shape;
    };
    const Case cases[] = {{"upright", {1, 0, 0, 1, 0, 0}},
                          {"a quarter turn", {0, -1, 1, 0, 0, 0}},
                          {"turned 30 degrees", {0.8660254f, -0.5f, 0.5f, 0.8660254f, 0, 0}},
                          {"twice as wide", {2, 0, 0, 1, 0, 0}}};
    for (const Case& c : cases) {
        // Each shape is tried plain and with the simulated italic, because the slant has to reach
        // the bits and the path alike.
        for (const FLONG simulations : {FLONG{0}, FO_SIM_ITALIC}) {
            SCOPED_TRACE(testing::Message() << c.name << ", simulations " << simulations);
            FontRealization realization;
            realization.image = image;
            realization.emHeight = 200;
            realization.shape = c.shape;
            realization.simulations = simulations;
            FontObject font(realization);
            ASSERT_NE(font.pfo, nullptr);
            for (HGLYPH glyph : {36u, 61u, 79u}) {  // "A", "Z", "l"
                SCOPED_TRACE(glyph);
                void* data = nullptr;
                ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_GLYPHBITS, 1, &glyph, &data), 1u);
                // Copies the header with the origin and size, since data is pointed at the path by
                // the next request.
                const GLYPHBITS bits = *static_cast<GLYPHDATA*>(data)->gdf.pgb;
                ASSERT_EQ(FONTOBJ_cGetGlyphs(font.pfo, FO_PATHOBJ, 1, &glyph, &data), 1u);
                RECTFX bounds{};
                PATHOBJ_vGetBounds(static_cast<GLYPHDATA*>(data)->gdf.ppo, &bounds);
                // Path bounds are in 16ths of a pixel and the bitmap box is in whole pixels. The
                // far edges are origin plus size: with an origin of 5 and a width of 60, xRight
                // should be near 1040, which is 65 pixels.
                EXPECT_NEAR(bounds.xLeft / 16.0, bits.ptlOrigin.x, 2);
                EXPECT_NEAR(bounds.yTop / 16.0, bits.ptlOrigin.y, 2);
                EXPECT_NEAR(bounds.xRight / 16.0, bits.ptlOrigin.x + bits.sizlBitmap.cx, 2);
                EXPECT_NEAR(bounds.yBottom / 16.0, bits.ptlOrigin.y + bits.sizlBitmap.cy, 2);
            }
        }
    }
}

TEST(EngineFont, GlyphsAskedAgainComeFromTheFontObjectsCache) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    FontObject font(image, 83);
    ASSERT_NE(font.pfo, nullptr);
    // Asks for one glyph and returns the pointer that the font object handed out, so that the
    // tests below can compare identity as well as contents.
    auto ask = [&](ULONG mode, HGLYPH glyph) {
        void* data = nullptr;
        EXPECT_EQ(FONTOBJ_cGetGlyphs(font.pfo, mode, 1, &glyph, &data), 1u);
        return static_cast<const GLYPHDATA*>(data);
    };
    for (ULONG mode : {FO_GLYPHBITS, FO_PATHOBJ}) {
        SCOPED_TRACE(mode);
        const ULONG loadsBefore = fontObjectGlyphLoads(font.pfo);
        const GLYPHDATA* a = ask(mode, 36);
        ASSERT_NE(a, nullptr);
        // This copies only the structure: its pointers still lead to the font's own bits or path.
        // The pixels and the outline are therefore saved separately, to notice if the contents
        // change behind an unchanged pointer.
        const GLYPHDATA copy = *a;
        std::vector<BYTE> pixels;
        if (mode == FO_GLYPHBITS) {
            const GLYPHBITS& bits = *a->gdf.pgb;
            // The size is the bytes per row times the number of rows: 57 pixels by 60 rows is 8 *
            // 60 = 480 bytes.
            pixels.assign(bits.aj, bits.aj + (bits.sizlBitmap.cx + 7) / 8 * bits.sizlBitmap.cy);
        }
        const std::vector<FontChunk> outline = mode == FO_PATHOBJ ? fontChunksOf(a->gdf.ppo) : std::vector<FontChunk>{};
        const GLYPHDATA* b = ask(mode, 68);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(ask(mode, 36), a);
        // Only the first requests for glyphs 36 and 68 load anything. The counter is read anew for
        // each mode, because bits and paths are loaded separately.
        EXPECT_EQ(fontObjectGlyphLoads(font.pfo), loadsBefore + 2);
        EXPECT_EQ(a->hg, 36u);
        EXPECT_EQ(a->fxD, copy.fxD);
        if (mode == FO_GLYPHBITS) {
            EXPECT_EQ(a->gdf.pgb, copy.gdf.pgb);
            EXPECT_GT(a->gdf.pgb->sizlBitmap.cx, 0);
            EXPECT_EQ(std::vector<BYTE>(a->gdf.pgb->aj, a->gdf.pgb->aj + pixels.size()), pixels);
        } else {
            // Handed out again, the path enumerates from its start.
            PATHDATA first{};
            // The path was enumerated to its end when the outline was saved. This reads on without
            // PATHOBJ_vEnumStart on purpose: fontChunksOf rewinds by itself and would hide a path
            // that was handed out half read.
            PATHOBJ_bEnum(a->gdf.ppo, &first);
            EXPECT_EQ(first.flags & PD_BEGINSUBPATH, FLONG{PD_BEGINSUBPATH});
            const std::vector<FontChunk> again = fontChunksOf(a->gdf.ppo);
            ASSERT_EQ(again.size(), outline.size());
            for (size_t i = 0; i < again.size(); ++i) {
                EXPECT_EQ(again[i].flags, outline[i].flags);
                ASSERT_EQ(again[i].points.size(), outline[i].points.size());
                EXPECT_EQ(0, std::memcmp(again[i].points.data(), outline[i].points.data(),
                                         outline[i].points.size() * sizeof(POINTFIX)));
            }
        }
    }
    // Mapping a character costs one load of its own, although glyph 36 has already been loaded as
    // bits and as a path. The second call is answered from the map, so the total rises by 1 and
    // not by 2.
    const ULONG loadsBefore = fontObjectGlyphLoads(font.pfo);
    CharacterGlyph first[1];
    CharacterGlyph second[1];
    ASSERT_TRUE(characterGlyphs(font.pfo, u"A", first));
    ASSERT_TRUE(characterGlyphs(font.pfo, u"A", second));
    EXPECT_EQ(first[0].glyph, 36u);
    EXPECT_EQ(second[0].glyph, first[0].glyph);
    EXPECT_EQ(second[0].advance.x, first[0].advance.x);
    EXPECT_EQ(second[0].advance.y, first[0].advance.y);
    EXPECT_EQ(fontObjectGlyphLoads(font.pfo), loadsBefore + 1);
}

// Two threads ask one font object for the same glyphs and characters. Both must receive the same
// pointers, and the load count must be what a single thread would cause.
TEST(EngineFont, GlyphCallsFromTwoThreadsShareOneLoadPerGlyph) {
    const std::vector<BYTE> image = readFontFile(kFontSans);
    FontObject font(image, 83);
    ASSERT_NE(font.pfo, nullptr);
    constexpr HGLYPH kGlyphs = 40;
    // Each thread fills a vector of its own, so the test needs no lock, and the results are
    // compared only after the join.
    std::vector<const void*> seen[2];
    auto draw = [&](std::vector<const void*>& handedOut) {
        for (HGLYPH glyph = 36; glyph < 36 + kGlyphs; ++glyph) {
            void* data = nullptr;
            HGLYPH handle = glyph;
            FONTOBJ_cGetGlyphs(font.pfo, FO_GLYPHBITS, 1, &handle, &data);
            handedOut.push_back(data);
            CharacterGlyph mapped[1];
            // Runs through the letters A to Z and starts again after 26, so the 40 rounds ask for
            // 26 different characters.
            const char16_t character = static_cast<char16_t>(u'A' + (glyph - 36) % 26);
            characterGlyphs(font.pfo, std::u16string_view(&character, 1), mapped);
        }
    };
    // std::thread copies its arguments; std::ref makes it write to the vector declared above.
    std::thread other(draw, std::ref(seen[1]));
    draw(seen[0]);
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), nullptr), 0);
    // That is 40 bitmap loads and 26 character loads, 66 in all. A higher number would mean that
    // both threads had loaded the same glyph.
    EXPECT_EQ(fontObjectGlyphLoads(font.pfo), kGlyphs + 26);
}

/// What FreeType itself answers for the characters: each one's glyph and
/// its hinted advance at the size.
std::vector<CharacterGlyph> freeTypeGlyphs(const std::vector<BYTE>& image, LONG emHeight, std::u16string_view text) {
    FT_Library library;
    FT_Face face;
    std::vector<CharacterGlyph> glyphs;
    if (FT_Init_FreeType(&library) != 0)
        return glyphs;
    if (FT_New_Memory_Face(library, image.data(), FT_Long(image.size()), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(emHeight));
        for (char16_t character : text) {
            // A character that the face lacks gives index 0, and its advance is then that of glyph
            // 0.
            const FT_UInt glyph = FT_Get_Char_Index(face, character);
            FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO);
            // The advance stays in FreeType's 64ths of a pixel, unlike fxD in GLYPHDATA. Its y is
            // negated because device rows run downward.
            glyphs.push_back(CharacterGlyph{glyph, POINTL{LONG(face->glyph->advance.x), LONG(-face->glyph->advance.y)}});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyphs;
}

// Each font object keeps its own character map: two faces at two sizes,
// laid out from two threads at once and again from the maps, each get the
// glyphs and advances FreeType gives for that face and size, in every
// block of characters (and glyph 0 for a character the face lacks).
TEST(EngineFont, FontsMapTheirOwnCharactersFromTwoThreadsAtOnce) {
    // The characters come from different ranges, and "A" and "é" appear twice, so a repeat within
    // one call is covered as well. The private-use character at index 6 is the one without a
    // glyph.
    const std::u16string text = u"Aa \u00e9\u03a9\u20ac\ue000A\u00e9";
    const std::vector<BYTE> sansImage = readFontFile(kFontSans);
    const std::vector<BYTE> serifImage = readFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    FontObject sans(sansImage, 83);
    FontObject serif(serifImage, 40);
    ASSERT_NE(sans.pfo, nullptr);
    ASSERT_NE(serif.pfo, nullptr);
    const std::vector<CharacterGlyph> expected[2] = {freeTypeGlyphs(sansImage, 83, text),
                                                     freeTypeGlyphs(serifImage, 40, text)};
    ASSERT_EQ(expected[0].size(), text.size());
    auto glyphOf = [](const CharacterGlyph& mapped) { return mapped.glyph; };
    // If both faces gave the same glyphs or advances, mixed-up maps would go unnoticed, so the
    // test first makes sure that they differ.
    ASSERT_FALSE(std::ranges::equal(expected[0], expected[1], {}, glyphOf, glyphOf));
    ASSERT_NE(expected[0][0].advance.x, expected[1][0].advance.x);
    EXPECT_EQ(expected[0][6].glyph, 0u);
    FONTOBJ* fonts[2] = {sans.pfo, serif.pfo};
    // Indexed by thread and then by font. Each thread writes only to its own row.
    std::vector<CharacterGlyph> mapped[2][2];
    auto layOut = [&](int thread) {
        // The first round fills the maps and the later ones read from them.
        for (int round = 0; round < 3; ++round) {
            for (int font = 0; font < 2; ++font) {
                std::vector<CharacterGlyph> glyphs(text.size());
                // Adding the thread number makes thread 0 begin with the sans font and thread 1
                // with the serif one. A failed call leaves the vector empty, which the size check
                // after the join reports.
                if (!characterGlyphs(fonts[(font + thread) % 2], text, glyphs))
                    return;
                mapped[thread][(font + thread) % 2] = glyphs;
            }
        }
    };
    std::thread other(layOut, 1);
    layOut(0);
    other.join();
    for (int thread = 0; thread < 2; ++thread) {
        for (int font = 0; font < 2; ++font) {
            SCOPED_TRACE(testing::Message() << "thread " << thread << " font " << font);
            ASSERT_EQ(mapped[thread][font].size(), text.size());
            for (size_t i = 0; i < text.size(); ++i) {
                EXPECT_EQ(mapped[thread][font][i].glyph, expected[font][i].glyph) << i;
                EXPECT_EQ(mapped[thread][font][i].advance.x, expected[font][i].advance.x) << i;
                EXPECT_EQ(mapped[thread][font][i].advance.y, expected[font][i].advance.y) << i;
            }
        }
    }
    CharacterGlyph tooFew[2];
    // The output needs one entry per character; two entries for nine characters are refused.
    EXPECT_FALSE(characterGlyphs(sans.pfo, text, tooFew));
    FONTOBJ stray{};
    EXPECT_FALSE(characterGlyphs(&stray, u"A", tooFew));
}

TEST(EngineFont, RefusesWhatIsNoFont) {
    // Bytes that FreeType cannot recognise as a font must give a null object.
    std::vector<BYTE> junk(1000, 0x5A);
    FontObject font(junk, 40);
    EXPECT_EQ(font.pfo, nullptr);
    FONTOBJ stray{};
    EXPECT_EQ(FONTOBJ_pifi(&stray), nullptr);
    // Starts at a nonzero value to show that the refused call sets it to 0.
    ULONG size = 7;
    EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&stray, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The italic flag alone is not enough: an object the engine did not realize has no slant, and
    // null is accepted and gives 0 too.
    stray.flFontType = FO_SIM_ITALIC;
    EXPECT_EQ(simulatedItalicSlant(&stray), 0);
    EXPECT_EQ(simulatedItalicSlant(nullptr), 0);
}
