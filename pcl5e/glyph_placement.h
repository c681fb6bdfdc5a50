// Where a glyph's ink lies against an area the PCL 5e writer prints
// characters in. Both are half-open rectangles: a right or bottom edge is
// the first column or row past them.
#pragma once

#include "graphics/geometry.h"

enum class GlyphPlacement {
    kInside,   ///< the ink lies wholly inside the area
    kAcross,   ///< the area's edge cuts the ink
    kOutside,  ///< no ink lies inside the area
};

inline GlyphPlacement glyphPlacement(const GRect& ink, const GRect& area) {
    if (ink.right <= area.left || ink.left >= area.right || ink.bottom <= area.top || ink.top >= area.bottom)
        return GlyphPlacement::kOutside;
    const bool inside =
        ink.left >= area.left && ink.right <= area.right && ink.top >= area.top && ink.bottom <= area.bottom;
    return inside ? GlyphPlacement::kInside : GlyphPlacement::kAcross;
}
