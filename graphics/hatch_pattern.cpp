#include "graphics/hatch_pattern.h"

#include "graphics/bitmap_description.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace {

using HatchRows = std::array<BYTE, 8>;

// Lines one pixel wide, the straight ones through the cell's fifth row or
// column, the diagonals corner to corner: the hatches the engine paints
// from the same brush origin, so that a hatch printed as a pattern lies on
// the engine's drawing of it.
constexpr std::array<HatchRows, 6> kHatchRows{{
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},  // horizontal
    {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7},  // vertical
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},  // forward diagonal
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},  // backward diagonal
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},  // diagonal cross
    {0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0xF7, 0xF7, 0xF7},  // cross
}};

const HatchRows& rowsOf(int index) {
    return index >= 0 && index < GHatchPattern::kCross ? kHatchRows[static_cast<size_t>(index)]
                                                        : kHatchRows[GHatchPattern::kCross];
}

// The bitmap takes over the palette and the bits; without memory for either
// the pattern is an empty bitmap.
GBitmapDescription hatchDescription(int index, const GRGBColor& foreground, const GRGBColor& background) {
    GBitmapDescription description;
    const GColor* colors[] = {&foreground, &background};
    std::unique_ptr<GPaletteTable> palette(new (std::nothrow) GPaletteTable(colors));
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[8]);
    if (!palette || !bits)
        return description;
    std::ranges::copy(rowsOf(index), bits.get());
    description.owned = 1;
    description.bits = bits.release();
    description.byteCount = 8;
    description.bounds = GRect{0, 0, 8, 8};
    description.bitsPerPixel = 1;
    description.planes = 1;
    description.palette = palette.release();
    return description;
}

}  // namespace

GHatchPattern::GHatchPattern(int index, const GRGBColor& foreground, const GRGBColor& background)
    : WithVersionOnly(hatchDescription(index, foreground, background)) {}
