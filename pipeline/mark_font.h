// What a watermark's font is asked as: the face, size and style of the
// mark's text, field for field as the platform describes a logical font.
// The watermark filter fills it from the job's watermark record and hands
// it to the render device, which makes the font, or none.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

struct GMarkFontDescription {
    /// Device units; negative: the character height without leading.
    LONG height = 0;
    LONG width = 0;
    LONG weight = 400;
    LONG italic = 0;
    LONG underline = 0;
    LONG strikeOut = 0;
    LONG charSet = 1;
    LONG outPrecision = 4;
    LONG clipPrecision = 0;
    LONG quality = 0;
    LONG pitchAndFamily = 0;
    std::u16string faceName;
};
