// The PCL XL writer's shapes, paths, lines, curves and scan lines. Shapes
// and paths are painted when they stand alone and only add to the path when
// they are part of one. Points along lines and curves go relative to the
// printer's cursor (a line's points each from the one before, a curve's
// three from the segment's start), one byte per coordinate where a whole
// stretch fits.
#include "pclxl/lynxel.h"

#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"
#include "graphics/point_list_graphic.h"
#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_scan_lines.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr LONG kSmallLimit = 127;
// The most points one LineRelPath or BezierRelPath can count, a whole
// number of curve segments.
constexpr size_t kMaxRunPoints = 65535;
// A stretch of small points this long is worth a run of its own.
constexpr size_t kSmallStretchPoints = 6;

XLBox<int16_t> lynxelPathsBoxOf(const GRect& box) {
    return {box.left, box.top, box.right, box.bottom};
}

XLPoint<int16_t> pointOf(const GPoint& point) {
    return {point.x, point.y};
}

GPointListGraphic* lynxelPathsAsFigure(GGraphic* graphic) {
    return dynamic_cast<GPointListGraphic*>(graphic);
}

// The offsets of a run go to the stream in batches of this many values,
// each in one raw write instead of a write per value.
constexpr size_t kOffsetBatch = 256;

// Small offsets go as single bytes (each already reduced to its low byte),
// large ones as uint16 values.
void sendOffsets(XLStream* stream, const uint16_t* offsets, size_t count, bool small) {
    if (small)
        xlRawLowBytes(stream, offsets, count);
    else
        xlRawUInt16Array(stream, offsets, count);
}

bool fitsShort(LONG value) {
    return value >= -32768 && value <= 32767;
}

}  // namespace

// ---- painting ----

// Solid and opaque-pattern fills are painted opaque even under a
// transparent raster operation.
void GLynxel::paintPath() {
    const bool opaqueFill = fBrushKind == 0 || fBrushKind == 2 || (fBrushKind == 3 && (fPenKind == 0 || fPenKind == 2));
    if (opaqueFill && fTransparentRop == 1) {
        sendTxModes(0);
        xlPaintPath(fStream);
        sendTxModes(1);
        return;
    }
    xlPaintPath(fStream);
}

inline void GLynxel::beginShape() {
    if (fPathDepth == 0)
        xlNewPath(fStream);
}

inline void GLynxel::endShape() {
    if (fPathDepth == 0)
        paintPath();
}

// ---- shapes ----

WORD GLynxel::handleRectangleGraphic(GRectangleGraphic* graphic) {
    const GRect box = graphic->boundingBox();
    beginShape();
    xlRectanglePathS16(fStream, lynxelPathsBoxOf(box));
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takeStatus();
}

WORD GLynxel::handleEllipseGraphic(GEllipseGraphic* graphic) {
    const GRect box = graphic->boundingBox();
    beginShape();
    xlEllipsePathS16(fStream, lynxelPathsBoxOf(box));
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takeStatus();
}

WORD GLynxel::drawRoundRectangle(GGraphic* graphic) {
    GPointListGraphic* figure = lynxelPathsAsFigure(graphic);
    if (!figure)
        return takeStatus();
    const GRect box = figure->boundingBox();
    const GPoint corner = *figure->cornerSize();
    beginShape();
    xlRoundRectanglePathS16(fStream, lynxelPathsBoxOf(box),
                            {static_cast<uint16_t>(std::max<SHORT>(corner.x, 0)),
                             static_cast<uint16_t>(std::max<SHORT>(corner.y, 0))});
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takeStatus();
}

// A chord or pie drawn clockwise is the same figure with its ends exchanged.
WORD GLynxel::drawChordOrPie(GGraphic* graphic, bool pie) {
    GPointListGraphic* figure = lynxelPathsAsFigure(graphic);
    if (!figure)
        return takeStatus();
    const GRect box = figure->boundingBox();
    GPoint start = *figure->startPoint(), end = *figure->endPoint();
    if (figure->arcDirection() == 0)
        std::swap(start, end);
    beginShape();
    if (pie)
        xlPiePathS16(fStream, lynxelPathsBoxOf(box), pointOf(start), pointOf(end));
    else
        xlChordPathS16(fStream, lynxelPathsBoxOf(box), pointOf(start), pointOf(end));
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takeStatus();
}

WORD GLynxel::drawChord(GGraphic* graphic) {
    return drawChordOrPie(graphic, false);
}

WORD GLynxel::drawPie(GGraphic* graphic) {
    return drawChordOrPie(graphic, true);
}

WORD GLynxel::drawArc(GGraphic* graphic) {
    GPointListGraphic* figure = lynxelPathsAsFigure(graphic);
    if (!figure)
        return takeStatus();
    const GRect box = figure->boundingBox();
    const GPoint start = *figure->startPoint(), end = *figure->endPoint();
    beginShape();
    xlArcPathS16(fStream, lynxelPathsBoxOf(box), pointOf(start), pointOf(end), figure->arcDirection() != 0 ? 1 : 0);
    endShape();
    fCurrentPoint = arcEndPoint(box, end);
    return takeStatus();
}

// The printer ends an arc where the ray from the ellipse's centre through
// the given end point meets the ellipse. A box without area has no such
// point: the cursor stays at its centre.
GPoint GLynxel::arcEndPoint(const GRect& box, const GPoint& end) {
    const real half = 0.5f;
    const real cx = real(box.left + box.right) * half, cy = real(box.top + box.bottom) * half;
    const real rx = real(std::abs(box.right - box.left)) * half, ry = real(std::abs(box.bottom - box.top)) * half;
    const real dx = real(end.x) - cx, dy = real(end.y) - cy;
    real x = cx, y = cy;
    if (rx > 0 && ry > 0 && (dx != 0 || dy != 0)) {
        const real u = dx / rx, v = dy / ry;
        const real t = real(1.0f) / realSqrt(u * u + v * v);
        x = cx + dx * t;
        y = cy + dy * t;
    }
    return {static_cast<SHORT>(realToLong(x)), static_cast<SHORT>(realToLong(y))};
}

// ---- paths ----

WORD GLynxel::handlePathGraphic(GPathGraphic* path) {
    beginShape();
    ++fPathDepth;
    path->forEachPart([this](GGraphic* part) { part->dispatchTo(this); });
    --fPathDepth;
    if (fPathDepth > 0) {
        if (path->isClosed())
            xlCloseSubPath(fStream);
    } else if (!isBuildingClipPath()) {
        paintPath();
    }
    return takeStatus();
}

WORD GLynxel::handlePolyLineGraphic(GPolyLineGraphic* graphic) {
    beginShape();
    fCurrentPoint = *graphic->startPoint();
    xlSetCursorS16(fStream, pointOf(fCurrentPoint));
    ++fPathDepth;
    emitRelativeLines(graphic->pointAt(0), graphic->pointCount());
    --fPathDepth;
    endShape();
    return takeStatus();
}

WORD GLynxel::handlePolyLineToGraphic(GPolyLineToGraphic* graphic) {
    emitRelativeLines(graphic->pointAt(0), graphic->pointCount());
    endShape();
    return takeStatus();
}

// Every point goes relative to the one before, the first one too (a step of
// nothing), so the cursor ends where the outline closes.
WORD GLynxel::handlePolygonGraphic(GPolygonGraphic* graphic) {
    beginShape();
    const DWORD count = graphic->pointCount();
    if (count == 0)
        return takeStatus();
    fCurrentPoint = *graphic->pointAt(0);
    xlSetCursorS16(fStream, pointOf(fCurrentPoint));
    emitRelativeLines(graphic->pointAt(0), count);
    xlCloseSubPath(fStream);
    endShape();
    return takeStatus();
}

WORD GLynxel::handlePolyBezierGraphic(GPolyBezierGraphic* graphic) {
    beginShape();
    if (graphic->bezierCount() > 0) {
        fCurrentPoint = *graphic->startPoint();
        xlSetCursorS16(fStream, pointOf(fCurrentPoint));
        ++fPathDepth;
        emitRelativeBeziers(graphic->pointAt(0), graphic->pointCount());
        --fPathDepth;
    }
    endShape();
    return takeStatus();
}

WORD GLynxel::handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) {
    emitRelativeBeziers(graphic->pointAt(0), graphic->pointCount());
    endShape();
    return takeStatus();
}

// ---- relative points ----

// A line of one point goes as a line to it whatever its step (see
// sendRun): most lines of a page are single segments.
inline void GLynxel::emitRelativeLines(const GPoint* points, size_t count) {
    if (count == 1) {
        sendAbsolute<1>(points, 0);
        fCurrentPoint = points[0];
        return;
    }
    emitRelativeRuns<1>(points, count);
}

// Points past the last whole segment of three are not sent.
void GLynxel::emitRelativeBeziers(const GPoint* points, size_t count) {
    emitRelativeRuns<3>(points, count - count % 3);
}

// A printer takes each point of a line from the point before it, but both
// control points and the end point of a curve segment from where the
// segment starts: the end of the segment before it, the cursor for the
// first.
template <size_t UnitSize>
inline GPoint GLynxel::relativeOrigin(const GPoint* points, size_t index) const {
    const size_t unitStart = index - index % UnitSize;
    return unitStart == 0 ? fCurrentPoint : points[unitStart - 1];
}

// A unit is classified by the offsets that are sent for it. An offset that
// a sint16 cannot carry (a jump across most of the coordinate range) would
// wrap, so such a unit goes with absolute points instead.
template <size_t UnitSize>
inline GLynxel::UnitKind GLynxel::unitKind(const GPoint* points, size_t first) const {
    UnitKind kind = UnitKind::kSmall;
    for (size_t i = first; i < first + UnitSize; ++i) {
        const GPoint origin = relativeOrigin<UnitSize>(points, i);
        for (const LONG step : {LONG{points[i].x} - origin.x, LONG{points[i].y} - origin.y}) {
            if (!fitsShort(step))
                return UnitKind::kAbsolute;
            if (step < -kSmallLimit || step > kSmallLimit)
                kind = UnitKind::kLarge;
        }
    }
    return kind;
}

// Runs are cut left to right, starting with large points: a stretch of six
// points' worth of small units starts a small run, and the first large unit
// after it ends that run. A stretch too short for that stays in the large
// run, except that a line of small points from its very first point goes
// small as a whole.
template <size_t UnitSize>
void GLynxel::emitRelativeRuns(const GPoint* points, size_t count) {
    const size_t units = count / UnitSize;
    const size_t maxRunUnits = kMaxRunPoints / UnitSize;
    size_t runStart = 0;
    bool smallRun = false;
    size_t pendingStart = 0, pendingPoints = 0;
    for (size_t u = 0; u < units; ++u) {
        if (u - runStart == maxRunUnits) {
            sendRun<UnitSize>(points, runStart, u, smallRun);
            runStart = u;
            pendingPoints = 0;
        }
        const UnitKind kind = unitKind<UnitSize>(points, u * UnitSize);
        if (kind == UnitKind::kAbsolute) {
            sendRun<UnitSize>(points, runStart, u, smallRun);
            sendAbsolute<UnitSize>(points, u * UnitSize);
            runStart = u + 1;
            smallRun = false;
            pendingPoints = 0;
        } else if (smallRun) {
            if (kind == UnitKind::kLarge) {
                sendRun<UnitSize>(points, runStart, u, true);
                runStart = u;
                smallRun = false;
            }
        } else if (kind == UnitKind::kLarge) {
            pendingPoints = 0;
        } else {
            if (pendingPoints == 0)
                pendingStart = u;
            pendingPoints += UnitSize;
            if (pendingPoints >= kSmallStretchPoints) {
                sendRun<UnitSize>(points, runStart, pendingStart, false);
                runStart = pendingStart;
                smallRun = true;
                pendingPoints = 0;
            }
        }
    }
    const bool smallLineFromStart = UnitSize == 1 && pendingPoints >= 2 && pendingStart == 0 && runStart == 0;
    sendRun<UnitSize>(points, runStart, units, smallRun || smallLineFromStart);
    if (units > 0)
        fCurrentPoint = points[units * UnitSize - 1];
}

// A run of one line point goes as a line to it: fewer bytes than a run
// that counts the point, names its type and the length of its data.
template <size_t UnitSize>
void GLynxel::sendRun(const GPoint* points, size_t firstUnit, size_t endUnit, bool small) {
    if (endUnit <= firstUnit)
        return;
    if (UnitSize == 1 && endUnit - firstUnit == 1) {
        sendAbsolute<UnitSize>(points, firstUnit);
        return;
    }
    const size_t first = firstUnit * UnitSize, end = endUnit * UnitSize;
    const auto pointCount = static_cast<uint16_t>(end - first);
    const uint8_t pointType = small ? 1 : 3;
    if (UnitSize == 1)
        xlLineRelPathPoints(fStream, pointCount, pointType);
    else
        xlBezierRelPathPoints(fStream, pointCount, pointType);
    xlDataLength(fStream, size_t{pointCount} * (small ? 2 : 4));
    uint16_t offsets[kOffsetBatch];
    size_t held = 0;
    for (size_t i = first; i < end; ++i) {
        const GPoint origin = relativeOrigin<UnitSize>(points, i);
        if (held == kOffsetBatch) {
            sendOffsets(fStream, offsets, held, small);
            held = 0;
        }
        for (const LONG step : {LONG{points[i].x} - origin.x, LONG{points[i].y} - origin.y}) {
            const auto offset = static_cast<uint16_t>(step);
            offsets[held++] = small ? static_cast<uint8_t>(offset) : offset;
        }
    }
    sendOffsets(fStream, offsets, held, small);
}

template <size_t UnitSize>
inline void GLynxel::sendAbsolute(const GPoint* points, size_t first) {
    if (UnitSize == 1)
        xlLinePathS16(fStream, pointOf(points[first]));
    else
        xlBezierPathS16(fStream, pointOf(points[first]), pointOf(points[first + 1]), pointOf(points[first + 2]));
}

// ---- scan lines ----

bool GLynxel::paintsOpaqueUnderTransparency() const {
    return (fBrushKind == 0 || fBrushKind == 2) && fTransparentRop == 1;
}

WORD GLynxel::beginScanlines(GGraphic*) {
    fScanlineBlock = 1;
    if (paintsOpaqueUnderTransparency())
        sendTxModes(0);
    xlOperator(fStream, XLOperator::BeginScan);
    return takeStatus();
}

// The first point holds the row in its y; each further point one run, from
// its x to the pixel before its y. Runs go as the gap after the previous
// run and a length; a run that overlaps the one before or ends before it
// starts cannot be said that way and is left out.
WORD GLynxel::writeScanline(GGraphic* graphic) {
    GPointListGraphic* line = lynxelPathsAsFigure(graphic);
    if (!line || line->pointCount() < 2)
        return takeStatus();
    fScanPairs.clear();
    const SHORT firstX = line->pointAt(1)->x;
    LONG previousEnd = firstX;
    for (DWORD i = 1; i < line->pointCount(); ++i) {
        const GPoint run = *line->pointAt(i);
        if (run.x < previousEnd || run.y < run.x)
            continue;
        fScanPairs.push_back(static_cast<uint16_t>(run.x - previousEnd));
        fScanPairs.push_back(static_cast<uint16_t>(run.y - run.x));
        previousEnd = run.y;
    }
    if (fScanPairs.empty() || firstX < 0 || line->pointAt(0)->y < 0)
        return takeStatus();
    xlScanLineRelHeader(fStream, static_cast<uint16_t>(line->pointAt(0)->y), static_cast<uint16_t>(firstX),
                        fScanPairs.size() / 2);
    xlRawUInt16Array(fStream, fScanPairs.data(), fScanPairs.size());
    return takeStatus();
}

WORD GLynxel::endScanlines(GGraphic*) {
    fScanlineBlock = 0;
    xlOperator(fStream, XLOperator::EndScan);
    if (paintsOpaqueUnderTransparency())
        sendTxModes(1);
    return takeStatus();
}
