// A bitmap for a test: it owns a copy of the test's bytes, so the test's
// vector may go while the bitmap (or a graphic holding it) lives on.
#pragma once

#include "graphics/bitmap.h"

#include <cstring>
#include <vector>

class GPaletteTable;

/// `bits` as a bitmap `width` by `height` pixels of `depth` bits each; the
/// bitmap takes `palette` over.
inline GBitmap bitmapOf(const std::vector<BYTE>& bits, SHORT width, SHORT height, BYTE depth,
                        GPaletteTable* palette = nullptr) {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[bits.size()];
    std::memcpy(d.bits, bits.data(), bits.size());
    d.byteCount = static_cast<DWORD>(bits.size());
    d.bounds = GRect{0, 0, width, height};
    d.bitsPerPixel = depth;
    d.palette = palette;
    return GBitmap(d);
}
