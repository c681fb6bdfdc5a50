#pragma once

// The pages a PCL 5e printer prints from a stream, painted for tests from
// the public PCL 5 references: the logical page on the paper as the
// references place it, the cursor in PCL units and decipoints, text in the
// soft fonts the stream downloads (bitmap and TrueType characters, the
// galley character for a code a font lacks) in four print directions,
// raster graphics at their place and resolution, GL/2 labels in those
// fonts, and GL/2 lines, curves, rectangles and polygons drawn with the
// pen's width, ends, joins and line type and filled solid, shaded or with
// a user pattern. It never runs writer code, so it judges the writer's output
// independently.

#include "tests/support/grey_page.h"

#include <string>
#include <string_view>
#include <vector>

/// Paints each page of `pclPart` (the bytes after the job language's switch
/// to PCL) at `dpi`: ink 0 on white 255, one page for each form feed and
/// for a marked page a reset or a new page format ends, as large as the
/// stream's paper and turned as its orientation reads (a landscape page is
/// as wide as the paper is long). What it cannot paint exactly (a resident
/// font, a GL/2 hatch, a command it does not know) it refuses: `fault`
/// says what, on which page, and painting stops there. A code printed that
/// neither the selected soft font nor its galley character defines is named
/// in `fault` too, and painting goes on.
std::vector<GreyPage> paintPcl5ePages(std::string_view pclPart, int dpi, std::string& fault);
