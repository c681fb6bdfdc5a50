// Paints runs of pixels of one row with a brush and a raster operation of
// pattern and destination, only inside the drawable area: what fills,
// strokes, paints and glyphs come down to.
#pragma once

#include "platform/gdi/brush_pattern.h"
#include "platform/gdi/surface_pixels.h"

#include <optional>
#include <vector>

class SpanFiller {
public:
    /// Paints on `surface` (borrowed) with `brush` (borrowed) inside `area`
    /// (rectangles inside the bitmap, none overlapping).
    SpanFiller(const SURFOBJ& surface, std::vector<RECTL> area, const BrushPattern& brush, BYTE rop3);

    /// The pixels from `left` up to `right` (excluded) of row `y`.
    void fill(LONG y, LONG left, LONG right);
    /// The smallest rectangle holding the area (empty for none).
    const RECTL& bounds() const { return fBounds; }

private:
    SurfacePixels fPixels;
    std::vector<RECTL> fArea;
    const BrushPattern& fBrush;
    BYTE fRop3;
    RECTL fBounds{0, 0, 0, 0};
};

/// The filler of an engine drawing call on `pso` inside `pco` with `pbo`
/// (read into `brush`, which must outlive the filler) anchored at
/// `brushOrigin`; nullopt for a surface that is no engine bitmap, a brush
/// the engine cannot read, an invalid MIX or a clip of unknown complexity.
std::optional<SpanFiller> spanFillerFor(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, const POINTL* brushOrigin,
                                        MIX mix, BrushPattern& brush);
