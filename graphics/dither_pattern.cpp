/*
 * Turns a colour into a small ordered-dither bitmap by comparing its darkness with a fixed
 * threshold table. The bits and the two-entry palette are allocated first and checked together,
 * then the bits are filled, and both are handed to the bitmap through its description record.
 */
#include "graphics/dither_pattern.h"

#include "graphics/bitmap_description.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Indexed by row, then column. The entries run from 1 to 255, so darkness 0 clears no bit and
// darkness 255 clears them all.
constexpr BYTE kThresholds[16][16] = {
    {205, 255, 228, 171, 54, 4, 28, 82, 203, 255, 226, 169, 52, 3, 25, 81},
    {153, 220, 212, 126, 96, 37, 45, 118, 151, 218, 210, 124, 94, 34, 43, 116},
    {97, 62, 70, 104, 136, 181, 173, 127, 99, 65, 72, 106, 139, 185, 176, 131},
    {55, 5, 11, 83, 190, 240, 229, 154, 58, 7, 14, 86, 193, 244, 233, 158},
    {46, 1, 20, 77, 198, 252, 221, 163, 50, 2, 23, 79, 201, 255, 224, 167},
    {90, 29, 38, 111, 145, 213, 206, 119, 92, 32, 41, 114, 148, 216, 209, 122},
    {140, 186, 177, 132, 100, 66, 73, 107, 143, 188, 179, 134, 102, 68, 75, 109},
    {194, 246, 234, 159, 59, 8, 15, 87, 196, 249, 237, 161, 61, 10, 18, 88},
    {202, 255, 225, 168, 51, 2, 24, 80, 204, 255, 227, 170, 53, 3, 26, 82},
    {150, 217, 210, 123, 93, 33, 42, 115, 152, 219, 211, 125, 95, 36, 44, 117},
    {98, 64, 71, 106, 138, 184, 175, 129, 98, 63, 71, 105, 137, 183, 174, 128},
    {57, 6, 13, 85, 192, 242, 232, 157, 56, 5, 12, 84, 191, 241, 231, 155},
    {49, 1, 22, 78, 200, 255, 223, 166, 48, 1, 21, 77, 199, 254, 222, 165},
    {92, 31, 40, 113, 147, 215, 208, 121, 91, 30, 39, 112, 146, 214, 207, 120},
    {144, 189, 180, 135, 103, 69, 76, 110, 142, 187, 178, 133, 101, 67, 74, 108},
    {197, 251, 238, 162, 62, 11, 19, 89, 195, 247, 235, 160, 60, 9, 17, 87},
};

BYTE fullOrNothing(BYTE channel) {
    return channel == 255 ? 255 : 0;
}

}  // namespace

GBitmap& makeDitherPatternBitmap(GBitmap& out, const GRGBColor& colour) {
    // The smallest channel decides: 255, 200, 200 gives darkness 55 and, with the channels cut to
    // 255 or 0, a pure red ink.
    const int darkness = 255 - std::min({colour.red(), colour.green(), colour.blue()});
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[32]);
    const GRGBColor ink(fullOrNothing(colour.red()), fullOrNothing(colour.green()), fullOrNothing(colour.blue()), 255);
    const GRGBColor white(255, 255, 255, 255);
    const GColor* colors[] = {&ink, &white};
    std::unique_ptr<GPaletteTable> palette(new (std::nothrow) GPaletteTable(colors));
    // Whichever allocation succeeded is freed by its smart pointer on return.
    if (!bits || !palette) {
        out = GBitmap();
        return out;
    }
    std::fill_n(bits.get(), 32, BYTE{0xFF});
    for (int n = 0; n < 256; ++n) {
        // The leftmost pixel is the high bit. At darkness 55, row 0 clears columns 4 to 6 and 12
        // to 14, so both its bytes become 0xF1.
        if (kThresholds[n / 16][n % 16] <= darkness)
            bits[n / 8] &= static_cast<BYTE>(~(0x80 >> (n % 8)));
    }
    GBitmapDescription description;
    description.owned = 1;
    // Released because the owned flag makes the bitmap free the bits; keeping them here too would
    // free them twice.
    description.bits = bits.release();
    description.byteCount = 32;
    description.bounds = GRect{0, 0, 16, 16};
    description.bitsPerPixel = 1;
    description.palette = palette.release();
    out = GBitmap(description);
    return out;
}
