// The colours of the preview picture: the watermark's shade and colour
// names as a colour, the greys that stand in for colours in grey
// printing, and the two rules every colour of the picture passes through
// (inverse printing, then Saverix).
#pragma once

#include "platform/gdi/gdi_types.h"

namespace previewcolour {

/// The four colour bars of the first page, left to right.
constexpr COLORREF kBars[4] = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
constexpr COLORREF kGreyBars[4] = {RGB(117, 117, 117), RGB(243, 243, 243), RGB(204, 204, 204), RGB(64, 64, 64)};
constexpr COLORREF kEmblem = RGB(0, 0, 255);
constexpr COLORREF kGreyEmblem = RGB(64, 64, 64);
constexpr COLORREF kTextLines = RGB(128, 128, 128);

/// The grey level of a shade name: 255 for the lightest down to 0 for the
/// darkest, 224 for any other id.
BYTE shadeGrey(WORD shadeName);
/// The watermark's colour for a colour name at grey level `level`; the
/// grey itself for "Gray", any unknown id and in grey printing.
COLORREF watermarkColour(WORD colourName, BYTE level, bool greyPrinting);
/// Inverse first (each channel c becomes 255 - c), then Saverix (each
/// channel halfway to white).
COLORREF applyRules(COLORREF colour, bool inverse, bool saverix);

}  // namespace previewcolour
