// The record by which a bitmap is described when it is made: where its
// pixel bits are, who frees them, and how they are laid out.
#pragma once

#include "graphics/geometry.h"
#include "platform/win32/windows_types.h"

class GPaletteTable;

/// Pixel data kinds of a bitmap.
enum GBitmapCompression : LONG {
    kPlainRows = 0,
    kRunLength4 = 1,      // decoded when the bitmap is made
    kRunLength8 = 2,      // decoded when the bitmap is made
    kLZWPayload = 3,      // kept; writers expand it before sending
};

struct GBitmapDescription {
    LONG owned = 0;        // 1: the bitmap frees the bits (new[]) when it goes
    BYTE* bits = nullptr;
    DWORD byteCount = 0;
    BYTE rowAlignment = 1; // a row's stride is a multiple of this
    GRect bounds;
    BYTE bitsPerPixel = 0; // 1, 4, 8, 16, 24 or 32
    BYTE planes = 1;
    LONG colorOrder = 0;   // 1: a 24-bit pixel is R, G, B; else B, G, R
    LONG compression = kPlainRows;
    GPaletteTable* palette = nullptr;  // the bitmap takes it over
    LONG bottomUp = 0;     // 1: row 0 is stored last
    LONG masksGiven = 0;   // 1: the masks describe 16- and 32-bit pixels
    DWORD redMask = 0;
    DWORD greenMask = 0;
    DWORD blueMask = 0;
    WORD segmentStep = 0;
    WORD rowsPerSegment = 0;
    LONG extra = 0;
};
