#pragma once

// Stroking flattened lines on a mask as a printer's rasteriser does, for
// the test-side page painters: each segment a band as wide as the pen,
// joined and capped as the page description asks, cut into dashes along
// the line; a pixel is ink when its centre lies inside any piece.

#include "tests/support/contour_filler.h"

#include <vector>

struct StrokeStyle {
    enum class Cap { kButt, kRound, kSquare, kTriangle };
    enum class Join { kMiter, kRound, kBevel, kNone };

    double width = 1;  // device pixels; narrower pens print one pixel wide
    Cap cap = Cap::kButt;
    Join join = Join::kMiter;
    /// The longest miter, as a multiple of the width, before it is bevelled.
    double miterLimit = 10;
    /// Lengths in device pixels, on and off in turn; none for a solid line.
    std::vector<double> dashes;
    /// How far into the dash pattern the line starts.
    double dashOffset = 0;
};

/// Strokes the line through `points` (back to its first point when
/// `closed`) onto `mask` (ink 0); what lies off the mask is clipped.
void strokeLine(const std::vector<DevicePoint>& points, bool closed, const StrokeStyle& style, GreyPage& mask);
