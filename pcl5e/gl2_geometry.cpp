/*
 * Computes sines, angles and the Bézier points of ellipse arcs from integer tables.
 * ellipseArcPoints turns a box and two points into a centre, radii and two angles and passes them
 * to arcBezierPoints, which has arcSegments cut the sweep and then walks from the end angle down
 * to the start. Divisions truncate, and no state is kept between calls.
 */
#include "pcl5e/gl2_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// sin(d degrees) x 65536, truncated, for d = 0 to 90; the entry for 90
// degrees would not fit the printer's tables and is kept as 0, standing for
// 65536.
constexpr LONG kSine[91] = {
    0, 1143, 2287, 3429, 4571, 5711, 6850, 7986, 9120, 10252, 11380, 12504, 13625, 14742, 15854, 16961, 18064,
    19160, 20251, 21336, 22414, 23486, 24550, 25606, 26655, 27696, 28729, 29752, 30767, 31772, 32767, 33753,
    34728, 35693, 36647, 37589, 38521, 39440, 40347, 41243, 42125, 42995, 43852, 44695, 45525, 46340, 47142,
    47929, 48702, 49460, 50203, 50931, 51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175, 56755, 57319,
    57864, 58393, 58903, 59395, 59870, 60326, 60763, 61183, 61583, 61965, 62328, 62672, 62997, 63302, 63589,
    63856, 64103, 64331, 64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526, 0};
constexpr LONG kFullSine = 65536;

// atan(k / 100) in hundredths of a degree, truncated, for k = 0 to 100.
constexpr LONG kArcTangent[101] = {
    0, 57, 114, 171, 229, 286, 343, 400, 457, 514, 571, 627, 684, 740, 796, 853, 909, 964, 1020, 1075, 1130,
    1185, 1240, 1295, 1349, 1403, 1457, 1510, 1564, 1617, 1669, 1722, 1774, 1826, 1877, 1929, 1979, 2030, 2080,
    2130, 2180, 2229, 2278, 2326, 2374, 2422, 2470, 2517, 2564, 2610, 2656, 2702, 2747, 2792, 2836, 2881, 2924,
    2968, 3011, 3054, 3096, 3138, 3179, 3221, 3261, 3302, 3342, 3382, 3421, 3460, 3499, 3537, 3575, 3612, 3650,
    3686, 3723, 3759, 3795, 3830, 3865, 3900, 3935, 3969, 4003, 4036, 4069, 4102, 4134, 4166, 4198, 4230, 4261,
    4292, 4322, 4353, 4383, 4412, 4442, 4471, 4500};

constexpr LONG kFullCircle = 3600;
constexpr LONG kQuarter = 900;

// The remainder keeps the sign of the dividend, so -10 stays -10 and becomes 3590. The 64-bit
// parameter lets cosineTenths add a quarter turn without overflow.
LONG modCircle(std::int64_t tenths) {
    const auto rest = static_cast<LONG>(tenths % kFullCircle);
    return rest < 0 ? rest + kFullCircle : rest;
}

LONG sineEntry(LONG index) {
    return index >= 90 ? kFullSine : kSine[index];
}

// The angle in hundredths of a degree whose tangent is `ratio` / 1000.
LONG arcTangentHundredths(LONG ratio) {
    // Rounds to the nearest hundredth, then interpolates toward the neighbour on the side of `m`:
    // 577 gives k = 58, m = -3 and 3011 - 12 = 2999. For ratios 0 to 1000, index 100 comes only
    // with m <= 0 and index 0 only with m >= 0, which keeps both neighbours inside the table.
    const LONG k = (ratio + 5) / 10;
    const LONG m = (ratio + 5) % 10 - 5;
    if (m > 0)
        return kArcTangent[k] + (kArcTangent[k + 1] - kArcTangent[k]) * m / 10;
    if (m < 0)
        return kArcTangent[k] + (kArcTangent[k] - kArcTangent[k - 1]) * m / 10;
    return kArcTangent[k];
}

LONG gl2GeometryScaled(std::int64_t value, std::int64_t factor, std::int64_t divisor) {
    return static_cast<LONG>(value * factor / divisor);
}

GArcPoint pointAt(LONG cx, LONG cy, LONG rx, LONG ry, LONG angle) {
    return {cx + gl2GeometryScaled(rx, cosineTenths(angle), 32767), cy - gl2GeometryScaled(ry, sineTenths(angle), 32767)};
}

}  // namespace

// Folds the angle into 0 to 900, interpolates between whole degrees and halves the 65536 scale.
// For 125 the entries are 13625 and 14742: 13625 + 5 * 1117 / 10 = 14183, halved to 7091.
LONG sineTenths(LONG tenths) {
    const LONG a = modCircle(tenths);
    LONG reduced = a;
    if (a > 2700)
        reduced = kFullCircle - a;
    else if (a > 1800)
        reduced = a - 1800;
    else if (a > kQuarter)
        reduced = 1800 - a;
    const LONG index = reduced / 10;
    const LONG s0 = sineEntry(index);
    const LONG s1 = reduced >= 890 ? kFullSine : sineEntry(index + 1);
    const LONG value = (s0 + reduced % 10 * (s1 - s0) / 10) / 2;
    return a > 1800 ? -value : value;
}

LONG cosineTenths(LONG tenths) {
    return sineTenths(modCircle(std::int64_t{tenths} + kQuarter));
}

LONG angleOfVector(LONG dx, LONG dy) {
    if (dy == 0)
        return dx < 0 ? 1800 : 0;
    if (dx == 0)
        return dy < 0 ? kQuarter : 2700;
    // Widened first, so that the most negative LONG can be negated too. Smaller over larger keeps
    // the ratio within the table's 45 degrees; a steeper vector takes the complement. For (-3, -4)
    // the ratio 750 gives 368, the complement 532, and the upper left quadrant 1800 - 532 = 1268.
    const std::int64_t a = std::llabs(std::int64_t{dx});
    const std::int64_t b = std::llabs(std::int64_t{dy});
    const auto ratio = static_cast<LONG>(std::min(a, b) * 1000 / std::max(a, b));
    LONG angle = arcTangentHundredths(ratio) / 10;
    if (a < b)
        angle = kQuarter - angle;
    if (dx < 0 && dy < 0)
        angle = 1800 - angle;
    else if (dx < 0)
        angle = 1800 + angle;
    else if (dy > 0)
        angle = kFullCircle - angle;
    // A ratio truncated to 0 can leave 3600 here, as for (2000, 1); it must come back as 0.
    return modCircle(angle);
}

// A sweep of more than a full turn (only odd callers ask for one) is one
// full turn, so the points always fit their array.
GArcSegments arcSegments(LONG start, LONG end) {
    // An end below the start is an arc through angle 0: 3000 to 600 gives -2400, then 1200, cut
    // into 2 segments of 600.
    std::int64_t sweep = std::int64_t{end} - start;
    if (sweep < 0)
        sweep += kFullCircle;
    sweep = std::clamp<std::int64_t>(sweep, 0, kFullCircle);
    GArcSegments segments;
    segments.count = static_cast<LONG>((sweep + kQuarter - 1) / kQuarter);
    // The division drops its rest: a sweep of 1801 makes 3 steps of 600, so the walk ends a tenth
    // of a degree from the start angle.
    segments.step = segments.count ? static_cast<LONG>(sweep / segments.count) : 1;
    const LONG quarterStep = segments.step / 4;
    const LONG cosine = cosineTenths(quarterStep);
    segments.control = cosine ? sineTenths(quarterStep) * 20000 / cosine / 3 : 0;
    return segments;
}

size_t arcBezierPoints(LONG cx, LONG cy, LONG rx, LONG ry, LONG start, LONG end,
                       std::span<GArcPoint, kMaxArcPoints> points) {
    const GArcSegments segments = arcSegments(start, end);
    const std::int64_t handleX = std::int64_t{rx} * segments.control / 5000;
    const std::int64_t handleY = std::int64_t{ry} * segments.control / 5000;
    LONG angle = end;
    size_t count = 0;
    points[count++] = pointAt(cx, cy, rx, ry, angle);
    for (LONG segment = 0; segment < segments.count; ++segment) {
        const GArcPoint previous = points[count - 1];
        // Moving clockwise with y pointing down, the tangent at an angle is (sine, cosine). The
        // first control point lies ahead of the old point along it, the second behind the new one.
        points[count++] = {previous.x + gl2GeometryScaled(sineTenths(angle), handleX, 32767),
                           previous.y + gl2GeometryScaled(cosineTenths(angle), handleY, 32767)};
        angle -= segments.step;
        if (angle < 0)
            angle += kFullCircle;
        const GArcPoint next = pointAt(cx, cy, rx, ry, angle);
        points[count++] = {next.x - gl2GeometryScaled(handleX, sineTenths(angle), 32767),
                           next.y - gl2GeometryScaled(handleY, cosineTenths(angle), 32767)};
        points[count++] = next;
    }
    return count;
}

namespace {

// The angle of `point` on the ellipse, after stretching the shorter axis to
// the longer one so that the angle is that of the circle.
LONG ellipseAngle(const GPoint& point, LONG cx, LONG cy, LONG rx, LONG ry) {
    std::int64_t dx = point.x - cx;
    std::int64_t dy = point.y - cy;
    if (ry < rx && ry != 0)
        dy = dy * rx / ry;
    else if (rx != 0)
        dx = dx * ry / rx;
    return angleOfVector(static_cast<LONG>(std::clamp<std::int64_t>(dx, -2000000000, 2000000000)),
                         static_cast<LONG>(std::clamp<std::int64_t>(dy, -2000000000, 2000000000)));
}

}  // namespace

size_t ellipseArcPoints(const GRect& box, const GPoint& first, const GPoint& second, LONG direction,
                        std::span<GArcPoint, kMaxArcPoints> points) {
    const LONG cx = (LONG{box.left} + box.right) / 2;
    const LONG cy = (LONG{box.top} + box.bottom) / 2;
    const LONG rx = (LONG{box.right} - box.left) / 2;
    const LONG ry = (LONG{box.bottom} - box.top) / 2;
    // Both directions give points from the angle of `second` to that of `first`. They run
    // clockwise, except that direction 1 swaps the ends and reverses the result, which covers the
    // other way round.
    const GPoint& from = direction == 1 ? second : first;
    const GPoint& to = direction == 1 ? first : second;
    const LONG start = ellipseAngle(from, cx, cy, rx, ry);
    // Equal points would otherwise give a sweep of 0 and a single point; the added turn makes four
    // quarter segments.
    const LONG end = first == second ? start + kFullCircle : ellipseAngle(to, cx, cy, rx, ry);
    const size_t count = arcBezierPoints(cx, cy, rx, ry, start, end, points);
    if (direction == 1)
        std::reverse(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}
