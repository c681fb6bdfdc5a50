#pragma once
// Writes a page drawing as a host job script of equal pages.

#include <ostream>
#include <string_view>

#include "bench/pages/page_drawing.h"

namespace pages {

void writeJobScript(std::ostream& out, std::string_view document, const PageDrawing& page, int pageCount);

}  // namespace pages
