#pragma once

// One TrueType glyph's outline, read from its `glyf` data (simple contours,
// or composite components placed by offset or by matching points, through
// their 2x2 scales), filled on a grey page as a printer's rasteriser fills
// it: nonzero winding, a pixel is ink when its centre lies inside.

#include "tests/support/grey_page.h"

#include <cstdint>
#include <functional>
#include <span>

/// Font units (y up) to device pixels (y down):
/// (a x + c y + e, b x + d y + f).
struct GlyphToDevice {
    double a = 1, b = 0, c = 0, d = -1, e = 0, f = 0;
};

/// Fills the glyph whose data is `glyf` (empty for a glyph without
/// contours) into `page` as ink 0, clipped to the page; a composite's
/// components come from `componentData` (their data, empty when there is
/// none). False, with nothing painted, when the data or a component's does
/// not read, or components nest too deep.
bool paintTrueTypeGlyph(std::span<const uint8_t> glyf,
                        const std::function<std::span<const uint8_t>(unsigned glyph)>& componentData,
                        const GlyphToDevice& toDevice, GreyPage& page);
