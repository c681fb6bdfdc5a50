/*
 * Passes each figure to the handler for its class and settles the point lists of new figures.
 * Polygons are closed, and polylines and Bezier curves have their first point moved to the start,
 * in the constructors that take points. Dispatch changes nothing, so a handler gets the list as
 * construction left it.
 */
#include "graphics/figure_graphics.h"

#include "framework/settings/peripheral_handlers.h"

#include <algorithm>
#include <new>

WORD GRectangleGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleRectangleGraphic(this);
}

WORD GEllipseGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleEllipseGraphic(this);
}

GPolygonGraphic::GPolygonGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle,
                                 const DWORD& objectId)
    : WithVersionOnly(points, bundle, objectId) {
    // Runs in the body because the base must hold the points before they can be closed.
    close();
}

// The figure starts at its last vertex and ends there, so the writers draw
// the closing edge without a close command. Without memory for the longer
// list the polygon keeps the points it was given.
void GPolygonGraphic::close() {
    const DWORD count = pointCount();
    // The zero test comes first, as `count - 1` would wrap round for an empty list. A single point
    // equals itself and stays as it is.
    if (count == 0 || *pointAt(0) == *pointAt(count - 1))
        return;
    auto* closed = new (std::nothrow) GPoint[count + 1];
    if (!closed)
        return;
    // A triangle A, B, C becomes C, A, B, C.
    closed[0] = *pointAt(count - 1);
    std::copy(pointAt(0), pointAt(0) + count, closed + 1);
    // Comes last, since the copy above still reads the old list through `pointAt`.
    adoptPoints(closed, count + 1);
}

WORD GPolygonGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePolygonGraphic(this);
}

GPolyLineGraphic::GPolyLineGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle,
                                   const DWORD& objectId)
    : WithVersionOnly(points, bundle, objectId) {
    moveFirstPointToStart();
}

WORD GPolyLineGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePolyLineGraphic(this);
}

GPolyBezierGraphic::GPolyBezierGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle,
                                       const DWORD& objectId)
    : WithVersionOnly(points, bundle, objectId) {
    moveFirstPointToStart();
}

WORD GPolyBezierGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePolyBezierGraphic(this);
}

WORD GPolyLineToGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePolyLineToGraphic(this);
}

WORD GPolyBezierToGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePolyBezierToGraphic(this);
}
