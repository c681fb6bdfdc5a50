#include "graphics/visible_image.h"

#include "graphics/transform_attribute.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr LONG kLeastCoordinate = -32768;
constexpr LONG kLargestCoordinate = 32767;

/// A span of the page's coordinates on the paper, along one axis.
struct DotSpan {
    LONG first = 0;
    LONG count = 0;
};

// The span from `from` to `to` through one axis of a placement, truncated
// as the placement's offsets are: its first dot and its dots (at least one,
// and no more than the span's own). The first dot is held where the whole
// span still has coordinates.
DotSpan dotsOf(SHORT from, SHORT to, real factor, SHORT shift) {
    const LONG a = realToLong(real(from) * factor + real(shift));
    const LONG b = realToLong(real(to) * factor + real(shift));
    const LONG count = std::clamp<LONG>(std::abs(b - a), 1, to - from);
    return {std::clamp<LONG>(std::min(a, b), kLeastCoordinate, kLargestCoordinate - count), count};
}

// A coordinate of the destination's span carried onto the dots' span;
// `outward` rounds up, so a cut keeps every dot it touches.
SHORT carried(SHORT at, SHORT from, SHORT to, const DotSpan& dots, bool outward) {
    const std::int64_t extent = to - from;
    const std::int64_t part = std::clamp<std::int64_t>(at - from, 0, extent) * dots.count + (outward ? extent - 1 : 0);
    return static_cast<SHORT>(dots.first + part / extent);
}

}  // namespace

bool GVisibleImage::shrinkToDots(const GTransformAttribute* placement) {
    if (!placement || !shows())
        return false;
    GScaleFactors scale;
    GPoint offset;
    placement->scale(scale);
    placement->offset(offset);
    const GRect& d = fDestination;
    const DotSpan across = dotsOf(d.left, d.right, usableScaleFactor(scale.x), offset.x);
    const DotSpan down = dotsOf(d.top, d.bottom, usableScaleFactor(scale.y), offset.y);
    fPlaced = d.intersection(fCut.rectangle());
    if ((across.count == d.right - d.left && down.count == d.bottom - d.top) || fPlaced.hasNoArea())
        return false;
    fDotsDestination = GRect{static_cast<SHORT>(across.first), static_cast<SHORT>(down.first),
                             static_cast<SHORT>(across.first + across.count),
                             static_cast<SHORT>(down.first + down.count)};
    const GRect& cut = fCut.rectangle();
    fDotsCut.emplace(GRect{carried(cut.left, d.left, d.right, across, false),
                           carried(cut.top, d.top, d.bottom, down, false),
                           carried(cut.right, d.left, d.right, across, true),
                           carried(cut.bottom, d.top, d.bottom, down, true)},
                     0, 1, setting::clip);
    return true;
}
