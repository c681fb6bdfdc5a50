// The names the watermark editor offers for a record's shade, colour and
// style, as string ids of the resource module, and the values they stand
// for. Reading a value back gives the name that stands for it; a value no
// name stands for reads as the name the editor falls back on.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <array>

namespace wmname {

constexpr WORD kLightest = 11089;
constexpr WORD kVeryLight = 11090;
constexpr WORD kDarkest = 11097;
constexpr WORD kGray = 11067;
constexpr WORD kRed = 11083;
constexpr WORD kMagenta = 11088;
constexpr WORD kRegular = 11061;
constexpr WORD kBoldItalic = 11064;

/// The shade level (403) of a shade name; "Very Light" for any other id.
SHORT shadeLevel(WORD nameId);
/// The shade name of a level: "Very Light" for a level no name has.
WORD shadeName(SHORT level);

/// Red, green and blue (398, 399, 400) of a colour name; 255, 255, 255
/// (grey: the shade alone decides) for "Gray" and any other id.
std::array<SHORT, 3> colourBytes(WORD nameId);
/// The colour name of three bytes: "Gray" for any triple no name has.
WORD colourName(SHORT red, SHORT green, SHORT blue);
/// The swatch a colour name is drawn in (0x00BBGGRR); mid grey for "Gray"
/// and any other id.
COLORREF swatchColour(WORD nameId);

/// The style bits (388) of a style name; 0 for any other id.
SHORT styleBits(WORD nameId);
/// The style name of the bits: "Regular" for any value but 1, 2 and 3.
WORD styleName(SHORT bits);

}  // namespace wmname
