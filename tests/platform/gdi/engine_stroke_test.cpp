/*
 * Strokes paths onto small bitmaps through EngStrokePath and EngStrokeAndFillPath and checks which
 * pixels change. A test builds a path with polyline and a pen with cosmetic or geometric, fills
 * the bitmap with its background value, makes the call, then compares either the whole picture,
 * where '#' marks pixels of the given value, or chosen pixels. The background has to be filled
 * before the stroke because untouched pixels are checked too. Tests that loop over kDepths expect
 * the same shape in each format, with the black and white values taken from the Depth.
 */
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/path_objects.h"
#include "tests/platform/gdi/engine_bitmap.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The low byte of a MIX is the foreground mode and the next byte the background mode; both are
// equal here.
constexpr MIX kStrokeCopyPen = 0x0D0D;

// Builds one open figure from whole-pixel points. Path coordinates are 28.4 fixed point, so each
// value is multiplied by 16: (5, 2) becomes (80, 32). The list must hold at least one point,
// because points[0] is read without a check.
EnginePath polyline(const std::vector<POINTL>& points) {
    EnginePath path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), POINTFIX{points[0].x * 16, points[0].y * 16});
    for (size_t i = 1; i < points.size(); ++i) {
        POINTFIX p{points[i].x * 16, points[i].y * 16};
        PATHOBJ_bPolyLineTo(path.get(), &p, 1);
    }
    return path;
}

// Describes a pen one pixel wide whatever the transform. The result keeps a pointer into the style
// vector, so the vector must outlive the attributes and must not be resized while they are in use.
LINEATTRS cosmetic(FLONG flags = 0, std::vector<FLOAT_LONG>* style = nullptr) {
    LINEATTRS attributes{};
    attributes.fl = flags;
    // FLOAT_LONG is a union: cosmetic lines use the integer member and geometric lines the float
    // one. Writing 1 through the float member would leave the bit pattern of 1.0f, a huge number
    // when read as an integer.
    attributes.elWidth.l = 1;
    if (style) {
        attributes.cstyle = static_cast<ULONG>(style->size());
        attributes.pstyle = style->data();
    }
    return attributes;
}

// Describes a pen with a real width, in which the joins and caps matter. The width goes into the
// float member of the union, and the miter limit of 10 is far above what a right angle needs, so a
// test that wants a miter cut off has to lower it.
LINEATTRS geometric(float width, ULONG join, ULONG cap) {
    LINEATTRS attributes{};
    attributes.fl = LA_GEOMETRIC;
    attributes.elWidth.e = width;
    attributes.iJoin = join;
    attributes.iEndCap = cap;
    attributes.eMiterLimit = 10;
    return attributes;
}

// Each line takes one pixel per step along its longer direction and omits its last point. From (5,
// 0) to (0, 2), y grows by 0.4 per column and is rounded: columns 5 and 4 fall in row 0, 3 and 2
// in row 1, 1 in row 2, and column 0 is the end pixel left white. In the third case the corner (4,
// 4) is still black, because the second line starts there; only (4, 1) is missing.
TEST(EngStrokePath, CosmeticLinesStepAlongTheirMajorAxisLeavingTheEndPixel) {
    struct Case {
        std::vector<POINTL> points;
        const char* expected;
    };
    const Case cases[] = {
        {{{0, 0}, {5, 5}}, "#.....\n.#....\n..#...\n...#..\n....#.\n......\n"},
        {{{5, 0}, {0, 2}}, "....##\n..##..\n.#....\n......\n......\n......\n"},
        {{{1, 4}, {4, 4}, {4, 1}}, "......\n......\n....#.\n....#.\n.####.\n......\n"},
    };
    for (const Depth& depth : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth.format << "\n" << c.expected);
            EngineBitmap bitmap(6, 6, depth.format);
            bitmap.fill(depth.white);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            EnginePath path = polyline(c.points);
            LINEATTRS attributes = cosmetic();
            ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr,
                                      &attributes, kStrokeCopyPen));
            EXPECT_EQ(bitmap.picture(depth.black), c.expected);
        }
    }
}

// Style entries are integer pixel counts that alternate between drawn and skipped. With 3 and 2
// the row starts with three black pixels; LA_STARTGAP swaps the roles, so it starts with three
// white ones. LA_ALTERNATE needs no array and sets every other pixel. A single entry of 2 is used
// in turn as dash and gap, giving two on and two off.
TEST(EngStrokePath, StyledCosmeticLinesCountTheirStyleInPixels) {
    std::vector<FLOAT_LONG> dashes{{.l = 3}, {.l = 2}};
    std::vector<FLOAT_LONG> odd{{.l = 2}};
    struct Case {
        LINEATTRS attributes;
        const char* expected;
    };
    const Case cases[] = {
        {cosmetic(LA_STYLED, &dashes), "###..###..##\n"},
        {cosmetic(LA_STYLED | LA_STARTGAP, &dashes), "...##...##..\n"},
        {cosmetic(LA_ALTERNATE), "#.#.#.#.#.#.\n"},
        {cosmetic(LA_STYLED, &odd), "##..##..##..\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EngineBitmap bitmap(12, 1, BMF_1BPP);
        bitmap.fill(1);
        EngineBrush black(EngCreateSolidBrush(0));
        // The end point x = 12 lies just outside the bitmap; as the end pixel is not drawn, the
        // line covers exactly columns 0 to 11.
        EnginePath path = polyline({{0, 0}, {12, 0}});
        // The case is const while the call takes a pointer to modifiable attributes, so a copy is
        // passed.
        LINEATTRS attributes = c.attributes;
        ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &attributes,
                                  kStrokeCopyPen));
        EXPECT_EQ(bitmap.picture(0), c.expected);
    }
}

TEST(EngStrokePath, GeometricCapsEndTheLineAsTheyShould) {
    // A line of width 4 from (4, 10) to (14, 10) covers rows 8 to 11.
    struct Case {
        ULONG cap;
        bool square;  // (3, 8): inside a square cap only
        bool beyond;  // (3, 10): inside a square or round cap
    };
    // Both other caps reach 2 pixels, half the width, past the end. Taking pixels at their integer
    // coordinates, (3, 8) is about 2.24 from the end point (4, 10), outside the round cap's radius
    // of 2, while (3, 10) is only 1 away.
    const Case cases[] = {{ENDCAP_BUTT, false, false}, {ENDCAP_SQUARE, true, true}, {ENDCAP_ROUND, false, true}};
    for (const Depth& depth : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth.format << " cap " << c.cap);
            EngineBitmap bitmap(20, 20, depth.format);
            bitmap.fill(depth.white);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            EnginePath path = polyline({{4, 10}, {14, 10}});
            LINEATTRS attributes = geometric(4, JOIN_MITER, c.cap);
            ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr,
                                      &attributes, kStrokeCopyPen));
            // Between the ends the cap makes no difference, so every row of these columns is
            // checked. Column 14 is left out because it already belongs to the cap at the far end.
            for (LONG x = 4; x < 14; ++x) {
                for (LONG y = 0; y < 20; ++y)
                    EXPECT_EQ(bitmap.pixel(x, y) == depth.black, y >= 8 && y < 12) << x << "," << y;
            }
            EXPECT_EQ(bitmap.pixel(3, 8) == depth.black, c.square);
            EXPECT_EQ(bitmap.pixel(3, 10) == depth.black, c.beyond);
            EXPECT_EQ(bitmap.pixel(15, 10) == depth.black, c.cap != ENDCAP_BUTT);
            // The caps reach back only to x = 2, so x = 1 stays white in all three cases.
            EXPECT_EQ(bitmap.pixel(1, 10), depth.white);
        }
    }
}

TEST(EngStrokePath, GeometricJoinsShapeTheOuterCorner) {
    // Width 8 along (4, 10) - (20, 10) - (20, 26): the outer corner is the
    // square from (20, 6) to (24, 10).
    struct Case {
        ULONG join;
        bool tip;     // (23, 7): the miter's far corner
        bool middle;  // (22, 7): within the round join
        bool near;    // (21, 8): within the bevel
    };
    // The three pixels tell the joins apart. From the corner (20, 10), the tip (23, 7) is about
    // 4.24 away and the middle (22, 7) about 3.6, on either side of the round join's radius of 4.
    // The bevel runs from (20, 6) to (24, 10), which leaves (22, 7) outside and (21, 8) inside.
    const Case cases[] = {
        {JOIN_MITER, true, true, true}, {JOIN_ROUND, false, true, true}, {JOIN_BEVEL, false, false, true}};
    for (const Depth& depth : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth.format << " join " << c.join);
            EngineBitmap bitmap(32, 32, depth.format);
            bitmap.fill(depth.white);
            EngineBrush black(EngCreateSolidBrush(depth.black));
            EnginePath path = polyline({{4, 10}, {20, 10}, {20, 26}});
            LINEATTRS attributes = geometric(8, c.join, ENDCAP_BUTT);
            ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr,
                                      &attributes, kStrokeCopyPen));
            EXPECT_EQ(bitmap.pixel(23, 7) == depth.black, c.tip);
            EXPECT_EQ(bitmap.pixel(22, 7) == depth.black, c.middle);
            EXPECT_EQ(bitmap.pixel(21, 8) == depth.black, c.near);
            EXPECT_EQ(bitmap.pixel(18, 12), depth.black);  // inner corner, inside both lines
            EXPECT_EQ(bitmap.pixel(25, 5), depth.white);
        }
    }
}

TEST(EngStrokePath, MiterBeyondTheLimitBecomesABevel) {
    EngineBitmap bitmap(32, 32, BMF_1BPP);
    bitmap.fill(1);
    EngineBrush black(EngCreateSolidBrush(0));
    EnginePath path = polyline({{4, 10}, {20, 10}, {20, 26}});
    LINEATTRS attributes = geometric(8, JOIN_MITER, ENDCAP_BUTT);
    // The limit is compared with miter length over line width, which is 1 / sin(45 degrees) here.
    // Above the limit the whole tip goes, not just the part beyond it, so (23, 7) turns white
    // while (21, 8) stays black.
    attributes.eMiterLimit = 1.2f;  // a right angle needs 1.41
    ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &attributes,
                              kStrokeCopyPen));
    EXPECT_EQ(bitmap.pixel(23, 7), 1u);
    EXPECT_EQ(bitmap.pixel(21, 8), 0u);
}

// Geometric style entries are floats, so the e member is set here. A width of 2 about y = 2 covers
// rows 1 and 2, and the 16-pixel line holds two full rounds of dash and gap.
TEST(EngStrokePath, GeometricDashesFollowTheStyleInPixels) {
    std::vector<FLOAT_LONG> dashes{{.e = 4}, {.e = 4}};
    EngineBitmap bitmap(16, 6, BMF_8BPP);
    bitmap.fill(0xFF);
    EngineBrush black(EngCreateSolidBrush(0));
    EnginePath path = polyline({{0, 2}, {16, 2}});
    LINEATTRS attributes = geometric(2, JOIN_MITER, ENDCAP_BUTT);
    // The flag is added with an OR so that LA_GEOMETRIC stays set; without it the pen would be
    // cosmetic and its width and style would be read as integers.
    attributes.fl |= LA_STYLED;
    attributes.cstyle = 2;
    attributes.pstyle = dashes.data();
    ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &attributes,
                              kStrokeCopyPen));
    EXPECT_EQ(bitmap.picture(0),
              "................\n"
              "####....####....\n"
              "####....####....\n"
              "................\n"
              "................\n"
              "................\n");
}

TEST(EngStrokePath, ADashRunningRoundACornerKeepsItsJoin) {
    // Dashes of 8 and gaps of 4 along (0, 2) - (6, 2) - (6, 14): the first
    // dash turns the corner, so the corner gets its miter.
    std::vector<FLOAT_LONG> dashes{{.e = 8}, {.e = 4}};
    EngineBitmap bitmap(10, 16, BMF_1BPP);
    bitmap.fill(1);
    EngineBrush black(EngCreateSolidBrush(0));
    EnginePath path = polyline({{0, 2}, {6, 2}, {6, 14}});
    LINEATTRS attributes = geometric(2, JOIN_MITER, ENDCAP_BUTT);
    attributes.fl |= LA_STYLED;
    attributes.cstyle = 2;
    attributes.pstyle = dashes.data();
    ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &attributes,
                              kStrokeCopyPen));
    // The horizontal part stops before x = 6 and the vertical part starts at y = 2, so only the
    // join can blacken this pixel. The dash spends 6 of its 8 pixels before the corner and 2 after
    // it, down to y = 4; the gap then runs to y = 8.
    EXPECT_EQ(bitmap.pixel(6, 1), 0u);  // the miter's corner
    EXPECT_EQ(bitmap.pixel(6, 3), 0u);  // the dash's last two pixels down
    EXPECT_EQ(bitmap.pixel(6, 6), 1u);  // the gap
    EXPECT_EQ(bitmap.pixel(6, 9), 0u);  // the next dash
}

TEST(EngStrokeAndFillPath, FillsThenStrokesTheOutline) {
    EngineBitmap bitmap(8, 8, BMF_8BPP);
    bitmap.fill(0xFF);
    EngineBrush outline(EngCreateSolidBrush(0x00));
    EngineBrush inside(EngCreateSolidBrush(0x80));
    EnginePath path = polyline({{1, 1}, {6, 1}, {6, 6}, {1, 6}});
    // Closing adds the fourth side, from (1, 6) back to (1, 1), so that the outline goes all the
    // way round.
    PATHOBJ_bCloseFigure(path.get());
    LINEATTRS attributes = cosmetic();
    ASSERT_TRUE(EngStrokeAndFillPath(bitmap.surface(), path.get(), nullptr, nullptr, outline.get(), &attributes,
                                     inside.get(), nullptr, kStrokeCopyPen, FP_ALTERNATEMODE));
    // This corner belongs to the filled square as well as to the outline, so it shows the order: a
    // fill drawn after the stroke would leave 0x80 here.
    EXPECT_EQ(bitmap.pixel(1, 1), 0x00u);
    EXPECT_EQ(bitmap.pixel(6, 3), 0x00u);
    EXPECT_EQ(bitmap.pixel(3, 3), 0x80u);
    EXPECT_EQ(bitmap.pixel(7, 7), 0xFFu);
}

}  // namespace
