// The eight-by-eight one-bit bitmaps of the hatch brushes. A row is one
// byte, top row first, its most significant bit leftmost; a 0 bit takes the
// foreground colour (palette entry 0), a 1 bit the background (entry 1).
//
// A hatch pattern answers the bitmap's class number, so every search for a
// bitmap finds it; it is stored under a number of its own so that it comes
// back as a hatch pattern, and a stored bitmap comes back as a bitmap.
#pragma once

#include "framework/core/stored_version.h"
#include "graphics/bitmap.h"

class GRGBColor;

class GHatchPattern : public WithVersionOnly<GBitmap> {
    PD_PERSISTENT_CLASS(GHatchPattern, GBitmap, 551)

public:
    static constexpr RWClassID kStoredClassNumber = 1551;
    /// The index of the cross, which any unknown index draws as well.
    static constexpr int kCross = 5;

    GHatchPattern() = default;
    /// The pattern of `index` with the palette (foreground, background).
    GHatchPattern(int index, const GRGBColor& foreground, const GRGBColor& background);
    GHatchPattern(const GHatchPattern& other) = default;

    RWClassID storedClassId() const override { return kStoredClassNumber; }
};
