// The placement of a glyph bitmap: where its origin lies in it, its rows
// (each `rowWidth` bits, a multiple of 32, the leftmost pixel in bit 7 of
// the first byte) and the glyph's advance.
#pragma once

#include "platform/win32/windows_types.h"

struct GGlyphBitmapMetrics {
    SHORT xOrigin = 0;
    SHORT yOrigin = 0;
    SHORT rowWidth = 0;  ///< bits
    SHORT rows = 0;
    SHORT glyphWidth = 0;
};
