// Device paths: the driver's own built paths, the conversion of a path into
// a rectangle or a tree of figures and segments, the staircase outline of a
// clip region, and the run scaling of clipped lines.
#include "winnt/device/path_conversion.h"
#include "winnt/device/staircase_path.h"

#include "framework/core/iterator.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/path_graphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// The parts of a path graphic, in order.
std::vector<GGraphic*> partsOf(const GPathGraphic& path) {
    std::vector<GGraphic*> parts;
    auto it = path.partIterator();
    while (it->advance())
        parts.push_back(static_cast<GGraphic*>(it->current()));
    return parts;
}

struct PathDeleter {
    void operator()(PATHOBJ* ppo) const { EngDeletePath(ppo); }
};
using EnginePath = std::unique_ptr<PATHOBJ, PathDeleter>;

POINTFIX fx(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}

/// One line of the engine path script: a move, lines, curves or a close.
struct Step {
    char op;  // 'm', 'l', 'b', 'c'
    std::vector<POINTFIX> points;
};

EnginePath enginePath(const std::vector<Step>& steps, FLONG flags = 0) {
    EnginePath path(EngCreatePath());
    for (const Step& s : steps) {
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

std::string converted(PATHOBJ* ppo) {
    GPathNT path(ppo, false);
    std::unique_ptr<GGraphic> graphic(pathToGraphic(path, nullptr));
    return shape(graphic.get());
}

TEST(PathConversion, TurnsEachKindOfPathIntoItsGraphic) {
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
        {"no figure", {}, 0, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnginePath path = enginePath(c.steps, c.flags);
        EXPECT_EQ(converted(path.get()), c.shape);
    }
}

TEST(PathConversion, FractionsGoTowardMinusInfinityAndCoordinatesStayIn16Bits) {
    const PATHDATA record{PD_BEGINSUBPATH, 0, nullptr};
    POINTFIX points[] = {{-8, 24}, {15, -1}, {0x7FFFFFF0, -0x7FFFFFF0}, {32768 * 16, -32769 * 16}};
    PATHDATA data = record;
    data.count = 4;
    data.pptfx = points;
    const std::vector<GPoint> pixels = pointsOf(data);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], (GPoint{-1, 1}));
    EXPECT_EQ(pixels[1], (GPoint{0, -1}));
    EXPECT_EQ(pixels[2], (GPoint{32767, -32768}));
    EXPECT_EQ(pixels[3], (GPoint{32767, -32768}));
    EXPECT_TRUE(pointsOf(record).empty()) << "a record without points";
}

TEST(PathConversion, SegmentsTakeTheRecordsPointsAndTheFigureItsStart) {
    const EnginePath path = enginePath({{'m', {fx(1, 2)}}, {'l', {fx(3, 4)}}, {'b', {fx(5, 6), fx(7, 8), fx(9, 10)}}});
    GPathNT wrapper(path.get(), false);
    std::unique_ptr<GGraphic> graphic(pathToGraphic(wrapper, nullptr));
    auto* top = dynamic_cast<GPathGraphic*>(graphic.get());
    ASSERT_NE(top, nullptr);
    const std::vector<GGraphic*> segments = partsOf(*static_cast<GPathGraphic*>(partsOf(*top).at(0)));
    ASSERT_EQ(segments.size(), 2u);
    auto* line = dynamic_cast<GPolyLineGraphic*>(segments[0]);
    auto* curve = dynamic_cast<GPolyBezierToGraphic*>(segments[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(*line->startPoint(), (GPoint{1, 2}));
    ASSERT_EQ(line->pointCount(), 1u);
    EXPECT_EQ(*line->pointAt(0), (GPoint{3, 4}));
    ASSERT_EQ(curve->pointCount(), 3u);
    EXPECT_EQ(*curve->pointAt(2), (GPoint{9, 10}));
}

TEST(PathConversion, TheBundleGoesToTheTopGraphicOnly) {
    const EnginePath rectangle = enginePath({{'m', {fx(0, 0)}}, {'l', {fx(9, 0), fx(9, 9), fx(0, 9)}}, {'c', {}}});
    const EnginePath triangle = enginePath({{'m', {fx(0, 0)}}, {'l', {fx(9, 0), fx(0, 9)}}, {'c', {}}});
    for (PATHOBJ* ppo : {rectangle.get(), triangle.get()}) {
        const GCountedRef bundle(new GGraphicBundle);
        GPathNT path(ppo, false);
        std::unique_ptr<GGraphic> graphic(pathToGraphic(path, static_cast<GGraphicBundle*>(bundle.get())));
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->peekAttributes(), bundle.get());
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
    EXPECT_EQ(path.enumNext(record), FALSE);
    EXPECT_EQ(record.count, 0u);
    EXPECT_FALSE(path.polyLineTo(nullptr, 0)) << "no figure to continue";

    const POINTFIX line[] = {fx(10, -5)};
    const POINTFIX curve[] = {fx(1, 1), fx(2, 2), fx(3, 30)};
    ASSERT_TRUE(path.moveTo(0, 0));
    ASSERT_TRUE(path.polyLineTo(line, 1));
    ASSERT_TRUE(path.moveTo(fx(4, 4).x, fx(4, 4).y));
    ASSERT_TRUE(path.polyBezierTo(curve, 3));
    path.closeFigure();
    path.enumStart();
    EXPECT_EQ(path.enumNext(record), TRUE);
    EXPECT_EQ(record.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    EXPECT_EQ(record.count, 2u);
    EXPECT_EQ(path.enumNext(record), FALSE);
    EXPECT_EQ(record.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE | PD_BEZIERS);
    EXPECT_EQ(record.count, 4u);
    RECTFX bounds{};
    path.bounds(bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, -80);
    EXPECT_EQ(bounds.xRight, 160);
    EXPECT_EQ(bounds.yBottom, 480);
    EXPECT_EQ(path.flags(), 0u);
    CLIPLINE lines{};
    EXPECT_EQ(path.enumClipLines(sizeof(lines), &lines), FALSE);
}

TEST(ScaleRun, ScalesAlongTheMajorAxisAndADotStaysPut) {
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

struct ClipDeleter {
    void operator()(CLIPOBJ* pco) const { EngDeleteClip(pco); }
};
using Clip = std::unique_ptr<CLIPOBJ, ClipDeleter>;

Clip regionClip(const std::vector<RECTL>& rects) {
    Clip clip(EngCreateClip());
    EngSetClipRegion(clip.get(), rects.data(), static_cast<ULONG>(rects.size()), nullptr);
    return clip;
}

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
    const Clip clip = regionClip({{10, 10, 30, 20}, {15, 20, 40, 30}, {15, 30, 50, 40}});
    const std::unique_ptr<GPathNT> path = staircasePath(clip.get());
    ASSERT_NE(path, nullptr);
    using Points = std::vector<std::pair<LONG, LONG>>;
    EXPECT_EQ(outlinePoints(*path), (Points{{15, 40}, {15, 20}, {10, 20}, {10, 10},  // left edge, upwards
                                            {30, 10}, {30, 20}, {40, 20}, {40, 30}, {50, 30}, {50, 40}}));
}

TEST(StaircasePath, RectanglesThatDoNotStackGiveNoPath) {
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {20, 0, 30, 10}}).get()), nullptr) << "side by side";
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {0, 12, 10, 20}}).get()), nullptr) << "a gap";
    EXPECT_EQ(staircasePath(regionClip({{0, 0, 10, 10}, {10, 10, 20, 20}}).get()), nullptr) << "corners touch";
    EXPECT_EQ(staircasePath(regionClip({}).get()), nullptr);
}

TEST(StaircasePath, AnOutlinePastTheBufferGivesNoPath) {
    // Each band shifts both edges: four points a band, two on each side.
    auto zigzag = [](LONG bands) {
        std::vector<RECTL> rects;
        for (LONG i = 0; i < bands; ++i)
            rects.push_back(RECTL{i % 2, i, 100 + i % 2, i + 1});
        return rects;
    };
    // 2 x bands points a side: the right side has the 509 slots 513 to
    // 1021, which hold 254 bands and not 255.
    EXPECT_NE(staircasePath(regionClip(zigzag(254)).get()), nullptr);
    EXPECT_EQ(staircasePath(regionClip(zigzag(255)).get()), nullptr);
}

}  // namespace
