// Where a page's content lands on the paper or sheet that prints it, built
// from the content outward: a scale, moves in the content's own units, a
// centring slack, a quarter turn, moves in whole device units. The steps
// compose into one value, and the rounding to whole device units happens
// in one place: a move that comes out of the scale keeps its fraction
// until `round` (or `transform`) cuts it toward zero, as one number per
// axis; a whole move is added after, exactly. The filters differ only in
// where they round: a layout cell rounds the centred, scaled page once;
// a fit rounds each scaled length on its own.
#pragma once

#include "graphics/transform_attribute.h"

class GMedia;

class GPlacement {
public:
    /// No scale, no move, no turn.
    GPlacement() = default;
    /// Scales the content by `scale` about its origin.
    explicit GPlacement(real scale) : fScale(scale) {}

    real scale() const { return fScale; }
    /// A length of the content in device units once scaled, cut toward zero.
    LONG scaled(LONG length) const;
    /// Half of what is left of `room` once a content length is scaled into
    /// it: the move that centres the length.
    real slack(LONG room, LONG length) const;

    /// Moves the content by (x, y) of its own units, before the scale: the
    /// scaled move keeps its fraction.
    GPlacement& moveContent(LONG x, LONG y);
    /// Moves by a fraction of device units, kept until the rounding.
    GPlacement& shift(real x, real y);
    /// Cuts the fraction toward zero into the whole move.
    GPlacement& round();
    /// Turns everything placed so far by `degrees` about the origin; an
    /// angle that is no quarter turn is carried to the transform but moves
    /// nothing.
    GPlacement& turn(LONG degrees);
    /// Moves by whole device units.
    GPlacement& move(LONG x, LONG y);

    /// The rotation, the whole move plus the fraction cut toward zero (in
    /// 16 bits) and the scale on both axes.
    GTransformAttribute transform() const;

private:
    real fScale = 1.0F;
    LONG fRotation = 0;
    LONG fX = 0;
    LONG fY = 0;
    real fFractionX = 0.0F;
    real fFractionY = 0.0F;
};

/// A paper and the area on it that takes a page (device units).
struct GPlacementArea {
    LONG paperWidth = 0;
    LONG paperHeight = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
};

/// The printable area of `media` on its paper.
GPlacementArea printableAreaOf(const GMedia& media);

/// Scales the area of `page` to fill `target` along the axis that decides
/// (the one whose ratio is the smaller) and sets it at the target's
/// origin; along the other axis it moves by half the paper's slack, never
/// past the target area. Both areas must have a size.
GPlacement fitArea(const GPlacementArea& target, const GPlacementArea& page);
