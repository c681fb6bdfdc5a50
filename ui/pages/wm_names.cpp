/*
 * Turns the watermark editor's name ids into stored values and back by searching two constant
 * tables from the top; styles use plain arithmetic because their ids are consecutive. No call can
 * fail: input without an entry gets a fixed fallback, so callers have no error to test for.
 */
#include "ui/pages/wm_names.h"

namespace wmname {

namespace {

struct Shade {
    WORD name;
    SHORT level;
};

constexpr Shade kWmNamesShades[] = {
    {11089, 255}, {11090, 224}, {11091, 192}, {11092, 160}, {11093, 128},
    {11094, 96},  {11095, 64},  {11096, 32},  {11097, 0},
};

struct Colour {
    WORD name;
    std::array<SHORT, 3> bytes;
    // Blue is the high byte, so red, {255, 0, 0} in bytes, is 0x0000FF here.
    COLORREF swatch;
};

constexpr Colour kWmNamesColours[] = {
    {11083, {255, 0, 0}, 0x0000FF},   {11084, {255, 255, 0}, 0x00FFFF}, {11085, {0, 255, 0}, 0x00FF00},
    {11086, {0, 255, 255}, 0xFFFF00}, {11087, {0, 0, 255}, 0xFF0000},   {11088, {255, 0, 255}, 0xFF00FF},
};

// No row of the colour table holds this triple, so colourName gives kGray for it and grey survives
// the round trip.
constexpr std::array<SHORT, 3> kGreyBytes = {255, 255, 255};
constexpr COLORREF kGreySwatch = 0x7F7F7F;

}  // namespace

SHORT shadeLevel(WORD nameId) {
    for (const Shade& shade : kWmNamesShades)
        if (shade.name == nameId)
            return shade.level;
    return 224;
}

// 224 is "Very Light" on the way in, but the way back has no entry for it:
// every level without a name of its own reads as "Very Light" too.
WORD shadeName(SHORT level) {
    // Only exact levels match: 192 gives 11091, while 200 gives kVeryLight.
    for (const Shade& shade : kWmNamesShades)
        if (shade.level == level && shade.name != kVeryLight)
            return shade.name;
    return kVeryLight;
}

std::array<SHORT, 3> colourBytes(WORD nameId) {
    for (const Colour& colour : kWmNamesColours)
        if (colour.name == nameId)
            return colour.bytes;
    return kGreyBytes;
}

WORD colourName(SHORT red, SHORT green, SHORT blue) {
    const std::array<SHORT, 3> wanted = {red, green, blue};
    for (const Colour& colour : kWmNamesColours)
        if (colour.bytes == wanted)
            return colour.name;
    return kGray;
}

COLORREF swatchColour(WORD nameId) {
    for (const Colour& colour : kWmNamesColours)
        if (colour.name == nameId)
            return colour.swatch;
    return kGreySwatch;
}

SHORT styleBits(WORD nameId) {
    // The ids after kRegular count up with the bits: 11063 gives 2.
    return nameId > kRegular && nameId <= kBoldItalic ? static_cast<SHORT>(nameId - kRegular) : 0;
}

WORD styleName(SHORT bits) {
    return bits >= 1 && bits <= 3 ? static_cast<WORD>(kRegular + bits) : kRegular;
}

}  // namespace wmname
