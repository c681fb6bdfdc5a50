// The run-length encodings of 4- and 8-bit bitmaps as applications hand
// them over: pairs of a count and a pixel (two alternating pixels in the
// 4-bit form), or after a zero count an escape: 0 ends the row, 1 the
// bitmap, 2 moves right and up by the next two bytes, 3 and more start
// that many literal pixels padded to a 16-bit boundary. Rows run from the
// bottom up.
#pragma once

#include "platform/gdi/ddi_types.h"

#include <cstddef>
#include <span>
#include <vector>

/// The palette indices of the encoded bitmap, one byte a pixel, bottom row
/// first (pixels skipped by an escape stay 0); empty when the bits end
/// before the end-of-bitmap escape, or a run or move passes the row's or
/// the bitmap's end.
std::vector<BYTE> expandRunLengthBits(std::span<const BYTE> bits, bool fourBit, LONG width, LONG height);
