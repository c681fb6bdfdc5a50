#include "tests/support/stroke_painter.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kRoundSteps = 32;  // sides of the polygon a round cap or join is filled as

DevicePoint operator+(DevicePoint a, DevicePoint b) { return {a.x + b.x, a.y + b.y}; }
DevicePoint operator-(DevicePoint a, DevicePoint b) { return {a.x - b.x, a.y - b.y}; }
DevicePoint operator*(double k, DevicePoint a) { return {k * a.x, k * a.y}; }
double lengthOf(DevicePoint a) { return std::hypot(a.x, a.y); }

/// The unit vector along a -> b, and its left normal.
DevicePoint direction(DevicePoint a, DevicePoint b) {
    const DevicePoint d = b - a;
    const double length = lengthOf(d);
    return length > 0 ? (1 / length) * d : DevicePoint{1, 0};
}
DevicePoint normalOf(DevicePoint unit) { return {-unit.y, unit.x}; }

void fillPiece(const DeviceContour& piece, GreyPage& mask) { fillContours({piece}, FillRule::kNonZero, mask); }

void disc(DevicePoint centre, double radius, GreyPage& mask) {
    DeviceContour circle;
    for (int i = 0; i < kRoundSteps; ++i) {
        const double turn = 2 * std::numbers::pi * i / kRoundSteps;
        circle.push_back({centre.x + radius * std::cos(turn), centre.y + radius * std::sin(turn)});
    }
    fillPiece(circle, mask);
}

/// The band of one segment, lengthened at either end by `before` and
/// `after` (half the width for a square cap).
void band(DevicePoint a, DevicePoint b, double half, double before, double after, GreyPage& mask) {
    const DevicePoint unit = direction(a, b), normal = half * normalOf(unit);
    const DevicePoint from = a - before * unit, to = b + after * unit;
    fillPiece({from + normal, to + normal, to - normal, from - normal}, mask);
}

void cap(DevicePoint end, DevicePoint outward, const StrokeStyle& style, double half, GreyPage& mask) {
    if (style.cap == StrokeStyle::Cap::kRound)
        disc(end, half, mask);
    else if (style.cap == StrokeStyle::Cap::kTriangle)
        fillPiece({end + half * normalOf(outward), end + half * outward, end - half * normalOf(outward)}, mask);
}

// The outer corner between two segments meeting at `at`: a round join a
// disc; a bevel the triangle across the two bands' outer corners; a miter
// that triangle out to where the bands' outer edges meet, unless it would
// be longer than the limit.
void join(DevicePoint in, DevicePoint at, DevicePoint out, const StrokeStyle& style, double half, GreyPage& mask) {
    if (style.join == StrokeStyle::Join::kNone)
        return;
    if (style.join == StrokeStyle::Join::kRound)
        return disc(at, half, mask);
    const DevicePoint u1 = direction(in, at), u2 = direction(at, out);
    const double turn = u1.x * u2.y - u1.y * u2.x;
    if (std::abs(turn) < 1e-9)
        return;
    // The outer side is right of a left turn (y down) and left of a right one.
    const double side = turn > 0 ? -1 : 1;
    const DevicePoint a = at + (side * half) * normalOf(u1), b = at + (side * half) * normalOf(u2);
    const double cosine = u1.x * u2.x + u1.y * u2.y;
    const double miter = 1 / std::sqrt(std::max((1 + cosine) / 2, 1e-12));  // miter length over the width
    if (style.join == StrokeStyle::Join::kMiter && miter <= style.miterLimit) {
        const DevicePoint bisector = direction({0, 0}, normalOf(u1) + normalOf(u2));
        fillPiece({at, a, at + (side * half * miter) * bisector, b}, mask);
    } else {
        fillPiece({at, a, b}, mask);
    }
}

/// Strokes an open run of points with its caps and inner joins.
void strokeRun(const std::vector<DevicePoint>& run, const StrokeStyle& style, GreyPage& mask) {
    if (run.size() < 2)
        return;
    const double half = std::max(style.width, 1.0) / 2;
    const double extend = style.cap == StrokeStyle::Cap::kSquare ? half : 0;
    for (size_t i = 0; i + 1 < run.size(); ++i)
        band(run[i], run[i + 1], half, i == 0 ? extend : 0, i + 2 == run.size() ? extend : 0, mask);
    for (size_t i = 1; i + 1 < run.size(); ++i)
        join(run[i - 1], run[i], run[i + 1], style, half, mask);
    cap(run.front(), direction(run[1], run[0]), style, half, mask);
    cap(run.back(), direction(run[run.size() - 2], run.back()), style, half, mask);
}

/// Cuts the line into the dash pattern's "on" runs.
std::vector<std::vector<DevicePoint>> dashRuns(const std::vector<DevicePoint>& line, const StrokeStyle& style) {
    double period = 0;
    for (const double dash : style.dashes)
        period += dash;
    if (period <= 0)
        return {line};
    size_t dash = 0;
    double left = std::fmod(style.dashOffset, period);
    while (left >= style.dashes[dash]) {
        left -= style.dashes[dash];
        dash = (dash + 1) % style.dashes.size();
    }
    left = style.dashes[dash] - left;
    std::vector<std::vector<DevicePoint>> runs;
    std::vector<DevicePoint> current;
    const auto on = [&dash] { return dash % 2 == 0; };
    if (on())
        current.push_back(line.front());
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        DevicePoint from = line[i];
        double segment = lengthOf(line[i + 1] - from);
        while (segment > left) {
            from = from + left * direction(from, line[i + 1]);
            segment -= left;
            if (on()) {
                current.push_back(from);
                runs.push_back(std::move(current));
                current.clear();
            } else {
                current = {from};
            }
            dash = (dash + 1) % style.dashes.size();
            left = style.dashes[dash];
        }
        left -= segment;
        if (on())
            current.push_back(line[i + 1]);
    }
    if (on() && current.size() > 1)
        runs.push_back(std::move(current));
    return runs;
}

}  // namespace

void strokeLine(const std::vector<DevicePoint>& points, bool closed, const StrokeStyle& style, GreyPage& mask) {
    if (points.empty())
        return;
    std::vector<DevicePoint> line = points;
    if (closed)
        line.push_back(points.front());
    if (line.size() == 1)
        line.push_back(points.front());
    // A closed solid line has no ends to cap: its last segment joins its
    // first.
    StrokeStyle runStyle = style;
    if (closed && style.dashes.empty()) {
        runStyle.cap = StrokeStyle::Cap::kButt;
        if (line.size() > 2)
            join(line[line.size() - 2], line.front(), line[1], style, std::max(style.width, 1.0) / 2, mask);
    }
    for (const std::vector<DevicePoint>& run : dashRuns(line, runStyle))
        strokeRun(run, runStyle, mask);
}
