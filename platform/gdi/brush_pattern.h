// A brush as the engine paints it on its own bitmaps: one colour, or a
// pattern repeated across the bitmap from the brush origin. A colour that
// fits the destination's pixel is taken as that pixel (a palette index, or
// the colour word at 24 and 32 bits), as the engine hands a driver colours
// of its own palette. A wider colour word is 0x00RRGGBB, what a caller
// whose device palette is RGB hands on: it becomes the grey of its
// luminance, and on a one-bit bitmap the halftone of that grey laid from
// the brush origin, as the engine realises a colour for a monochrome
// device.
#pragma once

#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_pixels.h"

#include <cstdint>
#include <vector>

class BrushPattern {
public:
    /// Reads `pbo` for a destination of `depth` bits, its pattern anchored
    /// at `origin` (null: 0, 0), each pixel of a hatch or pattern covering
    /// `cell` x `cell` destination pixels (below 1 counts as 1). FALSE for
    /// a brush the engine cannot read: null, a driver's own pattern, or a
    /// pattern that is no engine bitmap.
    bool load(BRUSHOBJ* pbo, const POINTL* origin, ULONG depth, LONG cell = 1);

    /// The brush's pixel at (x, y) of the destination.
    ULONG at(LONG x, LONG y) const;

private:
    ULONG deviceValue(ULONG colour, LONG x, LONG y) const;
    ULONG patternPixel(const SurfacePixels& pattern, ULONG value) const;
    /// The pattern pixel a destination coordinate falls in, along an axis
    /// of `size` pattern pixels.
    LONG patternIndex(std::int64_t offset, LONG size) const;

    ULONG fDepth = 1;
    ULONG fMask = 1;
    ULONG fSolid = 0;
    std::vector<ULONG> fCells;
    LONG fWidth = 0;
    LONG fHeight = 0;
    LONG fCell = 1;
    POINTL fOrigin{0, 0};
};
