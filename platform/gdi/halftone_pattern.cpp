#include "platform/gdi/halftone_pattern.h"

#include <algorithm>
#include <cstdint>

// The cells of a recursive (Bayer) ordered dither: each 2 x 2 block holds
// its four levels at the corners farthest apart, so every grey spreads its
// white cells evenly.
ULONG halftoneRank(ULONG column, ULONG row) {
    ULONG rank = 0;
    for (ULONG bit = 0; bit < 4; ++bit) {
        const ULONG shift = 2 * (3 - bit);
        rank |= ((column ^ row) >> bit & 1) << (shift + 1) | (row >> bit & 1) << shift;
    }
    return rank;
}

ULONG halftonePixel(ULONG grey, LONG x, LONG y, POINTL origin) {
    const auto column = static_cast<ULONG>((std::int64_t{x} - origin.x) & 15);
    const auto row = static_cast<ULONG>((std::int64_t{y} - origin.y) & 15);
    const ULONG whiteCells = (std::min<ULONG>(grey, 255) * 256 + 127) / 255;
    return halftoneRank(column, row) < whiteCells ? 1 : 0;
}
