#pragma once
// The three seeded pages of the page benchmark.

#include "bench/pages/page_drawing.h"

namespace pages {

/// A 14 pt bold title over 60 lines of about 90 characters at 10 pt, the
/// lines taking the three DejaVu faces in turn.
PageDrawing textPage();

/// 4,000 stroked segments 2 to 12 pixels wide and 800 filled polygons of 3
/// to 8 sides in random greys.
PageDrawing vectorsPage();

/// One 5100 x 6600 grey picture of smooth shapes and noise over the page.
PageDrawing imagePage();

}  // namespace pages
