/*
 * Draws solid, hatch and pattern brushes through EngFillPath and EngPaint into small bitmaps and
 * compares the resulting pixels with hand-worked pictures. The helpers build closed paths in 1/16
 * pixel coordinates, and the tests follow one course: create a bitmap, usually fill it with a
 * background, make a brush, draw, then read pixels back. EngineBitmap, EnginePath, EngineBrush and
 * RegionClip hold the engine objects for the length of a scope, so the raw pointers passed to a
 * call must come from holders that are still alive. Cases are tables walked in a loop, with
 * SCOPED_TRACE naming the entry that failed.
 */
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/path_objects.h"
#include "tests/platform/gdi/engine_bitmap.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr MIX kCopyPen = 0x0D0D;
constexpr MIX kXorPen = 0x0707;

// Path coordinates carry four fraction bits, so a pixel position is multiplied by 16: 2.5 becomes
// 40. Rounding rather than truncating keeps negative and positive positions equally close to the
// value asked for.
POINTFIX fix(double x, double y) {
    return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// The first point becomes the start of the figure and the others are drawn as lines from it, so
// the list must not be empty. Closing the figure adds the last edge back to the start; callers
// don't repeat the first point.
EnginePath polygon(const std::vector<POINTFIX>& points) {
    EnginePath path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), points.front());
    std::vector<POINTFIX> rest(points.begin() + 1, points.end());
    PATHOBJ_bPolyLineTo(path.get(), rest.data(), static_cast<ULONG>(rest.size()));
    PATHOBJ_bCloseFigure(path.get());
    return path;
}

EnginePath rectangle(LONG left, LONG top, LONG right, LONG bottom) {
    return polygon({fix(left, top), fix(right, top), fix(right, bottom), fix(left, bottom)});
}

/// A five-pointed star drawn in one stroke round its centre, so its middle
/// pentagon is wound twice.
EnginePath star(double cx, double cy, double radius) {
    std::vector<POINTFIX> points;
    for (int k = 0; k < 5; ++k) {
        // Each step turns 4π/5, or 144 degrees, which skips one of the five corners and makes the
        // edges cross. The start at -π/2 points up because y grows downwards: star(20, 20, 18)
        // begins at (20, 2).
        const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        points.push_back(fix(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return polygon(points);
}

TEST(EngFillPath, RectangleCoversItsTopLeftEdgesAtEveryDepth) {
    for (const Depth& depth : kDepths) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(testing::Message() << depth.format << (topDown ? " top-down" : " bottom-up"));
            // Both row orders must give the same picture, since y = 0 is the top row for the
            // drawing calls however the rows lie in memory.
            EngineBitmap bitmap(8, 6, depth.format, topDown);
            bitmap.fill(depth.white);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            // The left and top edges belong to the shape and the right and bottom edges do not.
            // From (2, 1) to (6, 4) this fills columns 2 to 5 and rows 1 to 3, so two shapes
            // sharing an edge would not paint a pixel twice.
            EnginePath path = rectangle(2, 1, 6, 4);
            ASSERT_TRUE(EngFillPath(bitmap.surface(), path.get(), nullptr, black.get(), nullptr, kCopyPen,
                                    FP_ALTERNATEMODE));
            EXPECT_EQ(bitmap.picture(depth.black),
                      "........\n"
                      "..####..\n"
                      "..####..\n"
                      "..####..\n"
                      "........\n"
                      "........\n");
        }
    }
}

TEST(EngFillPath, StarMiddleIsFilledByWindingAndLeftByAlternate) {
    struct Case {
        FLONG options;
        bool middleFilled;
    };
    // The middle pentagon has winding number 2. Alternate mode counts crossings and finds an even
    // number, so it stays empty; winding mode fills whatever is not zero. The arms have winding
    // number 1 and are filled in both modes.
    const Case cases[] = {{FP_ALTERNATEMODE, false}, {FP_WINDINGMODE, true}};
    for (const Depth& depth : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth.format << " options " << c.options);
            EngineBitmap bitmap(40, 40, depth.format);
            bitmap.fill(depth.white);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            EnginePath path = star(20, 20, 18);
            ASSERT_TRUE(EngFillPath(bitmap.surface(), path.get(), nullptr, black.get(), nullptr, kCopyPen, c.options));
            EXPECT_EQ(bitmap.pixel(20, 20) == depth.black, c.middleFilled);
            EXPECT_EQ(bitmap.pixel(20, 4), depth.black);   // the top point
            EXPECT_EQ(bitmap.pixel(6, 15), depth.black);   // the left point
            EXPECT_EQ(bitmap.pixel(1, 1), depth.white);    // outside
            EXPECT_EQ(bitmap.pixel(20, 36), depth.white);  // between the lower points
        }
    }
}

TEST(EngFillPath, CurvesFillTheCircleTheyApproach) {
    EngineBitmap bitmap(40, 40, BMF_8BPP);
    bitmap.fill(0xFF);
    // This is the usual control point distance for a quarter circle drawn as one cubic Bézier,
    // scaled to radius 15, about 8.28 pixels.
    const double k = 0.5522847498 * 15;
    // Four quarter circles of three points each: two control points and an end point. Each one
    // starts where the one before ended, and the first starts at the (35, 20) given to the move,
    // so the count of 12 must stay a multiple of three.
    POINTFIX curves[] = {fix(35, 20 + k), fix(20 + k, 35), fix(20, 35), fix(20 - k, 35), fix(5, 20 + k), fix(5, 20),
                         fix(5, 20 - k), fix(20 - k, 5), fix(20, 5), fix(20 + k, 5), fix(35, 20 - k), fix(35, 20)};
    EnginePath path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), fix(35, 20));
    PATHOBJ_bPolyBezierTo(path.get(), curves, 12);
    PATHOBJ_bCloseFigure(path.get());
    EngineBrush black(EngCreateSolidBrush(0));
    ASSERT_TRUE(EngFillPath(bitmap.surface(), path.get(), nullptr, black.get(), nullptr, kCopyPen, FP_ALTERNATEMODE));
    for (LONG y = 0; y < 40; ++y) {
        for (LONG x = 0; x < 40; ++x) {
            // Distance is taken from the pixel's whole-number position to the centre (20, 20).
            // Pixels between 14.5 and 15.5 are left unchecked, because rounding and curve
            // flattening may put the rim on either side of them.
            const double distance = std::hypot(x - 20.0, y - 20.0);
            if (distance < 14.5) {
                EXPECT_EQ(bitmap.pixel(x, y), 0u) << x << "," << y;
            } else if (distance > 15.5) {
                EXPECT_EQ(bitmap.pixel(x, y), 0xFFu) << x << "," << y;
            }
        }
    }
}

TEST(EngFillPath, DrawsOnlyInsideARectangleOrAComplexClip) {
    struct Case {
        std::vector<RECTL> region;
        const char* expected;
    };
    // The second region has three rectangles, the last running past the right edge of the
    // six-pixel bitmap, so the clip has to be cut to the surface as well. In the third region no
    // rectangle meets the bitmap; the calls must still answer true and draw nothing.
    const Case cases[] = {
        {{{1, 1, 4, 3}},
         "......\n"
         ".###..\n"
         ".###..\n"
         "......\n"},
        {{{0, 0, 2, 1}, {4, 0, 6, 1}, {2, 2, 9, 4}},
         "##..##\n"
         "......\n"
         "..####\n"
         "..####\n"},
        {{{-50, -50, -1, -1}, {7, 0, 100, 100}}, "......\n......\n......\n......\n"},
    };
    for (const Depth& depth : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth.format << "\n" << c.expected);
            EngineBitmap bitmap(6, 4, depth.format);
            bitmap.fill(depth.white);
            RegionClip clip(c.region);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            // The path covers far more than the bitmap, so the picture shows the clip alone.
            EnginePath path = rectangle(-100, -100, 100, 100);
            ASSERT_TRUE(EngFillPath(bitmap.surface(), path.get(), clip.get(), black.get(), nullptr, kCopyPen,
                                    FP_WINDINGMODE));
            EXPECT_EQ(bitmap.picture(depth.black), c.expected);
            // EngPaint gets a clip of its own and a freshly whitened bitmap, so neither
            // enumeration state nor pixels left by the fill can make its result look right.
            RegionClip again(c.region);
            bitmap.fill(depth.white);
            ASSERT_TRUE(EngPaint(bitmap.surface(), again.get(), black.get(), nullptr, kCopyPen));
            EXPECT_EQ(bitmap.picture(depth.black), c.expected);
        }
    }
}

TEST(EngPaint, ADriversOwnRectangularClipLimitsThePaint) {
    EngineBitmap bitmap(6, 3, BMF_8BPP);
    bitmap.fill(0xFF);
    CLIPOBJ* clip = EngCreateClip();
    clip->iDComplexity = DC_RECT;
    // The bottom of 9 lies below the three-row bitmap. Only rows 1 and 2 can be painted, which
    // checks that the driver's bounds are also limited to the surface.
    clip->rclBounds = RECTL{2, 1, 4, 9};
    EngineBrush black(EngCreateSolidBrush(0));
    ASSERT_TRUE(EngPaint(bitmap.surface(), clip, black.get(), nullptr, kCopyPen));
    EngDeleteClip(clip);
    EXPECT_EQ(bitmap.picture(0), "......\n..##..\n..##..\n");
}

TEST(EngPaint, ReadingTheClipLeavesADriversEnumerationWhereItWas) {
    EngineBitmap bitmap(8, 8, BMF_1BPP);
    RegionClip clip({{0, 0, 2, 2}, {4, 4, 6, 6}, {6, 6, 8, 8}});
    ASSERT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0), 3u);
    // There is room for a single rectangle, so each CLIPOBJ_bEnum call hands out one and the
    // position between calls matters.
    struct {
        ULONG c;
        RECTL rects[1];
    } one{};
    ASSERT_TRUE(CLIPOBJ_bEnum(clip.get(), sizeof one, &one.c));
    EngineBrush black(EngCreateSolidBrush(0));
    ASSERT_TRUE(EngPaint(bitmap.surface(), clip.get(), black.get(), nullptr, kCopyPen));
    // The first call took {0, 0, 2, 2}, so this one must return {4, 4, 6, 6}. Had the paint
    // restarted the enumeration or run it to its end, the first rectangle or a count of 0 would
    // come back instead.
    CLIPOBJ_bEnum(clip.get(), sizeof one, &one.c);
    ASSERT_EQ(one.c, 1u);
    EXPECT_EQ(one.rects[0].left, 4);
    EXPECT_EQ(one.rects[0].top, 4);
}

TEST(EngPaint, EachHatchDrawsItsLinesInTheForeground) {
    struct Case {
        ULONG style;
        std::vector<POINTL> onLine;
        std::vector<POINTL> offLine;
    };
    // Points are given within the 8 by 8 hatch cell. For HS_DIAGCROSS, (0, 0) lies on one diagonal
    // and (7, 0) on the other, while (4, 0) is on neither.
    const Case cases[] = {
        {HS_HORIZONTAL, {{0, 4}, {7, 4}}, {{0, 3}, {4, 5}}},
        {HS_VERTICAL, {{4, 0}, {4, 7}}, {{3, 0}, {5, 7}}},
        {HS_FDIAGONAL, {{0, 0}, {7, 7}}, {{1, 0}, {7, 0}}},
        {HS_BDIAGONAL, {{7, 0}, {0, 7}}, {{0, 0}, {7, 7}}},
        {HS_CROSS, {{4, 0}, {0, 4}}, {{0, 0}, {7, 7}}},
        {HS_DIAGCROSS, {{0, 0}, {7, 0}}, {{4, 0}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EngineBitmap bitmap(16, 16, BMF_8BPP);
        EngineBrush hatch(EngCreateHatchBrush(BrushRealizer{}, c.style, 0x00, 0xFF));
        ASSERT_TRUE(EngPaint(bitmap.surface(), nullptr, hatch.get(), nullptr, kCopyPen));
        for (POINTL p : c.onLine) {
            EXPECT_EQ(bitmap.pixel(p.x, p.y), 0x00u) << p.x << "," << p.y;
            // Eight further in both directions is the same place in the next cell, so a hatch
            // drawn only once would fail here.
            EXPECT_EQ(bitmap.pixel(p.x + 8, p.y + 8), 0x00u) << "repeated";
        }
        for (POINTL p : c.offLine)
            EXPECT_EQ(bitmap.pixel(p.x, p.y), 0xFFu) << p.x << "," << p.y;
    }
}

TEST(EngFillPath, ADriverNarrowedComplexClipDrawsInsideItsBoundsOnly) {
    EngineBitmap bitmap(6, 2, BMF_1BPP);
    bitmap.fill(1);
    RegionClip clip({{0, 0, 3, 1}, {3, 1, 6, 2}});
    // Narrowing the bounds leaves the region's rectangles as they were. Row 0 keeps columns 1 and
    // 2 of 0 to 2, and row 1 keeps columns 3 and 4 of 3 to 5.
    clip.get()->rclBounds = RECTL{1, 0, 5, 2};
    EngineBrush black(EngCreateSolidBrush(0));
    ASSERT_TRUE(EngPaint(bitmap.surface(), clip.get(), black.get(), nullptr, kCopyPen));
    EXPECT_EQ(bitmap.picture(0), ".##...\n...##.\n");
}

TEST(EngPaint, MixCombinesTheBrushWithTheDestination) {
    struct Case {
        MIX mix;
        ULONG brush;
        ULONG before;
        ULONG after;
    };
    // Each operation works bit by bit on the whole pixel value: 0x0F xor 0x3C is 0x33, and 0x0F
    // and 0x3C is 0x0C. Both bytes of the mix carry the same code.
    const Case cases[] = {
        {kCopyPen, 0x5A, 0xFF, 0x5A},
        {kXorPen, 0x0F, 0x3C, 0x33},
        {0x0101, 0x77, 0x3C, 0x00},  // black
        {0x1010, 0x00, 0x3C, 0xFF},  // white
        {0x0606, 0x00, 0x3C, 0xC3},  // not the destination
        {0x0909, 0x0F, 0x3C, 0x0C},  // brush and destination
        {0x0F0F, 0x0F, 0x30, 0x3F},  // brush or destination
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        EngineBitmap bitmap(3, 2, BMF_8BPP);
        bitmap.fill(c.before);
        EngineBrush brush(EngCreateSolidBrush(c.brush));
        ASSERT_TRUE(EngPaint(bitmap.surface(), nullptr, brush.get(), nullptr, c.mix));
        EXPECT_EQ(bitmap.pixel(0, 0), c.after);
        EXPECT_EQ(bitmap.pixel(2, 1), c.after);
    }
}

TEST(EngPaint, HatchAndPatternBrushesRepeatFromTheBrushOrigin) {
    EngineBitmap bitmap(10, 10, BMF_1BPP);
    EngineBrush hatch(EngCreateHatchBrush(BrushRealizer{}, HS_HORIZONTAL, 0, 1));
    POINTL origin{0, 3};
    ASSERT_TRUE(EngPaint(bitmap.surface(), nullptr, hatch.get(), &origin, kCopyPen));
    // The hatch line sits in row 4 of its cell and the origin moves it down by 3, to y = 7. Adding
    // 8 keeps the left side of the remainder from going negative for y below 3.
    for (LONG y = 0; y < 10; ++y)
        EXPECT_EQ(bitmap.pixel(5, y), (y - 3 + 8) % 8 == 4 ? 0u : 1u) << y;

    EngineBitmap pattern(2, 2, BMF_1BPP);
    pattern.setPixel(1, 0, 1);  // 0 1 / 0 0: a 1 bit takes the background
    EngineBrush brush(EngCreatePatternBrush(BrushRealizer{}, pattern.surface(), 0x00, 0xFF));
    EngineBitmap grey(5, 3, BMF_8BPP);
    // Pixel (x, y) takes pattern cell (x - 1, y - 1) modulo 2. Cell (1, 0) therefore lands on even
    // x in row 1, which gives the marks at columns 0, 2 and 4.
    origin = POINTL{1, 1};
    ASSERT_TRUE(EngPaint(grey.surface(), nullptr, brush.get(), &origin, kCopyPen));
    EXPECT_EQ(grey.picture(0xFF), ".....\n#.#.#\n.....\n");
}

TEST(EngPaint, ColourWordsWiderThanThePixelBecomeGreyOrItsHalftone) {
    struct Case {
        ULONG format;
        ULONG colour;
        ULONG expected;  // every pixel; kHalftone for a half-white pattern
    };
    constexpr ULONG kHalftone = 0xFFFFFFFF;
    // A word that fits the pixel is stored as it stands, as 0x80 shows, while a wider one is
    // turned into grey. 0xFF0000 gives 77 and not 85, a third of 255, so the three colour bytes do
    // not weigh the same.
    const Case cases[] = {
        {BMF_8BPP, 0x404040, 0x40},      {BMF_8BPP, 0xFF0000, 77},      {BMF_8BPP, 0x000080, 0x80},
        {BMF_1BPP, 0xFFFFFF, 1},         {BMF_1BPP, 0x000000, 0},       {BMF_1BPP, 0x808080, kHalftone},
        {BMF_24BPP, 0x123456, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " colour " << c.colour);
        EngineBitmap bitmap(16, 16, c.format);
        EngineBrush brush(EngCreateSolidBrush(c.colour));
        // The 16 by 16 bitmap holds each of the 256 threshold cells once wherever the origin lies,
        // so the origin moves the pattern without changing the count of white pixels.
        POINTL origin{5, 9};
        ASSERT_TRUE(EngPaint(bitmap.surface(), nullptr, brush.get(), &origin, kCopyPen));
        if (c.expected != kHalftone) {
            EXPECT_EQ(bitmap.pixel(0, 0), c.expected);
            EXPECT_EQ(bitmap.pixel(15, 15), c.expected);
            continue;
        }
        int white = 0;
        for (LONG y = 0; y < 16; ++y) {
            for (LONG x = 0; x < 16; ++x)
                white += static_cast<int>(bitmap.pixel(x, y));
        }
        EXPECT_EQ(white, 129);  // 128 of 255 greys: 128.5 of 256 cells
        EXPECT_EQ(bitmap.pixel(5, 9), 1u);  // the lowest rank sits at the brush origin
    }
}

}  // namespace
