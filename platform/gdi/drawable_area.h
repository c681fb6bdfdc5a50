// Where an engine drawing call may change a bitmap: the clip as it stands
// at the call (none or DC_TRIVIAL: the whole bitmap; DC_RECT: its bounds;
// DC_COMPLEX: its region within its bounds, which a driver may have
// narrowed), cut to the bitmap and to the area the call reaches.
#pragma once

#include "platform/gdi/drawing_objects.h"

#include <optional>
#include <vector>

/// The rectangles, none overlapping, inside `size` and `reach`; nullopt
/// for a clip of unknown complexity.
std::optional<std::vector<RECTL>> drawableArea(CLIPOBJ* pco, SIZEL size, const RECTL& reach);

/// The part both rectangles share; empty (left >= right or top >= bottom)
/// when they do not meet.
RECTL intersection(const RECTL& a, const RECTL& b);
bool isEmptyRect(const RECTL& r);
