#include "ui/pages/preview_colours.h"

#include "ui/pages/wm_names.h"

namespace previewcolour {

namespace {

constexpr WORD kRed = 11083;
constexpr WORD kYellow = 11084;
constexpr WORD kGreen = 11085;
constexpr WORD kCyan = 11086;
constexpr WORD kBlue = 11087;
constexpr WORD kMagenta = 11088;

// The toner saver's halving, kept exactly as the printer's own tables
// round it: ((c - 255) / 2 - 1) as a byte, the division toward zero.
BYTE saverixChannel(BYTE channel) {
    const int halved = (static_cast<int>(channel) - 255) / 2 - 1;
    return static_cast<BYTE>(halved & 0xFF);
}

}  // namespace

BYTE shadeGrey(WORD shadeName) {
    return static_cast<BYTE>(wmname::shadeLevel(shadeName));
}

COLORREF watermarkColour(WORD colourName, BYTE level, bool greyPrinting) {
    const COLORREF grey = RGB(level, level, level);
    if (greyPrinting)
        return grey;
    // The lightest shade would vanish on the white sheet beside a colour.
    const BYTE g = level == 255 ? 232 : level;
    switch (colourName) {
    case kRed: return RGB(255, g, g);
    case kYellow: return RGB(255, 255, g);
    case kGreen: return RGB(g, 255, g);
    case kCyan: return RGB(g, 255, 255);
    case kBlue: return RGB(g, g, 255);
    case kMagenta: return RGB(255, g, 255);
    default: return grey;
    }
}

COLORREF applyRules(COLORREF colour, bool inverse, bool saverix) {
    BYTE channels[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (BYTE& c : channels) {
        if (inverse)
            c = static_cast<BYTE>(255 - c);
        if (saverix)
            c = saverixChannel(c);
    }
    return RGB(channels[0], channels[1], channels[2]);
}

}  // namespace previewcolour
