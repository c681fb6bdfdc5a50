#pragma once
// Writes a page drawing as a PostScript program of equal pages, drawn as the
// host draws the job script: device pixels of a 600 dpi Letter page, round
// caps and joins, polygons filled by the winding rule, text in the DejaVu
// TrueType fonts found through the interpreter's font path.

#include <ostream>

#include "bench/pages/page_drawing.h"

namespace pages {

void writePostScript(std::ostream& out, const PageDrawing& page, int pageCount);

}  // namespace pages
