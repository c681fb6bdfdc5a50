// The GL/2 output of the PCL 5e writer: figures, pens, lines, clips and the
// page transform, as exact bytes where the bytes are the point and through
// the test-side reader where the structure is.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphics_classes.h"
#include "graphics/huewise_attribute.h"
#include "graphics/raster_paint.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/pipeline_classes.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/class_registration.h"

#include <map>
#include <random>

namespace {

// Each test drives one writer object through a job, handing it graphics, pens, brushes, clips and
// transforms, then takes the bytes sent since the last take. Those bytes are compared as text or
// parsed back into instructions, points and strokes. The writer remembers what the printer holds,
// so the expected bytes depend on what went before, and reordering calls within a test changes
// them. The fixture's start() therefore sends a known pen and brush and discards the output. The
// closing tests feed random commands and ask only that the stream parses. The constant here pairs
// each class group's register function with its unregister function, from the framework up to the
// writer.
const auto* const gPcl5eVectorsRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

// The reader's coordinates are narrowed to SHORT so that the result compares directly with the
// GPoint lists the tests draw. A position outside the SHORT range would wrap here, so the tests
// keep their points within it.
std::vector<GPoint> pointsOf(const PclToken& pe) {
    std::vector<GPoint> points;
    for (const PclPePoint& point : pe.points)
        points.push_back({static_cast<SHORT>(point.atX), static_cast<SHORT>(point.atY)});
    return points;
}

/// Every point the encoded polylines of `read` reach, in order.
std::vector<GPoint> pointsReached(const PclReadResult& read) {
    // Pen-up moves count as reached points too, so a polyline contributes its start once, through
    // the move, and then each segment's end.
    std::vector<GPoint> reached;
    for (const PclToken* polyline : read.instructions("PE")) {
        for (const GPoint& point : pointsOf(*polyline))
            reached.push_back(point);
    }
    return reached;
}

// Adds to the writer fixture a known GL/2 starting point and two switches that turn off either the
// outline or the fill. The switches work by handing the writer a "no pen" or "no brush" object, so
// they stay in force until another pen or brush is handled.
class Pcl5eVectors : public WriterTest {
protected:
    /// A job in GL/2 with a black brush and pen, both sent.
    void start(std::initializer_list<DWORD> capabilities = {}) {
        startJob(configurationWithCapabilities(capabilities));
        // GL/2 must be entered before the brush and pen are handled, so that both go out as GL/2
        // state and the tests can expect later bytes to leave them out.
        fWriter->enterGl2Mode(0);
        GBrush brush(colourPaint(0, 0, 0), 0);
        fWriter->handleBrush(&brush);
        GPen pen(1, colourPaint(0, 0, 0), 0);
        fWriter->handlePen(&pen);
        // Discards the setup bytes, so the next take() returns only what the test itself causes.
        take();
    }

    // Leaves the black brush from start() in place, so closed figures are filled and not outlined.
    void brushOnly() {
        GNoPen pen;
        fWriter->handleNoPen(&pen);
    }

    // Leaves the current pen in place, so closed figures are outlined and not filled.
    void penOnly() {
        GNoBrush brush;
        fWriter->handleNoBrush(&brush);
    }

    /// Random drawing commands with odd values; every stream must read to
    /// its end and leave GL/2.
    void drawAtRandom(unsigned seed);
};

TEST_F(Pcl5eVectors, ABrushOnlyRectangleIsOneRectangleCommand) {
    start();
    brushOnly();
    GRectangleGraphic rectangle({10, 20, 110, 70}, nullptr, 0);
    EXPECT_EQ(fWriter->handleRectangleGraphic(&rectangle), 0);
    const std::string bytes = take();
    // The command carries sizes, not the far corner: 110 - 10 = 100 wide and 70 - 20 = 50 high.
    // Only the end of the stream is compared, because state commands may precede the figure.
    EXPECT_TRUE(bytes.ends_with("PU10,20RR100,50.0")) << bytes;
    EXPECT_TRUE(readPcl5e(bytes, true).ok);
}

TEST_F(Pcl5eVectors, WithCapabilityEightAFilledRectangleIsRQ) {
    // The same rectangle as in the previous test; only the capability differs, and with it the
    // command and the form of the height, 50 instead of 50.0.
    start({8});
    brushOnly();
    GRectangleGraphic rectangle({10, 20, 110, 70}, nullptr, 0);
    EXPECT_EQ(fWriter->handleRectangleGraphic(&rectangle), 0);
    const std::string bytes = take();
    EXPECT_TRUE(bytes.ends_with("PU10,20RQ100,50")) << bytes;
    EXPECT_TRUE(readPcl5e(bytes, true).ok);
}

TEST_F(Pcl5eVectors, ARectangleWithThePenIsAnEncodedPolygon) {
    start();
    GRectangleGraphic rectangle({10, 20, 110, 70}, nullptr, 0);
    fWriter->handleRectangleGraphic(&rectangle);
    const PclReadResult read = takeRead();
    const auto polylines = read.instructions("PE");
    // The first polyline is only the pen-up move to the corner 10,20. The second visits the other
    // three corners and returns to the start, so four points draw four sides.
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(pointsOf(*polylines[0]), (std::vector<GPoint>{{10, 20}}));
    EXPECT_TRUE(polylines[0]->points[0].penUp);
    EXPECT_EQ(pointsOf(*polylines[1]), (std::vector<GPoint>{{110, 20}, {110, 70}, {10, 70}, {10, 20}}));
    EXPECT_EQ(read.instructions("PM").size(), 2u);  // opened and closed
    EXPECT_EQ(read.instructions("EP").size(), 1u);
    EXPECT_EQ(read.instructions("FP").size(), 1u);
}

TEST_F(Pcl5eVectors, APolygonFilledThenStrokedSendsItsPointsOnce) {
    start();
    GPoint points[] = {{0, 0}, {300, 0}, {150, 200}};
    GPolygonGraphic polygon(GArrayHolder<GPoint>(points, 3, false), nullptr, 0);
    brushOnly();
    fWriter->handlePolygonGraphic(&polygon);
    const PclReadResult filled = takeRead();
    const auto polylines = filled.instructions("PE");
    ASSERT_EQ(polylines.size(), 2u);
    // The list starts at the closing corner 150,200, runs through the three corners as given, and
    // ends with the return to the start. That is why 150,200 appears three times for a triangle.
    EXPECT_EQ(pointsOf(*polylines[1]),
              (std::vector<GPoint>{{150, 200}, {0, 0}, {300, 0}, {150, 200}, {150, 200}}));
    EXPECT_EQ(filled.instructions("FP").size(), 1u);

    // No other figure may be drawn between the fill and this stroke: a bare EP outlines whatever
    // the printer's polygon buffer holds, so it is right only while the triangle is still there.
    penOnly();
    GPen pen(1, colourPaint(0, 0, 0), 0);
    fWriter->handlePen(&pen);
    // Drops the bytes of the pen change, leaving only the figure's own output for the comparison
    // below.
    take();
    fWriter->handlePolygonGraphic(&polygon);
    // The printer already holds the new pen's fill; the polygon itself is
    // not sent again.
    EXPECT_EQ(take(), "EP");
}

TEST_F(Pcl5eVectors, JointsAndCapsMapToLineAttributes) {
    start();
    // LA1 sets line ends and LA2 sets line joins. Neighbouring rows of the same kind use different
    // values, since a repeated value would send nothing and hide the mapping. Cap 3 is expected to
    // send no command.
    const struct {
        LONG value;
        bool joint;
        std::string expected;
    } cases[] = {
        {0, false, "LA1,4"}, {1, false, "LA1,2"}, {2, false, "LA1,1"}, {3, false, ""},
        {1, true, "LA2,4"},  {2, true, "LA2,5"},  {3, true, "LA2,6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.joint) {
            GJoint joint(c.value, 0);
            fWriter->handleJoint(&joint);
        } else {
            GCap cap(c.value, 0);
            fWriter->handleCap(&cap);
        }
        EXPECT_EQ(take(), c.expected);
    }
    // The limit is cut to a whole number, not rounded: 4.9 goes out as 4. Join kind and miter
    // limit, attributes 2 and 3, share one LA command.
    GMiterJoint miter(4.9f, 0);
    fWriter->handleMiterJoint(&miter);
    EXPECT_EQ(take(), "LA2,1,3,4");
}

TEST_F(Pcl5eVectors, AnEllipseInASquareIsFourCurveSegments) {
    start();
    GEllipseGraphic ellipse({0, 0, 100, 100}, 1, nullptr, 0);
    fWriter->handleEllipseGraphic(&ellipse);
    const PclReadResult read = takeRead();
    ASSERT_EQ(read.instructions("PU").size(), 1u);
    // The curve starts in the middle of the edge at y 0: (0 + 100) / 2 = 50. One pen-up move and
    // one BZ command carry the whole outline, each of the four segments taking three points.
    EXPECT_EQ(read.instructions("PU")[0]->parameters, "50,0");
    const auto curves = read.instructions("BZ");
    ASSERT_EQ(curves.size(), 1u);
    // 12 points after the start: 24 numbers.
    const std::string& numbers = curves[0]->parameters;
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), ','), 23);
}

TEST_F(Pcl5eVectors, DashesOfNoLengthDrawSolid) {
    start();
    // Both lengths are zero, so the pattern adds up to nothing and there is no length to give the
    // line type. The pen is then expected to behave as a plain one.
    SHORT* zeros = new SHORT[2]{0, 0};
    GDashedPen solid(zeros, 2, 1, colourPaint(0, 0, 0), 0, 0);
    fWriter->handleDashedPen(&solid);
    EXPECT_EQ(take().find("LT1"), std::string::npos);

    SHORT* dashes = new SHORT[2]{10, 5};
    GDashedPen dashed(dashes, 2, 1, colourPaint(0, 0, 0), 0, 0);
    fWriter->handleDashedPen(&dashed);
    // The printer holds the black screen from the start.
    EXPECT_EQ(take(), "UL1,10,5LT1,0.6349,1");  // 15 / 600 inch in millimetres, truncated
    GPen pen(1, colourPaint(0, 0, 0), 0);
    fWriter->handlePen(&pen);
    // Width and colour match the dashed pen's, so the return to a solid line is all that has to be
    // sent: LT without parameters.
    EXPECT_EQ(take(), "LT");
}

// The printer carries what a line leaves of a fixed line type's pattern on
// to the next; the engine starts each figure with a dash, so every line
// after the first chooses the line type again, which starts it afresh.
TEST_F(Pcl5eVectors, EveryDashedLineStartsItsPatternAfresh) {
    start();
    SHORT* dashes = new SHORT[2]{60, 30};
    GDashedPen dashed(dashes, 2, 8, colourPaint(0, 0, 0), 0, 0);
    fWriter->handleDashedPen(&dashed);
    // The pen is handled once, before the loop. The three expected LT commands are the one it
    // causes and one more for each of the two later lines.
    for (int i = 0; i < 3; ++i) {
        GPoint points[] = {{10, static_cast<SHORT>(10 + 20 * i)}, {1020, static_cast<SHORT>(10 + 20 * i)}};
        GPolyLineGraphic line(GArrayHolder<GPoint>(points, 2, false), nullptr, 0);
        fWriter->handlePolyLineGraphic(&line);
    }
    const PclReadResult read = takeRead();
    const auto types = read.instructions("LT");
    ASSERT_EQ(types.size(), 3u);
    for (const auto* type : types)
        EXPECT_EQ(type->parameters, "1,3.8099,1");  // 90 / 600 inch in millimetres
    EXPECT_EQ(read.instructions("PE").size(), 3u);
}

/// One stroked line as a drawing call brings it: the whole pen, the line
/// attributes and the clip, then the segment.
struct StrokedLine {
    // Cap and joint hold the same numbers that the line attribute test maps to LA commands. The
    // two flags choose a white or black pen, and a rectangle clip or the page clip.
    SHORT width;
    LONG cap;
    LONG joint;
    bool white;
    bool window;
    GPoint from;
    GPoint to;
};

// Every call brings its whole pen again, as a new bundle does. Drawn once
// with the writer forgetting what the printer holds before each line and
// once remembering it, the printer must draw each line with the same pen
// both times, while the remembering pass sends only what changes.
TEST_F(Pcl5eVectors, EachLineKeepsItsPenWhenUnchangedPenStateIsNotSentAgain) {
    start();
    // Neighbouring lines share some settings and differ in others, so the remembering pass has
    // both commands to send and commands to leave out. All coordinates lie within 0 to 1000,
    // inside the 2000 by 2000 window, so the clip never shortens a line.
    const StrokedLine lines[] = {
        {2, 0, 1, false, false, {10, 10}, {300, 40}},   {2, 0, 1, false, false, {20, 60}, {20, 500}},
        {7, 0, 1, false, false, {40, 40}, {90, 20}},    {7, 1, 1, false, false, {300, 300}, {100, 100}},
        {7, 1, 2, false, true, {50, 700}, {400, 710}},  {7, 1, 2, false, true, {60, 60}, {61, 900}},
        {12, 1, 2, true, true, {5, 5}, {6, 6}},         {12, 2, 3, true, false, {800, 10}, {10, 800}},
        {12, 2, 3, false, false, {0, 0}, {1000, 1000}}, {3, 2, 3, false, false, {70, 80}, {90, 100}},
    };
    auto draw = [this](const StrokedLine& line) {
        GPen pen(line.width, line.white ? colourPaint(255, 255, 255) : colourPaint(0, 0, 0), 0);
        fWriter->handlePen(&pen);
        GCap cap(line.cap, 0);
        fWriter->handleCap(&cap);
        GJoint joint(line.joint, 0);
        fWriter->handleJoint(&joint);
        // Both branches set a clip. Without the page clip in the second one, a window set by an
        // earlier line would stay in force and the window count below would be wrong.
        if (line.window) {
            GClipToSingleRectangle clip({0, 0, 2000, 2000}, 0, 0, 0);
            fWriter->handleClipToSingleRectangle(&clip);
        } else {
            GClipToPage clip;
            fWriter->handleClipToPage(&clip);
        }
        GPoint points[] = {line.from, line.to};
        GPolyLineGraphic segment(GArrayHolder<GPoint>(points, 2, false), nullptr, 0);
        fWriter->handlePolyLineGraphic(&segment);
    };
    // Read before take(), so that it describes the mode in which the bytes about to be taken
    // begin.
    const bool startsInGl2 = fTakenInGl2;
    for (const StrokedLine& line : lines) {
        fWriter->enterPclMode(0, false);  // the writer forgets the printer's GL/2 state
        draw(line);
    }
    const std::string forgetting = take();
    // No reset comes between the passes, so this one starts with the state the last line of the
    // first pass left behind.
    for (const StrokedLine& line : lines)
        draw(line);
    const std::string remembering = take();

    // The two streams are read as one, because the second relies on pen state set in the first.
    // Strokes 0 to 9 then belong to the first pass and 10 to 19 to the second.
    const PclReadResult read = readPcl5e(forgetting + remembering, startsInGl2);
    ASSERT_TRUE(read.ok) << read.error;
    const size_t count = std::size(lines);
    ASSERT_EQ(read.strokes.size(), 2 * count);
    int capChanges = 0, jointChanges = 0, screenChanges = 0, windowChanges = 0;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const PclStroke& sent = read.strokes[i];
        const PclStroke& kept = read.strokes[count + i];
        EXPECT_EQ(kept.pen, sent.pen);
        EXPECT_EQ((std::vector<std::int64_t>{kept.fromX, kept.fromY, kept.toX, kept.toY}),
                  (std::vector<std::int64_t>{lines[i].from.x, lines[i].from.y, lines[i].to.x, lines[i].to.y}));
        // The line before the first is the last one, since the second pass follows directly on the
        // first. With these lines the caps change 3 times and the joints 3 times, giving 6 LA
        // commands, while colour and window change twice each.
        const StrokedLine& before = lines[i == 0 ? count - 1 : i - 1];
        capChanges += lines[i].cap != before.cap;
        jointChanges += lines[i].joint != before.joint;
        screenChanges += lines[i].white != before.white;
        windowChanges += lines[i].window != before.window;
    }
    // Stroke 9 ends the first pass with a black pen, screen value 100; stroke 7 is the second of
    // the two white lines.
    EXPECT_EQ(read.strokes[count - 1].pen.screenValue, 100);
    EXPECT_EQ(read.strokes[7].pen.screenValue, 0);  // the white pen

    // Read on its own this time, so that commands of the forgetting pass are not counted. It
    // begins in GL/2 because the first pass ended there.
    const PclReadResult again = readPcl5e(remembering, true);
    EXPECT_EQ(again.instructions("LA").size(), size_t(capChanges + jointChanges));
    EXPECT_EQ(again.instructions("SV").size(), size_t(screenChanges));
    EXPECT_EQ(again.instructions("IW").size(), size_t(windowChanges));
    // One encoded polyline a line: the move and the segment together.
    EXPECT_EQ(again.instructions("PE").size(), count);
}

// Widths that share a slot of the kept width commands (16 apart) and come
// back after others: each line must read with its own width, the same each
// time it comes back, and wider for a wider pen.
TEST_F(Pcl5eVectors, AWidthThatComesBackIsSentAsTheFirstTime) {
    start();
    // 3, 19, 35 and 51 all leave 3 when divided by 16, and 0 and 16 both leave 0. Each width that
    // returns does so after another has taken its slot, so a kept command that was not checked
    // against its full width would show up as a wrong pen.
    const SHORT widths[] = {3, 19, 3, 35, 19, 0, 16, 0, 3, 51, 35};
    for (const SHORT width : widths) {
        GPen pen(width, colourPaint(0, 0, 0), 0);
        fWriter->handlePen(&pen);
        GPoint points[] = {{10, 10}, {200, 10}};
        GPolyLineGraphic line(GArrayHolder<GPoint>(points, 2, false), nullptr, 0);
        fWriter->handlePolyLineGraphic(&line);
    }
    const PclReadResult read = takeRead();
    ASSERT_EQ(read.strokes.size(), std::size(widths));
    std::map<SHORT, double> first;
    for (size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(i);
        const double width = read.strokes[i].pen.width;
        // emplace keeps the existing entry when the width was seen before, so a first appearance
        // is compared with itself and a later one with the first.
        const auto [at, added] = first.emplace(widths[i], width);
        EXPECT_EQ(width, at->second);
    }
    // The map is ordered by requested width, so comparing neighbours (0, 3, 16, 19, 35, 51) proves
    // that the printed widths rise strictly, with 0 the thinnest.
    for (auto it = first.begin(); std::next(it) != first.end(); ++it)
        EXPECT_LT(it->second, std::next(it)->second) << it->first;
}

// A figure whose bytes outgrow the writer's buffer, drawn when the buffer
// is part full: it goes out in pieces, and the printer still lands on every
// point, in order.
TEST_F(Pcl5eVectors, AFigureLongerThanTheBufferReachesEveryPoint) {
    start();
    std::vector<GPoint> points;
    // The line zigzags between x 100 and 2900, so each offset is 2800 across and needs several
    // digits. This makes the figure long with only 3000 points, and y ends at 3099, well inside
    // the SHORT range.
    for (int i = 0; i < 3000; ++i)
        points.push_back({static_cast<SHORT>(i % 2 == 0 ? 100 : 2900), static_cast<SHORT>(100 + i)});
    GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), false), nullptr, 0);
    // Drawn twice: the first drawing leaves the buffer at some odd fill, from which the second has
    // to start.
    fWriter->handlePolyLineGraphic(&line);
    fWriter->handlePolyLineGraphic(&line);
    std::vector<GPoint> expected = points;
    expected.insert(expected.end(), points.begin(), points.end());
    EXPECT_EQ(pointsReached(takeRead()), expected);
}

// Offsets around every digit boundary of the encoding, both signs, and the
// ends of the coordinate range: the printer must land on every point.
TEST_F(Pcl5eVectors, EncodedPolylinesReachEveryPointAcrossTheDigitBoundaries) {
    start();
    std::vector<GPoint> points = {{0, 0}};
    int sign = 1;
    // The encoding doubles an offset and keeps the sign in the lowest bit, so digits run out at
    // half a power of the base. In base 32, 15 becomes 30 and fits one digit, while 16 becomes 32
    // and needs two; in base 64 the same happens between 31 and 32.
    for (const SHORT step : {1, 15, 16, 31, 32, 63, 64, 511, 512, 1023, 1024, 2047, 2048, 16383, 16384}) {
        const GPoint last = points.back();
        points.push_back({static_cast<SHORT>(last.x + sign * step), static_cast<SHORT>(last.y - sign * step)});
        // Turning the direction each time tests both signs and keeps the points near the origin: x
        // runs 0, 1, -14, 2, -29 and so on, ending at 8 and not at the sum of all steps.
        sign = -sign;
    }
    points.push_back({32767, -32768});
    // From 32767 to -32768 the offset is -65535, which does not fit in a SHORT. The difference
    // between two points has to be computed in a wider type.
    points.push_back({-32768, 32767});
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        if (closed) {
            GPolygonGraphic polygon(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), false),
                                    nullptr, 0);
            fWriter->handlePolygonGraphic(&polygon);
        } else {
            GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), false),
                                  nullptr, 0);
            fWriter->handlePolyLineGraphic(&line);
        }
        const std::vector<GPoint> reached = pointsReached(takeRead());
        std::vector<GPoint> expected = points;
        if (closed) {
            // The polygon starts at its closing point: the move there, every
            // point in the polygon's order, and back.
            const GPolygonGraphic polygon(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), false),
                                          nullptr, 0);
            expected = {*polygon.pointAt(0)};
            for (DWORD i = 0; i < polygon.pointCount(); ++i)
                expected.push_back(*polygon.pointAt(i));
            expected.push_back(*polygon.pointAt(0));
        }
        EXPECT_EQ(reached, expected);
    }
}

TEST_F(Pcl5eVectors, AScanlineOutsideARectangleClipSendsNothing) {
    start();
    GClipToSingleRectangle clip({0, 100, 500, 200}, 0, 0, 0);
    fWriter->handleClipToSingleRectangle(&clip);
    GRectangleGraphic block({0, 0, 1, 1}, nullptr, 0);
    // A scanline block is opened once, given any number of rows and then closed. The take() that
    // follows removes whatever opening it sent, so only the rows are compared.
    fWriter->beginScanlines(&block);
    take();
    // The first point gives the row's y, here 50, above the clip's top at 100. Each later point is
    // a run, holding its left and right x.
    GPoint outside[] = {{0, 50}, {10, 20}};
    GPolyLineToGraphic below(GArrayHolder<GPoint>(outside, 2, false), nullptr, 0);
    fWriter->writeScanline(&below);
    EXPECT_EQ(take(), "");
    // Row 150 lies inside the clip, whose x range is 0 to 500. The run -20 to 40 becomes 0 to 40,
    // width 40; 480 to 600 becomes 480 to 500, width 20; and 600 to 700 disappears.
    GPoint inside[] = {{0, 150}, {-20, 40}, {480, 600}, {600, 700}};
    GPolyLineToGraphic row(GArrayHolder<GPoint>(inside, 4, false), nullptr, 0);
    fWriter->writeScanline(&row);
    // Runs are cut to the clip; the run right of it is left out.
    EXPECT_EQ(take(), "PU0,150RR40,1.8PU480,150RR20,1.8");
    fWriter->endScanlines(&block);
}

TEST_F(Pcl5eVectors, TheClipWindowGoesOutWithTheNextDrawing) {
    start();
    GClipToSingleRectangle clip({10, 20, 300, 400}, 0, 0, 0);
    fWriter->handleClipToSingleRectangle(&clip);
    // Setting a clip sends nothing by itself; the writer holds it until something is drawn.
    EXPECT_EQ(take(), "");
    GPoint points[] = {{0, 0}, {5, 5}};
    GPolyLineGraphic line(GArrayHolder<GPoint>(points, 2, false), nullptr, 0);
    fWriter->handlePolyLineGraphic(&line);
    const PclReadResult read = takeRead();
    ASSERT_FALSE(read.instructions("IW").empty());
    // The left and top edges go out one unit lower, 10 as 9 and 20 as 19, while the right and
    // bottom go out unchanged.
    EXPECT_EQ(read.instructions("IW")[0]->parameters, "9,19,300,400");
}

TEST_F(Pcl5eVectors, APathOpensOnePolygonAndFillsItOnce) {
    start();
    auto* path = new GPathGraphic(nullptr, 0);
    auto* sub = new GPathGraphic(nullptr, 0);
    // Marks the inner path as closed before its two polylines are added. The outer path contains
    // only this one.
    sub->setClosed();
    GPoint first[] = {{0, 0}, {100, 0}, {100, 100}};
    sub->add(new GPolyLineGraphic(GArrayHolder<GPoint>(first, 3, true), nullptr, 0));
    GPoint second[] = {{200, 0}, {300, 0}, {300, 100}};
    sub->add(new GPolyLineGraphic(GArrayHolder<GPoint>(second, 3, true), nullptr, 0));
    path->add(sub);
    // Holds a reference to the heap-allocated path while the writer uses it and gives it up at the
    // end of the test.
    GCountedRef hold(path);
    fWriter->handlePathGraphic(path);
    const PclReadResult read = takeRead();
    const auto modes = read.instructions("PM");
    // PM0 opens the polygon, PM1 closes a subpolygon and PM2 ends polygon mode. Filling and
    // stroking wait until then, so one FP and one EP serve the whole path.
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0]->parameters, "0");
    EXPECT_EQ(modes[1]->parameters, "1");
    EXPECT_EQ(modes[2]->parameters, "2");
    EXPECT_EQ(read.instructions("FP").size(), 1u);
    EXPECT_EQ(read.instructions("EP").size(), 1u);
}

TEST_F(Pcl5eVectors, APageTransformScalesAndTurnsTheGl2Frame) {
    // Uses startJob and startPage directly, not start(), because the transform has to arrive
    // before GL/2 is entered: the test wants a single SC, already carrying the transform.
    startJob(configurationWithCapabilities({}));
    startPage();
    take();
    GTransformAttribute transform(90, {10, 20}, {0.5f, 0.0f});
    EXPECT_EQ(fWriter->handleTransform(&transform), 0);
    const PclReadResult read = takeRead();
    // This escape sets the print direction, which turns PCL text and raster; the RO command
    // checked below turns the GL/2 frame by the same angle.
    EXPECT_EQ(read.escapes('&', 'a', 'P').size(), 1u);
    ASSERT_EQ(read.instructions("SC").size(), 1u);
    // x: 0.5 / 600 x 20320000 / 20000; y: a zero scale counts as 1. The
    // anchors at 90 degrees: (20 - 0 - 0) / 1 and (0 - 10) / 0.5.
    EXPECT_EQ(read.instructions("SC")[0]->parameters, "20,0.8466,-20,-1.6933,2");
    ASSERT_EQ(read.instructions("RO").size(), 1u);
    EXPECT_EQ(read.instructions("RO")[0]->parameters, "90");
}

// A damaged document may give a resolution of 0: every command that would
// divide by it uses 600 dpi instead.
TEST_F(Pcl5eVectors, AZeroResolutionDividesNothingByZero) {
    // The zeros sit in the document state given to startJob, so the writer has no other resolution
    // to read.
    auto* document = new GState(setting::documentState);
    auto* resolution = new GAttributeComposite(setting::resolutionGroup);
    resolution->add(new GValueAttribute(0, setting::xResolution));
    resolution->add(new GValueAttribute(0, setting::yResolution));
    document->add(resolution);
    startJob(configurationWithCapabilities({}), document);
    startPage();
    take();
    fWriter->enterGl2Mode(0);
    SHORT* dashes = new SHORT[1]{12};
    GDashedPen dashed(dashes, 1, 1, colourPaint(0, 0, 0), 0, 0);
    fWriter->handleDashedPen(&dashed);
    GTransformAttribute transform(0, {0, 0}, {2.0f, 2.0f});
    fWriter->handleTransform(&transform);
    const PclReadResult read = takeRead();
    // One scaling comes from entering GL/2 and one from the transform. At 600 dpi a unit is 1016 /
    // 600 = 1.69333 plotter units, and a scale of 2 makes it 3.38667, cut to 3.3866.
    ASSERT_EQ(read.instructions("SC").size(), 2u);
    EXPECT_EQ(read.instructions("SC")[0]->parameters, "0,1.6934,0,-1.6934,2");
    EXPECT_EQ(read.instructions("SC")[1]->parameters, "0,3.3866,0,-3.3866,2");
    EXPECT_EQ(read.instructions("LT")[0]->parameters, "1,0.5080,1");  // 12 / 600 inch in millimetres
}

TEST_F(Pcl5eVectors, ATurnedPageMovesTheOffsetsOfRasterAndText) {
    GConfiguration* configuration = configurationWithCapabilities({});
    configuration->add(mapOf(setting::mediaSizeMap, {{2, new GSelectionString("#1B&l2A", 2, 0)}}));
    startJob(configuration);
    auto* page = new GState(setting::pageState);
    page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, 2, 600, 600, 259, 0, "", ""));
    page->add(new GTransformAttribute(90, {10, 20}, {1.0f, 1.0f}));
    startPage(page);
    GScaleFactors scale;
    GPoint offset;
    LONG rotation = 0;
    // Returns its results through the three references, which start at neutral values here.
    fWriter->pageTransform(scale, offset, rotation);
    EXPECT_EQ(rotation, 90);
    // (S.height - y + O.x + 1, x - O.x)
    EXPECT_EQ(offset, (GPoint{6600 - 20 + 150 + 1, 10 - 150}));
    EXPECT_EQ(scale, (GScaleFactors{1.0f, 1.0f}));
}

// Random drawing commands with odd values: every stream reads to its end.
TEST_F(Pcl5eVectors, RandomDrawingAlwaysGivesAReadableStream) {
    start({2, 8});
    drawAtRandom(20);
}

// The same in colour, with palettes, on a printer without the logical
// operation.
TEST_F(Pcl5eVectors, RandomColourDrawingAlwaysGivesAReadableStream) {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(0, setting::colorMode));
    document->add(new GValueAttribute(1, setting::colorControlMode));
    document->add(new GHuewiseAttribute(300));
    GConfiguration* configuration = configurationWithCapabilities({});
    configuration->add(
        mapOf(setting::colorMapChoiceMap, {{15, new GValueAttribute(1, 0)}, {21, new GValueAttribute(2, 0)}}));
    // The document has to be given at the start of the job, so start() does not fit here. The
    // random drawing therefore begins without the brush and pen start() would have sent.
    startJob(configuration, document);
    fWriter->configurePalettes();
    take();
    drawAtRandom(21);
}

void Pcl5eVectors::drawAtRandom(unsigned seed) {
    // A fixed seed repeats the same run, so a failing round can be found again by its number.
    // Adding, removing or reordering a call to random() changes everything drawn after it.
    std::mt19937 random(seed);
    auto coordinate = [&] {
        const SHORT extremes[] = {-32768, -32767, -1, 0, 1, 32766, 32767};
        // One value in four is an extreme of the SHORT range or close to zero; the others run from
        // -500 to 1499. The subtraction is unsigned and wraps below zero, and the cast to SHORT
        // brings back the negative value: 120 gives -380.
        return random() % 4 == 0 ? extremes[random() % 7] : static_cast<SHORT>(random() % 2000 - 500);
    };
    auto point = [&] { return GPoint{coordinate(), coordinate()}; };
    // The edges are not sorted, so left may lie beyond right and top beyond bottom, and sides can
    // span more than a SHORT holds.
    auto rect = [&] { return GRect{coordinate(), coordinate(), coordinate(), coordinate()}; };
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        // Zero to six points, so the figures below also meet empty, single-point and otherwise
        // incomplete lists.
        std::vector<GPoint> points(random() % 7);
        for (GPoint& p : points)
            p = point();
        const GArrayHolder<GPoint> holder(points.data(), static_cast<DWORD>(points.size()), true);
        switch (random() % 16) {
        case 0: { GRectangleGraphic g(rect(), nullptr, 0); fWriter->handleRectangleGraphic(&g); break; }
        case 1: { GEllipseGraphic g(rect(), static_cast<LONG>(random() % 3), nullptr, 0);
                  fWriter->handleEllipseGraphic(&g); break; }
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
        case 7: { GClipToSingleRectangle c(rect(), 0, 0, 0); fWriter->handleClipToSingleRectangle(&c); break; }
        // Angles run from -20 to 379 and are rarely a multiple of 90. The x scale is 0, 0.5, 1,
        // 1.5 or 2, and the y scale is far beyond anything printable.
        case 8: { GTransformAttribute t(static_cast<SHORT>(random() % 400 - 20), point(),
                                        {static_cast<float>(random() % 5) / 2.0f, 1e30f});
                  fWriter->handleTransform(&t); break; }
        // Dash lengths and pen width may be zero, negative or at the limits of SHORT.
        case 9: { SHORT* dashes = new SHORT[2]{coordinate(), coordinate()};
                  GDashedPen p(dashes, 2, coordinate(), colourPaint(1, 2, 3), 0, 0);
                  fWriter->handleDashedPen(&p); break; }
        case 10: { GPen p(coordinate(), colourPaint(static_cast<BYTE>(random()), 7, 9), 0);
                   fWriter->handlePen(&p); break; }
        case 11: { GRasterOperation r(static_cast<WORD>(random()), static_cast<LONG>(random() % 3), 0);
                   fWriter->handleRasterOperation(&r); break; }
        // The same object serves as the block's bounds and as its row, so the row may have no
        // points or an odd run.
        case 12: { GPolyLineToGraphic g(holder, nullptr, 0); fWriter->beginScanlines(&g);
                   fWriter->writeScanline(&g); fWriter->endScanlines(&g); break; }
        // The bitmap is empty. The polygon drawn right after makes the writer use the paint with a
        // figure, not just store it.
        case 13: { GRasterPaint paint(GBitmap(), static_cast<int>(random() % 2), static_cast<int>(random() % 2));
                   if (random() % 2)
                       fWriter->setPenRasterPaint(&paint);
                   else
                       fWriter->setBrushRasterPaint(&paint);
                   GPolygonGraphic g(holder, nullptr, 0); fWriter->handlePolygonGraphic(&g); break; }
        case 14: { GNoPen p; fWriter->handleNoPen(&p); break; }
        default: { GBrush b(colourPaint(static_cast<BYTE>(random()), 0, 0), 0); fWriter->handleBrush(&b);
                   GRectangleGraphic g(rect(), nullptr, 0); fWriter->handleRectangleGraphic(&g); break; }
        }
        // Ends each round in PCL. Pens, clips and transforms are not reset, so later rounds run on
        // top of whatever earlier ones left.
        fWriter->enterPclMode(0, random() % 5 == 0);
        const bool startsInGl2 = fTakenInGl2;
        const PclReadResult read = readPcl5e(take(), startsInGl2);
        // Stops at the first unreadable round, since later ones build on the same writer; the
        // message names the reader's error, its position and the instructions read.
        ASSERT_TRUE(read.ok) << read.error << " at " << read.errorAt << ": " << read.summary();
        EXPECT_FALSE(read.endsInGl2);
    }
}

}  // namespace
