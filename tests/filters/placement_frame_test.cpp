/*
 * Feeds GPlacementFrame::set one row of angles and sizes at a time and reads the wrapped angle,
 * the anchor and the extent back from the frame's fields, then checks which of those fields
 * equality ignores.
 */
#include "filters/placement_frame.h"

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    LONG rotation;
    LONG storedRotation;
    SHORT anchorX, anchorY, extentWidth, extentHeight;
};

// A frame at (100, 200) of 30 x 50: the anchor is the corner the turned
// content starts from, and a quarter turn swaps the extent.
TEST(PlacementFrame, AnchorAndExtentFollowTheRotation) {
    // -90 and 450 wrap to 270 and 90, and at 90 the anchor is (100, 200 + 50). At 45, not a
    // quarter turn, the rotation is kept but anchor and extent are zero.
    const FrameCase cases[] = {
        {0, 0, 100, 200, 30, 50},     {90, 90, 100, 250, 50, 30},  {180, 180, 130, 250, 30, 50},
        {270, 270, 130, 200, 50, 30}, {-90, 270, 130, 200, 50, 30}, {450, 90, 100, 250, 50, 30},
        {45, 45, 0, 0, 0, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.rotation);
        GPlacementFrame frame;
        frame.set(-10, 100, 200, 30, 50, c.rotation);
        EXPECT_EQ(frame.angle, 350);
        EXPECT_EQ(frame.x, 100);
        EXPECT_EQ(frame.y, 200);
        EXPECT_EQ(frame.width, 30);
        EXPECT_EQ(frame.height, 50);
        EXPECT_EQ(frame.rotation, c.storedRotation);
        EXPECT_EQ(frame.anchorX, c.anchorX);
        EXPECT_EQ(frame.anchorY, c.anchorY);
        EXPECT_EQ(frame.extentWidth, c.extentWidth);
        EXPECT_EQ(frame.extentHeight, c.extentHeight);
    }
}

TEST(PlacementFrame, EqualityLooksAtAngleOriginAndSizeOnly) {
    GPlacementFrame a;
    GPlacementFrame b;
    a.set(0, 1, 2, 3, 4, 0);
    // Rotation 90 gives b the anchor (1, 6) against a's (1, 2), yet the two compare equal.
    b.set(0, 1, 2, 3, 4, 90);
    EXPECT_EQ(a, b);
    b.set(90, 1, 2, 3, 4, 0);
    EXPECT_FALSE(a == b);
    b.set(0, 1, 2, 3, 5, 0);
    EXPECT_FALSE(a == b);
}

}  // namespace
