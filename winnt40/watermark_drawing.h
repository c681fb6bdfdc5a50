// The watermark that the user-interface library draws itself on an
// application's pages: its text, font, size, colour and angle, taken from
// one entry of the watermark list, and the colour rule that shades it.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/logfont.h"

#include <string>

struct GWatermarkDrawing {
    /// In the ANSI code page, as the settings keep it.
    std::string text;
    LOGFONTW font{};
    /// In points.
    SHORT size = 0;
    COLORREF colour = 0;
    /// 0 across, 1 along the diagonal, 2 upwards, 3 along the other
    /// diagonal, 4 at `customAngle` degrees.
    SHORT angleMode = 0;
    SHORT customAngle = 0;
    // Kept with the watermark but not used to draw it.
    SHORT value396 = 0;
    SHORT value397 = 0;
    POINT origin{0, 0};
};

/// The colour of a watermark whose components `red`, `green` and `blue`
/// say which primaries it has (non-zero) and whose `shade` gives the level
/// of the others (255 is drawn as 232 so the mark stays visible); with
/// `forceGrey` every component takes the level.
COLORREF watermarkColour(SHORT red, SHORT green, SHORT blue, SHORT shade, bool forceGrey);

/// The angle of the text in whole degrees, 0 to 359 for the fixed modes,
/// for a page of `width` by `height` pixels.
int watermarkAngle(const GWatermarkDrawing& drawing, LONG width, LONG height);
