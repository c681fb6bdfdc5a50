/*
 * Replays a path's enumeration from its start and gathers the chunks into polylines. A chunk that
 * begins a subpath opens a figure, and later chunks extend it, each curve starting from the last
 * point gathered.
 */
#include "platform/gdi/path_flattening.h"

#include "platform/gdi/path_objects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 0.25;
/// However large a curve, it becomes at most this many lines.
constexpr int kMaxCurvePieces = 1024;

PointD pixelOf(POINTFIX p) {
    return PointD{p.x / 16.0, p.y / 16.0};
}

// The lines' count follows the curve's second differences: the distance of
// a chord from the curve shrinks with the square of the count.
void appendCurve(std::vector<PointD>& out, PointD p0, PointD p1, PointD p2, PointD p3) {
    const double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
    const double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
    // A second difference of 12 pixels gives sqrt(0.75 * 12 / 0.25) = 6 lines.
    const double pieces = std::ceil(std::sqrt(0.75 * std::hypot(ddx, ddy) / kTolerance));
    // Capping before the cast keeps a huge value within int; a straight, evenly spaced curve gives
    // 0 pieces and still needs one line to its end.
    const int count = std::clamp(static_cast<int>(std::min(pieces, double{kMaxCurvePieces})), 1, kMaxCurvePieces);
    // Starts at 1 because p0 is already in the list.
    for (int i = 1; i <= count; ++i) {
        const double t = static_cast<double>(i) / count, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back(PointD{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

}  // namespace

std::vector<Polyline> flattenPath(PATHOBJ* ppo) {
    std::vector<Polyline> figures;
    if (!ppo)
        return figures;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA chunk{};
    BOOL more = TRUE;
    while (more) {
        // The last chunk arrives together with FALSE, so it must still be handled below.
        more = PATHOBJ_bEnum(ppo, &chunk);
        if (chunk.count == 0 || !chunk.pptfx)
            continue;
        ULONG first = 0;
        if ((chunk.flags & PD_BEGINSUBPATH) || figures.empty()) {
            figures.push_back(Polyline{{pixelOf(chunk.pptfx[0])}, false});
            // The start point is already stored, so the segments begin after it.
            first = 1;
        }
        std::vector<PointD>& points = figures.back().points;
        if (chunk.flags & PD_BEZIERS) {
            for (ULONG i = first; i + 3 <= chunk.count; i += 3)
                appendCurve(points, points.back(), pixelOf(chunk.pptfx[i]), pixelOf(chunk.pptfx[i + 1]),
                            pixelOf(chunk.pptfx[i + 2]));
        } else {
            for (ULONG i = first; i < chunk.count; ++i)
                points.push_back(pixelOf(chunk.pptfx[i]));
        }
        if (chunk.flags & PD_CLOSEFIGURE)
            figures.back().closed = true;
    }
    return figures;
}
