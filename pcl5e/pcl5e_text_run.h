// One text run on its way through the PCL 5e writer: the graphic's parts,
// the font's description as the run found it, and, for a bitmap soft font,
// the font at the page scale. Lives for one run.
#pragma once

#include "fonts/font_records.h"
#include "fonts/scaled_font.h"
#include "graphics/geometry.h"
#include "pcl5e/pcl5e.h"

#include <memory>
#include <optional>
#include <vector>

class GDeviceFontDescription;
class GTextEscapements;
class GTextString;

struct GPcl5e::TextRun {
    TextRun(GFont& runFont, const GTextString& runText) : font(runFont), text(runText) {}

    GFont& font;
    const GTextString& text;  // the graphic's own codes
    const GTextEscapements* escapements = nullptr;
    LONG defaultPlacement = 0;
    GPoint origin;
    GFontDescriptionRecord description;
    LONG kind = 0;
    const GDeviceFontDescription* deviceFont = nullptr;  // borrowed from the record (kind 1)
    LONG residentCodeType = 0;                          // kind 1: the code type printed
    std::unique_ptr<GScaledFont> scaled;                // kind 2
    // placement
    GRect area;
    GRect frame;  // the area before the clip narrowed it
    GRect judged;  // the area ink is judged against: the printer cuts at its frame's top and bottom
    std::vector<WORD> glyphs;  // the glyph of each code sent, as the font draws it; mapped when first needed
    GPoint logicalPage;        // the printer's logical page, in cursor dots from its corner
    std::optional<GRect> extent;  // the box every character lies in, when the font tells it
    bool whole = false;           // the run lies wholly inside the area
    GScaleFactors scale;
    GPoint offset;
    LONG originX = 0;
    bool forceX = true;
    bool forceY = true;
    bool firstPcl = true;
    bool runMode = false;
    bool transparent = false;
    bool unconverted = false;
};
