// The common base of the vector figures: rectangles, ellipses, polygons,
// polylines and cubic Béziers, alone or as the segments of a path. It holds
// the figure's points, its start, end and corner points, an arc direction
// and a cached bounding box, in one stored form the whole family shares.
//
// Points: handed over in a `GArrayHolder`. When its flag asks for a copy the
// graphic owns a copy; otherwise it refers to the caller's array, which must
// outlive the drawing call, until `makeSelfContained` copies it. A failed
// copy leaves the graphic referring to the caller's array. A copy of a few
// points (a line's two) lives in the graphic itself: a page of lines makes
// thousands, and each would otherwise cost an allocation.
//
// A copy keeps the source's object id and shares its bundle; it copies the
// points the source owned and refers to the ones the source referred to.
#pragma once

#include "graphics/array_holder.h"
#include "graphics/geometry.h"
#include "graphics/graphic.h"

#include <array>

class GPointListGraphic : public GGraphic {
    PD_ABSTRACT_CLASS(GPointListGraphic, GGraphic, 651)

public:
    static constexpr LONG kDefaultArcDirection = 2;

    GPointListGraphic();
    /// No points; `box` is the bounding box.
    GPointListGraphic(const GRect& box, GGraphicBundle* bundle, const DWORD& objectId);
    GPointListGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle, const DWORD& objectId);
    /// The points, with `box` as the bounding box.
    GPointListGraphic(const GRect& box, const GArrayHolder<GPoint>& points, GGraphicBundle* bundle,
                      const DWORD& objectId);
    GPointListGraphic(const GRect& box, const GArrayHolder<GPoint>& points, LONG arcDirection,
                      GGraphicBundle* bundle, const DWORD& objectId);
    GPointListGraphic(const GRect& box, LONG arcDirection, GGraphicBundle* bundle, const DWORD& objectId);
    GPointListGraphic(const GPointListGraphic& other);
    GPointListGraphic& operator=(const GPointListGraphic&) = delete;
    ~GPointListGraphic() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// Copies referred-to points into storage the graphic owns.
    void makeSelfContained() override;

    /// The bounds of the figure, computed from the points when not yet
    /// valid. With too few points to span a box the stored box stays (a
    /// rectangle's or an ellipse's, or (0, 0, 0, 0)).
    virtual GRect boundingBox();

    const GPoint* startPoint() const { return &fStart; }
    const GPoint* endPoint() const { return &fEnd; }
    const GPoint* cornerSize() const { return &fCorner; }
    void setStartPoint(const GPoint& point) { fStart = point; }
    void setEndPoint(const GPoint& point) { fEnd = point; }
    void setCornerSize(const GPoint& size) { fCorner = size; }
    LONG arcDirection() const { return fArcDirection; }
    void setArcDirection(LONG direction) { fArcDirection = direction; }

    DWORD pointCount() const { return fPoints.fCount; }
    /// The points of a cubic curve come in threes after the start point.
    DWORD bezierCount() const { return fPoints.fCount / 3; }
    /// Unchecked: callers stay below `pointCount`.
    const GPoint* pointAt(DWORD index) const { return fPoints.fData + index; }
    const GArrayHolder<GPoint>* pointArray() const { return &fPoints; }
    /// Frees owned points and takes the new ones as the constructor does;
    /// the box is computed again when next asked for.
    void setPoints(const GArrayHolder<GPoint>& points);

protected:
    /// Whether the start point is a point of the figure (a polyline's or a
    /// curve's move-to). Others leave it unset, so it must not stretch the
    /// box to the origin.
    virtual bool countsStartPoint() const { return false; }
    /// Makes the first point the start point and drops it from the list.
    void moveFirstPointToStart();
    /// Lets the graphic own `storage` of `count` points in place of its own.
    void adoptPoints(GPoint* storage, DWORD count);

private:
    static constexpr size_t kInlinePoints = 2;

    void takePoints(const GArrayHolder<GPoint>& points);
    /// `takePoints` for a list that holds none yet (a new graphic's).
    void holdPoints(const GArrayHolder<GPoint>& points);
    /// Frees owned points kept apart and leaves the list empty.
    void releasePoints();
    void computeBox();

    LONG fArcDirection = kDefaultArcDirection;
    GArrayHolder<GPoint> fPoints;
    std::array<GPoint, kInlinePoints> fInlinePoints{};
    LONG fBoxValid = 0;
    GRect fBox;
    GPoint fStart;
    GPoint fEnd;
    GPoint fCorner;
};
