// An engine path as the rasteriser reads it: each figure a run of points in
// pixels (28.4 values divided by 16), its curves replaced by lines that
// stay within a quarter pixel of them.
#pragma once

#include "platform/gdi/drawing_objects.h"

#include <vector>

struct PointD {
    double x;
    double y;
};

struct Polyline {
    std::vector<PointD> points;
    bool closed = false;
};

/// The figures of `ppo`, read from its first chunk (the path's enumeration
/// is restarted); none for a null path or one the engine did not make.
std::vector<Polyline> flattenPath(PATHOBJ* ppo);
