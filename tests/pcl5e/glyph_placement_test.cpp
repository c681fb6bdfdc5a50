// Where a glyph's ink lies against an area: both half-open, so ink whose
// last column or row is the area's first meets it, and ink that starts on
// its right or bottom edge lies outside.
#include "pcl5e/glyph_placement.h"

#include <gtest/gtest.h>

namespace {

// One ink rectangle and the placement expected for it; the name marks the case in a failure.
struct PlacementCase {
    const char* name;
    GRect ink;
    GlyphPlacement placement;
};

}  // namespace

TEST(GlyphPlacement, InkOneDotInsideOrOutsideEachEdgeOfAClip) {
    // Right and bottom are excluded, so the clip covers columns 1000 to 2999 and rows 2000 to
    // 3999.
    const GRect clip{1000, 2000, 3000, 4000};
    // Four inks of 50 by 80 dots step over each edge: just inside, one dot out, one dot in, just
    // outside. At the left edge, ink from 951 to 1001 still has its last column, 1000, in the clip
    // and lies across, while ink from 950 to 1000 ends with column 999 and lies outside. The last
    // ink surrounds the clip and counts as across too.
    const PlacementCase cases[] = {
        {"on the left edge, inside", {1000, 2500, 1050, 2580}, GlyphPlacement::kInside},
        {"one dot past the left edge", {999, 2500, 1049, 2580}, GlyphPlacement::kAcross},
        {"last column the left edge's", {951, 2500, 1001, 2580}, GlyphPlacement::kAcross},
        {"ending on the left edge", {950, 2500, 1000, 2580}, GlyphPlacement::kOutside},
        {"on the right edge, inside", {2950, 2500, 3000, 2580}, GlyphPlacement::kInside},
        {"one dot past the right edge", {2951, 2500, 3001, 2580}, GlyphPlacement::kAcross},
        {"first column the last inside", {2999, 2500, 3049, 2580}, GlyphPlacement::kAcross},
        {"starting on the right edge", {3000, 2500, 3050, 2580}, GlyphPlacement::kOutside},
        {"on the top edge, inside", {1500, 2000, 1550, 2080}, GlyphPlacement::kInside},
        {"one dot above the top edge", {1500, 1999, 1550, 2079}, GlyphPlacement::kAcross},
        {"last row the top edge's", {1500, 1921, 1550, 2001}, GlyphPlacement::kAcross},
        {"ending on the top edge", {1500, 1920, 1550, 2000}, GlyphPlacement::kOutside},
        {"on the bottom edge, inside", {1500, 3920, 1550, 4000}, GlyphPlacement::kInside},
        {"one dot below the bottom edge", {1500, 3921, 1550, 4001}, GlyphPlacement::kAcross},
        {"first row the last inside", {1500, 3999, 1550, 4079}, GlyphPlacement::kAcross},
        {"starting on the bottom edge", {1500, 4000, 1550, 4080}, GlyphPlacement::kOutside},
        {"over the whole clip", {900, 1900, 3100, 4100}, GlyphPlacement::kAcross},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyphPlacement(c.ink, clip), c.placement);
    }
}
