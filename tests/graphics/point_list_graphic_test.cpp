/*
 * Checks the figures built on a list of points: their geometry, who owns the points, which handler
 * they reach, when two are equal, and their stored bytes. Points go from the shared vectors
 * through copied() into a figure, and pointsOf() reads them back for comparison. A table of
 * factories feeds one loop for the geometry, while the ownership tests follow the address of the
 * first point and the owned flag. The bounding box is worked out on request and then kept, so
 * several tests depend on whether boundingBox() has been called yet.
 */
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/path_graphic.h"

#include "tests/graphics/recording_handlers.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The last argument, 1, asks for owned points: a figure built from this holder has storage apart
// from the vector. With 0 it would go on using the vector's own address, which the ownership tests
// do on purpose.
GArrayHolder<GPoint> copied(std::vector<GPoint>& points) {
    return GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), 1);
}

// Relies on the points lying in one run from pointAt(0). A polyline's first point is its start
// point and is not in this run. A rectangle has a count of 0, so the range is empty and nothing is
// read.
std::vector<GPoint> pointsOf(const GPointListGraphic& graphic) {
    return std::vector<GPoint>(graphic.pointAt(0), graphic.pointAt(0) + graphic.pointCount());
}

// These vectors must stay above kGeometry, whose rows copy some of them while it is being
// initialised, in order of definition. The tests share them and must leave them unchanged.
std::vector<GPoint> gPolyline{{1, 1}, {5, 3}, {2, 9}};
std::vector<GPoint> gLineTo{{10, 10}, {20, 30}};
std::vector<GPoint> gOnePoint{{7, 8}};
std::vector<GPoint> gOpenPolygon{{0, 0}, {10, 0}, {10, 10}};
std::vector<GPoint> gClosedPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
// Seven points are one start and two curves of three points each.
std::vector<GPoint> gSevenPoints{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
// The smallest x and the smallest y come from different points, so the box {-4, -2, 3, 6} is right
// only if each axis is sorted by itself.
std::vector<GPoint> gTwoPoints{{-4, 6}, {3, -2}};

struct Geometry {
    const char* name;
    // Gives a new figure that the caller owns. Building it in the test rather than in the table
    // means no figure exists before the tests run.
    std::function<GPointListGraphic*()> make;
    // Zero for the figures that keep no start point of their own.
    GPoint start;
    std::vector<GPoint> points;
    GRect box;
    // In each row this equals the number of stored points divided by three, rounded down. A closed
    // polygon of four points therefore has 1 without being a curve, and two points give 0.
    DWORD bezierCount;
};

// The open polygon gets its last vertex put in front: (0,0), (10,0), (10,10) becomes (10,10),
// (0,0), (10,0), (10,10). One that is already closed is left alone. The box takes in the start
// point of a polyline but not that of a line-to, which would otherwise stretch to (0,0). A line-to
// with a single point has no extent to work out and keeps the zero box.
const Geometry kGeometry[] = {
    {"polyline", [] { return new GPolyLineGraphic(copied(gPolyline), nullptr, 0); },
     {1, 1}, {{5, 3}, {2, 9}}, {1, 1, 5, 9}, 0},
    {"line-to ignores its unset start point", [] { return new GPolyLineToGraphic(copied(gLineTo), nullptr, 0); },
     {0, 0}, gLineTo, {10, 10, 20, 30}, 0},
    {"one point keeps its box", [] { return new GPolyLineToGraphic(copied(gOnePoint), nullptr, 0); },
     {0, 0}, gOnePoint, {0, 0, 0, 0}, 0},
    {"a one-segment polyline spans start and end",
     [] { return new GPolyLineGraphic(copied(gTwoPoints), nullptr, 0); },
     {-4, 6}, {{3, -2}}, {-4, -2, 3, 6}, 0},
    {"rectangle", [] { return new GRectangleGraphic({5, 5, 50, 40}, nullptr, 0); },
     {0, 0}, {}, {5, 5, 50, 40}, 0},
    {"rectangle copy",
     [] { return GRectangleGraphic({5, 5, 50, 40}, nullptr, 0).copy(); },
     {0, 0}, {}, {5, 5, 50, 40}, 0},
    {"ellipse", [] { return new GEllipseGraphic({-3, 2, 8, 9}, 1, nullptr, 0); },
     {0, 0}, {}, {-3, 2, 8, 9}, 0},
    {"polygon is closed at its last vertex",
     [] { return new GPolygonGraphic(copied(gOpenPolygon), nullptr, 0); },
     {0, 0}, {{10, 10}, {0, 0}, {10, 0}, {10, 10}}, {0, 0, 10, 10}, 1},
    {"closed polygon kept", [] { return new GPolygonGraphic(copied(gClosedPolygon), nullptr, 0); },
     {0, 0}, gClosedPolygon, {0, 0, 10, 10}, 1},
    {"bezier", [] { return new GPolyBezierGraphic(copied(gSevenPoints), nullptr, 0); },
     {0, 0}, {gSevenPoints.begin() + 1, gSevenPoints.end()}, {0, 0, 6, 6}, 2},
    {"bezier-to", [] { return new GPolyBezierToGraphic(copied(gLineTo), nullptr, 0); },
     {0, 0}, gLineTo, {10, 10, 20, 30}, 0},
};

TEST(PointListGraphics, GeometryOfEveryFigure) {
    for (const Geometry& c : kGeometry) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GPointListGraphic> graphic(c.make());
        EXPECT_EQ(*graphic->startPoint(), c.start);
        EXPECT_EQ(pointsOf(*graphic), c.points);
        EXPECT_EQ(graphic->boundingBox(), c.box);
        EXPECT_EQ(graphic->bezierCount(), c.bezierCount);
    }
}

TEST(PointListGraphics, AKeptBoxIsStoredAsValid) {
    GPolyLineToGraphic graphic(copied(gOnePoint), nullptr, 0);
    const auto before = storeToBytes(&graphic);
    // Called only for its effect: it marks the box as valid, even for one point where the box
    // itself does not change.
    graphic.boundingBox();
    const auto after = storeToBytes(&graphic);
    // Counted back from the end: 4 bytes of version, three points of 4 bytes, 8 of box and 4 of
    // the flag, 28 in all. The flag's low byte comes first, so looking at one byte is enough.
    const size_t validAt = before.size() - 4 - 12 - 8 - 4;  // before version, corner..start, box
    EXPECT_EQ(before[validAt], 0);
    EXPECT_EQ(after[validAt], 1);
}

TEST(PointListGraphics, FiguresWithoutPointsKeepAnEmptyListAndNoStartPoint) {
    // With no points there is no first point to become the start and no last vertex to close the
    // polygon with, so both constructors must do without them.
    const GArrayHolder<GPoint> none;
    GPolyLineGraphic polyline(none, nullptr, 0);
    GPolygonGraphic polygon(none, nullptr, 0);
    for (GPointListGraphic* graphic : std::initializer_list<GPointListGraphic*>{&polyline, &polygon}) {
        EXPECT_EQ(graphic->pointCount(), 0u);
        EXPECT_EQ(*graphic->startPoint(), GPoint{});
        EXPECT_EQ(graphic->boundingBox(), GRect{});
    }
}

TEST(PointListGraphics, NewPointsMakeTheBoxComeAgain) {
    GPolyLineToGraphic graphic(copied(gLineTo), nullptr, 0);
    EXPECT_EQ(graphic.boundingBox(), (GRect{10, 10, 20, 30}));
    // The first box has been kept by now. If setPoints() did not drop it, the next call would
    // still answer {10, 10, 20, 30}.
    graphic.setPoints(copied(gOpenPolygon));
    EXPECT_EQ(graphic.boundingBox(), (GRect{0, 0, 10, 10}));
}

TEST(PointListOwnership, AReferringCopyStillRefersAndOwnsEqualPointsOnceSelfContained) {
    // Declared before the figures that point into it, so it is destroyed after them.
    std::vector<GPoint> callers{{1, 2}, {3, 4}, {5, 6}};
    GPolyLineToGraphic graphic(GArrayHolder<GPoint>(callers.data(), 3, 0), nullptr, 9);
    EXPECT_EQ(graphic.pointAt(0), callers.data());
    EXPECT_EQ(graphic.pointArray()->fOwned, 0);

    const std::unique_ptr<GPolyLineToGraphic> copy(graphic.copy());
    EXPECT_EQ(copy->objectId(), 9u);
    EXPECT_EQ(copy->pointAt(0), callers.data());
    // Only the copy moves to storage of its own. The source must still refer to the caller's
    // points afterwards.
    copy->makeSelfContained();
    EXPECT_EQ(copy->pointArray()->fOwned, 1);
    EXPECT_NE(copy->pointAt(0), callers.data());
    EXPECT_EQ(pointsOf(*copy), callers);
    EXPECT_EQ(graphic.pointAt(0), callers.data());
}

TEST(PointListOwnership, CopiesOfOwnedPointsAreOwnedAndSeparate) {
    GPolyLineGraphic graphic(copied(gPolyline), nullptr, 0);
    EXPECT_EQ(graphic.pointArray()->fOwned, 1);
    // The offset of 1 is there because the first point given became the start, so point 0 of the
    // list is the second one given.
    EXPECT_NE(graphic.pointAt(0), gPolyline.data() + 1);
    const std::unique_ptr<GPolyLineGraphic> copy(graphic.copy());
    EXPECT_EQ(copy->pointArray()->fOwned, 1);
    EXPECT_NE(copy->pointAt(0), graphic.pointAt(0));
    EXPECT_TRUE(copy->equalContents(&graphic));
}

// A line's few points live in the graphic itself: a copy still owns points
// of its own, which outlive the source, and new points of any count take
// the place of the old ones.
TEST(PointListOwnership, FewOwnedPointsOutliveTheSourceAndGiveWayToNewOnes) {
    const std::vector<std::vector<GPoint>> cases = {{{7, 8}}, {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}, {5, 6}}};
    // Taken by value because copied() wants a vector it may modify and the table is const.
    for (std::vector<GPoint> points : cases) {
        SCOPED_TRACE(points.size());
        auto graphic = std::make_unique<GPolyLineToGraphic>(copied(points), nullptr, 0);
        EXPECT_EQ(graphic->pointArray()->fOwned, 1);
        EXPECT_EQ(pointsOf(*graphic), points);
        const std::unique_ptr<GPolyLineToGraphic> copy(graphic->copy());
        // The source goes before the copy is read, so a copy still pointing into the source would
        // not pass.
        graphic.reset();
        EXPECT_EQ(copy->pointArray()->fOwned, 1);
        EXPECT_EQ(pointsOf(*copy), points);
        // Going to three points and back to one, two or three changes the count in both
        // directions. Making the copy self-contained when it already owns its points must leave
        // them as they are.
        copy->setPoints(copied(gOpenPolygon));
        EXPECT_EQ(pointsOf(*copy), gOpenPolygon);
        copy->setPoints(copied(points));
        EXPECT_EQ(pointsOf(*copy), points);
        copy->makeSelfContained();
        EXPECT_EQ(pointsOf(*copy), points);
    }
}

TEST(PointListGraphics, EachFigureCallsItsOwnHandler) {
    // Four points are the fewest that give a bezier one whole curve: a start and three more.
    std::vector<GPoint> points{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    GRectangleGraphic rectangle({0, 0, 1, 1}, nullptr, 0);
    GEllipseGraphic ellipse({0, 0, 1, 1}, 1, nullptr, 0);
    GPolygonGraphic polygon(copied(points), nullptr, 0);
    GPolyLineGraphic polyline(copied(points), nullptr, 0);
    GPolyBezierGraphic bezier(copied(points), nullptr, 0);
    GPolyLineToGraphic lineTo(copied(points), nullptr, 0);
    GPolyBezierToGraphic bezierTo(copied(points), nullptr, 0);
    GPathGraphic path(nullptr, 0);
    const struct {
        GGraphic* graphic;
        const char* handler;
    } cases[] = {
        {&rectangle, "handleRectangleGraphic"},   {&ellipse, "handleEllipseGraphic"},
        {&polygon, "handlePolygonGraphic"},       {&polyline, "handlePolyLineGraphic"},
        {&bezier, "handlePolyBezierGraphic"},     {&lineTo, "handlePolyLineToGraphic"},
        {&bezierTo, "handlePolyBezierToGraphic"}, {&path, "handlePathGraphic"},
    };
    for (const auto& c : cases) {
        RecordingHandlers stage;
        // A value other than the default 0 shows that dispatchTo() passes the handler's answer
        // back.
        stage.fStatus = 7;
        EXPECT_EQ(c.graphic->dispatchTo(&stage), 7);
        EXPECT_EQ(stage.fLog, std::vector<std::string>{c.handler});
    }
}

TEST(PointListGraphics, EqualityIgnoresABoxOnlyOneHasComputed) {
    GPolyLineToGraphic a(copied(gLineTo), nullptr, 0);
    GPolyLineToGraphic b(copied(gLineTo), nullptr, 0);
    a.boundingBox();
    EXPECT_TRUE(a.equalContents(&b));
    // The same points in another class are not equal.
    GPolyBezierToGraphic other(copied(gLineTo), nullptr, 0);
    EXPECT_FALSE(a.equalContents(&other));
    b.setEndPoint({1, 0});
    EXPECT_FALSE(a.equalContents(&b));
}

// The point-list part as written by hand: version, arc direction, count, the
// points, box valid and box, start, end and corner, then the member's version.
TEST(PointListStoredForm, APolylineIsStoredFieldByField) {
    GPolyLineGraphic graphic(copied(gPolyline), nullptr, 12);
    using namespace stored;
    // The count is 2 because the start (1,1) is stored apart from the list. The box is written as
    // not valid, since nobody has asked for it yet.
    const auto expected = objectHead(GPolyLineGraphic::kClassNumber, 12) +
                          bytesOf(DWORD{1}, kNil) +  // command part: version, no bundle
                          bytesOf(DWORD{1}) +        // graphic
                          bytesOf(DWORD{1}, LONG{2}, DWORD{2}, SHORT{5}, SHORT{3}, SHORT{2}, SHORT{9}) +
                          bytesOf(LONG{0}, SHORT{0}, SHORT{0}, SHORT{0}, SHORT{0}) +
                          bytesOf(SHORT{1}, SHORT{1}, SHORT{0}, SHORT{0}, SHORT{0}, SHORT{0}) + bytesOf(DWORD{1});
    auto image = storeToBytes(&graphic);
    // The sizes must agree before bytes 11 to 14, the stamp, are copied across, which takes them
    // out of the comparison.
    ASSERT_EQ(image.size(), expected.size());
    // The stamp is not ours to fix.
    std::copy(expected.begin() + 11, expected.begin() + 15, image.begin() + 11);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(graphic.binaryStoreSize(), expected.size() - 3);  // the tag and class number are the writer's
}

TEST(PointListBadInput, APointCountBeyondTheBytesLeftFailsTheRestore) {
    GPolyLineToGraphic graphic(copied(gLineTo), nullptr, 0);
    auto image = storeToBytes(&graphic);
    const size_t countAt = 3 + 12 + 5 + 4 + 8;  // head, MPersistent, command, graphic, version and arc
    // Two points are stored, so 3 is one too many. At 4 bytes a point, 0x40000000 comes to 2^32
    // bytes, which is 0 in 32 bits, so a check on a 32-bit product would let it through.
    for (const DWORD count : {DWORD{3}, DWORD{0x40000000}, DWORD{0xFFFFFFFF}}) {
        std::memcpy(&image[countAt], &count, sizeof count);
        EXPECT_EQ(restoreFromBytes<GPolyLineToGraphic>(image), nullptr) << count;
    }
}

}  // namespace
