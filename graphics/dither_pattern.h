// The 16 x 16 one-bit halftone of a colour, which fills stand in for the
// colour while a brush colour is forced: a 0 bit shows the colour (palette
// entry 0, each channel at 255 kept, every other at 0), a 1 bit white. The
// darker the colour's darkest channel, the more bits are 0.
#pragma once

#include "graphics/bitmap.h"

class GRGBColor;

/// Fills `out` with the pattern of `colour` and answers it; an empty bitmap
/// without memory.
GBitmap& makeDitherPatternBitmap(GBitmap& out, const GRGBColor& colour);
