// A brush as the engine paints it on its own bitmaps: one colour, or a
// pattern repeated across the bitmap from the brush origin. Colours are
// taken in the destination's format (the low bits of a palette index, or
// the colour word), as a driver hands them on.
#pragma once

#include "platform/gdi/drawing_objects.h"

#include <vector>

class BrushPattern {
public:
    /// Reads `pbo` for a destination of `depth` bits, its pattern anchored
    /// at `origin` (null: 0, 0). FALSE for a brush the engine cannot read:
    /// null, a driver's own pattern, or a pattern that is no engine bitmap.
    bool load(BRUSHOBJ* pbo, const POINTL* origin, ULONG depth);

    bool isSolid() const { return fCells.empty(); }
    /// The brush's pixel at (x, y) of the destination.
    ULONG at(LONG x, LONG y) const;

private:
    ULONG fSolid = 0;
    std::vector<ULONG> fCells;
    LONG fWidth = 0;
    LONG fHeight = 0;
    POINTL fOrigin{0, 0};
};
