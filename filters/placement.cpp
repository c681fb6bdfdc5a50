/*
 * Builds the scale, rotation and offset that put a page's content on paper. The steps change the
 * placement in place and return it, so calls chain and their order counts: a turn rotates only the
 * moves made before it, and scaled moves wait as a fraction until they are cut to whole units. The
 * fit at the end uses the same steps to lay one printable area over another.
 */
#include "filters/placement.h"

#include "framework/device/media.h"

#include <algorithm>
#include <cstdint>

LONG GPlacement::scaled(LONG length) const {
    return realToLong(fScale * real(length));
}

real GPlacement::slack(LONG room, LONG length) const {
    return (real(room) - fScale * real(length)) * 0.5F;
}

GPlacement& GPlacement::moveContent(LONG x, LONG y) {
    fFractionX += fScale * real(x);
    fFractionY += fScale * real(y);
    return *this;
}

GPlacement& GPlacement::shift(real x, real y) {
    fFractionX += x;
    fFractionY += y;
    return *this;
}

GPlacement& GPlacement::round() {
    fX += realToLong(fFractionX);
    fY += realToLong(fFractionY);
    // Cleared so that a later cut does not add the same move twice; 2.7 leaves a whole 2.
    fFractionX = fFractionY = 0.0F;
    return *this;
}

// Device y runs down the sheet: a quarter turn takes the content's x axis
// up the sheet and its y axis to the right.
GPlacement& GPlacement::turn(LONG degrees) {
    const LONG angle = normalizeAngle(degrees);
    const LONG quarters = angle % 90 == 0 ? angle / 90 : 0;
    // Each pass takes (x, y) to (y, -x), so (10, 20) becomes (20, -10); -90 normalizes to 270 and
    // takes three passes.
    for (LONG i = 0; i < quarters; ++i) {
        std::swap(fX, fY);
        fY = -fY;
        std::swap(fFractionX, fFractionY);
        fFractionY = -fFractionY;
    }
    fRotation = normalizeAngle(fRotation + degrees);
    return *this;
}

GPlacement& GPlacement::move(LONG x, LONG y) {
    fX += x;
    fY += y;
    return *this;
}

GTransformAttribute GPlacement::transform() const {
    const GPoint offset{static_cast<SHORT>(fX + realToLong(fFractionX)),
                        static_cast<SHORT>(fY + realToLong(fFractionY))};
    return GTransformAttribute(static_cast<SHORT>(fRotation), offset, GScaleFactors{fScale, fScale});
}

GPlacementArea printableAreaOf(const GMedia& media) {
    const GShortPair paper = media.size();
    const GShortPair origin = media.printableOrigin();
    const GShortPair printable = media.printableSize();
    return {paper.x, paper.y, origin.x, origin.y, printable.x, printable.y};
}

namespace {

// Along the axis that does not decide, the page moves by half the paper's
// slack, but never so far that its area passes the end of the target's.
LONG centred(const GPlacement& placement, LONG targetPaper, LONG targetSize, LONG pagePaper, LONG pageSize) {
    // With papers of 1000 and 500 (scaled) and areas of 600 and 450, half the slack is 250 but the
    // move stops at 150.
    return std::min((targetPaper - placement.scaled(pagePaper)) >> 1, targetSize - placement.scaled(pageSize));
}

}  // namespace

GPlacement fitArea(const GPlacementArea& target, const GPlacementArea& page) {
    // Cross-multiplied in 64 bits to compare the ratios without division or overflow: a 600 by 400
    // target and a 200 by 400 page give 240000 > 80000, so height decides. Equal ratios go to the
    // width.
    const bool heightDecides =
        static_cast<std::int64_t>(target.width) * page.height > static_cast<std::int64_t>(target.height) * page.width;
    GPlacement placement(heightDecides ? real(target.height) / real(page.height)
                                       : real(target.width) / real(page.width));
    placement.moveContent(-page.x, -page.y).round().move(target.x, target.y);
    if (heightDecides)
        placement.move(centred(placement, target.paperWidth, target.width, page.paperWidth, page.width), 0);
    else
        placement.move(0, centred(placement, target.paperHeight, target.height, page.paperHeight, page.height));
    return placement;
}
