// Integer geometry of the GL/2 output: sine and cosine of angles in tenths
// of a degree, the angle of a vector, and the cubic Bézier points that draw
// an elliptic arc. Angles run 0 to 3599, counter-clockwise on the page with
// the y axis pointing down. Everything is table-driven integer arithmetic,
// so the same figure always gives the same bytes.
#pragma once

#include "graphics/geometry.h"
#include "platform/win32/windows_types.h"

#include <span>

/// A point of a generated arc; wider than a page point, since a control
/// point of a figure near the page's edge may lie beyond 16 bits.
struct GArcPoint {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const GArcPoint& other) const = default;
};

/// The most points an arc gives: four quarter segments of three points each
/// after the first point.
constexpr size_t kMaxArcPoints = 13;

/// sin(a) x 32768 for `tenths` of a degree (any value, taken modulo 3600).
LONG sineTenths(LONG tenths);
LONG cosineTenths(LONG tenths);
/// The angle of the vector (dx, dy) in tenths, 0 to 3599; 0 for (0, 0).
LONG angleOfVector(LONG dx, LONG dy);

/// The segments of at most 90 degrees an arc from `start` to `end` needs.
struct GArcSegments {
    LONG count = 0;
    LONG step = 1;      // tenths of a degree per segment
    LONG control = 0;   // 4/3 tan(step / 4) x 5000
};
GArcSegments arcSegments(LONG start, LONG end);

/// The Bézier points of the ellipse arc around (cx, cy) with radii rx, ry,
/// from the end angle back to the start angle: the first point, then three
/// per segment. Answers the count written into `points`.
size_t arcBezierPoints(LONG cx, LONG cy, LONG rx, LONG ry, LONG start, LONG end,
                       std::span<GArcPoint, kMaxArcPoints> points);

/// The arc of the ellipse in `box` between the angles of `first` and
/// `second` (a full ellipse when they are the same point). Direction 1
/// starts from the second point and gives the points in reverse order.
size_t ellipseArcPoints(const GRect& box, const GPoint& first, const GPoint& second, LONG direction,
                        std::span<GArcPoint, kMaxArcPoints> points);
