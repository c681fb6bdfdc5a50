// The bundle parts made from the engine's drawing objects: brushes and
// their paints (solid, hatch, pattern, forced dither), realised brush
// records, pens and their dashes, joints and caps, and clips of each kind.
#include "winnt/device/drawing_attributes_nt.h"
#include "winnt/device/realized_brush.h"

#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/hatch_pattern.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "platform/gdi/surfaces.h"
#include "raster/palette_table.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Gives null both for an object of another class and for a null pointer, so callers can pass a
// missing paint straight in and test the result once. The object stays with its owner.
template <class T>
T* as(MPersistent* object) {
    return dynamic_cast<T*>(object);
}

/// The colour of a solid paint as 0xRRGGBB, or -1 for another paint.
long colourOf(GPaint* paint) {
    // A null paint also ends in -1, so a maker that returned nothing shows up as a failed
    // comparison with the expected colour, not as a crash.
    auto* solid = as<GColorPaint>(paint);
    if (!solid)
        return -1;
    const GRGBColor rgb = solid->color()->toRGBColor();
    // The shifts bind tighter than the bitwise or, so 0x80, 0x80, 0x80 joins to 0x808080. Alpha is
    // left out of the result.
    return rgb.red() << 16 | rgb.green() << 8 | rgb.blue();
}

// Fits fillRealizedBrush to the engine's callback signature: the first and third surfaces, the
// target and the mask, are dropped, and the pattern, colour translation and hatch index go through
// as they came.
BOOL realize(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
    return fillRealizedBrush(pbo, pattern, xlate, hatch);
}

// Hatch and pattern brushes need this callback before fillPaint can get a record out of them. A
// brush built with a null callback stands for failed realisation in the pen tests below.
constexpr BrushRealizer kRealizer{realize, nullptr};

// Copies all dataSize() bytes, row padding included, so the size of the result also shows how long
// the rows are.
std::vector<BYTE> bitsOf(const GBitmap& bitmap) {
    return std::vector<BYTE>(bitmap.bits(), bitmap.bits() + bitmap.dataSize());
}

TEST(FillPaint, SolidColoursAreRedGreenBlueWords) {
    // A brush colour holds red in bits 16 to 23, which is the reverse of the forced colour of a
    // drawing context further down.
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    std::unique_ptr<GPaint> paint(fillPaint(red.get()));
    EXPECT_EQ(colourOf(paint.get()), 0xFF0000);
    EXPECT_EQ(fillPaint(nullptr), nullptr);
}

TEST(FillPaint, HatchStylesBecomeTheirPatternsWithCrossAndDiagonalCrossSwapped) {
    const struct {
        ULONG style;
        // A zero bit selects palette entry 0, the foreground, so lines are the cleared bits. The
        // diagonal cross is both diagonals combined: 0x7F & 0xFE = 0x7E in the first row and 0xDF
        // & 0xFB = 0xDB in the third. The upright cross has 0xF7 in both, which tells the two
        // crosses apart.
        BYTE firstRow, thirdRow;
    } cases[] = {
        {HS_HORIZONTAL, 0xFF, 0xFF}, {HS_VERTICAL, 0xF7, 0xF7}, {HS_FDIAGONAL, 0x7F, 0xDF},
        {HS_BDIAGONAL, 0xFE, 0xFB}, {HS_CROSS, 0xF7, 0xF7},  // index 5
        {HS_DIAGCROSS, 0x7E, 0xDB},                           // index 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EngineBrush hatch(EngCreateHatchBrush(kRealizer, c.style, 0x000000FF, 0x00FFFFFF));
        std::unique_ptr<GPaint> paint(fillPaint(hatch.get()));
        auto* raster = as<GRasterPaint>(paint.get());
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->hatchFlag(), 1);
        EXPECT_EQ(raster->patternKindFlag(), 1);
        const std::vector<BYTE> rows = bitsOf(*raster->bitmap());
        // Eight rows of one byte each, without the padding to 32-bit words that pattern brushes
        // keep. It must hold before rows[0] and rows[2] are read.
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[0], c.firstRow);
        EXPECT_EQ(rows[2], c.thirdRow);
        const GRGBColor blue(0, 0, 255, 255), white(255, 255, 255, 255);
        EXPECT_TRUE(raster->bitmap()->palette()->at(0)->equalContents(&blue));
        EXPECT_TRUE(raster->bitmap()->palette()->at(1)->equalContents(&white));
        // fillPaint has to get the record by having the engine realise the brush, and one call
        // does so exactly once.
        EXPECT_EQ(EngBrushRealizations(hatch.get()), 1u);
    }
}

TEST(FillPaint, AHatchRecordWithoutTwoColoursIsBlackOnWhite) {
    // The palette array directly follows the header, as in a real record. With just one entry
    // there is no colour pair, so the 0x00FF0000 given here must not turn up as the foreground.
    struct {
        GRealizedBrush header;
        DWORD palette[1];
    } record{{sizeof(record), 1, HS_CROSS, 1, 0, 0, 0, 1}, {0x00FF0000}};
    std::unique_ptr<GPaint> paint(paintFromRealizedBrush(record.header));
    auto* raster = as<GRasterPaint>(paint.get());
    ASSERT_NE(raster, nullptr);
    const GRGBColor black(0, 0, 0, 255), white(255, 255, 255, 255);
    EXPECT_TRUE(raster->bitmap()->palette()->at(0)->equalContents(&black));
    EXPECT_TRUE(raster->bitmap()->palette()->at(1)->equalContents(&white));
    // The third row decides this case: 0xFF is the horizontal value, where a vertical or cross
    // hatch would give 0xF7 and a diagonal cross 0xDB.
    record.header.kind = 9;
    std::unique_ptr<GPaint> unknown(paintFromRealizedBrush(record.header));
    ASSERT_NE(as<GRasterPaint>(unknown.get()), nullptr);
    EXPECT_EQ(bitsOf(*as<GRasterPaint>(unknown.get())->bitmap())[2], 0xFF) << "an unknown kind is horizontal";
}

/// An engine bitmap 8 pixels wide whose rows (in whole 32-bit words) start
/// with the bytes of `rows`.
struct PatternSurface {
    // The stride is rounded up to whole 32-bit words: at 1 bit per pixel (8 + 31) / 32 * 4 = 4
    // bytes, at 32 bits (256 + 31) / 32 * 4 = 32 bytes. The height is the number of bytes in
    // `rows`.
    explicit PatternSurface(const std::vector<BYTE>& rows, ULONG format = BMF_1BPP, FLONG flags = BMF_TOPDOWN)
        : bitmap(EngCreateBitmap({8, static_cast<LONG>(rows.size())}, (bitsPerPixel(format) * 8 + 31) / 32 * 4, format,
                                 flags, nullptr)),
          surface(EngLockSurface(reinterpret_cast<HSURF>(bitmap))) {
        // Walking from pvScan0 by lDelta reaches row i whichever way the bitmap is stored. The
        // signed index matters because a bottom-up bitmap has a negative stride.
        auto* bits = static_cast<BYTE*>(surface->pvScan0);
        for (size_t i = 0; i < rows.size(); ++i)
            bits[static_cast<std::ptrdiff_t>(i) * surface->lDelta] = rows[i];
    }
    // The lock has to be released before the surface is deleted, so this order must stay.
    ~PatternSurface() {
        EngUnlockSurface(surface);
        EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    }
    // Must stay declared before `surface`: members are initialised in declaration order, and the
    // lock is taken on this handle.
    HBITMAP bitmap;
    SURFOBJ* surface;
};

TEST(FillPaint, APatternBrushBecomesItsBitmapWithThePalette) {
    const PatternSurface pattern({0x81, 0x42, 0x24, 0x18});
    EngineBrush brush(EngCreatePatternBrush(kRealizer, pattern.surface, 0x00FF0000, 0x0000FF00));
    std::unique_ptr<GPaint> paint(fillPaint(brush.get()));
    auto* raster = as<GRasterPaint>(paint.get());
    ASSERT_NE(raster, nullptr);
    // The two flags tell the raster paints apart: 0 and 0 for a pattern, 1 and 1 for a hatch, 0
    // and 1 for the forced colour dither.
    EXPECT_EQ(raster->hatchFlag(), 0);
    EXPECT_EQ(raster->patternKindFlag(), 0);
    GBitmap* bitmap = raster->bitmap();
    GRect bounds;
    bitmap->bounds(bounds);
    EXPECT_EQ(bounds, (GRect{0, 0, 8, 4}));
    EXPECT_EQ(bitmap->bitsPerPixel(), 1);
    // Each row keeps its 4-byte stride, one pattern byte and three of padding, so four rows make
    // 16 bytes.
    EXPECT_EQ(bitsOf(*bitmap), (std::vector<BYTE>{0x81, 0, 0, 0, 0x42, 0, 0, 0, 0x24, 0, 0, 0, 0x18, 0, 0, 0}));
    const GRGBColor red(255, 0, 0, 255), green(0, 255, 0, 255);
    EXPECT_TRUE(bitmap->palette()->at(0)->equalContents(&red));
    EXPECT_TRUE(bitmap->palette()->at(1)->equalContents(&green));
    EXPECT_NE(bitmap->bits(), static_cast<const BYTE*>(pattern.surface->pvBits)) << "a private copy";
}

TEST(FillPaint, APatternOfAnUndescribedFormatOrShortBitsGivesNoPaint) {
    const PatternSurface wide({0x81, 0x42}, BMF_32BPP);
    EngineBrush brush(EngCreatePatternBrush(kRealizer, wide.surface, 0, 1));
    EXPECT_EQ(fillPaint(brush.get()), nullptr);

    const PatternSurface shortBits({0x81, 0x42, 0x24, 0x18});
    // Copies only the descriptor. The pixels still belong to `shortBits`, which therefore has to
    // outlive the brush's realisation.
    SURFOBJ truncated = *shortBits.surface;
    // Three bytes do not even fill the first 4-byte row, yet the paint is still made and the
    // bitmap keeps a height of 4. Scanline reads must therefore go by the data size and not by the
    // height.
    truncated.cjBits = 3;
    EngineBrush cut(EngCreatePatternBrush(kRealizer, &truncated, 0, 1));
    std::unique_ptr<GPaint> paint(fillPaint(cut.get()));
    ASSERT_NE(as<GRasterPaint>(paint.get()), nullptr);
    GBitmap* bitmap = as<GRasterPaint>(paint.get())->bitmap();
    EXPECT_EQ(bitmap->dataSize(), 3u);
    for (LONG row = 0; row < 4; ++row) {
        BYTE pixels[8] = {};
        bitmap->getScanline(pixels, 0, 8, row, kGreyFetch);  // rows the bits lack are refused, not read
    }

    // Starts again from the untouched surface, so the byte count is whole and the null pointer
    // alone is what denies the paint.
    SURFOBJ noBits = *shortBits.surface;
    noBits.pvBits = nullptr;
    EngineBrush none(EngCreatePatternBrush(kRealizer, &noBits, 0, 1));
    EXPECT_EQ(fillPaint(none.get()), nullptr);
}

TEST(FillBrush, ForcedColourTextBlackAndMissingPaints) {
    EngineBrush grey(EngCreateSolidBrush(0x00808080));
    EngineBrush white(EngCreateSolidBrush(0x00FFFFFF));
    GDrawingContext plain;
    std::unique_ptr<GBrush> solid(makeFillBrush(plain, grey.get(), nullptr, 0));
    EXPECT_EQ(colourOf(solid->paint()), 0x808080);
    // A missing brush yields a GNoBrush object and not null, so the result can be used without a
    // null test.
    std::unique_ptr<GBrush> none(makeFillBrush(plain, nullptr, nullptr, 0));
    EXPECT_NE(as<GNoBrush>(none.get()), nullptr);

    GDrawingContext blackText;
    // Forces text to black except where it is white: 0x808080 becomes 0, while 0xFFFFFF stays.
    blackText.textForcedBlack = 1;
    std::unique_ptr<GBrush> greyText(makeTextBrush(blackText, grey.get()));
    std::unique_ptr<GBrush> whiteText(makeTextBrush(blackText, white.get()));
    EXPECT_EQ(colourOf(greyText->paint()), 0x000000);
    EXPECT_EQ(colourOf(whiteText->paint()), 0xFFFFFF);
    std::unique_ptr<GBrush> greyFill(makeFillBrush(blackText, grey.get(), nullptr, 0));
    EXPECT_EQ(colourOf(greyFill->paint()), 0x808080) << "fills keep their colour";

    GDrawingContext forced;
    forced.colourForced = 1;
    // The same number in a brush would be blue, as in the hatch test, so the palette check below
    // also proves the byte order.
    forced.forcedColour = 0x000000FF;  // red in the low byte
    // A forced colour overrides both fills and text, white text included. Both brushes are made
    // before the first pass, and each pass takes ownership of one.
    for (GBrush* brush : {makeFillBrush(forced, grey.get(), nullptr, 0), makeTextBrush(forced, white.get())}) {
        std::unique_ptr<GBrush> owned(brush);
        auto* raster = as<GRasterPaint>(owned->paint());
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->hatchFlag(), 0);
        EXPECT_EQ(raster->patternKindFlag(), 1);
        GRect bounds;
        raster->bitmap()->bounds(bounds);
        EXPECT_EQ(bounds, (GRect{0, 0, 16, 16}));
        const GRGBColor red(255, 0, 0, 255);
        EXPECT_TRUE(raster->bitmap()->palette()->at(0)->equalContents(&red));
    }
}

// FLOAT_LONG is a union, and LA_GEOMETRIC decides which member is read: `e` for geometric lines,
// `l` for cosmetic ones. Each case below must use the helper that fits its flags.
FLOAT_LONG floatValue(float value) {
    FLOAT_LONG v;
    v.e = value;
    return v;
}

FLOAT_LONG longValue(LONG value) {
    FLOAT_LONG v;
    v.l = value;
    return v;
}

struct PenCase {
    const char* name;
    FLONG flags;
    FLOAT_LONG width;
    std::vector<FLOAT_LONG> style;
    // Whether a GDashedPen is expected; `dashes` and `offset` are compared only if so.
    bool dashed;
    SHORT expectedWidth;
    // Cosmetic lengths are scaled, at 600 dpi by 24, so {3, 1} becomes {72, 24}. Geometric lengths
    // are truncated, 4.7 to 4. Either kind stops at 0x7FFF, and a negative length or NaN becomes
    // 0. LA_ALTERNATE needs no style array and gives the single entry 1.
    std::vector<SHORT> dashes;
    // The list starts with a dash, so a line that begins with its gap is stored swapped and
    // entered after the dash. {3, 1} becomes dash 24, gap 72, and offset 24 starts in the gap of
    // 72.
    SHORT offset;
};

TEST(MakePen, WidthsDashesAndOffsetsOfEachKindOfLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cosmetic widths keep their low 16 bits, so 0x12345 gives 0x2345, while geometric widths are
    // truncated and capped at 0x7FFF. A result of zero, from 0 or 0.6, is raised to 1, and NaN
    // gives 1 too.
    const PenCase cases[] = {
        {"cosmetic solid", 0, longValue(3), {}, false, 3, {}, 0},
        {"cosmetic width 0", 0, longValue(0), {}, false, 1, {}, 0},
        {"cosmetic width past 16 bits", 0, longValue(0x12345), {}, false, 0x2345, {}, 0},
        {"geometric 0.6", LA_GEOMETRIC, floatValue(0.6f), {}, false, 1, {}, 0},
        {"geometric 7.9", LA_GEOMETRIC, floatValue(7.9f), {}, false, 7, {}, 0},
        {"geometric NaN", LA_GEOMETRIC, floatValue(nan), {}, false, 1, {}, 0},
        {"geometric huge", LA_GEOMETRIC, floatValue(1e30f), {}, false, 0x7FFF, {}, 0},
        {"cosmetic {3, 1} at 600 dpi", LA_STYLED, longValue(1), {longValue(3), longValue(1)}, true, 1, {72, 24}, 0},
        {"starting with the gap", LA_STYLED | LA_STARTGAP, longValue(1), {longValue(3), longValue(1)}, true, 1,
         {24, 72}, 24},
        {"cosmetic huge style", LA_STYLED, longValue(1), {longValue(0x7FFFFFFF), longValue(-5)}, true, 1,
         {0x7FFF, 0}, 0},
        {"geometric dashes", LA_GEOMETRIC, floatValue(2.5f), {floatValue(4.7f), floatValue(1e9f), floatValue(nan)},
         true, 2, {4, 0x7FFF, 0}, 0},
        {"geometric starting with the gap", LA_GEOMETRIC | LA_STARTGAP, floatValue(1), {floatValue(5), floatValue(2)},
         true, 1, {2, 5}, 2},
        {"alternate", LA_ALTERNATE, longValue(2), {}, true, 2, {1}, 0},
    };
    GDrawingContext context;
    context.xResolution = context.yResolution = 600;
    EngineBrush black(EngCreateSolidBrush(0));
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // LINEATTRS takes a pointer to writable entries while the table is const, so each case
        // works on its own copy, which has to live through the makePen call.
        std::vector<FLOAT_LONG> style = c.style;
        LINEATTRS line{};
        line.fl = c.flags;
        line.elWidth = c.width;
        line.cstyle = static_cast<ULONG>(style.size());
        line.pstyle = style.empty() ? nullptr : style.data();
        std::unique_ptr<GPen> pen(makePen(context, black.get(), nullptr, 0, &line, nullptr));
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->width(), c.expectedWidth);
        EXPECT_EQ(colourOf(pen->paint()), 0);
        auto* dashed = as<GDashedPen>(pen.get());
        ASSERT_EQ(dashed != nullptr, c.dashed);
        if (!dashed)
            continue;
        EXPECT_EQ(std::vector<SHORT>(dashed->dashes(), dashed->dashes() + dashed->dashCount()), c.dashes);
        EXPECT_EQ(dashed->dashOffset(), c.offset);
    }
}

TEST(MakePen, NoBrushNoPaintOrAStyleCountWithoutArray) {
    GDrawingContext context;
    std::unique_ptr<GPen> none(makePen(context, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_NE(as<GNoPen>(none.get()), nullptr);
    // Without a callback the hatch can't be realised, so there is no paint, and the pen falls back
    // to GNoPen just as with no brush at all.
    EngineBrush unrealizable(EngCreateHatchBrush(BrushRealizer{nullptr, nullptr}, HS_CROSS, 0, 1));
    std::unique_ptr<GPen> unpainted(makePen(context, unrealizable.get(), nullptr, 0, nullptr, nullptr));
    EXPECT_NE(as<GNoPen>(unpainted.get()), nullptr);
    EngineBrush black(EngCreateSolidBrush(0));
    // Zeroing leaves pstyle null, so the count of 4 set below has no array behind it. The style is
    // then ignored and a solid pen of the given width results.
    LINEATTRS line{};
    line.fl = LA_STYLED;
    line.cstyle = 4;
    line.elWidth.l = 2;
    std::unique_ptr<GPen> plain(makePen(context, black.get(), nullptr, 0, &line, nullptr));
    EXPECT_EQ(as<GDashedPen>(plain.get()), nullptr);
    EXPECT_EQ(plain->width(), 2);
}

TEST(LineEnds, JointsAndCapsOfEachKind) {
    const struct {
        ULONG join;
        // Not compared for the miter case, which is recognised by its class and checked by its
        // limit instead. The unlisted join 7 gives the value 3, while the unlisted cap 9 further
        // down falls back to the butt value 2.
        LONG joint;
        bool miter;
    } joints[] = {{JOIN_ROUND, 1, false}, {JOIN_BEVEL, 2, false}, {JOIN_MITER, 0, true}, {7, 3, false}};
    for (const auto& j : joints) {
        LINEATTRS line{};
        line.iJoin = j.join;
        line.eMiterLimit = 4.5f;
        std::unique_ptr<GJoint> joint(makeJoint(&line));
        auto* miter = as<GMiterJoint>(joint.get());
        EXPECT_EQ(miter != nullptr, j.miter) << j.join;
        if (miter)
            EXPECT_EQ(miter->miterLimit(), 4.5f);
        else
            EXPECT_EQ(joint->joint(), j.joint) << j.join;
    }
    const struct {
        ULONG endCap;
        LONG cap;
    } caps[] = {{ENDCAP_ROUND, 0}, {ENDCAP_SQUARE, 1}, {ENDCAP_BUTT, 2}, {9, 2}};
    for (const auto& c : caps) {
        LINEATTRS line{};
        line.iEndCap = c.endCap;
        EXPECT_EQ(std::unique_ptr<GCap>(makeCap(&line))->cap(), c.cap) << c.endCap;
    }
    EXPECT_EQ(makeJoint(nullptr), nullptr);
    EXPECT_EQ(makeCap(nullptr), nullptr);
}

// Band i is 10 wide and 2 high at x = i % 3, y = 2i. The bands touch, but neighbours differ in
// their left edge, so a region can't merge them and the rectangle count stays equal to `count`.
std::vector<RECTL> bands(LONG count) {
    std::vector<RECTL> rects;
    for (LONG i = 0; i < count; ++i)
        rects.push_back(RECTL{i % 3, i * 2, 10 + i % 3, i * 2 + 2});
    return rects;
}

TEST(MakeClip, EachComplexityGivesItsClip) {
    GDrawingContext pcl;
    GDrawingContext complexTaker;
    complexTaker.writerTakesComplexClips = 1;

    EXPECT_NE(as<GClipToPage>(std::unique_ptr<GClip>(makeClip(pcl, nullptr)).get()), nullptr);
    EXPECT_NE(as<GClipToPage>(std::unique_ptr<GClip>(makeClip(pcl, regionClip({}).get())).get()), nullptr);

    EngineClip inverted(EngCreateClip());
    inverted->iDComplexity = DC_RECT;
    // Both axes are given the wrong way round, and the vertical edges exceed 16 bits. The result
    // has 10 before 50, and 70000 and -70000 are limited to 32767 and -32768.
    inverted->rclBounds = RECTL{50, 70000, 10, -70000};
    std::unique_ptr<GClip> rect(makeClip(pcl, inverted.get()));
    auto* one = as<GClipToRectangle>(rect.get());
    ASSERT_NE(one, nullptr);
    GRect r;
    EXPECT_EQ(one->rectangleAt(0, r), (GRect{10, -32768, 50, 32767}));

    // One above the limit of 100 rectangles. That limit counts only for a writer that takes
    // complex clips; this context still gets the full list, whose last band is 100 % 3 = 1, 2 *
    // 100 = 200.
    const EngineClip many = regionClip(bands(101));
    std::unique_ptr<GClip> list(makeClip(pcl, many.get()));
    ASSERT_NE(as<GClipToRectangle>(list.get()), nullptr);
    EXPECT_EQ(as<GClipToRectangle>(list.get())->rectangleCount(), 101u);
    EXPECT_EQ(as<GClipToRectangle>(list.get())->rectangleAt(100, r), (GRect{1, 200, 11, 202}));

    std::unique_ptr<GClip> path(makeClip(complexTaker, many.get()));
    ASSERT_NE(as<GClipToPath>(path.get()), nullptr);
    EXPECT_NE(as<GClipToPath>(path.get())->path(), nullptr);

    const EngineClip hundred = regionClip(bands(100));
    std::unique_ptr<GClip> limited(makeClip(complexTaker, hundred.get()));
    ASSERT_NE(as<GClipToRectangle>(limited.get()), nullptr);
    EXPECT_EQ(as<GClipToRectangle>(limited.get())->rectangleCount(), 100u);

    // The mode outweighs the count: the same 100 rectangles that just gave a list now give a path.
    // This changes the shared clip, so the list check has to come first.
    hundred->iMode = TC_PATHOBJ;
    EXPECT_NE(as<GClipToPath>(std::unique_ptr<GClip>(makeClip(complexTaker, hundred.get())).get()), nullptr);
    hundred->iMode = 7;
    EXPECT_EQ(makeClip(complexTaker, hundred.get()), nullptr);
}

TEST(MakeClip, TheApplicationsClipPathWins) {
    // Lives on the stack while the context holds just a pointer to it. makeClip must therefore
    // return a separate object, since the caller deletes what it gets.
    GClipToPath applied(new GPathGraphic(nullptr, 0), 1, 0, 177);
    GDrawingContext context;
    context.applicationClip = &applied;
    const EngineClip stairs = regionClip(bands(3));
    // Without the application's clip, these two would give a page clip and a rectangle list. The
    // cast is needed because a bare nullptr beside a CLIPOBJ* leaves the list without one element
    // type.
    for (CLIPOBJ* clip : {static_cast<CLIPOBJ*>(nullptr), stairs.get()}) {
        std::unique_ptr<GClip> made(makeClip(context, clip));
        ASSERT_NE(as<GClipToPath>(made.get()), nullptr);
        EXPECT_NE(made.get(), &applied);
        EXPECT_EQ(made->region(), 1);
    }
}

TEST(MakeClip, AClipWithoutOutlineGivesNoPath) {
    // A newly created clip has neither region nor path to take an outline from, and is answered
    // with null just like a null clip.
    EngineClip empty(EngCreateClip());
    EXPECT_EQ(clipFromPath(empty.get()), nullptr);
    EXPECT_EQ(clipFromPath(nullptr), nullptr);
}

}  // namespace
