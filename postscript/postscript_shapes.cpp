// The PostScript writer's shapes, paths and scanline runs. A shape drawn on
// its own starts a new path and paints it; inside a path it only adds to
// the path, which the path handler paints once at its end. Every shape
// works in device space.
#include "postscript/postscript.h"

#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"
#include "graphics/point_list_graphic.h"
#include "postscript/ps_emitter.h"

#include <utility>

namespace {

GPointListGraphic* postScriptShapesAsFigure(GGraphic* graphic) {
    return dynamic_cast<GPointListGraphic*>(graphic);
}

// The one line segment a path is made of, or null: a two-point line alone
// in the path, or alone in its one open sub-path.
const GPolyLineGraphic* soleSegment(const GPathGraphic& path) {
    const GGraphic* part = nullptr;
    DWORD parts = 0;
    path.forEachPart([&part, &parts](GGraphic* each) {
        part = each;
        ++parts;
    });
    if (parts != 1)
        return nullptr;
    if (part->isA() == GPathGraphic::kClassNumber) {
        const auto* sub = static_cast<const GPathGraphic*>(part);
        return sub->isClosed() ? nullptr : soleSegment(*sub);
    }
    if (part->isA() != GPolyLineGraphic::kClassNumber)
        return nullptr;
    const auto* line = static_cast<const GPolyLineGraphic*>(part);
    return line->pointCount() == 1 ? line : nullptr;
}

}  // namespace

inline void GPostScript::beginShape() {
    if (!isInPath())
        fEmitter->newPath();
}

inline void GPostScript::endShape() {
    if (!isInPath())
        fEmitter->paint();
}

// The procedures read the points from the job after the operator, so they
// go as plain numbers on the lines that follow.
inline void GPostScript::writePoints(const GPoint* points, DWORD count, bool curves) {
    if (curves)
        fEmitter->curves(static_cast<LONG>(count));
    else
        fEmitter->lines(static_cast<LONG>(count));
    fEmitter->writePointList(points, count);
}

// ---- figures in a box ----

WORD GPostScript::drawArc(GGraphic* graphic) {
    enterDeviceMode();
    if (GPointListGraphic* figure = postScriptShapesAsFigure(graphic)) {
        beginShape();
        fEmitter->arc(figure->boundingBox(), *figure->startPoint(), *figure->endPoint(),
                      figure->arcDirection() != 0 ? 1 : 0);
        endShape();
    }
    return takePendingStatus();
}

// The procedures draw chords and pies one way round; the other direction is
// the same figure from the end point.
WORD GPostScript::drawChordOrPie(GGraphic* graphic, bool pie) {
    enterDeviceMode();
    GPointListGraphic* figure = postScriptShapesAsFigure(graphic);
    if (!figure)
        return takePendingStatus();
    const GRect box = figure->boundingBox();
    GPoint first = *figure->startPoint(), second = *figure->endPoint();
    if (figure->arcDirection() == 0)
        std::swap(first, second);
    beginShape();
    if (pie)
        fEmitter->pie(box, first, second);
    else
        fEmitter->chord(box, first, second);
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takePendingStatus();
}

WORD GPostScript::drawChord(GGraphic* graphic) {
    return drawChordOrPie(graphic, false);
}

WORD GPostScript::drawPie(GGraphic* graphic) {
    return drawChordOrPie(graphic, true);
}

WORD GPostScript::handleEllipseGraphic(GEllipseGraphic* graphic) {
    enterDeviceMode();
    const GRect box = graphic->boundingBox();
    beginShape();
    fEmitter->ellipse(box);
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takePendingStatus();
}

// The painting rectangle paints by itself, so no paint follows it.
WORD GPostScript::handleRectangleGraphic(GRectangleGraphic* graphic) {
    enterDeviceMode();
    const GRect box = graphic->boundingBox();
    beginShape();
    fEmitter->rectangle(box.left, box.top, box.right, box.bottom, isInPath() ? 0 : 1);
    fCurrentPoint = {box.left, box.top};
    return takePendingStatus();
}

WORD GPostScript::drawRoundRectangle(GGraphic* graphic) {
    enterDeviceMode();
    GPointListGraphic* figure = postScriptShapesAsFigure(graphic);
    if (!figure)
        return takePendingStatus();
    const GRect box = figure->boundingBox();
    const GPoint corner = *figure->cornerSize();
    beginShape();
    fEmitter->roundRectangle(box, corner.x, corner.y);
    endShape();
    fCurrentPoint = {box.left, box.top};
    return takePendingStatus();
}

// ---- lines and curves ----

WORD GPostScript::handlePolygonGraphic(GPolygonGraphic* graphic) {
    enterDeviceMode();
    beginShape();
    const DWORD count = graphic->pointCount();
    if (count == 0)
        return takePendingStatus();
    fCurrentPoint = *graphic->pointAt(0);
    fEmitter->moveTo(fCurrentPoint.x, fCurrentPoint.y);
    writePoints(graphic->pointAt(0), count, false);
    fCurrentPoint = *graphic->pointAt(count - 1);
    fEmitter->closePath();
    endShape();
    return takePendingStatus();
}

WORD GPostScript::handlePolyLineGraphic(GPolyLineGraphic* graphic) {
    enterDeviceMode();
    if (!isInPath() && graphic->pointCount() == 1)
        return drawSegment(*graphic);
    beginShape();
    fCurrentPoint = *graphic->startPoint();
    fEmitter->moveTo(fCurrentPoint.x, fCurrentPoint.y);
    if (const DWORD count = graphic->pointCount()) {
        writePoints(graphic->pointAt(0), count, false);
        fCurrentPoint = *graphic->pointAt(count - 1);
    }
    endShape();
    return takePendingStatus();
}

WORD GPostScript::handlePolyLineToGraphic(GPolyLineToGraphic* graphic) {
    enterDeviceMode();
    const DWORD count = graphic->pointCount();
    if (count == 0)
        return takePendingStatus();
    writePoints(graphic->pointAt(0), count, false);
    fCurrentPoint = *graphic->pointAt(count - 1);
    endShape();
    return takePendingStatus();
}

// A figure that comes back to where it started is closed, so its corner
// joins instead of ending in two caps.
WORD GPostScript::handlePolyBezierGraphic(GPolyBezierGraphic* graphic) {
    enterDeviceMode();
    beginShape();
    if (graphic->bezierCount() > 0) {
        const GPoint start = *graphic->startPoint();
        fCurrentPoint = start;
        fEmitter->moveTo(start.x, start.y);
        const DWORD count = graphic->bezierCount() * 3;
        writePoints(graphic->pointAt(0), count, true);
        fCurrentPoint = *graphic->pointAt(count - 1);
        if (fCurrentPoint == start)
            fEmitter->closePath();
    }
    endShape();
    return takePendingStatus();
}

// Points past the last whole curve of three are not sent.
WORD GPostScript::handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) {
    enterDeviceMode();
    const DWORD count = graphic->bezierCount() * 3;
    if (count == 0)
        return takePendingStatus();
    writePoints(graphic->pointAt(0), count, true);
    fCurrentPoint = *graphic->pointAt(count - 1);
    endShape();
    return takePendingStatus();
}

inline WORD GPostScript::drawSegment(const GPolyLineGraphic& line) {
    fEmitter->segment(*line.startPoint(), *line.pointAt(0));
    fCurrentPoint = *line.pointAt(0);
    return takePendingStatus();
}

WORD GPostScript::handlePathGraphic(GPathGraphic* path) {
    enterDeviceMode();
    if (!isInPath() && !isBuildingClipPath())
        if (const GPolyLineGraphic* line = soleSegment(*path))
            return drawSegment(*line);
    beginShape();
    ++fPathDepth;
    path->forEachPart([this](GGraphic* part) { part->dispatchTo(this); });
    --fPathDepth;
    if (isInPath()) {
        if (path->isClosed())
            fEmitter->closePath();
    } else if (!isBuildingClipPath()) {
        fEmitter->paint();
    }
    return takePendingStatus();
}

// ---- scanline runs ----

WORD GPostScript::beginScanlines(GGraphic*) {
    fScanlineBlock = 1;
    fEmitter->beginScanlineBlock();
    return takePendingStatus();
}

// The first point holds the row in its y; each further point one run from
// its x to its y. Runs go as the gap after the previous run and a length.
WORD GPostScript::writeScanline(GGraphic* graphic) {
    GPointListGraphic* line = postScriptShapesAsFigure(graphic);
    if (!line || line->pointCount() < 2)
        return takePendingStatus();
    const DWORD runs = line->pointCount() - 1;
    fEmitter->scanline(line->pointAt(0)->y, line->pointAt(1)->x, static_cast<LONG>(runs));
    LONG previousEnd = line->pointAt(1)->x;
    for (DWORD i = 1; i <= runs; ++i) {
        const GPoint run = *line->pointAt(i);
        fEmitter->writeInt(run.x - previousEnd);
        fEmitter->writeInt(LONG{run.y} - run.x);
        previousEnd = run.y;
    }
    fEmitter->writeText("\r\n");
    return takePendingStatus();
}

WORD GPostScript::endScanlines(GGraphic*) {
    fScanlineBlock = 0;
    fEmitter->endScanlineBlock();
    return takePendingStatus();
}
