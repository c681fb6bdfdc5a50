// Scan conversion of polygons. Pixel centres lie on whole coordinates, as
// they do for the engine's lines; a pixel is inside when its centre is (by
// the even-odd or the non-zero winding rule over all the polygons at once),
// an edge counting on its top and left sides only, so a rectangle from
// (0, 0) to (4, 4) covers pixels 0 to 3 each way.
#pragma once

#include "platform/gdi/path_flattening.h"
#include "platform/gdi/span_filler.h"

/// Fills the inside of `polygons` (each closed back to its first point)
/// through `filler`, row by row within its bounds only.
void fillPolygons(const std::vector<std::vector<PointD>>& polygons, bool winding, SpanFiller& filler);
