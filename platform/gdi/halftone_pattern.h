// The engine's halftone: a 16 x 16 ordered-dither pattern laid from the
// halftone origin, each cell ranked 0 to 255: a grey turns as many cells
// white, lowest ranks first, as its share of 255 of the 256 cells.
#pragma once

#include "platform/gdi/ddi_types.h"

/// The one-bit pixel (1 white) of `grey` (0 to 255) at (x, y) of a
/// destination whose pattern starts at `origin`: 0 is always black and 255
/// always white.
ULONG halftonePixel(ULONG grey, LONG x, LONG y, POINTL origin);

/// The rank of the pattern's cell (column, row), each of 0 to 15: every
/// rank from 0 to 255 once.
ULONG halftoneRank(ULONG column, ULONG row);
