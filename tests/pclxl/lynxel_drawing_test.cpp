// The PCL XL writer's shapes, paths, relative points, scan lines, pens,
// clips and raster operations, read back by the test-side reader.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphics_classes.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pclxl/pclxl_classes.h"
#include "pclxl/xl_raw_writers.h"
#include "pipeline/pipeline_classes.h"
#include "raster/raster_classes.h"
#include "tests/pclxl/lynxel_fixture.h"
#include "tests/pclxl/xl_path_reader.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/support/class_registration.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Sends drawing commands to the PCL XL writer and checks what comes out: the bytes are taken back,
// parsed into operators with their attributes, and compared as operator codes, attribute values,
// point runs or plain hex. Small helpers turn a read stream into codes and device points, and
// others build figures and their ideal outlines for the curve tests. The writer remembers what it
// has sent, so a test first takes the stream so far and then looks at what the next command adds;
// several table-driven tests build a new rig per case for the same reason. The class sets are
// registered by a namespace-scope initializer, ahead of the tests that create objects of them.
const auto* const gLynxelDrawingRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPclxlClasses, unregisterPclxlClasses},
});

GColorPaint* drawingColourPaint(BYTE red, BYTE green, BYTE blue) {
    return new GColorPaint(new GRGBColor(red, green, blue, 255));
}

// Reduces a stream to its operator codes in order, so a test compares the whole sequence at once:
// an operator too many, missing or out of place fails the comparison.
std::vector<uint8_t> codesOf(const XLReadResult& read) {
    std::vector<uint8_t> codes;
    for (const XLOp& op : read.ops)
        codes.push_back(op.code);
    return codes;
}

// Gives the elements of the first attribute of `op` with this id, for points, origins and scales
// as well as boxes. A missing attribute gives an empty vector, so a comparison with expected
// numbers fails by itself; a caller that indexes the answer has to check its size first, as the
// polygon test does.
std::vector<double> boxOf(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return attr.value.elements;
    }
    return {};
}

// Narrows a point from the reader to 16-bit coordinates, so that it compares directly with the
// points a test handed in. It suits absolute positions inside the sint16 range; a value outside it
// would be changed by the cast.
GPoint devicePoint(const XLPathPoint& point) {
    return {static_cast<SHORT>(point.x), static_cast<SHORT>(point.y)};
}

/// Every point the path standing at the end of `read` names after the
/// starts of its sub-paths (line ends, control points, curve ends), read
/// as a printer reads them.
std::vector<GPoint> pathPointsOf(const XLReadResult& read) {
    const XLPathReading paths = readPaths(read.ops);
    EXPECT_EQ(paths.fault, "") << "at operator " << paths.faultOp;
    std::vector<GPoint> points;
    // Painting does not end the current path in PCL XL, so the pending path is still there when
    // the stream closes with PaintPath. Points of several sub-paths are joined into one list,
    // without a mark between them.
    for (const XLSubPath& subPath : paths.pending) {
        for (const XLPathPoint& point : pathPoints(subPath))
            points.push_back(devicePoint(point));
    }
    return points;
}

// Fixture for the tests that work with a single writer and an open page. What the writer holds
// from one command carries over to the next, so the order of calls within a test is part of what
// it checks.
class LynxelDrawing : public LynxelTest {
protected:
    /// A job with a page open; a black brush, no pen; the stream so far taken.
    void start(GState* document = nullptr) {
        startJob(nullptr, document);
        ASSERT_EQ(startPage(), 0);
        // Brush and pen are set here so that their operators are gone with the take() below. A
        // test can then expect the exact operators of its shape, with no paint source in front of
        // them.
        GBrush brush(drawingColourPaint(0, 0, 0), 0);
        fWriter->handleBrush(&brush);
        GNoPen pen;
        fWriter->handleNoPen(&pen);
        take();
    }

    // Draws one polyline, the first point being its start, and returns just what that drawing
    // wrote since the last take.
    XLReadResult polyline(std::vector<GPoint> points) {
        GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), true),
                              nullptr, 0);
        EXPECT_EQ(fWriter->handlePolyLineGraphic(&line), 0);
        return takeRead();
    }
};

// The same rectangle is sent by itself and as part of a path. By itself it brings its own NewPath
// and PaintPath; inside a path those two belong to the path, so two rectangles share one pair.
TEST_F(LynxelDrawing, ARectangleAloneIsPaintedAndInsideAPathOnlyAdded) {
    start();
    GRectangleGraphic rectangle({10, 20, 110, 70}, nullptr, 0);
    EXPECT_EQ(fWriter->handleRectangleGraphic(&rectangle), 0);
    const XLReadResult alone = takeRead();
    EXPECT_EQ(codesOf(alone), (std::vector<uint8_t>{xlop::kNewPath, xlop::kRectanglePath, xlop::kPaintPath}));
    EXPECT_EQ(boxOf(alone.ops[1], xlattr::kBoundingBox), (std::vector<double>{10, 20, 110, 70}));

    // Two parts rather than one show that the path is opened before the first and painted after
    // the last, not around each rectangle.
    auto* path = new GPathGraphic(nullptr, 0);
    path->add(new GRectangleGraphic({10, 20, 110, 70}, nullptr, 0));
    path->add(new GRectangleGraphic({0, 0, 5, 5}, nullptr, 0));
    GCountedRef holder(path);
    EXPECT_EQ(fWriter->handlePathGraphic(path), 0);
    EXPECT_EQ(codesOf(takeRead()),
              (std::vector<uint8_t>{xlop::kNewPath, xlop::kRectanglePath, xlop::kRectanglePath, xlop::kPaintPath}));
}

// Relative points go as signed bytes (point type 1) or as sint16 (type 3). A new run costs a
// header of its own, so the writer changes the form in mid-line only when enough small steps
// follow; the cases pin down where that happens.
TEST_F(LynxelDrawing, PolylinePointsGoInRunsOfTheSmallestForm) {
    struct Case {
        const char* name;
        std::vector<GPoint> points;  // the first is the start
        std::vector<std::pair<int, size_t>> runs;  // point type, points
    };
    // Builds a horizontal line from (1000, 1000) out of its x steps: {5, -5} gives 1000, 1005,
    // 1000. The steps are what decides the form, so the cases are written in them.
    auto stepping = [](std::initializer_list<int> steps) {
        std::vector<GPoint> points{{1000, 1000}};
        for (int step : steps)
            points.push_back({static_cast<SHORT>(points.back().x + step), points.back().y});
        return points;
    };
    // Six small steps after a jump get a byte run of their own, while five stay in the sint16 run:
    // 5, 5, 5, 500 and five more fives are one run of 9. The three fives before the jump are too
    // few as well and go along with it. A line that is small throughout takes bytes even with two
    // points. Steps of 127 and -127 still fit a byte, 128 does not.
    const std::vector<Case> cases = {
        {"ten small points", stepping({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), {{1, 10}}},
        {"a jump, then six small", stepping({5, 5, 5, 500, 5, 5, 5, 5, 5, 5}), {{3, 4}, {1, 6}}},
        {"a jump, then five small", stepping({5, 5, 5, 500, 5, 5, 5, 5, 5}), {{3, 9}}},
        {"small, then a jump", stepping({5, 5, 5, 5, 5, 5, 500, 5}), {{1, 6}, {3, 2}}},
        {"two small points", stepping({5, -5}), {{1, 2}}},
        {"one point, as a line to it", stepping({5}), {}},
        {"a large point, then one small", stepping({500, 5}), {{3, 2}}},
        {"the edges of a byte", stepping({127, -127, 127, -127, 127, -127}), {{1, 6}}},
        {"just past a byte", stepping({128, -128}), {{3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case, so that neither the current point nor other state left by the case
        // before can shape the runs.
        LynxelRig rig;
        rig.startJob();
        ASSERT_EQ(rig.startPage(), 0);
        rig.take();
        std::vector<GPoint> points = c.points;
        GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), true),
                              nullptr, 0);
        rig.fWriter->handlePolyLineGraphic(&line);
        const XLReadResult read = rig.takeRead();
        std::vector<std::pair<int, size_t>> runs;
        for (const XLOp& op : read.ops) {
            // Operators that carry no relative run decode with ok false and are passed over. The
            // line to a single point thus leaves `runs` empty, as its case expects, while its
            // point is still checked through the path below.
            const XLPointRun run = decodePointRun(op);
            if (run.ok)
                runs.emplace_back(run.pointType, run.steps.size());
        }
        EXPECT_EQ(runs, c.runs);
        // Whatever the forms chosen, adding up the steps has to give the points again, without the
        // start, and the writer's own current point has to end on the last of them. A wrong base
        // for the second run would show here and not in the run lengths.
        EXPECT_EQ(pathPointsOf(read), std::vector<GPoint>(points.begin() + 1, points.end()));
        EXPECT_EQ(rig.fWriter->currentPoint(), points.back());
    }
}

// Checks the bytes themselves, where the other polyline tests rely on the reader. Ten steps of (5,
// 5) take one byte for each coordinate, 10 x 2 = 20 bytes of data, so the length also fits the
// one-byte form.
TEST_F(LynxelDrawing, TenSmallPointsAreOneRunOfTwentyBytes) {
    start();
    std::vector<GPoint> points{{100, 100}};
    for (int i = 0; i < 10; ++i)
        points.push_back({static_cast<SHORT>(points.back().x + 5), static_cast<SHORT>(points.back().y + 5)});
    polyline(points);
    // Flushed apart: the LineRelPath with NumberOfPoints 10, PointType 1 and
    // the one-byte data length 20.
    GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), 11, true), nullptr, 0);
    fWriter->handlePolyLineGraphic(&line);
    EXPECT_NE(hexOf(take()).find("C1 0A 00 F8 4D C0 01 F8 50 9D FB 14"), std::string::npos);
}

// A step between far ends of the coordinate range does not fit a sint16:
// it would wrap and draw towards the other edge.
TEST_F(LynxelDrawing, AStepTooLongForASint16GoesAsAnAbsolutePoint) {
    start();
    // The steps in x are 67, 65467 and -7. The middle one is beyond 32767, the largest sint16; its
    // neighbours would fit a byte. The points must come back unchanged, and at least one LinePath
    // shows that an absolute point was used.
    const XLReadResult read = polyline({{-32767, 0}, {-32700, 0}, {32767, 10}, {32760, 10}});
    EXPECT_EQ(pathPointsOf(read), (std::vector<GPoint>{{-32700, 0}, {32767, 10}, {32760, 10}}));
    bool absolute = false;
    for (const XLOp& op : read.ops)
        absolute = absolute || op.code == xlop::kLinePath;
    EXPECT_TRUE(absolute);
}

TEST_F(LynxelDrawing, APolygonStartsWithAnEmptyStepAndCloses) {
    start();
    // Three corners that do not repeat the first, so the closing edge has to come from
    // CloseSubPath.
    GPoint points[] = {{0, 0}, {300, 0}, {150, 200}};
    GPolygonGraphic polygon(GArrayHolder<GPoint>(points, 3, false), nullptr, 0);
    EXPECT_EQ(fWriter->handlePolygonGraphic(&polygon), 0);
    const XLReadResult read = takeRead();
    // Guards the fixed indexes below, including the one that counts back from the end.
    ASSERT_GE(read.ops.size(), 4u);
    EXPECT_EQ(read.ops[0].code, xlop::kNewPath);
    EXPECT_EQ(read.ops[1].code, xlop::kSetCursor);
    const std::vector<double> cursor = boxOf(read.ops[1], xlattr::kPoint);
    ASSERT_EQ(cursor.size(), 2u);
    const GPoint first{static_cast<SHORT>(cursor[0]), static_cast<SHORT>(cursor[1])};
    EXPECT_EQ(first, *polygon.pointAt(0));
    // The outline is read from the polygon object and not from the array above, so the comparison
    // follows the order and count the graphic itself holds. All its points must come after the
    // cursor, the first included, which makes the first step (0, 0).
    std::vector<GPoint> outline(polygon.pointAt(0), polygon.pointAt(0) + polygon.pointCount());
    EXPECT_EQ(pathPointsOf(read), outline);
    EXPECT_EQ(pathPointsOf(read).front(), first);  // the first step is empty
    EXPECT_EQ(read.ops[read.ops.size() - 2].code, xlop::kCloseSubPath);
    EXPECT_EQ(read.ops.back().code, xlop::kPaintPath);
}

TEST_F(LynxelDrawing, CurvesGoInWholeSegments) {
    start();
    // Eight points are a start and seven more. Two segments use six of them, so (70, 70) is left
    // over: it must not be sent, and the current point must stay at (60, 10), the end of the
    // second segment.
    std::vector<GPoint> points{{0, 0}, {10, 0}, {20, 10}, {30, 10}, {40, 0}, {50, 0}, {60, 10}, {70, 70}};
    GPolyBezierGraphic curve(GArrayHolder<GPoint>(points.data(), 8, true), nullptr, 0);
    EXPECT_EQ(fWriter->handlePolyBezierGraphic(&curve), 0);
    const XLReadResult read = takeRead();
    std::vector<XLPointRun> runs;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kBezierRelPath)
            runs.push_back(decodePointRun(op));
    }
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0].ok);
    EXPECT_EQ(runs[0].pointType, 1);  // two small segments
    EXPECT_EQ(runs[0].steps.size(), 6u);  // the seventh point makes no segment
    EXPECT_EQ(fWriter->currentPoint(), (GPoint{60, 10}));
}

/// A piece of a figure as an engine's path hands it over: lines to its
/// points, or curve segments of three points each.
struct FigurePart {
    bool curve = false;
    std::vector<GPoint> points;
};

/// One figure from `start` inside a path, as the engine's path conversion
/// nests it: the first part carries the start point.
GPathGraphic* figurePath(GPoint start, const std::vector<FigurePart>& parts, bool closed) {
    auto* figure = new GPathGraphic(nullptr, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        // A copy, since the start point is put in front for the first part and the caller's parts
        // have to stay as they are: the test compares the output with them afterwards.
        std::vector<GPoint> points = parts[i].points;
        if (i == 0)
            points.insert(points.begin(), start);
        const GArrayHolder<GPoint> holder(points.data(), static_cast<DWORD>(points.size()), true);
        if (parts[i].curve)
            figure->add(i == 0 ? static_cast<GGraphic*>(new GPolyBezierGraphic(holder, nullptr, 0))
                               : new GPolyBezierToGraphic(holder, nullptr, 0));
        else
            figure->add(i == 0 ? static_cast<GGraphic*>(new GPolyLineGraphic(holder, nullptr, 0))
                               : new GPolyLineToGraphic(holder, nullptr, 0));
    }
    // Closing is set on the inner path, the one that holds the figure, not on the outer one.
    if (closed)
        figure->setClosed();
    auto* path = new GPathGraphic(nullptr, 0);
    path->add(figure);
    return path;
}

// How far a control point of a quarter ellipse's curve lies from its end,
// as a fraction of the half-axis: 4/3 (sqrt 2 - 1).
constexpr double kQuarterCurve = 0.5522847498;

// Rounds to the nearest unit, halves away from zero, where a plain cast would cut towards zero and
// pull the control points to one side.
GPoint roundedPoint(double x, double y) {
    return {static_cast<SHORT>(std::lround(x)), static_cast<SHORT>(std::lround(y))};
}

/// The curve of a quarter ellipse centred at `centre` from `from` to `to`,
/// the ends of two of its half-axes. Each control point leaves its end
/// parallel to the other half-axis.
std::vector<GPoint> quarterCurve(GPoint centre, GPoint from, GPoint to) {
    const double k = kQuarterCurve;
    // Tells which half-axis the quarter starts on: if `from` is level with the centre, the curve
    // leaves it vertically, otherwise horizontally. Both ends must lie on an axis through the
    // centre, one on each, for this choice to hold.
    if (from.y == centre.y)
        return {roundedPoint(from.x, from.y + k * (to.y - centre.y)), roundedPoint(to.x + k * (from.x - centre.x), to.y),
                to};
    return {roundedPoint(from.x + k * (to.x - centre.x), from.y), roundedPoint(to.x, to.y + k * (from.y - centre.y)),
            to};
}

/// Distance of (x, y) from the outline of the ellipse centred at (cx, cy)
/// with half-axes rx and ry: for points close to it, at least the true
/// distance to first order.
double fromEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    return std::abs(std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::max(rx, ry);
}

// Follows curve points all the way: a figure goes in as an engine would nest it, the stream is
// read as a printer reads it, and the path drawn must have the same points, closing and segments.
// Shapes with a known outline are also flattened and measured against it, which would reveal
// points that are merely consistent with each other but in the wrong place.
TEST_F(LynxelDrawing, CurvePointsReachThePrinterWhereTheFigurePutsThem) {
    struct Case {
        const char* name;
        GPoint start;
        std::vector<FigurePart> parts;
        bool closed;
        std::vector<std::pair<int, size_t>> curveRuns;  // point type, points of each BezierRelPath
        std::function<double(double, double)> fromOutline;  // null: the outline is the points alone
    };
    // The ellipse of the box 1500 300 2100 700, from the middle of its right side.
    const GPoint e0{2100, 500}, e1{1800, 700}, e2{1500, 500}, e3{1800, 300};
    std::vector<GPoint> ellipse;
    // Goes round the box in four quarters, right, bottom, left, top and back to the right. Each
    // quarter starts where the one before ended, so together the twelve points form one unbroken
    // curve part.
    for (const auto& [from, to] : {std::pair{e0, e1}, {e1, e2}, {e2, e3}, {e3, e0}}) {
        const std::vector<GPoint> curve = quarterCurve({1800, 500}, from, to);
        ellipse.insert(ellipse.end(), curve.begin(), curve.end());
    }
    // A rectangle 300 300 1200 600 with corners of radius 60, from the end
    // of the top left corner, clockwise.
    const std::vector<FigurePart> rounded = {
        {false, {{1140, 300}}},
        {true, quarterCurve({1140, 360}, {1140, 300}, {1200, 360})},
        {false, {{1200, 540}}},
        {true, quarterCurve({1140, 540}, {1200, 540}, {1140, 600})},
        {false, {{360, 600}}},
        {true, quarterCurve({360, 540}, {360, 600}, {300, 540})},
        {false, {{300, 360}}},
        {true, quarterCurve({360, 360}, {300, 360}, {360, 300})},
    };
    auto fromRounded = [](double x, double y) {
        // Signed distance from a box of half-size 450 x 150 centred at
        // (750, 450) with corners of radius 60.
        const double qx = std::abs(x - 750) - (450 - 60), qy = std::abs(y - 450) - (150 - 60);
        // The first term is the distance outside the inner box, the second is negative inside it;
        // taking off the radius gives zero on the outline. The middle of the top edge, (750, 300),
        // has qx = -390 and qy = 60, so 60 + 0 - 60 = 0. The corner centre (1140, 360) has both at
        // zero and gives 60.
        return std::abs(std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 60);
    };
    // The upper half of the circle of radius 400 round (1000, 1000).
    std::vector<GPoint> arc = quarterCurve({1000, 1000}, {1400, 1000}, {1000, 600});
    const std::vector<GPoint> arcRest = quarterCurve({1000, 1000}, {1000, 600}, {600, 1000});
    arc.insert(arc.end(), arcRest.begin(), arcRest.end());

    // Offsets count from the start of their segment, not from the neighbouring point: points 100
    // apart that end 300 from the start need sint16. A lone small segment goes as sint16 too,
    // while two small ones, six points, go as bytes, even right after a large one. The corners of
    // the rounded rectangle are small, but lines part them, so they make four runs of one segment.
    const std::vector<Case> cases = {
        {"one small segment", {1000, 1000}, {{true, {{1050, 1000}, {1050, 1050}, {1000, 1050}}}}, false, {{3, 3}}, {}},
        {"one large segment", {1000, 1000}, {{true, {{1600, 1000}, {1600, 1600}, {1000, 1600}}}}, false, {{3, 3}}, {}},
        {"two small segments", {1000, 1000},
         {{true, {{1040, 1000}, {1060, 1020}, {1060, 1060}, {1060, 1100}, {1040, 1120}, {1000, 1120}}}}, false,
         {{1, 6}}, {}},
        {"two segments whose points are near each other but far from their start", {1000, 1000},
         {{true, {{1100, 1000}, {1200, 1000}, {1300, 1000}, {1300, 1100}, {1300, 1200}, {1300, 1300}}}}, false,
         {{3, 6}}, {}},
        {"a large segment, then two small", {1000, 1000},
         {{true, {{1500, 1000}, {1500, 1500}, {1000, 1500}, {960, 1500}, {940, 1480}, {940, 1440},
                  {940, 1400}, {960, 1380}, {1000, 1380}}}}, false, {{3, 3}, {1, 6}}, {}},
        {"a curve after a line", {1000, 1000},
         {{false, {{1200, 1000}}}, {true, {{1300, 1000}, {1300, 1100}, {1200, 1100}}}}, true, {{3, 3}}, {}},
        {"an ellipse", e0, {{true, ellipse}}, true, {{3, 12}},
         [](double x, double y) { return fromEllipse(x, y, 1800, 500, 300, 200); }},
        {"a rounded rectangle", {360, 300}, rounded, true, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, fromRounded},
        {"an arc", {1400, 1000}, {{true, arc}}, false, {{3, 6}},
         [](double x, double y) { return fromEllipse(x, y, 1000, 1000, 400, 400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LynxelRig rig;
        rig.startJob();
        ASSERT_EQ(rig.startPage(), 0);
        rig.take();
        GPathGraphic* path = figurePath(c.start, c.parts, c.closed);
        GCountedRef holder(path);
        EXPECT_EQ(rig.fWriter->handlePathGraphic(path), 0);
        const XLReadResult read = rig.takeRead();
        const XLPathReading paths = readPaths(read.ops);
        ASSERT_EQ(paths.fault, "") << "at operator " << paths.faultOp;
        // The painted result must be one path with one sub-path. If a later part began a sub-path
        // of its own, the outline would fall into pieces and a closed figure could not be filled
        // as one shape.
        ASSERT_EQ(paths.paths.size(), 1u);
        ASSERT_EQ(paths.paths[0].subPaths.size(), 1u);
        const XLSubPath& drawn = paths.paths[0].subPaths[0];
        EXPECT_EQ(drawn.start, (XLPathPoint{c.start.x, c.start.y}));
        EXPECT_EQ(drawn.closed, c.closed);
        std::vector<XLPathPoint> expected;
        size_t curves = 0;
        for (const FigurePart& part : c.parts) {
            for (const GPoint& point : part.points)
                expected.push_back({point.x, point.y});
            // Three points make one segment, so a part of twelve points adds four. The count shows
            // that curves arrived as curves and not as lines through the same points.
            curves += part.curve ? part.points.size() / 3 : 0;
        }
        EXPECT_EQ(pathPoints(drawn), expected);
        EXPECT_EQ(std::count_if(drawn.segments.begin(), drawn.segments.end(),
                                [](const XLPathSegment& segment) { return segment.curve; }),
                  static_cast<std::ptrdiff_t>(curves));
        std::vector<std::pair<int, size_t>> runs;
        for (const XLOp& op : read.ops) {
            const XLPointRun run = decodePointRun(op);
            if (run.ok && op.code == xlop::kBezierRelPath)
                runs.emplace_back(run.pointType, run.steps.size());
        }
        EXPECT_EQ(runs, c.curveRuns);
        if (c.fromOutline) {
            // The curves are flattened and the farthest point is kept. Control points are rounded
            // to whole units and the curve only approximates an arc, so one unit of distance is
            // allowed.
            double farthest = 0;
            for (const XLFlatPoint& point : flatten(drawn))
                farthest = std::max(farthest, c.fromOutline(point.x, point.y));
            EXPECT_LE(farthest, 1.0);
        }
        // The next relative command counts from here, so the writer's own idea of the position
        // must be the end of the last part, also for a figure that was closed.
        EXPECT_EQ(rig.fWriter->currentPoint(), devicePoint(expected.back()));
    }
}

TEST_F(LynxelDrawing, AChordDrawnClockwiseHasItsEndsExchanged) {
    start();
    // The box, start and end stay the same and just the direction changes. For the chord the
    // answer shows in the start point that is sent: (0, 50) for direction 0, the given end, and
    // (200, 50) for direction 1. The arc keeps its start in both directions and sends the
    // direction as an attribute instead.
    for (LONG direction : {0, 1}) {
        SCOPED_TRACE(direction);
        GEllipseGraphic chord({0, 0, 200, 100}, direction, nullptr, 0);
        chord.setStartPoint({200, 50});
        chord.setEndPoint({0, 50});
        fWriter->drawChord(&chord);
        const XLReadResult read = takeRead();
        ASSERT_EQ(read.ops.size(), 3u);
        ASSERT_EQ(read.ops[1].code, xlop::kChordPath);
        const double startX = direction == 0 ? 0 : 200;
        EXPECT_EQ(boxOf(read.ops[1], xlattr::kStartPoint), (std::vector<double>{startX, 50}));
        GEllipseGraphic arc({0, 0, 200, 100}, direction, nullptr, 0);
        arc.setStartPoint({200, 50});
        arc.setEndPoint({0, 50});
        fWriter->drawArc(&arc);
        const XLReadResult arcRead = takeRead();
        ASSERT_EQ(arcRead.ops[1].code, xlop::kArcPath);
        EXPECT_EQ(boxOf(arcRead.ops[1], xlattr::kStartPoint), (std::vector<double>{200, 50}));
        EXPECT_EQ(attrValue(arcRead.ops[1], xlattr::kArcDirection), direction);
    }
}

// The cursor after an arc is where the printer ends it: where the ray from
// the centre through the end point meets the ellipse.
TEST_F(LynxelDrawing, AnArcLeavesTheCursorWhereTheRayToItsEndMeetsTheEllipse) {
    struct Case {
        GRect box;
        GPoint end;
    };
    // The end points lie outside the ellipse, inside it or on it: (300, 50) meets it at (200, 50),
    // (40, 10) is already on it since 0.6 and 0.8 give 1, and (0, 1) is one unit from the centre
    // of its box, so the ray has to be carried out to (0, 300). The last box has its edges
    // exchanged.
    const std::vector<Case> cases = {
        {{0, 0, 200, 100}, {300, 50}},   {{0, 0, 200, 100}, {100, -40}}, {{0, 0, 200, 100}, {-5, 90}},
        {{0, 0, 200, 100}, {150, 80}},   {{-100, -300, 100, 300}, {0, 1}}, {{0, 0, 200, 100}, {40, 10}},
        {{200, 100, 0, 0}, {250, 120}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        GEllipseGraphic arc(c.box, 1, nullptr, 0);
        arc.setEndPoint(c.end);
        fWriter->drawArc(&arc);
        const GPoint at = fWriter->currentPoint();
        // Centre and half-axes are worked out in floating point, and the absolute values keep the
        // half-axes positive for the box with exchanged edges.
        const double cx = (c.box.left + c.box.right) / 2.0, cy = (c.box.top + c.box.bottom) / 2.0;
        const double rx = std::abs(c.box.right - c.box.left) / 2.0, ry = std::abs(c.box.bottom - c.box.top) / 2.0;
        // On the ellipse, within the truncation to whole units...
        const double onEllipse = std::hypot((at.x - cx) / rx, (at.y - cy) / ry);
        // The shortest half-axis in the cases is 50, so losing one unit there changes the result
        // by 0.02; 0.03 leaves a little room.
        EXPECT_NEAR(onEllipse, 1.0, 0.03);
        // ... and on the ray: the same direction from the centre.
        const double cross = (at.x - cx) * (c.end.y - cy) - (at.y - cy) * (c.end.x - cx);
        const double dot = (at.x - cx) * (c.end.x - cx) + (at.y - cy) * (c.end.y - cy);
        // The line through the centre and the end point meets the ellipse twice. A positive
        // product picks the side of the end point; the cross product below would accept the
        // opposite side as well.
        EXPECT_GT(dot, 0);
        // The cross product divided by the length of the ray is the distance from the ray in
        // units. Cutting off up to one unit in x and in y moves a point by at most the root of 2,
        // about 1.41, hence 1.5.
        EXPECT_NEAR(cross / std::hypot(c.end.x - cx, c.end.y - cy), 0.0, 1.5);
    }
    takeRead();
}

TEST_F(LynxelDrawing, AnArcInABoxWithoutAreaLeavesTheCursorAtItsCentre) {
    start();
    // A box without width, one without height and one that is a single point. With a half-axis of
    // zero there is no ellipse for the ray to meet, so the end point (300, 300) must have no
    // effect: the cursors are (0, 50), (50, 50) and (7, 7). The drawing still answers 0.
    for (const GRect& box : {GRect{0, 0, 0, 100}, GRect{10, 50, 90, 50}, GRect{7, 7, 7, 7}}) {
        GEllipseGraphic arc(box, 1, nullptr, 0);
        arc.setEndPoint({300, 300});
        EXPECT_EQ(fWriter->drawArc(&arc), 0);
        EXPECT_EQ(fWriter->currentPoint(),
                  (GPoint{static_cast<SHORT>((box.left + box.right) / 2), static_cast<SHORT>((box.top + box.bottom) / 2)}));
    }
    takeRead();
}

TEST_F(LynxelDrawing, ATransparentRasterOperationStillPaintsSolidFillsOpaque) {
    start();
    // Of 0xA0CC the low byte, 0xCC, goes out as the ROP3. Both transparency modes are set to 1,
    // transparent, along with it.
    GRasterOperation rop(0xA0CC, 1, 0);
    EXPECT_EQ(fWriter->handleRasterOperation(&rop), 0);
    const XLReadResult set = takeRead();
    EXPECT_EQ(codesOf(set), (std::vector<uint8_t>{xlop::kSetPaintTxMode, xlop::kSetSourceTxMode, xlop::kSetROP}));
    EXPECT_EQ(attrValue(set.ops[0], xlattr::kTxMode), 1);
    EXPECT_EQ(attrValue(set.ops[1], xlattr::kTxMode), 1);
    EXPECT_EQ(attrValue(set.ops[2], xlattr::kROP3), 0xCC);
    GRectangleGraphic rectangle({10, 20, 110, 70}, nullptr, 0);
    fWriter->handleRectangleGraphic(&rectangle);
    const XLReadResult painted = takeRead();
    // The opaque modes wrap the painting alone: they come after the path is built and are put back
    // right after PaintPath, so the modes of the raster operation hold again for what follows. The
    // two values checked are the paint mode before the painting and the source mode after it.
    EXPECT_EQ(codesOf(painted),
              (std::vector<uint8_t>{xlop::kNewPath, xlop::kRectanglePath, xlop::kSetPaintTxMode, xlop::kSetSourceTxMode,
                                    xlop::kPaintPath, xlop::kSetPaintTxMode, xlop::kSetSourceTxMode}));
    EXPECT_EQ(attrValue(painted.ops[2], xlattr::kTxMode), 0);
    EXPECT_EQ(attrValue(painted.ops[6], xlattr::kTxMode), 1);
}

TEST_F(LynxelDrawing, ClipsOfOneAndOfManyRectangles) {
    start();
    // One rectangle has an operator of its own and needs no path. Two have to be built as a path
    // that then replaces the clip. The mode is sent a second time because it changes from 1 to 0.
    GClipToRectangle one(GRect{0, 0, 100, 100}, 1, 0, 0);
    fWriter->handleClipToRectangle(&one);
    const XLReadResult single = takeRead();
    EXPECT_EQ(codesOf(single), (std::vector<uint8_t>{xlop::kSetClipMode, xlop::kSetClipRectangle}));
    EXPECT_EQ(attrValue(single.ops[0], xlattr::kClipMode), 1);  // even-odd
    EXPECT_EQ(attrValue(single.ops[1], xlattr::kClipRegion), 1);
    GClipToRectangle two(std::vector<GRect>{{0, 0, 10, 10}, {20, 20, 30, 30}}, 0, 1, 0);
    fWriter->handleClipToRectangle(&two);
    const XLReadResult many = takeRead();
    EXPECT_EQ(codesOf(many), (std::vector<uint8_t>{xlop::kSetClipMode, xlop::kNewPath, xlop::kRectanglePath,
                                                   xlop::kRectanglePath, xlop::kSetClipReplace}));
    EXPECT_EQ(attrValue(many.ops[0], xlattr::kClipMode), 0);
}

TEST_F(LynxelDrawing, AClipPathIsWrittenButNeverPainted) {
    start();
    auto* path = new GPathGraphic(nullptr, 0);
    // The rectangle is the same kind of graphic that paints itself when it is drawn alone. Here
    // SetClipReplace must stand where PaintPath would, and the writer must have left clip building
    // once the command ends.
    path->add(new GRectangleGraphic({0, 0, 50, 50}, nullptr, 0));
    GClipToPath clip(path, 0, 2, 0);
    EXPECT_EQ(fWriter->handleClipToPath(&clip), 0);
    EXPECT_EQ(codesOf(takeRead()), (std::vector<uint8_t>{xlop::kNewPath, xlop::kRectanglePath, xlop::kSetClipReplace}));
    EXPECT_EQ(fWriter->isBuildingClipPath(), 0);
}

TEST_F(LynxelDrawing, ScanLinesSendEachRunAsAGapAndALength) {
    start();
    // The first point gives the row in its y, here 40; its x does not show in the output. Each
    // later point is a run from its x to its y: 10 to 20, 25 to 30, 100 to 101. The block starts
    // at 10, so the first gap is 0 with length 10, then 25 - 20 = 5 with length 5, then 100 - 30 =
    // 70 with length 1.
    GPoint points[] = {{0, 40}, {10, 20}, {25, 30}, {100, 101}};
    GPolyLineToGraphic line(GArrayHolder<GPoint>(points, 4, false), nullptr, 0);
    // The three calls belong together in this order: one opens the scan, one writes the row, one
    // closes it. They match the three operators expected below.
    fWriter->beginScanlines(&line);
    fWriter->writeScanline(&line);
    fWriter->endScanlines(&line);
    const XLReadResult read = takeRead();
    ASSERT_EQ(codesOf(read), (std::vector<uint8_t>{xlop::kBeginScan, xlop::kScanLineRel, xlop::kEndScan}));
    // The block: 3, then x 10 and row 40, three uint16 pairs (type 2), then
    // gap and length of each run.
    const std::vector<uint8_t> expected = {3,  10, 0, 40, 0, 3, 0, 2, 0, 0,  10, 0,
                                           5,  0,  5, 0,  70, 0, 1, 0};
    EXPECT_EQ(read.ops[1].data, expected);
}

TEST_F(LynxelDrawing, PensAndBrushesGoInRgbOrGrey) {
    struct Case {
        const char* name;
        bool colour;
        BYTE red, green, blue;
        uint8_t colourSpace;
        std::vector<double> value;
    };
    const std::vector<Case> cases = {
        {"RGB", true, 10, 20, 30, 2, {10, 20, 30}},
        {"grey black", false, 0, 0, 0, 1, {0}},
        {"grey white", false, 255, 255, 255, 1, {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour mode is part of the document state given to startJob, so it is in place
        // before the first pen or brush is handled. Value 0 leads to RGB here and 1 to grey.
        auto* document = new GState(setting::documentState);
        document->add(new GValueAttribute(c.colour ? 0 : 1, setting::colorMode));
        LynxelRig rig;
        rig.startJob(nullptr, document);
        ASSERT_EQ(rig.startPage(), 0);
        rig.take();
        GPen pen(3, drawingColourPaint(c.red, c.green, c.blue), 0);
        EXPECT_EQ(rig.fWriter->handlePen(&pen), 0);
        GBrush brush(drawingColourPaint(c.red, c.green, c.blue), 0);
        EXPECT_EQ(rig.fWriter->handleBrush(&brush), 0);
        // The colour space goes once: the brush finds it held.
        const XLReadResult read = rig.takeRead();
        ASSERT_EQ(codesOf(read),
                  (std::vector<uint8_t>{xlop::kSetLineDash, xlop::kSetPenWidth, xlop::kSetColorSpace,
                                        xlop::kSetPenSource, xlop::kSetBrushSource}));
        EXPECT_EQ(attrValue(read.ops[1], xlattr::kPenWidth), 3);
        EXPECT_EQ(attrValue(read.ops[2], xlattr::kColorSpace), c.colourSpace);
        // Operators 3 and 4 are the pen source and the brush source. One attribute each means that
        // the colour alone is sent, as three numbers for RGB or one level for grey.
        for (size_t i : {size_t{3}, size_t{4}}) {
            ASSERT_EQ(read.ops[i].attributes.size(), 1u);
            EXPECT_EQ(read.ops[i].attributes[0].id, c.colour ? xlattr::kRGBColor : xlattr::kGrayLevel);
            EXPECT_EQ(read.ops[i].attributes[0].value.elements, c.value);
        }
    }
}

// Each part of the drawing state goes only when the printer holds another
// value of it: the same value again sends nothing, another sends itself,
// and so does the first value back; a new page, a new page transform and
// pass-through bytes leave the printer holding nothing the writer knows.
TEST_F(LynxelDrawing, EachPartGoesOnlyWhenThePrinterHoldsAnother) {
    using Handle = std::function<WORD(GLynxel&, int)>;
    // One entry per part of the state, each able to send two different values. The handlers are
    // called on the writer directly, with an object that lives for that call, so whatever the
    // writer compares with later must be its own record.
    const struct {
        const char* what;
        Handle handle;  // sends value 0 or 1 of the part
    } parts[] = {
        {"pen", [](GLynxel& w, int v) { GPen pen(static_cast<SHORT>(3 + v), drawingColourPaint(0, 0, 0), 0); return w.handlePen(&pen); }},
        {"dashed pen",
         [](GLynxel& w, int v) {
             // The first dash length alone tells the two values apart, 10 against 11, so a
             // comparison that looked just at the width or the number of dashes would be caught.
             GDashedPen pen(new SHORT[2]{static_cast<SHORT>(10 + v), 5}, 2, 3, drawingColourPaint(0, 0, 0), 0, 0);
             return w.handleDashedPen(&pen);
         }},
        {"brush", [](GLynxel& w, int v) { GBrush brush(drawingColourPaint(0, 0, static_cast<BYTE>(80 * v)), 0); return w.handleBrush(&brush); }},
        {"cap", [](GLynxel& w, int v) { GCap cap(v, 0); return w.handleCap(&cap); }},
        {"joint", [](GLynxel& w, int v) { GJoint joint(v, 0); return w.handleJoint(&joint); }},
        {"miter joint", [](GLynxel& w, int v) { GMiterJoint joint(real(4.0f + v), 0); return w.handleMiterJoint(&joint); }},
        {"fill mode", [](GLynxel& w, int v) { GFillMode mode(v, 0); return w.handleFillMode(&mode); }},
        {"clip rectangle",
         [](GLynxel& w, int v) {
             GClipToSingleRectangle clip(GRect{0, 0, static_cast<SHORT>(100 + v), 100}, 0, 0, 0);
             return w.handleClipToSingleRectangle(&clip);
         }},
        {"raster operation",
         [](GLynxel& w, int v) { GRasterOperation rop(static_cast<WORD>(v ? 0xA0CC : 0x00F0), 1, 0); return w.handleRasterOperation(&rop); }},
    };
    // Events after which the writer can no longer rely on what the printer holds. Each of them
    // must make it forget all the parts in the table above.
    const struct {
        const char* what;
        std::function<void(LynxelRig&)> event;
    } resets[] = {
        {"a new page", [](LynxelRig& rig) { rig.endPage(); rig.startPage(); }},
        {"a new page transform",
         [](LynxelRig& rig) {
             GTransformAttribute transform(0, GPoint{10, 10}, GScaleFactors{});
             rig.fWriter->handleTransform(&transform);
         }},
        {"pass-through bytes",
         [](LynxelRig& rig) {
             static const BYTE kBytes[] = {0x85};
             GPassThroughCommand passThrough(kBytes, 1, GLynxel::kClassNumber, 0);
             rig.fWriter->handlePassThrough(&passThrough);
         }},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        LynxelRig rig;
        rig.startJob();
        ASSERT_EQ(rig.startPage(), 0);
        rig.take();
        // Answers whether handling the value wrote an operator. The handler must return 0 in both
        // cases: leaving out a value the printer holds already is a success.
        auto sends = [&](int value) {
            EXPECT_EQ(part.handle(*rig.fWriter, value), 0);
            return !rig.takeRead().ops.empty();
        };
        // The order matters. The repeat shows that the value is remembered, the other value that
        // it is compared, and the return to the first that the record was replaced and not merely
        // added to.
        EXPECT_TRUE(sends(0));
        EXPECT_FALSE(sends(0)) << "held";
        EXPECT_TRUE(sends(1));
        EXPECT_TRUE(sends(0)) << "back";
        for (const auto& reset : resets) {
            SCOPED_TRACE(reset.what);
            reset.event(rig);
            // The reset writes operators of its own, such as those of the new page, and they must
            // not count as the part being sent. Value 0 is held before each reset, so its going
            // out again can be put down to the reset.
            rig.take();
            EXPECT_TRUE(sends(0));
            EXPECT_FALSE(sends(0)) << "held again";
        }
    }
}

TEST_F(LynxelDrawing, AnEmptyRasterPaintLeavesNoPen) {
    start();
    // A raster paint with no bitmap has nothing to draw lines with. The writer still has to send a
    // pen source, the null pen; sending nothing would leave the previous pen in force at the
    // printer.
    GRasterPaint paint(GBitmap(), 0, 0);
    EXPECT_EQ(fWriter->setPenRasterPaint(&paint), 0);
    const XLReadResult read = takeRead();
    ASSERT_EQ(codesOf(read), (std::vector<uint8_t>{xlop::kSetPenSource}));
    EXPECT_EQ(read.ops[0].attributes[0].id, xlattr::kNullPen);
}

TEST_F(LynxelDrawing, ColourControlsSendTheDeviceValueOfTheirTable) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    // The tables turn a choice into a device value: colour map 15 into 7 and halftone 40 into
    // 0x102. The choice numbers themselves do not go out.
    configuration->add(mapOf(setting::colorMapChoiceMap, {{15, new GValueAttribute(7, 0)}}));
    configuration->add(mapOf(setting::halftoneChoiceMap, {{40, new GValueAttribute(0x102, 0)}}));
    startJob(configuration);
    take();
    GColorMap map(15, 0);
    GHalftone halftone(40, 0);
    EXPECT_EQ(fWriter->handleColorMap(&map), 0);
    EXPECT_EQ(fWriter->handleHalftone(&halftone), 0);
    EXPECT_EQ(map.modified(), 0);
    // The two commands go out without a page having been opened. Both have the same layout and
    // differ in their first number and their value: 07 for the colour map, and 02 for the
    // halftone, the low byte of 0x102.
    EXPECT_EQ(hexOf(take()), "C2 01 10 71 7A F8 91 C0 07 F8 93 46 C2 02 10 71 7A F8 91 C0 02 F8 93 46");
}

// Each choice goes out as its own table says, however they alternate, once
// while the printer holds its value; a configuration put in place mid-job is
// read afresh.
TEST_F(LynxelDrawing, ColourMapChoicesInTurnEachSendTheirOwnDeviceValue) {
    // Builds a configuration in which choice 15 stays at 7 and choice 16 has the value asked for,
    // so a second configuration can differ in one entry.
    auto tables = [](SHORT second) {
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        configuration->add(mapOf(setting::colorMapChoiceMap,
                                 {{15, new GValueAttribute(7, 0)}, {16, new GValueAttribute(second, 0)}}));
        return configuration;
    };
    startJob(tables(9));
    take();
    // Handles the choices in turn and collects the device values sent. A choice that writes
    // nothing adds nothing, so the result may be shorter than the list.
    auto sent = [&](std::initializer_list<SHORT> choices) {
        std::vector<double> values;
        for (SHORT choice : choices) {
            GColorMap map(choice, 0);
            EXPECT_EQ(fWriter->handleColorMap(&map), 0);
            const XLReadResult read = takeRead();
            EXPECT_LE(read.ops.size(), 1u);
            if (!read.ops.empty())
                values.push_back(attrValue(read.ops[0], xlattr::kVUAttribute1));
        }
        return values;
    };
    // Choice 17 is not in the table and goes out as 0. The second 16 is left out because the
    // printer holds 9, whereas 15 is sent again later because 9 has come in between.
    EXPECT_EQ(sent({15, 16, 16, 15, 17}), (std::vector<double>{7, 9, 7, 0})) << "the repeated 9 is held";
    // Choice 16 now has to give 11. A value remembered from the first table would still give 9.
    fWriter->setConfiguration(tables(11));
    EXPECT_EQ(sent({16, 15}), (std::vector<double>{11, 7}));
}

TEST_F(LynxelDrawing, ATransformOutsideAPageWaitsForThePage) {
    startJob();
    take();
    GTransformAttribute transform(90, {10, 20}, {0.5f, 2.0f});
    transform.setModified(1);
    // Outside a page the command succeeds and writes nothing, and the transform stays marked as
    // modified. That mark shows it is still to be sent; clearing it here would lose the transform.
    EXPECT_EQ(fWriter->handleTransform(&transform), 0);
    EXPECT_EQ(take().size(), 0u);
    EXPECT_EQ(transform.modified(), 1);
    ASSERT_EQ(startPage(), 0);
    take();
    EXPECT_EQ(fWriter->handleTransform(&transform), 0);
    const XLReadResult read = takeRead();
    // Origin, rotation and scale build on the transform in force, so the default one is restored
    // first; without it, a second transform would be added to the one before.
    EXPECT_EQ(codesOf(read), (std::vector<uint8_t>{xlop::kSetPageDefaultCTM, xlop::kSetPageOrigin,
                                                   xlop::kSetPageRotation, xlop::kSetPageScale}));
    EXPECT_EQ(boxOf(read.ops[1], xlattr::kPageOrigin), (std::vector<double>{10, 20}));
    EXPECT_EQ(attrValue(read.ops[2], xlattr::kPageAngle), 90);
    EXPECT_EQ(boxOf(read.ops[3], xlattr::kPageScale), (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(transform.modified(), 0);
}

// Random figures and attributes with extreme values, inside one page: every
// stream reads to its end and nests as a printer needs.
// The writer's stream goes to the channel when an operator meets the end of
// its buffer. Drawn at every distance from that end, the polyline reads
// whole; a channel that refuses that write is answered once, by the command
// that was writing, and nothing more reaches it.
TEST(LynxelBufferEnd, APolylineMeetingTheBuffersEndReadsWholeOrItsRefusalIsAnsweredOnce) {
    // Six steps small enough for a byte, then (770, 850) and (1100, -890), which need sint16. The
    // buffer can thus run out in either form of run as well as between operators.
    std::vector<GPoint> points = {{100, 100}, {105, 103}, {110, 100}, {115, 103}, {120, 100},
                                  {125, 103}, {130, 100}, {900, 950}, {2000, 60}};
    const GArrayHolder<GPoint> holder(points.data(), static_cast<DWORD>(points.size()), true);
    for (const bool refuse : {false, true}) {
        for (int32_t room = 0; room <= 48; ++room) {
            SCOPED_TRACE(testing::Message() << (refuse ? "refused" : "delivered") << ", room " << room);
            LynxelRig rig;
            rig.startJob();
            ASSERT_EQ(rig.startPage(), 0);
            rig.take();
            XLStream* stream = rig.fWriter->stream();
            // Fills the buffer until exactly `room` bytes are left. NewPath is a single byte
            // without attributes, so any number of them is a valid stream and adds no points to
            // the path that is read back.
            const std::vector<uint8_t> newPaths(static_cast<size_t>(stream->room - room), xlop::kNewPath);
            xlRawBytes(stream, newPaths.data(), newPaths.size());
            // Set after the filling, so the first write refused is the one the polyline causes.
            // The byte count below is taken at the same moment, as the mark that nothing may pass.
            rig.fChannel.fFailWrites = refuse;
            const size_t before = rig.fChannel.fBytes.size();
            GPolyLineGraphic line(holder, nullptr, 0);
            EXPECT_EQ(rig.fWriter->handlePolyLineGraphic(&line), refuse ? 5 : 0);
            if (!refuse) {
                const XLReadResult read = rig.takeRead();
                EXPECT_EQ(pathPointsOf(read), std::vector<GPoint>(points.begin() + 1, points.end()));
                continue;
            }
            // The refusal has been answered with 5 by the command that met it. Later commands, the
            // end of the page and the end of the document answer 0, and the channel must not have
            // grown by a single byte.
            GPolyLineGraphic again(holder, nullptr, 0);
            EXPECT_EQ(rig.fWriter->handlePolyLineGraphic(&again), 0);
            EXPECT_EQ(rig.endPage(), 0);
            EXPECT_EQ(rig.endDocument(), 0);
            EXPECT_EQ(rig.fChannel.fBytes.size(), before);
        }
    }
}

TEST_F(LynxelDrawing, RandomDrawingAlwaysGivesAReadableStream) {
    start();
    // A fixed seed repeats the same sequence, so a failing round, named in the trace, can be run
    // again.
    std::mt19937 random(39);
    // One value in four is an extreme: the ends of the sint16 range, the neighbours of zero, or
    // 127 and 128, where a step stops fitting a byte. The rest lie between -500 and 1499; the
    // subtraction is unsigned and wraps, and the cast to SHORT makes it negative again.
    auto coordinate = [&] {
        const SHORT extremes[] = {-32768, -32767, -1, 0, 1, 127, 128, 32766, 32767};
        return random() % 4 == 0 ? extremes[random() % 9] : static_cast<SHORT>(random() % 2000 - 500);
    };
    auto point = [&] { return GPoint{coordinate(), coordinate()}; };
    auto rect = [&] { return GRect{coordinate(), coordinate(), coordinate(), coordinate()}; };
    // Begins with what the job and page start have already written, since the check at the end
    // needs the stream from its first byte.
    std::vector<uint8_t> all(fChannel.fBytes.begin(), fChannel.fBytes.end());
    for (int round = 0; round < 800; ++round) {
        SCOPED_TRACE(round);
        // Between 0 and 11 points, so the graphics also meet an empty list, a lone point and
        // counts that do not fill whole curve segments.
        std::vector<GPoint> points(random() % 12);
        for (GPoint& p : points)
            p = point();
        const GArrayHolder<GPoint> holder(points.data(), static_cast<DWORD>(points.size()), true);
        switch (random() % 16) {
        case 0: { GRectangleGraphic g(rect(), nullptr, 0); fWriter->handleRectangleGraphic(&g); break; }
        case 1: { GEllipseGraphic g(rect(), 0, nullptr, 0); fWriter->handleEllipseGraphic(&g); break; }
        case 2: { GPolygonGraphic g(holder, nullptr, 0); fWriter->handlePolygonGraphic(&g); break; }
        case 3: { GPolyLineGraphic g(holder, nullptr, 0); fWriter->handlePolyLineGraphic(&g); break; }
        case 4: { GPolyBezierGraphic g(holder, nullptr, 0); fWriter->handlePolyBezierGraphic(&g); break; }
        case 5: { GEllipseGraphic g(rect(), static_cast<LONG>(random() % 3), nullptr, 0);
                  g.setStartPoint(point()); g.setEndPoint(point());
                  switch (random() % 3) {
                  case 0: fWriter->drawArc(&g); break;
                  case 1: fWriter->drawChord(&g); break;
                  default: fWriter->drawPie(&g); break;
                  }
                  break; }
        case 6: { GRectangleGraphic g(rect(), nullptr, 0); g.setCornerSize(point());
                  fWriter->drawRoundRectangle(&g); break; }
        case 7: { GClipToSingleRectangle c(rect(), static_cast<LONG>(random() % 3), static_cast<LONG>(random() % 3), 0);
                  fWriter->handleClipToSingleRectangle(&c); break; }
        // Angles run from -20 to 379, so most are no quarter turn. The x scale is 0 to 2 in
        // halves, zero included, and the y scale is huge.
        case 8: { GTransformAttribute t(static_cast<SHORT>(random() % 400 - 20), point(),
                                        {static_cast<float>(random() % 5) / 2.0f, 1e30f});
                  fWriter->handleTransform(&t); break; }
        // Dash lengths, pen width and the last dash argument may be negative, zero or at the
        // limits of their type.
        case 9: { SHORT* dashes = new SHORT[2]{coordinate(), coordinate()};
                  GDashedPen p(dashes, 2, coordinate(), drawingColourPaint(1, 2, 3), coordinate(), 0);
                  fWriter->handleDashedPen(&p); break; }
        case 10: { GPen p(coordinate(), drawingColourPaint(static_cast<BYTE>(random()), 7, 9), 0);
                   fWriter->handlePen(&p); break; }
        case 11: { GRasterOperation r(static_cast<WORD>(random()), static_cast<LONG>(random() % 3), 0);
                   fWriter->handleRasterOperation(&r); break; }
        case 12: { GPolyLineToGraphic g(holder, nullptr, 0); fWriter->beginScanlines(&g);
                   fWriter->writeScanline(&g); fWriter->endScanlines(&g); break; }
        // The "To" graphics come here without a path around them, so they go on from wherever the
        // rounds before left the writer.
        case 13: { GPolyLineToGraphic g(holder, nullptr, 0); fWriter->handlePolyLineToGraphic(&g);
                   GPolyBezierToGraphic b(holder, nullptr, 0); fWriter->handlePolyBezierToGraphic(&b); break; }
        // Caps run from -1 to 3, and the miter limit may be negative or far above any usual ratio.
        case 14: { GMiterJoint j(static_cast<float>(coordinate()) * 3.5f, 0); fWriter->handleMiterJoint(&j);
                   GCap c(static_cast<LONG>(random() % 5) - 1, 0); fWriter->handleCap(&c); break; }
        default: { auto* path = new GPathGraphic(nullptr, 0);
                   path->add(new GPolyLineGraphic(holder, nullptr, 0));
                   path->add(new GRectangleGraphic(rect(), nullptr, 0));
                   if (random() % 2)
                       path->setClosed();
                   GClipToPath clip(path, 0, static_cast<LONG>(random() % 3), 0);
                   fWriter->handleClipToPath(&clip); break; }
        }
        ASSERT_EQ(fWriter->stream()->error, 0);
        const std::vector<uint8_t> bytes = take();
        // The bytes of a round are read by themselves as well, so a fault is reported in the round
        // that wrote it and not just somewhere in the whole stream.
        const XLReadResult read = readXL(bytes);
        ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(endPage(), 0);
    ASSERT_EQ(endDocument(), 0);
    const std::vector<uint8_t> bytes = take();
    all.insert(all.end(), bytes.begin(), bytes.end());
    // Ending the page and the document completes the stream. Nesting can be checked on the whole
    // alone, because begin and end operators of page and session lie in different pieces.
    const XLReadResult whole = readXL(all);
    ASSERT_EQ(whole.fault, "");
    EXPECT_EQ(checkNesting(whole.ops), "");
}

}  // namespace
