// The placement steps: what each move does to the content's origin, where
// the fraction is cut, and how a quarter turn carries what was placed.
#include "filters/placement.h"

#include "filter_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace filtertest;

GPoint offsetOf(const GPlacement& placement) {
    GPoint offset;
    placement.transform().offset(offset);
    return offset;
}

TEST(Placement, TheFractionIsCutOnceTowardZeroWhereverItIsRounded) {
    // 0.5 x 3 = 1.5, and 0.7 more: 2.2 cut once gives 2; cut at each step 1.
    GPlacement once(0.5F);
    once.moveContent(3, -3).shift(0.7F, -0.7F);
    EXPECT_EQ(offsetOf(once), (GPoint{2, -2}));
    GPlacement apart(0.5F);
    apart.moveContent(3, -3).round().shift(0.7F, -0.7F);
    EXPECT_EQ(offsetOf(apart), (GPoint{1, -1}));
    // A whole move adds to the cut fraction: 100 - 1.5 is 99, not 98.
    GPlacement whole(0.5F);
    whole.moveContent(-3, 0).move(100, 0);
    EXPECT_EQ(offsetOf(whole), (GPoint{99, 0}));
}

TEST(Placement, AQuarterTurnCarriesThePlacedOffsetAndAddsUp) {
    const struct {
        LONG degrees;
        GPoint offset;
    } cases[] = {{0, {10, 20}}, {90, {20, -10}}, {180, {-10, -20}}, {270, {-20, 10}}, {45, {10, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        GPlacement placement;
        placement.move(4, 8).shift(6.0F, 12.0F).turn(c.degrees);
        EXPECT_EQ(offsetOf(placement), c.offset);
        EXPECT_EQ(placement.transform().rotation(), c.degrees);
    }
    GPlacement twice;
    twice.turn(270).turn(180);
    EXPECT_EQ(twice.transform().rotation(), 90);
}

TEST(Placement, ScaledLengthsAndSlackAreMeasuredInDeviceUnits) {
    const GPlacement half(0.5F);
    EXPECT_EQ(half.scaled(101), 50);
    EXPECT_EQ(half.scaled(-101), -50);
    EXPECT_FLOAT_EQ(half.slack(100, 101), 24.75F);
    GScaleFactors scale;
    half.transform().scale(scale);
    EXPECT_EQ(scale, (GScaleFactors{0.5F, 0.5F}));
}

TEST(Placement, AFitFillsTheDecidingAxisAndCentresTheOtherWithinTheTarget) {
    // Letter (printable 4900 x 6400 at 100) onto A5 (3296 x 4761 at 100):
    // the width decides; the page's origin lands at the target's, moved
    // down by half the paper's slack.
    const GPlacement fitted =
        fitArea(printableAreaOf(mediaOf(kA5, 0, 100)), printableAreaOf(mediaOf(kLetter, 0, 100)));
    EXPECT_FLOAT_EQ(fitted.scale(), 3296.0F / 4900.0F);
    EXPECT_EQ(offsetOf(fitted), (GPoint{33, 294}));
    // The other way round the height decides.
    const GPlacement across =
        fitArea(printableAreaOf(mediaOf(kA5, 90, 100)), printableAreaOf(mediaOf(kLetter, 0, 100)));
    EXPECT_FLOAT_EQ(across.scale(), 3296.0F / 6400.0F);
    GPoint offset = offsetOf(across);
    EXPECT_EQ(offset.y, 100 - across.scaled(100));
}

}  // namespace
