#pragma once

// Filling closed polygons on a grey page as a printer's rasteriser does: a
// pixel is ink when its centre lies inside, by the nonzero winding rule or
// the even-odd rule.

#include "tests/support/grey_page.h"

#include <vector>

/// A point in device pixels, y down; pixel (x, y) has its centre at
/// (x + 0.5, y + 0.5).
struct DevicePoint {
    double x = 0;
    double y = 0;
};

/// A closed polygon: its last point joins its first.
using DeviceContour = std::vector<DevicePoint>;

enum class FillRule { kNonZero, kEvenOdd };

/// Sets every pixel of `page` whose centre lies inside `contours` to ink
/// (0); what lies off the page is clipped. Points must be finite.
void fillContours(const std::vector<DeviceContour>& contours, FillRule rule, GreyPage& page);
