#pragma once
// A picture as a binary PGM file.

#include <string>

#include "bench/pages/page_drawing.h"

namespace pages {

/// The header before the samples; its length is where the samples start.
std::string pgmHeader(const Picture& picture);

/// Writes the picture to path; false when the file cannot be written whole.
bool writePgm(const std::string& path, const Picture& picture);

}  // namespace pages
