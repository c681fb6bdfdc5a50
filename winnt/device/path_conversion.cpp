#include "winnt/device/path_conversion.h"

#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace {

SHORT pixel(FIX value) {
    return static_cast<SHORT>(std::clamp<LONG>(value >> 4, -32768, 32767));
}

GRect pixelBounds(const GPathNT& path) {
    RECTFX bounds{};
    path.bounds(bounds);
    const SHORT left = pixel(bounds.xLeft), right = pixel(bounds.xRight);
    const SHORT top = pixel(bounds.yTop), bottom = pixel(bounds.yBottom);
    return GRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The 28.4 values whose pixels fit in 16 bits.
constexpr double kLowest = -32768.0 * 16;
constexpr double kHighest = 32767.0 * 16 + 15;
constexpr std::array<double, 2> kEdges = {kLowest, kHighest};

/// A 28.4 point, or a point between two of them.
struct FixPoint {
    double x = 0;
    double y = 0;
};

FixPoint fixPoint(const POINTFIX& point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

FixPoint between(const FixPoint& from, const FixPoint& to, double t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

bool isWithinRange(const POINTFIX& point) {
    return point.x >= kLowest && point.x <= kHighest && point.y >= kLowest && point.y <= kHighest;
}

GPoint pixelOf(const FixPoint& point) {
    return GPoint{static_cast<SHORT>(std::floor(std::clamp(point.x, kLowest, kHighest) / 16)),
                  static_cast<SHORT>(std::floor(std::clamp(point.y, kLowest, kHighest) / 16))};
}

// Holding a point within the range moves it straight onto the nearest
// edge, which keeps a segment on its own line only while it stays on one
// side of every edge. So each segment is cut where it crosses an edge:
// the part inside keeps its slope, and what lies outside runs along the
// edges, off any page, where it still closes a fill the right way.
void appendSegment(std::vector<GPoint>& points, const FixPoint& from, const FixPoint& to) {
    std::array<double, 4> cuts{};
    size_t count = 0;
    for (const double edge : kEdges) {
        if ((from.x < edge && to.x > edge) || (from.x > edge && to.x < edge))
            cuts[count++] = (edge - from.x) / (to.x - from.x);
        if ((from.y < edge && to.y > edge) || (from.y > edge && to.y < edge))
            cuts[count++] = (edge - from.y) / (to.y - from.y);
    }
    // Four cuts at most: ordered by insertion (std::sort's unrolled guard
    // makes g++ -O2 warn of a subscript this array never sees).
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j)
            std::swap(cuts[j], cuts[j - 1]);
    for (size_t i = 0; i < count; ++i)
        points.push_back(pixelOf(between(from, to, cuts[i])));
    points.push_back(pixelOf(to));
}

using Curve = std::array<FixPoint, 4>;

// A chord strays a quarter pixel from its curve at most. Halving stops
// after 12 rounds (4096 chords a curve), where a chord still strays less
// than a pixel while the control points lie within 2^23 pixels of each
// other: an engine path that reaches further loses that precision only.
constexpr double kFlatness = 4;
constexpr int kMaxHalvings = 12;

bool isFlat(const Curve& c) {
    const FixPoint third = between(c[0], c[3], 1.0 / 3), twoThirds = between(c[0], c[3], 2.0 / 3);
    return std::max({std::abs(c[1].x - third.x), std::abs(c[1].y - third.y), std::abs(c[2].x - twoThirds.x),
                     std::abs(c[2].y - twoThirds.y)}) <= kFlatness;
}

/// Whether the whole curve lies past one edge, where it collapses onto
/// that edge and its shape no longer matters.
bool isPastAnEdge(const Curve& c) {
    auto all = [&](auto test) { return std::all_of(c.begin(), c.end(), test); };
    return all([](const FixPoint& p) { return p.x < kLowest; }) ||
           all([](const FixPoint& p) { return p.x > kHighest; }) ||
           all([](const FixPoint& p) { return p.y < kLowest; }) ||
           all([](const FixPoint& p) { return p.y > kHighest; });
}

void appendCurve(std::vector<GPoint>& points, const Curve& c, int halvings = 0) {
    if (halvings == kMaxHalvings || isFlat(c) || isPastAnEdge(c)) {
        appendSegment(points, c[0], c[3]);
        return;
    }
    const FixPoint a = between(c[0], c[1], 0.5), b = between(c[1], c[2], 0.5), d = between(c[2], c[3], 0.5);
    const FixPoint ab = between(a, b, 0.5), bd = between(b, d, 0.5), middle = between(ab, bd, 0.5);
    appendCurve(points, Curve{c[0], a, ab, middle}, halvings + 1);
    appendCurve(points, Curve{middle, bd, d, c[3]}, halvings + 1);
}

/// Whether the record's curves can go as they are: every point they use,
/// the current point they start from included, fits in 16 bits.
bool keepsCurves(const PATHDATA& record, const POINTFIX& current) {
    const std::span<const POINTFIX> points(record.pptfx, record.pptfx ? record.count : 0);
    return (record.flags & PD_BEZIERS) && ((record.flags & PD_BEGINSUBPATH) || isWithinRange(current)) &&
           std::all_of(points.begin(), points.end(), isWithinRange);
}

template <class Graphic>
GGraphic* makeSegment(std::vector<GPoint>& points) {
    return new (std::nothrow) Graphic(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), 1),
                                      nullptr, 0);
}

/// The figures being built: the open one and those it nests in.
class FigureStack {
public:
    explicit FigureStack(GPathGraphic& result) : fResult(result) {}
    ~FigureStack() {
        delete fOpen;
        for (GPathGraphic* figure : fOuter)
            delete figure;
    }

    bool isOpen() const { return fOpen != nullptr; }
    LONG depth() const { return fDepth; }

    bool open() {
        auto* figure = new (std::nothrow) GPathGraphic(nullptr, 0);
        if (!figure)
            return false;
        if (fOpen && fDepth != 0)
            fOuter.push_back(fOpen);
        else
            delete fOpen;
        fOpen = figure;
        ++fDepth;
        return true;
    }
    void append(GGraphic* segment) { fOpen->add(segment); }
    void end(bool closed, bool more) {
        if (closed)
            fOpen->setClosed();
        --fDepth;
        if (!fOuter.empty())
            nestIntoOuter();
        else if (more)
            fResult.add(std::exchange(fOpen, nullptr));
    }
    void unwind() {
        while (!fOuter.empty())
            nestIntoOuter();
        if (fOpen)
            fResult.add(std::exchange(fOpen, nullptr));
    }

private:
    void nestIntoOuter() {
        GPathGraphic* outer = fOuter.back();
        fOuter.pop_back();
        outer->add(std::exchange(fOpen, outer));
    }

    GPathGraphic& fResult;
    GPathGraphic* fOpen = nullptr;
    std::vector<GPathGraphic*> fOuter;
    LONG fDepth = 0;
};

}  // namespace

std::vector<GPoint> pointsOf(const PATHDATA& record, const POINTFIX& current) {
    std::vector<GPoint> points;
    if (!record.pptfx || record.count == 0)
        return points;
    const std::span<const POINTFIX> given(record.pptfx, record.count);
    if (keepsCurves(record, current)) {
        points.reserve(given.size());
        for (const POINTFIX& point : given)
            points.push_back(pixelOf(fixPoint(point)));
        return points;
    }
    // One point a line, more only where a line is cut at the range's edges.
    points.reserve(given.size());
    size_t at = 0;
    FixPoint from = fixPoint(current);
    if (record.flags & PD_BEGINSUBPATH) {
        from = fixPoint(given[at++]);
        points.push_back(pixelOf(from));
    }
    if (record.flags & PD_BEZIERS) {
        for (; given.size() - at >= 3; at += 3) {
            const FixPoint end = fixPoint(given[at + 2]);
            appendCurve(points, Curve{from, fixPoint(given[at]), fixPoint(given[at + 1]), end});
            from = end;
        }
    }
    for (; at < given.size(); ++at) {
        const FixPoint to = fixPoint(given[at]);
        appendSegment(points, from, to);
        from = to;
    }
    return points;
}

bool isAxisRectangle(const GPathNT& path, const PATHDATA& record) {
    if ((path.flags() & PO_ELLIPSE) || (record.flags & PD_BEZIERS) || record.count != 4 || !record.pptfx)
        return false;
    // Holding the corners of an axis-aligned rectangle within the range
    // cuts it exactly where the range ends.
    std::array<GPoint, 4> p;
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = GPoint{pixel(record.pptfx[i].x), pixel(record.pptfx[i].y)};
    const bool verticalFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    const bool horizontalFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    if (!verticalFirst && !horizontalFirst)
        return false;
    const GRect spanned{std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x),
                        std::max(p[0].y, p[2].y)};
    return spanned == pixelBounds(path);
}

GRectangleGraphic* rectangleFromBounds(const GPathNT& path, GGraphicBundle* bundle) {
    return new (std::nothrow) GRectangleGraphic(pixelBounds(path), bundle, 0);
}

GGraphic* segmentGraphic(const PATHDATA& record, const POINTFIX& current) {
    std::vector<GPoint> points = pointsOf(record, current);
    const bool beziers = keepsCurves(record, current);
    if (record.flags & PD_BEGINSUBPATH)
        return beziers ? makeSegment<GPolyBezierGraphic>(points) : makeSegment<GPolyLineGraphic>(points);
    return beziers ? makeSegment<GPolyBezierToGraphic>(points) : makeSegment<GPolyLineToGraphic>(points);
}

GGraphic* pathToGraphic(GPathNT& path, GGraphicBundle* bundle) {
    path.enumStart();
    PATHDATA record{};
    BOOL more = path.enumNext(record);
    if (!more && record.count == 0)
        return nullptr;
    if (!more && isAxisRectangle(path, record))
        return rectangleFromBounds(path, bundle);
    std::unique_ptr<GPathGraphic> result(new (std::nothrow) GPathGraphic(bundle, 0));
    if (!result)
        return nullptr;
    FigureStack figures(*result);
    POINTFIX current{};
    for (bool first = true; first || more; first = false) {
        if (!first)
            more = path.enumNext(record);
        if (((record.flags & PD_BEGINSUBPATH) || figures.depth() == 0) && !figures.open())
            return nullptr;
        GGraphic* segment = segmentGraphic(record, current);
        if (!segment)
            return nullptr;
        if (record.pptfx && record.count > 0)
            current = record.pptfx[record.count - 1];
        figures.append(segment);
        if (record.flags & PD_ENDSUBPATH)
            figures.end(record.flags & PD_CLOSEFIGURE, more);
    }
    figures.unwind();
    return result.release();
}
