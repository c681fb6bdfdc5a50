// The integer geometry of the GL/2 output against double precision.
#include "pcl5e/gl2_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

double radians(double tenths) {
    return tenths / 10.0 * std::numbers::pi / 180.0;
}

TEST(Gl2Geometry, SineAndCosineFollowTheirTablesOverEveryAngle) {
    for (LONG a = -3600; a < 7200; ++a) {
        SCOPED_TRACE(a);
        // One table step of interpolation and the truncated entries cost at
        // most a few units of 32768.
        EXPECT_NEAR(sineTenths(a), std::sin(radians(a)) * 32768.0, 4.0);
        EXPECT_NEAR(cosineTenths(a), std::cos(radians(a)) * 32768.0, 4.0);
    }
    EXPECT_EQ(sineTenths(900), 32768);
    EXPECT_EQ(sineTenths(0), 0);
    EXPECT_EQ(sineTenths(2700), -32768);
}

TEST(Gl2Geometry, TheAngleOfAVectorIsWithinATenthOrTwo) {
    for (LONG dx = -60; dx <= 60; ++dx) {
        for (LONG dy = -60; dy <= 60; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            // The page's y axis points down: up is 90 degrees.
            double expected = std::atan2(-static_cast<double>(dy), dx) * 1800.0 / std::numbers::pi;
            if (expected < 0)
                expected += 3600.0;
            const LONG angle = angleOfVector(dx, dy);
            double difference = std::fabs(angle - expected);
            difference = std::min(difference, 3600.0 - difference);
            EXPECT_LE(difference, 2.0);
            EXPECT_GE(angle, 0);
            EXPECT_LT(angle, 3600);
        }
    }
    EXPECT_EQ(angleOfVector(0, 0), 0);
    EXPECT_EQ(angleOfVector(5, 0), 0);
    EXPECT_EQ(angleOfVector(-5, 0), 1800);
    EXPECT_EQ(angleOfVector(0, -5), 900);
    EXPECT_EQ(angleOfVector(0, 5), 2700);
    EXPECT_GE(angleOfVector(-2147483647 - 1, 2147483647), 0);
}

TEST(Gl2Geometry, AFullEllipseIsThirteenPointsOnTheCurve) {
    std::array<GArcPoint, kMaxArcPoints> points{};
    const GRect box{0, 0, 100, 100};
    const GPoint top{50, 0};
    ASSERT_EQ(ellipseArcPoints(box, top, top, 1, points), 13u);
    // Segment ends (every third point) lie on the circle of radius 50.
    for (size_t i = 0; i < 13; i += 3) {
        SCOPED_TRACE(i);
        const double distance = std::hypot(points[i].x - 50.0, points[i].y - 50.0);
        EXPECT_NEAR(distance, 50.0, 1.0);
    }
    EXPECT_EQ(points[0], points[12]);
}

TEST(Gl2Geometry, AnArcRunsBetweenTheAnglesOfItsPoints) {
    std::array<GArcPoint, kMaxArcPoints> points{};
    const GRect box{0, 0, 200, 100};
    // From the right end back to the top: one quarter, four points.
    const size_t count = ellipseArcPoints(box, {200, 50}, {100, 0}, 0, points);
    ASSERT_EQ(count, 4u);
    EXPECT_NEAR(points[0].x, 100, 1);
    EXPECT_NEAR(points[0].y, 0, 1);
    EXPECT_NEAR(points[3].x, 200, 1);
    EXPECT_NEAR(points[3].y, 50, 1);
    // The other direction gives the same points in reverse.
    std::array<GArcPoint, kMaxArcPoints> reversed{};
    ASSERT_EQ(ellipseArcPoints(box, {100, 0}, {200, 50}, 1, reversed), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(reversed[i], points[3 - i]);
}

TEST(Gl2Geometry, SegmentsNeverOutgrowTheirArray) {
    for (LONG start : {-100000, -1, 0, 1799, 3599, 100000}) {
        for (LONG end : {-3600, 0, 1, 3600, 7199, 2147483647}) {
            const GArcSegments segments = arcSegments(start, end);
            EXPECT_LE(segments.count * 3 + 1, static_cast<LONG>(kMaxArcPoints));
            EXPECT_GE(segments.step, 1);
        }
    }
}

}  // namespace
