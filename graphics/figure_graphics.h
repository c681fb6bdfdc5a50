// The members of the point-list family. Each adds its class number, the rule
// by which it takes its points, and the one stage handler it calls; each
// stores its class version after the shared point-list part. Two graphics
// compare equal only when they are of one class.
//
// Polylines and Béziers begin at their start point: the first point handed
// in becomes the start point and leaves the list. The "…To" graphics
// continue from the current point, so their start point stays unset.
#pragma once

#include "framework/core/stored_version.h"
#include "graphics/point_list_graphic.h"

class GRectangleGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GRectangleGraphic, GPointListGraphic, 659)

public:
    GRectangleGraphic() = default;
    /// No points; the rectangle is the bounding box.
    GRectangleGraphic(const GRect& rectangle, GGraphicBundle* bundle, const DWORD& objectId)
        : WithVersionOnly(rectangle, bundle, objectId) {}
    GRectangleGraphic(const GRectangleGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

class GEllipseGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GEllipseGraphic, GPointListGraphic, 655)

public:
    GEllipseGraphic() = default;
    /// No points; the ellipse's bounding rectangle is the box.
    GEllipseGraphic(const GRect& rectangle, LONG arcDirection, GGraphicBundle* bundle, const DWORD& objectId)
        : WithVersionOnly(rectangle, arcDirection, bundle, objectId) {}
    GEllipseGraphic(const GEllipseGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

/// A closed figure: it starts and ends at its last vertex.
class GPolygonGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GPolygonGraphic, GPointListGraphic, 657)

public:
    GPolygonGraphic() = default;
    /// Unless the last point equals the first, the graphic owns a list with
    /// the last point put in front.
    GPolygonGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId);
    GPolygonGraphic(const GPolygonGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;

private:
    void close();
};

class GPolyLineGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GPolyLineGraphic, GPointListGraphic, 658)

public:
    GPolyLineGraphic() = default;
    GPolyLineGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId);
    GPolyLineGraphic(const GPolyLineGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;

protected:
    bool countsStartPoint() const override { return true; }
};

/// Cubic curves: after the start point the points come in threes. The
/// in-polygon flag tells the PCL 5e writer how to draw it; it is copied but
/// not stored.
class GPolyBezierGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GPolyBezierGraphic, GPointListGraphic, 653)

public:
    GPolyBezierGraphic() = default;
    GPolyBezierGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId);
    GPolyBezierGraphic(const GPolyBezierGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;

    LONG inPolygon() const { return fInPolygon; }
    void setInPolygon(LONG inPolygon) { fInPolygon = inPolygon; }

protected:
    bool countsStartPoint() const override { return true; }

private:
    LONG fInPolygon = 0;
};

class GPolyLineToGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GPolyLineToGraphic, GPointListGraphic, 663)

public:
    GPolyLineToGraphic() = default;
    GPolyLineToGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId)
        : WithVersionOnly(points, bundle, objectId) {}
    GPolyLineToGraphic(const GPolyLineToGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

class GPolyBezierToGraphic : public WithVersionOnly<GPointListGraphic> {
    PD_PERSISTENT_CLASS(GPolyBezierToGraphic, GPointListGraphic, 662)

public:
    GPolyBezierToGraphic() = default;
    GPolyBezierToGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId)
        : WithVersionOnly(points, bundle, objectId) {}
    GPolyBezierToGraphic(const GPolyBezierToGraphic& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};
