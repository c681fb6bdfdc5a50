#include "winnt/device/path_conversion.h"

#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace {

inline SHORT pixel(FIX value) {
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
constexpr LONG kPathConversionLowest = -32768 * 16;
constexpr LONG kPathConversionHighest = 32767 * 16 + 15;
constexpr std::array<LONG, 2> kEdges = {kPathConversionLowest, kPathConversionHighest};

// Kernel code may not compute with the processor's floating point, so
// points between 28.4 points are fixed-point integers. Halving a curve
// makes its points exact in 3 more bits a round; a segment's ends are held
// to kSegmentBits, where cutting a segment still fits in 128 bits.
using Wide = __int128;
constexpr int kMaxHalvings = 12;
constexpr int kCurveBits = 3 * kMaxHalvings;
constexpr int kSegmentBits = 20;

/// A 28.4 point, or a point between two of them, in units of 2^-bits of a
/// 28.4 step.
struct FixPoint {
    Wide x = 0;
    Wide y = 0;
};

FixPoint fixPoint(const POINTFIX& point, int bits) {
    return {Wide{point.x} << bits, Wide{point.y} << bits};
}

/// The same point in units of 2^-kSegmentBits (toward minus infinity).
FixPoint segmentPoint(const FixPoint& point, int bits) {
    return {point.x >> (bits - kSegmentBits), point.y >> (bits - kSegmentBits)};
}

bool isWithinRange(const POINTFIX& point) {
    return point.x >= kPathConversionLowest && point.x <= kPathConversionHighest && point.y >= kPathConversionLowest && point.y <= kPathConversionHighest;
}

/// floor(numerator / denominator) for a positive denominator, held to the
/// 16-bit pixels.
SHORT pixelQuotient(Wide numerator, Wide denominator) {
    Wide quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;
    return static_cast<SHORT>(std::clamp<Wide>(quotient, -32768, 32767));
}

/// The pixel of a segment point.
GPoint pixelOf(const FixPoint& point) {
    constexpr Wide kPixel = Wide{16} << kSegmentBits;
    return GPoint{pixelQuotient(point.x, kPixel), pixelQuotient(point.y, kPixel)};
}

/// Where a segment crosses an edge: the fraction `numerator / denominator`
/// of its way, the denominator positive.
struct Cut {
    Wide numerator = 0;
    Wide denominator = 1;
};

bool operator<(const Cut& a, const Cut& b) {
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

/// The pixel of the segment's point at the cut: from + (to - from) x cut.
GPoint pathConversionPixelAt(const FixPoint& from, const FixPoint& to, const Cut& cut) {
    constexpr Wide kPixel = Wide{16} << kSegmentBits;
    auto coordinate = [&](Wide a, Wide b) {
        return pixelQuotient(a * cut.denominator + (b - a) * cut.numerator, kPixel * cut.denominator);
    };
    return GPoint{coordinate(from.x, to.x), coordinate(from.y, to.y)};
}

/// The cut where the coordinate going from a to b crosses the edge, if it does.
bool crossing(Wide a, Wide b, Wide edge, Cut& cut) {
    if (!((a < edge && b > edge) || (a > edge && b < edge)))
        return false;
    cut = b > a ? Cut{edge - a, b - a} : Cut{a - edge, a - b};
    return true;
}

// Holding a point within the range moves it straight onto the nearest
// edge, which keeps a segment on its own line only while it stays on one
// side of every edge. So each segment is cut where it crosses an edge:
// the part inside keeps its slope, and what lies outside runs along the
// edges, off any page, where it still closes a fill the right way.
void appendSegment(std::vector<GPoint>& points, const FixPoint& from, const FixPoint& to) {
    std::array<Cut, 4> cuts{};
    size_t count = 0;
    for (const LONG edge : kEdges) {
        const Wide scaled = Wide{edge} << kSegmentBits;
        count += crossing(from.x, to.x, scaled, cuts[count]) ? 1 : 0;
        count += crossing(from.y, to.y, scaled, cuts[count]) ? 1 : 0;
    }
    // Four cuts at most: ordered by insertion (std::sort's unrolled guard
    // makes g++ -O2 warn of a subscript this array never sees).
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j)
            std::swap(cuts[j], cuts[j - 1]);
    for (size_t i = 0; i < count; ++i)
        points.push_back(pathConversionPixelAt(from, to, cuts[i]));
    points.push_back(pixelOf(to));
}

/// Points in units of 2^-kCurveBits.
using Curve = std::array<FixPoint, 4>;

// A chord strays a quarter pixel from its curve at most. Halving stops
// after kMaxHalvings rounds (4096 chords a curve), where a chord still
// strays less than a pixel while the control points lie within 2^23 pixels
// of each other: an engine path that reaches further loses that precision
// only.
constexpr Wide kFlatness = Wide{4} << kCurveBits;

Wide magnitude(Wide value) {
    return value < 0 ? -value : value;
}

// The control points against the chord's thirds, all multiplied by 3.
bool isFlat(const Curve& c) {
    return std::max({magnitude(3 * c[1].x - 2 * c[0].x - c[3].x), magnitude(3 * c[1].y - 2 * c[0].y - c[3].y),
                     magnitude(3 * c[2].x - c[0].x - 2 * c[3].x), magnitude(3 * c[2].y - c[0].y - 2 * c[3].y)}) <=
           3 * kFlatness;
}

/// Whether the whole curve lies past one edge, where it collapses onto
/// that edge and its shape no longer matters.
bool isPastAnEdge(const Curve& c) {
    constexpr Wide kLow = Wide{kPathConversionLowest} << kCurveBits, kHigh = Wide{kPathConversionHighest} << kCurveBits;
    auto all = [&](auto test) { return std::all_of(c.begin(), c.end(), test); };
    return all([](const FixPoint& p) { return p.x < kLow; }) || all([](const FixPoint& p) { return p.x > kHigh; }) ||
           all([](const FixPoint& p) { return p.y < kLow; }) || all([](const FixPoint& p) { return p.y > kHigh; });
}

/// Halfway between two curve points: exact while the curve has been halved
/// fewer than kMaxHalvings times.
FixPoint middleOf(const FixPoint& a, const FixPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

void appendCurve(std::vector<GPoint>& points, const Curve& c, int halvings = 0) {
    if (halvings == kMaxHalvings || isFlat(c) || isPastAnEdge(c)) {
        appendSegment(points, segmentPoint(c[0], kCurveBits), segmentPoint(c[3], kCurveBits));
        return;
    }
    const FixPoint a = middleOf(c[0], c[1]), b = middleOf(c[1], c[2]), d = middleOf(c[2], c[3]);
    const FixPoint ab = middleOf(a, b), bd = middleOf(b, d), middle = middleOf(ab, bd);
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

/// The record's points in pixels into `points`, the curves kept as they
/// are when `keptCurves` (what `keepsCurves` answers for the record).
void convertPoints(const PATHDATA& record, const POINTFIX& current, bool keptCurves, std::vector<GPoint>& points) {
    points.clear();
    if (!record.pptfx || record.count == 0)
        return;
    const std::span<const POINTFIX> given(record.pptfx, record.count);
    if (keptCurves) {
        points.reserve(given.size());
        for (const POINTFIX& point : given)
            points.push_back(GPoint{pixel(point.x), pixel(point.y)});
        return;
    }
    // One point a line, more only where a line is cut at the range's edges.
    points.reserve(given.size());
    size_t at = 0;
    POINTFIX from = current;
    if (record.flags & PD_BEGINSUBPATH) {
        from = given[at++];
        points.push_back(GPoint{pixel(from.x), pixel(from.y)});
    }
    if (record.flags & PD_BEZIERS) {
        for (; given.size() - at >= 3; at += 3) {
            appendCurve(points, Curve{fixPoint(from, kCurveBits), fixPoint(given[at], kCurveBits),
                                      fixPoint(given[at + 1], kCurveBits), fixPoint(given[at + 2], kCurveBits)});
            from = given[at + 2];
        }
    }
    for (; at < given.size(); ++at) {
        const POINTFIX& to = given[at];
        // A line within the range crosses no edge: its end is its pixel.
        if (isWithinRange(from) && isWithinRange(to))
            points.push_back(GPoint{pixel(to.x), pixel(to.y)});
        else
            appendSegment(points, fixPoint(from, kSegmentBits), fixPoint(to, kSegmentBits));
        from = to;
    }
}

// A graphic whose copy of the points could not be made would refer to the
// buffer the next record overwrites: it counts as no memory.
template <class Graphic>
GGraphic* makeSegment(std::vector<GPoint>& points) {
    auto* graphic = new (std::nothrow)
        Graphic(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), 1), nullptr, 0);
    if (graphic && !points.empty() && !graphic->pointArray()->fOwned) {
        delete graphic;
        return nullptr;
    }
    return graphic;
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
    pointsOf(record, current, points);
    return points;
}

void pointsOf(const PATHDATA& record, const POINTFIX& current, std::vector<GPoint>& points) {
    convertPoints(record, current, keepsCurves(record, current), points);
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

GGraphic* segmentGraphic(const PATHDATA& record, const POINTFIX& current, std::vector<GPoint>& points) {
    const bool beziers = keepsCurves(record, current);
    convertPoints(record, current, beziers, points);
    if (record.flags & PD_BEGINSUBPATH)
        return beziers ? makeSegment<GPolyBezierGraphic>(points) : makeSegment<GPolyLineGraphic>(points);
    return beziers ? makeSegment<GPolyBezierToGraphic>(points) : makeSegment<GPolyLineToGraphic>(points);
}

GGraphic* pathToGraphic(GPathNT& path, GGraphicBundle* bundle) {
    std::vector<GPoint> points;
    return pathToGraphic(path, bundle, points);
}

GGraphic* pathToGraphic(GPathNT& path, GGraphicBundle* bundle, std::vector<GPoint>& points) {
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
        GGraphic* segment = segmentGraphic(record, current, points);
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
