#pragma once

// Ghostscript's rendering of a PostScript job as 8-bit grey pixels (and
// any binary Netpbm page read the same way), and a comparison with a
// raster the test describes in device pixels that allows one pixel of
// difference along the described shapes' edges.

#include "platform/win32/windows_types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;

    BYTE at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

/// Every page of a stream of binary Netpbm pages, one after another as
/// Ghostscript writes a job's pages to one file: grey (P5, 8 bits) or
/// bitmap (P4, black 0 and white 255). Reading stops at the first page
/// that does not read whole.
std::vector<GreyPage> greyPagesOf(std::string_view bytes);

/// Every page of `job` (taken out of its PJL framing) rendered by
/// Ghostscript's pgmraw device at `dpi`; none, with `fault` set, when
/// Ghostscript failed or wrote no page.
std::vector<GreyPage> renderGreyPages(std::string_view job, int dpi, std::string& fault);

/// The first page of `job` (taken out of its PJL framing) rendered by
/// Ghostscript's pgmraw device at `dpi`; an empty page with `fault` set
/// when Ghostscript failed or wrote no page.
GreyPage renderGreyPage(std::string_view job, int dpi, std::string& fault);

/// The grey level `expected` gives the centre of each device pixel; the
/// pixels whose level differs by more than `tolerance` and whose
/// neighbourhood within one pixel is all one level in `expected` (not on an
/// edge, where Ghostscript's any-part-of-a-pixel rule may go either way). Answers at most `limit` such pixels as "x,y got/wanted" lines.
std::vector<std::string> pixelsOffTheirLevel(const GreyPage& page, const std::function<int(double, double)>& expected,
                                            int tolerance = 2, size_t limit = 8);
