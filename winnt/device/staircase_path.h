// The outline of a clip region whose rectangles stack into one staircase,
// for a writer that cannot clip to the region: filling the outline without
// a clip paints exactly the region.
#pragma once

#include "winnt/device/path_nt.h"

#include <memory>

/// The closed outline of the clip's rectangles, left edge upwards from the
/// bottom-left corner, then the right edge downwards; null when the
/// rectangles do not stack (each one's top the bottom of the one above,
/// overlapping it), when the outline needs more than the 1,024 points of its
/// buffer, or without memory.
std::unique_ptr<GPathNT> staircasePath(CLIPOBJ* clip);
