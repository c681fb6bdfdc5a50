/*
 * Turns a clip region into one closed path when its rectangles stack from top to bottom. The
 * rectangles are first gathered from the engine, then fed in order to an outline that collects the
 * left and right edges in one buffer, and last the buffer is written out as two polylines. The
 * outline must be begun with the first rectangle, stepped for each neighbouring pair and ended
 * with the last before its path is taken. A pair that does not stack, or a full buffer, gives null
 * for the whole region.
 */
#include "winnt/device/staircase_path.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace {

constexpr int kBufferPoints = 1024;
// The left edge uses places 510 down to 0 and the right edge 513 up to 1021; 511 and 512 stay
// unused, so the edges are written as separate runs.
constexpr int kFirstLeft = 510;
constexpr int kFirstRight = 513;
constexpr int kLastRight = 1021;
constexpr ULONG kStaircasePathRectanglesPerCall = 10;
// The largest pixel coordinate whose 28.4 value fits a FIX.
constexpr LONG kMaxFixPixel = 0x7FFFFFF;

POINTFIX staircasePathFixPoint(LONG x, LONG y) {
    // Clamping comes before the multiplication so that it cannot overflow: 0x7FFFFFF * 16 is
    // 0x7FFFFFF0, the next pixel would not fit. Pixel 3 becomes 48.
    return POINTFIX{std::clamp(x, -kMaxFixPixel, kMaxFixPixel) * 16, std::clamp(y, -kMaxFixPixel, kMaxFixPixel) * 16};
}

std::vector<RECTL> staircaseClipRectangles(CLIPOBJ* clip) {
    std::vector<RECTL> rects;
    // CD_RIGHTDOWN asks for the rectangles from top to bottom, the order in which neighbours are
    // compared later.
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    struct {
        ULONG c;
        RECTL arcl[kStaircasePathRectanglesPerCall];
    } chunk{};
    ULONG room = 1;  // the first rectangle alone
    BOOL more = TRUE;
    while (more) {
        // The size passed matches `room`, so the engine writes no more rectangles than the array
        // holds.
        more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(sizeof(ULONG) + room * sizeof(RECTL)), &chunk.c);
        if (chunk.c == 0)
            break;
        rects.insert(rects.end(), chunk.arcl, chunk.arcl + std::min(chunk.c, room));
        room = kStaircasePathRectanglesPerCall;
    }
    return rects;
}

bool stacks(const RECTL& above, const RECTL& below) {
    // With 10 to 50 above, 30 to 70 below is accepted, but 50 to 90 is refused since it only
    // touches. Two rectangles side by side share a top and are refused as well.
    return below.top == above.bottom && below.left < above.right && below.right > above.left;
}

// The left edge grows downwards in the buffer from its middle, the right
// edge upwards, so that the points lie in outline order between the two.
class Outline {
public:
    void begin(const RECTL& first) {
        fPoints[static_cast<size_t>(fLeft--)] = staircasePathFixPoint(first.left, first.top);
        fPoints[static_cast<size_t>(fRight++)] = staircasePathFixPoint(first.right, first.top);
    }
    bool step(const RECTL& above, const RECTL& below) {
        // An edge that stays put needs no point. If the left edge moves from 10 to 30 at y 20, the
        // points (10, 20) and (30, 20) are added.
        if (below.left != above.left) {
            // Two places are needed, `fLeft` and the one below it; the right edge likewise tests
            // its second place.
            if (fLeft < 1)
                return false;
            fPoints[static_cast<size_t>(fLeft--)] = staircasePathFixPoint(above.left, below.top);
            fPoints[static_cast<size_t>(fLeft--)] = staircasePathFixPoint(below.left, below.top);
        }
        if (below.right != above.right) {
            if (fRight + 1 > kLastRight)
                return false;
            fPoints[static_cast<size_t>(fRight++)] = staircasePathFixPoint(above.right, below.top);
            fPoints[static_cast<size_t>(fRight++)] = staircasePathFixPoint(below.right, below.top);
        }
        return true;
    }
    bool end(const RECTL& last) {
        if (fLeft < 0 || fRight > kLastRight)
            return false;
        fPoints[static_cast<size_t>(fLeft--)] = staircasePathFixPoint(last.left, last.bottom);
        fPoints[static_cast<size_t>(fRight++)] = staircasePathFixPoint(last.right, last.bottom);
        return true;
    }
    std::unique_ptr<GPathNT> path() const {
        std::unique_ptr<GPathNT> path(new (std::nothrow) GPathNT);
        // `fLeft` is the next free place, so the bottom-left corner lies one above it. For a
        // single rectangle `fLeft` ends at 508 and `fRight` at 515: the path starts at place 509,
        // then takes 1 point on the left and 2 on the right.
        const POINTFIX* first = &fPoints[static_cast<size_t>(fLeft + 1)];
        const auto upLeft = static_cast<ULONG>(kFirstLeft - fLeft - 1);
        const auto downRight = static_cast<ULONG>(fRight - kFirstRight);
        if (!path || !path->moveTo(first->x, first->y) || !path->polyLineTo(first + 1, upLeft) ||
            !path->polyLineTo(&fPoints[kFirstRight], downRight))
            return nullptr;
        path->closeFigure();
        return path;
    }

private:
    std::array<POINTFIX, kBufferPoints> fPoints{};
    int fLeft = kFirstLeft;
    int fRight = kFirstRight;
};

}  // namespace

std::unique_ptr<GPathNT> staircasePath(CLIPOBJ* clip) {
    const std::vector<RECTL> rects = staircaseClipRectangles(clip);
    if (rects.empty())
        return nullptr;
    std::unique_ptr<Outline> outline(new (std::nothrow) Outline);
    if (!outline)
        return nullptr;
    outline->begin(rects.front());
    for (size_t i = 1; i < rects.size(); ++i) {
        // A single rectangle skips this loop and gives a plain four-point outline.
        if (!stacks(rects[i - 1], rects[i]) || !outline->step(rects[i - 1], rects[i]))
            return nullptr;
    }
    if (!outline->end(rects.back()))
        return nullptr;
    return outline->path();
}
