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

constexpr std::array<HatchRows, 6> kHatchRows{{
    {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // horizontal
    {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},  // vertical
    {0x3F, 0x9F, 0xCF, 0xE7, 0xF3, 0xF9, 0xFC, 0x7E},  // forward diagonal
    {0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F, 0x7E},  // backward diagonal
    {0x27, 0x8F, 0x8F, 0x27, 0x72, 0xF8, 0xF8, 0x72},  // diagonal cross
    {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},  // cross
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
