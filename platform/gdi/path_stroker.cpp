#include "platform/gdi/path_stroker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

/// Style lengths below this (a 28.4 unit) are taken as this, so a style
/// always moves along the line.
constexpr double kShortestDash = 1.0 / 16;
/// Wider lines than a few pages cover nothing more on a bitmap.
constexpr double kWidestLine = 1 << 20;
constexpr double kLargestMiterLimit = 1 << 10;
constexpr double kMaxDashesAcrossReach = 1 << 12;

struct Vec {
    double x;
    double y;
};

Vec operator-(PointD a, PointD b) {
    return Vec{a.x - b.x, a.y - b.y};
}

PointD offset(PointD p, Vec v, double by) {
    return PointD{p.x + v.x * by, p.y + v.y * by};
}

double length(Vec v) {
    return std::hypot(v.x, v.y);
}

Vec unit(Vec v) {
    const double l = length(v);
    return Vec{v.x / l, v.y / l};
}

Vec normalOf(Vec direction) {
    return Vec{-direction.y, direction.x};
}

double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}

double signedArea(const std::vector<PointD>& polygon) {
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const PointD a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

/// Polygons that all turn one way, so that the non-zero rule unites them.
class Outline {
public:
    void add(std::vector<PointD> polygon) {
        if (polygon.size() < 3)
            return;
        if (signedArea(polygon) < 0)
            std::reverse(polygon.begin(), polygon.end());
        fPolygons.push_back(std::move(polygon));
    }
    void disc(PointD centre, double radius) {
        const int sides = std::clamp(static_cast<int>(std::ceil(radius * 4)), 16, 256);
        std::vector<PointD> polygon;
        for (int i = 0; i < sides; ++i) {
            const double angle = 2 * std::numbers::pi * i / sides;
            polygon.push_back(PointD{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        }
        add(std::move(polygon));
    }
    std::vector<std::vector<PointD>> take() { return std::move(fPolygons); }

private:
    std::vector<std::vector<PointD>> fPolygons;
};

std::vector<PointD> withoutRepeats(const std::vector<PointD>& points, bool closed) {
    std::vector<PointD> kept;
    for (PointD p : points) {
        if (kept.empty() || length(p - kept.back()) > 1e-9)
            kept.push_back(p);
    }
    if (closed && kept.size() > 1 && length(kept.back() - kept.front()) <= 1e-9)
        kept.pop_back();
    return kept;
}

/// The width of a geometric line: at least a pixel, at most kWidestLine.
double widthOf(const LINEATTRS& attributes) {
    const double width = attributes.elWidth.e;
    return std::isfinite(width) ? std::clamp(width, 1.0, kWidestLine) : 1.0;
}

double miterLimitOf(const LINEATTRS& attributes) {
    const double limit = attributes.eMiterLimit;
    return std::isfinite(limit) ? std::clamp(limit, 1.0, kLargestMiterLimit) : 1.0;
}

class FigureStroker {
public:
    FigureStroker(const LINEATTRS& attributes, Outline& outline)
        : fHalf(widthOf(attributes) / 2),
          fJoin(attributes.iJoin),
          fCap(attributes.iEndCap),
          fMiterLimit(miterLimitOf(attributes)),
          fOutline(outline) {}

    void stroke(const Polyline& figure) {
        const std::vector<PointD> points = withoutRepeats(figure.points, figure.closed);
        if (points.size() == 1) {
            dot(points.front());
            return;
        }
        const bool closed = figure.closed && points.size() > 2;
        const size_t segments = closed ? points.size() : points.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            const PointD a = points[i], b = points[(i + 1) % points.size()];
            segment(a, b, !closed && i == 0, !closed && i + 1 == segments);
            if (closed || i + 1 < segments)
                join(a, b, points[(i + 2) % points.size()]);
        }
    }

private:
    void dot(PointD p) {
        if (fCap == ENDCAP_ROUND)
            fOutline.disc(p, fHalf);
        else if (fCap == ENDCAP_SQUARE)
            fOutline.add({{p.x - fHalf, p.y - fHalf}, {p.x + fHalf, p.y - fHalf}, {p.x + fHalf, p.y + fHalf},
                          {p.x - fHalf, p.y + fHalf}});
    }

    void segment(PointD a, PointD b, bool capStart, bool capEnd) {
        const Vec d = unit(b - a), n = normalOf(d);
        if (fCap == ENDCAP_SQUARE) {
            a = capStart ? offset(a, d, -fHalf) : a;
            b = capEnd ? offset(b, d, fHalf) : b;
        }
        fOutline.add({offset(a, n, fHalf), offset(b, n, fHalf), offset(b, n, -fHalf), offset(a, n, -fHalf)});
        if (fCap == ENDCAP_ROUND) {
            if (capStart)
                fOutline.disc(a, fHalf);
            if (capEnd)
                fOutline.disc(b, fHalf);
        }
    }

    // The outer side of a turn gets the join; the inner one is covered by
    // the two segments.
    void join(PointD a, PointD v, PointD c) {
        const Vec d1 = unit(v - a), d2 = unit(c - v);
        const double turn = cross(d1, d2);
        if (std::fabs(turn) < 1e-12 && d1.x * d2.x + d1.y * d2.y > 0)
            return;
        if (fJoin == JOIN_ROUND) {
            fOutline.disc(v, fHalf);
            return;
        }
        const double side = turn > 0 ? -1 : 1;
        const Vec n1 = normalOf(d1), n2 = normalOf(d2);
        const PointD p1 = offset(v, n1, side * fHalf), p2 = offset(v, n2, side * fHalf);
        const Vec m{n1.x + n2.x, n1.y + n2.y};
        const double mm = m.x * m.x + m.y * m.y;
        // The miter reaches 2 / |n1 + n2| half widths from the vertex.
        if (fJoin == JOIN_MITER && mm > 1e-12 && 2 / std::sqrt(mm) <= fMiterLimit) {
            fOutline.add({v, p1, offset(v, m, side * fHalf * 2 / mm), p2});
            return;
        }
        fOutline.add({v, p1, p2});
    }

    double fHalf;
    ULONG fJoin;
    ULONG fCap;
    double fMiterLimit;
    Outline& fOutline;
};

/// The part [t0, t1] of the line a..b inside `box`; false when none.
bool clipToBox(PointD a, PointD b, const RECTL& box, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double from[2] = {a.x, a.y};
    const double low[2] = {static_cast<double>(box.left), static_cast<double>(box.top)};
    const double high[2] = {static_cast<double>(box.right), static_cast<double>(box.bottom)};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return false;
            continue;
        }
        double ta = (low[axis] - from[axis]) / d[axis], tb = (high[axis] - from[axis]) / d[axis];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    return t0 <= t1;
}

PointD pointAt(PointD a, PointD b, double t) {
    return PointD{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

/// Where a style stands at a distance along its figure.
struct StylePosition {
    size_t index = 0;
    double left = 0;  // of the current length

    void advance(const LineStyle& style, double by) {
        left -= by;
        if (left <= 1e-9) {
            index = (index + 1) % style.lengths.size();
            left = style.lengths[index];
        }
    }
};

StylePosition positionAt(const LineStyle& style, double distance) {
    double into = std::fmod(distance, style.period());
    StylePosition position;
    while (position.index + 1 < style.lengths.size() && into >= style.lengths[position.index]) {
        into -= style.lengths[position.index];
        ++position.index;
    }
    position.left = std::max(style.lengths[position.index] - into, kShortestDash);
    return position;
}

// Only the parts of each line inside `reach` are cut into dashes, so the
// work stays bounded by what can be drawn however long the line.
std::vector<Polyline> dashed(const std::vector<Polyline>& figures, const LineStyle& style, const RECTL& reach) {
    std::vector<Polyline> dashes;
    for (const Polyline& figure : figures) {
        std::vector<PointD> points = figure.points;
        if (figure.closed && !points.empty())
            points.push_back(points.front());
        double travelled = 0;
        bool open = false;  // the last dash goes on into the next line
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const PointD a = points[i], b = points[i + 1];
            const double span = length(b - a);
            double t0 = 0, t1 = 0;
            if (span <= 0)
                continue;
            if (!clipToBox(a, b, reach, t0, t1)) {
                open = false;
                travelled += span;
                continue;
            }
            open = open && t0 == 0;
            double at = t0 * span;
            StylePosition position = positionAt(style, travelled + at);
            while (at < t1 * span) {
                const double to = std::min(at + position.left, t1 * span);
                if (style.isDrawn(position.index)) {
                    if (!open)
                        dashes.push_back(Polyline{{pointAt(a, b, at / span)}, false});
                    dashes.back().points.push_back(pointAt(a, b, to / span));
                }
                open = style.isDrawn(position.index);
                position.advance(style, to - at);
                open = open && style.isDrawn(position.index);
                at = to;
            }
            open = open && t1 == 1;
            travelled += span;
        }
    }
    return dashes;
}

/// The pixels of the line a..b (centres on whole coordinates), the end
/// pixel left out, those outside `reach` skipped without a visit.
template <typename Visit>
void stepLine(PointD a, PointD b, const RECTL& reach, Visit visit) {
    const double steps = std::round(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    if (steps < 1)
        return;
    const RECTL box{reach.left - 1, reach.top - 1, reach.right + 1, reach.bottom + 1};
    double t0 = 0, t1 = 0;
    if (!clipToBox(a, b, box, t0, t1))
        return;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(t0 * steps)));
    const auto end = static_cast<std::int64_t>(std::min(steps, std::ceil(t1 * steps) + 1));
    for (std::int64_t i = first; i < end; ++i) {
        const PointD p = pointAt(a, b, static_cast<double>(i) / steps);
        visit(i, static_cast<LONG>(std::floor(p.x + 0.5)), static_cast<LONG>(std::floor(p.y + 0.5)));
    }
}

}  // namespace

double LineStyle::period() const {
    double total = 0;
    for (double l : lengths)
        total += l;
    return total;
}

bool readLineStyle(const LINEATTRS& attributes, LineStyle& style) {
    style = LineStyle{};
    const bool geometric = attributes.fl & LA_GEOMETRIC;
    style.gapFirst = (attributes.fl & LA_STARTGAP) != 0;
    if (!geometric && (attributes.fl & LA_ALTERNATE)) {
        style.lengths = {1, 1};
        return true;
    }
    if (!(attributes.fl & LA_STYLED) || attributes.cstyle == 0)
        return true;
    if (!attributes.pstyle)
        return false;
    for (ULONG i = 0; i < attributes.cstyle; ++i) {
        const double value = geometric ? double{attributes.pstyle[i].e} : static_cast<double>(attributes.pstyle[i].l);
        if (!std::isfinite(value) || value < 0)
            return false;
        style.lengths.push_back(std::max(value, kShortestDash));
    }
    if (style.lengths.size() % 2)
        style.lengths.insert(style.lengths.end(), style.lengths.begin(), style.lengths.end());
    return true;
}

void drawCosmeticLines(const std::vector<Polyline>& figures, const LineStyle& style, SpanFiller& filler) {
    for (const Polyline& figure : figures) {
        std::vector<PointD> points = figure.points;
        if (figure.closed && !points.empty())
            points.push_back(points.front());
        std::int64_t counted = 0;  // pixels of the figure so far, for the style
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const PointD a = points[i], b = points[i + 1];
            stepLine(a, b, filler.bounds(), [&](std::int64_t step, LONG x, LONG y) {
                if (style.isSolid() || style.isDrawn(positionAt(style, double(counted + step)).index))
                    filler.fill(y, x, x + 1);
            });
            counted += static_cast<std::int64_t>(std::round(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
        }
    }
}

std::vector<std::vector<PointD>> geometricOutline(const std::vector<Polyline>& figures,
                                                  const LINEATTRS& attributes, const LineStyle& style,
                                                  const RECTL& reach) {
    // A dash's caps and joins reach at most this far beyond its line.
    const double widened = widthOf(attributes) * miterLimitOf(attributes);
    const RECTL box{static_cast<LONG>(std::max(reach.left - widened, -2e9)),
                    static_cast<LONG>(std::max(reach.top - widened, -2e9)),
                    static_cast<LONG>(std::min(reach.right + widened, 2e9)),
                    static_cast<LONG>(std::min(reach.bottom + widened, 2e9))};
    // The caps and joins of a wide line reach far beyond the bitmap, and so
    // must its dashes; dashes no shorter than a 4096th of that reach keep
    // their count bounded, and are still too short to see on such a line.
    LineStyle bounded = style;
    for (double& length : bounded.lengths)
        length = std::max(length, widened / kMaxDashesAcrossReach);
    Outline outline;
    FigureStroker stroker(attributes, outline);
    for (const Polyline& figure : style.isSolid() ? figures : dashed(figures, bounded, box))
        stroker.stroke(figure);
    return outline.take();
}
