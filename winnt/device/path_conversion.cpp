#include "winnt/device/path_conversion.h"

#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"

#include <algorithm>
#include <memory>
#include <new>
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

std::vector<GPoint> pointsOf(const PATHDATA& record) {
    std::vector<GPoint> points;
    if (!record.pptfx)
        return points;
    points.reserve(record.count);
    for (ULONG i = 0; i < record.count; ++i)
        points.push_back(GPoint{pixel(record.pptfx[i].x), pixel(record.pptfx[i].y)});
    return points;
}

bool isAxisRectangle(const GPathNT& path, const PATHDATA& record) {
    if ((path.flags() & PO_ELLIPSE) || (record.flags & PD_BEZIERS) || record.count != 4 || !record.pptfx)
        return false;
    const std::vector<GPoint> p = pointsOf(record);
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

GGraphic* segmentGraphic(const PATHDATA& record) {
    std::vector<GPoint> points = pointsOf(record);
    const bool beziers = record.flags & PD_BEZIERS;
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
    for (bool first = true; first || more; first = false) {
        if (!first)
            more = path.enumNext(record);
        if (((record.flags & PD_BEGINSUBPATH) || figures.depth() == 0) && !figures.open())
            return nullptr;
        GGraphic* segment = segmentGraphic(record);
        if (!segment)
            return nullptr;
        figures.append(segment);
        if (record.flags & PD_ENDSUBPATH)
            figures.end(record.flags & PD_CLOSEFIGURE, more);
    }
    figures.unwind();
    return result.release();
}
