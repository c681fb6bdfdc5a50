// Device paths: the driver's own built paths, the conversion of a path into
// a rectangle or a tree of figures and segments, the staircase outline of a
// clip region, and the run scaling of clipped lines.
#include "winnt/device/path_conversion.h"
#include "winnt/device/staircase_path.h"

#include "framework/core/iterator.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/path_graphic.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

/// The parts of a path graphic, in order.
std::vector<GGraphic*> partsOf(const GPathGraphic& path) {
    // The iterator stands before the first part, so advance comes before current. The pointers are
    // borrowed from the path and must not outlive it.
    std::vector<GGraphic*> parts;
    auto it = path.partIterator();
    while (it->advance())
        parts.push_back(static_cast<GGraphic*>(it->current()));
    return parts;
}

POINTFIX fx(LONG x, LONG y) {
    // Engine coordinates are 28.4 fixed point, 16 steps to a pixel: fx(10, 20) is {160, 320}.
    return POINTFIX{x * 16, y * 16};
}

/// One line of the engine path script: a move, lines, curves or a close.
struct Step {
    char op;  // 'm', 'l', 'b', 'c'
    std::vector<POINTFIX> points;
};

// Plays the script through the engine's own path functions. A move takes its first point only, and
// any op other than 'm', 'l' or 'b' closes the figure.
EnginePath enginePath(const std::vector<Step>& steps, FLONG flags = 0) {
    EnginePath path(EngCreatePath());
    for (const Step& s : steps) {
        // A copy, because the engine functions take pointers to points that are not const.
        std::vector<POINTFIX> p = s.points;
        if (s.op == 'm')
            PATHOBJ_bMoveTo(path.get(), p.at(0));
        else if (s.op == 'l')
            PATHOBJ_bPolyLineTo(path.get(), p.data(), static_cast<ULONG>(p.size()));
        else if (s.op == 'b')
            PATHOBJ_bPolyBezierTo(path.get(), p.data(), static_cast<ULONG>(p.size()));
        else
            PATHOBJ_bCloseFigure(path.get());
    }
    // Added once the path is built and without clearing the flags the engine set while building
    // it.
    path->fl |= flags;
    return path;
}

/// The graphic tree as text: class names, "closed" marks, nested in braces.
std::string shape(GGraphic* graphic) {
    if (!graphic)
        return "none";
    if (auto* rect = dynamic_cast<GRectangleGraphic*>(graphic)) {
        const GRect box = rect->boundingBox();
        return "rect(" + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
               std::to_string(box.right) + "," + std::to_string(box.bottom) + ")";
    }
    if (auto* path = dynamic_cast<GPathGraphic*>(graphic)) {
        std::string out = path->isClosed() ? "closed{" : "path{";
        std::string sep;
        for (GGraphic* part : partsOf(*path)) {
            out += sep + shape(part);
            sep = " ";
        }
        return out + "}";
    }
    // The continuing classes are asked about before the plain ones, so they would still be told
    // apart if one kind derived from the other.
    if (dynamic_cast<GPolyLineToGraphic*>(graphic))
        return "lineTo";
    if (dynamic_cast<GPolyBezierToGraphic*>(graphic))
        return "bezierTo";
    if (dynamic_cast<GPolyBezierGraphic*>(graphic))
        return "bezier";
    if (dynamic_cast<GPolyLineGraphic*>(graphic))
        return "line";
    return "?";
}

// Converts without a graphic bundle. The graphic belongs to the caller, so it is held here and
// freed once its text is made.
std::string converted(PATHOBJ* ppo) {
    GPathNT path(ppo, false);
    std::unique_ptr<GGraphic> graphic(pathToGraphic(path, nullptr));
    return shape(graphic.get());
}

TEST(PathConversion, TurnsEachKindOfPathIntoItsGraphic) {
    // A rectangle comes out only for a single record of exactly four corners, in either direction,
    // closed or not. A repeated fifth point, a second record or PO_ELLIPSE makes it an ordinary
    // path. A figure's first segment carries the start point and prints as "line" or "bezier";
    // those after it print as "lineTo" or "bezierTo". A curve with a point outside the 16-bit
    // range, such as 40000, becomes a line.
    const struct {
        const char* name;
        std::vector<Step> steps;
        FLONG flags;
        std::string shape;
    } cases[] = {
        {"closed rectangle of four corners",
         {{'m', {fx(10, 20)}}, {'l', {fx(50, 20), fx(50, 60), fx(10, 60)}}, {'c', {}}}, 0, "rect(10,20,50,60)"},
        {"counter-clockwise rectangle",
         {{'m', {fx(50, 60)}}, {'l', {fx(50, 20), fx(10, 20), fx(10, 60)}}, {'c', {}}}, 0, "rect(10,20,50,60)"},
        {"open rectangle of four corners",
         {{'m', {fx(10, 20)}}, {'l', {fx(50, 20), fx(50, 60), fx(10, 60)}}}, 0, "rect(10,20,50,60)"},
        {"five points, the first repeated",
         {{'m', {fx(10, 20)}}, {'l', {fx(50, 20), fx(50, 60), fx(10, 60), fx(10, 20)}}, {'c', {}}}, 0,
         "path{closed{line}}"},
        {"rectangle over two records",
         {{'m', {fx(10, 20)}}, {'l', {fx(50, 20), fx(50, 60)}}, {'b', {fx(40, 60), fx(20, 60), fx(10, 60)}},
          {'c', {}}},
         0, "path{closed{line bezierTo}}"},
        {"ellipse on a rectangle's corners",
         {{'m', {fx(10, 20)}}, {'l', {fx(50, 20), fx(50, 60), fx(10, 60)}}, {'c', {}}}, PO_ELLIPSE,
         "path{closed{line}}"},
        {"two closed figures",
         {{'m', {fx(0, 0)}}, {'l', {fx(5, 0), fx(5, 5)}}, {'c', {}},
          {'m', {fx(10, 10)}}, {'b', {fx(12, 10), fx(14, 12), fx(14, 14)}}, {'c', {}}},
         0, "path{closed{line} closed{bezier}}"},
        {"an open figure then a closed one",
         {{'m', {fx(0, 0)}}, {'l', {fx(5, 0)}}, {'m', {fx(10, 10)}}, {'l', {fx(20, 10), fx(20, 20)}}, {'c', {}}}, 0,
         "path{path{line} closed{line}}"},
        {"a triangle", {{'m', {fx(0, 0)}}, {'l', {fx(10, 0), fx(0, 10)}}, {'c', {}}}, 0, "path{closed{line}}"},
        {"curves from a start past the 16-bit range, flattened",
         {{'m', {fx(40000, 0)}}, {'b', {fx(12, 10), fx(14, 12), fx(14, 14)}}}, 0, "path{path{line}}"},
        {"curves continuing from a point past the range, flattened",
         {{'m', {fx(0, 0)}}, {'l', {fx(0, -40000)}}, {'b', {fx(12, 10), fx(14, 12), fx(14, 14)}}}, 0,
         "path{path{line lineTo}}"},
        {"no figure", {}, 0, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in a variable because converted only borrows the engine path.
        const EnginePath path = enginePath(c.steps, c.flags);
        EXPECT_EQ(converted(path.get()), c.shape);
    }
}

TEST(PathConversion, FractionsGoTowardMinusInfinity) {
    POINTFIX points[] = {{-8, 24}, {15, -1}, {-17, 32}};
    const PATHDATA record{PD_BEGINSUBPATH, 3, points};
    // Division would round toward zero and turn -8 steps, half a pixel, into 0. The result has to
    // be -1, just as -17 steps give -2 and not -1. Positive values lose their fraction: 24 steps
    // are 1.5 pixels and give 1.
    EXPECT_EQ(pointsOf(record, POINTFIX{}), (std::vector<GPoint>{{-1, 1}, {0, -1}, {-2, 2}}));
    EXPECT_TRUE(pointsOf(PATHDATA{PD_BEGINSUBPATH, 0, nullptr}, POINTFIX{}).empty()) << "a record without points";
}

// Holding each point within 16 bits on its own drew a line from (100, 100)
// to (100000, 200000) at 45 degrees instead of its slope of about 2: a
// segment is now cut where it leaves the range, and what lies past the
// range runs along its edge.
TEST(PathConversion, ALongLineKeepsItsSlopeUpToTheEdgeOfThe16BitRange) {
    const struct {
        const char* name;
        FLONG flags;
        std::vector<POINTFIX> points;
        // Where the previous record ended. It is the start of the first segment only when the
        // record does not begin a figure; its own point is not repeated in the result.
        POINTFIX current;
        // Worked through for the long line: it rises 199900 over 99900, so y reaches 32767 after
        // 32667 rows, at x = 100 + 32667 / 2.001 = 16425. The rest is held to the corner. In the
        // last case the x difference alone is 4294967295 steps, more than a signed 32-bit number
        // holds, so the cut needs wider arithmetic.
        std::vector<GPoint> pixels;
    } cases[] = {
        {"the long line: cut at y = 32767, then along the corner",
         PD_BEGINSUBPATH, {fx(100, 100), fx(100000, 200000)}, {},
         {{100, 100}, {16425, 32767}, {32767, 32767}, {32767, 32767}}},
        {"coming in from the left of the range",
         0, {fx(100, 100)}, fx(-100000, 0), {{-32768, 67}, {100, 100}}},
        {"out and back in: the part outside runs along the edge",
         PD_BEGINSUBPATH, {fx(0, 0), fx(0, 40000), fx(100, 0)}, {},
         {{0, 0}, {0, 32767}, {0, 32767}, {18, 32767}, {100, 0}}},
        {"wholly outside: along the edge",
         PD_BEGINSUBPATH, {fx(40000, 10), fx(50000, 20)}, {}, {{32767, 10}, {32767, 20}}},
        {"within the range: the points as they are",
         0, {fx(32767, -32768), fx(-32768, 32767)}, fx(0, 0), {{32767, -32768}, {-32768, 32767}}},
        {"ending on the range's last 28.4 step: not cut",
         PD_BEGINSUBPATH, {fx(0, 0), POINTFIX{32767 * 16 + 15, 100 * 16}}, {}, {{0, 0}, {32767, 100}}},
        {"ending one 28.4 step past the range: cut just before it",
         PD_BEGINSUBPATH, {fx(0, 0), POINTFIX{32768 * 16, 100 * 16}}, {}, {{0, 0}, {32767, 99}, {32767, 100}}},
        {"ending on the range's lowest step: not cut",
         PD_BEGINSUBPATH, {fx(0, 0), POINTFIX{-32768 * 16, 100 * 16}}, {}, {{0, 0}, {-32768, 100}}},
        {"ending one 28.4 step below the range: cut just before it",
         PD_BEGINSUBPATH, {fx(0, 0), POINTFIX{-32768 * 16 - 1, 100 * 16}}, {}, {{0, 0}, {-32768, 99}, {-32768, 100}}},
        {"from one end of the 28.4 numbers to the other: the cuts where the exact line crosses",
         PD_BEGINSUBPATH, {POINTFIX{-2147483647 - 1, 0}, POINTFIX{2147483647, 640000}}, {},
         {{-32768, 0}, {-32768, 19995}, {32767, 20004}, {32767, 32767}, {32767, 32767}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record only points at the case's own points, which live as long as the table.
        const PATHDATA record{c.flags, static_cast<ULONG>(c.points.size()), const_cast<POINTFIX*>(c.points.data())};
        EXPECT_EQ(pointsOf(record, c.current), c.pixels);
    }
}

/// The point of the cubic Bézier `c` (pixels) at parameter t.
std::pair<double, double> bezierAt(const std::vector<std::pair<double, double>>& c, double t) {
    // The four weights of the cubic always add up to 1. At t = 0 only c[0] counts and at t = 1
    // only c[3], so the curve starts and ends on those points.
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].first + b * c[1].first + d * c[2].first + e * c[3].first,
            a * c[0].second + b * c[1].second + d * c[2].second + e * c[3].second};
}

// A curve whose control points reach past the range is flattened before it
// is cut: inside the range every point lies on the curve.
TEST(PathConversion, ACurveReachingPastTheRangeIsFlattenedOntoItsOwnPath) {
    // The two inner control points lie far outside the range while both ends lie inside, so the
    // curve leaves and comes back.
    const std::vector<std::pair<double, double>> control{{100, 100}, {90000, 100}, {100, 90000}, {3000, 3000}};
    std::vector<POINTFIX> points;
    for (const auto& [x, y] : control)
        points.push_back(fx(static_cast<LONG>(x), static_cast<LONG>(y)));
    const EnginePath path = enginePath({{'m', {points[0]}}, {'b', {points[1], points[2], points[3]}}});
    EXPECT_EQ(converted(path.get()), "path{path{line}}") << "no curve reaches the writer";

    // The record continues a figure: it holds only the last three control points, and the start is
    // handed over separately as the current point.
    const PATHDATA record{PD_BEZIERS, 3, points.data() + 1};
    const std::vector<GPoint> pixels = pointsOf(record, points[0]);
    // Only a flattened curve gives this many points; the bare control points would give a handful.
    ASSERT_GT(pixels.size(), 8u);
    EXPECT_LT(pixels.size(), 4096u * 5);
    EXPECT_EQ(pixels.back(), (GPoint{3000, 3000}));
    auto distance = [&](const GPoint& p, double t) {
        const auto [x, y] = bezierAt(control, t);
        return std::hypot(x - p.x, y - p.y);
    };
    constexpr int kSteps = 2000;
    for (const GPoint& p : pixels) {
        if (p.x == 32767 || p.y == 32767)
            continue;  // on the edge, where the part outside runs
        // Finds the nearest place on the curve in two passes, first over 2000 even steps of t and
        // then in thousandths of a step on both sides of the best one. The curve moves at most
        // about 190 pixels in a coarse step, so the fine ones are about 0.2 pixels apart.
        int best = 0;
        for (int i = 1; i <= kSteps; ++i)
            best = distance(p, i / double(kSteps)) < distance(p, best / double(kSteps)) ? i : best;
        double nearest = 1e300;
        // Clamped because a best step at either end of the curve would otherwise send t outside 0
        // to 1.
        for (int i = -1000; i <= 1000; ++i)
            nearest = std::min(nearest, distance(p, std::clamp((best + i / 1000.0) / kSteps, 0.0, 1.0)));
        // Dropping the fractions alone can move a point by almost a pixel in x and in y, about
        // 1.41 together, so the bound cannot be much tighter.
        EXPECT_LT(nearest, 1.5) << p.x << "," << p.y;
    }
}

TEST(PathConversion, SegmentsTakeTheRecordsPointsAndTheFigureItsStart) {
    const EnginePath path = enginePath({{'m', {fx(1, 2)}}, {'l', {fx(3, 4)}}, {'b', {fx(5, 6), fx(7, 8), fx(9, 10)}}});
    GPathNT wrapper(path.get(), false);
    std::unique_ptr<GGraphic> graphic(pathToGraphic(wrapper, nullptr));
    auto* top = dynamic_cast<GPathGraphic*>(graphic.get());
    ASSERT_NE(top, nullptr);
    // The top graphic holds figures, and each figure holds its segments. The path has one figure,
    // so its segments are the parts of the first part.
    const std::vector<GGraphic*> segments = partsOf(*static_cast<GPathGraphic*>(partsOf(*top).at(0)));
    ASSERT_EQ(segments.size(), 2u);
    auto* line = dynamic_cast<GPolyLineGraphic*>(segments[0]);
    auto* curve = dynamic_cast<GPolyBezierToGraphic*>(segments[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(curve, nullptr);
    // The move's point becomes the line's start and is not counted among its points. The curve
    // needs no start of its own, since it continues from (3, 4).
    EXPECT_EQ(*line->startPoint(), (GPoint{1, 2}));
    ASSERT_EQ(line->pointCount(), 1u);
    EXPECT_EQ(*line->pointAt(0), (GPoint{3, 4}));
    ASSERT_EQ(curve->pointCount(), 3u);
    EXPECT_EQ(*curve->pointAt(2), (GPoint{9, 10}));
}

TEST(PathConversion, TheBundleGoesToTheTopGraphicOnly) {
    // Two shapes, because they take different ways: the rectangle becomes a single graphic and the
    // triangle a path with a figure inside.
    const EnginePath rectangle = enginePath({{'m', {fx(0, 0)}}, {'l', {fx(9, 0), fx(9, 9), fx(0, 9)}}, {'c', {}}});
    const EnginePath triangle = enginePath({{'m', {fx(0, 0)}}, {'l', {fx(9, 0), fx(0, 9)}}, {'c', {}}});
    for (PATHOBJ* ppo : {rectangle.get(), triangle.get()}) {
        // Declared before the graphic, so this reference is released only after the graphic is
        // gone.
        const GCountedRef bundle(new GGraphicBundle);
        GPathNT path(ppo, false);
        std::unique_ptr<GGraphic> graphic(pathToGraphic(path, static_cast<GGraphicBundle*>(bundle.get())));
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->peekAttributes(), bundle.get());
        // Reached by the triangle only. Its figure must carry no attributes of its own.
        if (auto* top = dynamic_cast<GPathGraphic*>(graphic.get())) {
            GGraphic* figure = partsOf(*top).at(0);
            EXPECT_EQ(figure->peekAttributes(), nullptr);
        }
    }
}

TEST(BuiltPath, RecordsFiguresFlagsAndBounds) {
    GPathNT path;
    EXPECT_TRUE(path.isBuilt());
    path.enumStart();
    PATHDATA record{};
    // FALSE does not by itself mean that there is no record: the last real record is answered with
    // FALSE too, as below. An empty path is recognised by the count of 0.
    EXPECT_EQ(path.enumNext(record), FALSE);
    EXPECT_EQ(record.count, 0u);
    EXPECT_FALSE(path.polyLineTo(nullptr, 0)) << "no figure to continue";

    const POINTFIX line[] = {fx(10, -5)};
    const POINTFIX curve[] = {fx(1, 1), fx(2, 2), fx(3, 30)};
    ASSERT_TRUE(path.moveTo(0, 0));
    ASSERT_TRUE(path.polyLineTo(line, 1));
    // moveTo takes fixed-point values, so pixel (4, 4) is passed as 64, 64. It also ends the first
    // figure, which stays open.
    ASSERT_TRUE(path.moveTo(fx(4, 4).x, fx(4, 4).y));
    ASSERT_TRUE(path.polyBezierTo(curve, 3));
    // Closes the current figure only: the first record below lacks PD_CLOSEFIGURE.
    path.closeFigure();
    path.enumStart();
    EXPECT_EQ(path.enumNext(record), TRUE);
    EXPECT_EQ(record.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    // The move's point is part of the record: one plus one line point here, one plus three curve
    // points in the next.
    EXPECT_EQ(record.count, 2u);
    EXPECT_EQ(path.enumNext(record), FALSE);
    EXPECT_EQ(record.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE | PD_BEZIERS);
    EXPECT_EQ(record.count, 4u);
    RECTFX bounds{};
    path.bounds(bounds);
    // Bounds are in fixed point and cover both figures: the left comes from the move to 0, the top
    // from -5 x 16, the right from 10 x 16 and the bottom from 30 x 16.
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, -80);
    EXPECT_EQ(bounds.xRight, 160);
    EXPECT_EQ(bounds.yBottom, 480);
    EXPECT_EQ(path.flags(), 0u);
    CLIPLINE lines{};
    EXPECT_EQ(path.enumClipLines(sizeof(lines), &lines), FALSE);
}

TEST(ScaleRun, ScalesAlongTheMajorAxisAndADotStaysPut) {
    // The index counts whole pixels while delta and major are in sixteenths, so the result is
    // delta x index x 16 / major: 80 x 3 x 16 / 160 = 24. A major length of 0 is a dot and gives 0
    // instead of a division by zero. In the last case the product exceeds even 64 bits, and the
    // result is held at the largest FIX.
    const struct {
        LONG delta, index, major;
        FIX expected;
    } cases[] = {
        {160, 5, 160, 80}, {-160, 5, 160, -80}, {80, 3, 160, 24}, {-15, 1, 16, -15},
        {7, 3, 0, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 1, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaleRun(c.delta, c.index, c.major), c.expected) << c.delta << " " << c.index << " " << c.major;
}

// Reads the outline back in whole pixels. It takes a single record, so the outline has to be one
// closed figure, which the check of the flags confirms.
std::vector<std::pair<LONG, LONG>> outlinePoints(GPathNT& path) {
    std::vector<std::pair<LONG, LONG>> points;
    path.enumStart();
    PATHDATA record{};
    path.enumNext(record);
    EXPECT_EQ(record.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    for (ULONG i = 0; i < record.count; ++i)
        points.emplace_back(record.pptfx[i].x / 16, record.pptfx[i].y / 16);
    return points;
}

TEST(StaircasePath, OutlinesAStackOfRectanglesWithItsExactCorners) {
    const EngineClip clip = regionClip({{10, 10, 30, 20}, {15, 20, 40, 30}, {15, 30, 50, 40}});
    const std::unique_ptr<GPathNT> path = staircasePath(clip.get());
    ASSERT_NE(path, nullptr);
    using Points = std::vector<std::pair<LONG, LONG>>;
    // The left side is walked from the bottom up and the right side from the top down, and the
    // closing line forms the bottom edge. There is no point at (15, 30), because the second and
    // third rectangles share their left edge and the corners between them fall away.
    EXPECT_EQ(outlinePoints(*path), (Points{{15, 40}, {15, 20}, {10, 20}, {10, 10},  // left edge, upwards
                                            {30, 10}, {30, 20}, {40, 20}, {40, 30}, {50, 30}, {50, 40}}));
}

TEST(StaircasePath, RectanglesThatDoNotStackGiveNoPath) {
    // To stack, each rectangle has to begin at the row where the one above ends and share some
    // width with it. Two that meet only at the point (10, 10) do not, and an empty region has
    // nothing to outline.
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {20, 0, 30, 10}}).get()), nullptr) << "side by side";
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {0, 12, 10, 20}}).get()), nullptr) << "a gap";
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {10, 10, 20, 20}}).get()), nullptr) << "corners touch";
    EXPECT_EQ(staircasePath(regionClip({}).get()), nullptr);
}

TEST(StaircasePath, AnOutlinePastTheBufferGivesNoPath) {
    // Each band shifts both edges: four points a band, two on each side.
    auto zigzag = [](LONG bands) {
        std::vector<RECTL> rects;
        // Odd bands lie one pixel to the right: band 0 spans 0 to 100 and band 1 spans 1 to 101.
        // As both edges change at every band, no points can be merged.
        for (LONG i = 0; i < bands; ++i)
            rects.push_back(RECTL{i % 2, i, 100 + i % 2, i + 1});
        return rects;
    };
    // 2 x bands points a side: the right side has the 509 slots 513 to
    // 1021, which hold 254 bands and not 255.
    EXPECT_NE(staircasePath(regionClip(zigzag(254)).get()), nullptr);
    // 255 bands need 510 points on the right side, one more than fits, while 254 need 508. The
    // answer is no path at all rather than a shortened one.
    EXPECT_EQ(staircasePath(regionClip(zigzag(255)).get()), nullptr);
}

}  // namespace
