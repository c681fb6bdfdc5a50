/*
 * Turns a brush into pixel values for one destination depth, then answers them by coordinate.
 * `load` must succeed before `at` is used: it leaves either one value in `fSolid` with `fCells`
 * empty, or a row-major tile in `fCells`. `at` subtracts the origin, wraps into the tile and
 * passes the stored value through `deviceValue`, because tile entries may still be colour words
 * wider than the destination pixel.
 */
#include "platform/gdi/brush_pattern.h"

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/colour_translation.h"
#include "platform/gdi/halftone_pattern.h"
#include "platform/gdi/surface_pixels.h"
#include "platform/gdi/surfaces.h"

#include <algorithm>

namespace {

constexpr LONG kHatchSize = 8;
constexpr LONG kHalftoneSize = 16;
/// A pattern larger than this is refused: the engine keeps a copy of it.
constexpr std::int64_t kMaxPatternPixels = 1 << 20;

/// Whether the hatch style draws its line through the cell (x, y).
bool onHatch(ULONG style, LONG x, LONG y) {
    // In the 8 x 8 tile the straight lines run along row or column 4, and the backward diagonal
    // takes cells whose coordinates add up to 7, such as (0, 7).
    const bool horizontal = y == kHatchSize / 2;
    const bool vertical = x == kHatchSize / 2;
    const bool forward = x == y;
    const bool backward = x + y == kHatchSize - 1;
    switch (style) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
    }
}


}  // namespace

// A pattern of the destination's depth holds its pixels; another depth's
// pixels become the destination's through their colours.
ULONG BrushPattern::patternPixel(const SurfacePixels& pattern, ULONG value) const {
    if (pattern.depth() == fDepth)
        return value;
    // For example, 0x80 in an 8-bit pattern reads as 0x808080 and becomes 8 on a 4-bit
    // destination.
    return colourToPixel(ColourTranslation(nullptr, pattern.depth(), fDepth).toColour(value), fDepth);
}

bool BrushPattern::load(BRUSHOBJ* pbo, const POINTL* origin, ULONG depth, LONG cell) {
    BrushContents contents;
    if (!engineBrushContents(pbo, &contents))
        return false;
    fDepth = depth;
    // Shifting a 32-bit value by 32 is undefined, so depths from 24 up get a fixed mask; depth 4
    // gives 0xF.
    fMask = depth >= 24 ? 0xFFFFFFu : (1u << depth) - 1;
    fOrigin = origin ? *origin : POINTL{0, 0};
    // An object may be loaded again, and `at` takes an empty tile to mean a solid brush.
    fCells.clear();
    fCell = 1;
    if (contents.solidColor != kNotSolid) {
        fSolid = contents.solidColor & 0xFFFFFF;
        if (fSolid <= fMask)
            return true;
        // A colour that is no pixel is the same everywhere except on one bit,
        // where its halftone repeats every 16 pixels from the origin.
        if (depth != 1) {
            fSolid = colourToPixel(fSolid, depth);
            return true;
        }
        fWidth = fHeight = kHalftoneSize;
        // Laid from (0, 0) because `at` already subtracts `fOrigin`; using the origin here too
        // would shift the halftone twice.
        for (LONG y = 0; y < kHalftoneSize; ++y) {
            for (LONG x = 0; x < kHalftoneSize; ++x)
                fCells.push_back(halftonePixel(luminanceOf(fSolid), x, y, POINTL{0, 0}));
        }
        return true;
    }
    const ULONG colours[2] = {contents.colors[0] & 0xFFFFFF, contents.colors[1] & 0xFFFFFF};
    if (contents.hatch != HS_PATTERN) {
        if (contents.hatch > HS_DIAGCROSS)
            return false;
        fCell = std::max<LONG>(cell, 1);
        fWidth = fHeight = kHatchSize;
        for (LONG y = 0; y < kHatchSize; ++y) {
            for (LONG x = 0; x < kHatchSize; ++x)
                fCells.push_back(colours[onHatch(contents.hatch, x, y) ? 0 : 1]);
        }
        return true;
    }
    if (!isEngineBitmap(contents.pattern))
        return false;
    const SurfacePixels pattern(*contents.pattern);
    // Multiplied in 64 bits so that large sides cannot overflow before the comparison; 1024 x 1024
    // just passes.
    if (std::int64_t{pattern.width()} * pattern.height() > kMaxPatternPixels)
        return false;
    fCell = std::max<LONG>(cell, 1);
    fWidth = pattern.width();
    fHeight = pattern.height();
    for (LONG y = 0; y < fHeight; ++y) {
        for (LONG x = 0; x < fWidth; ++x) {
            const ULONG value = pattern.get(x, y);
            fCells.push_back(pattern.depth() == 1 ? colours[value] : patternPixel(pattern, value));
        }
    }
    return true;
}

ULONG BrushPattern::deviceValue(ULONG colour, LONG x, LONG y) const {
    if (colour <= fMask)
        return colour;
    // Halftoned by destination pixel rather than by tile cell, so a cell enlarged by `fCell` still
    // shows a dither instead of one flat bit.
    if (fDepth == 1)
        return halftonePixel(luminanceOf(colour), x, y, fOrigin);
    return colourToPixel(colour, fDepth);
}

LONG BrushPattern::patternIndex(std::int64_t offset, LONG size) const {
    const std::int64_t period = std::int64_t{size} * fCell;
    // The remainder keeps the sign of the offset, so pixels left of or above the origin need one
    // period added. With size 8 and cell 2 the period is 16: offset -1 becomes 15, which falls in
    // pattern pixel 7.
    std::int64_t place = offset % period;
    if (place < 0)
        place += period;
    return static_cast<LONG>(place / fCell);
}

ULONG BrushPattern::at(LONG x, LONG y) const {
    if (fCells.empty())
        return fSolid;
    const LONG column = patternIndex(std::int64_t{x} - fOrigin.x, fWidth);
    const LONG row = patternIndex(std::int64_t{y} - fOrigin.y, fHeight);
    return deviceValue(fCells[static_cast<size_t>(row) * static_cast<size_t>(fWidth) + static_cast<size_t>(column)],
                       x, y);
}
