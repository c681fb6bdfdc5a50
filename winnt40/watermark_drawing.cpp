#include "winnt40/watermark_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr BYTE kFull = 255;
constexpr BYTE kPalestVisible = 232;

}  // namespace

COLORREF watermarkColour(SHORT red, SHORT green, SHORT blue, SHORT shade, bool forceGrey) {
    const BYTE level = shade >= kFull ? kPalestVisible : static_cast<BYTE>(std::max<SHORT>(shade, 0));
    if (forceGrey)
        return RGB(level, level, level);
    const bool r = red != 0;
    const bool g = green != 0;
    const bool b = blue != 0;
    // No primary and all three alike come out grey.
    if (r == g && g == b)
        return RGB(level, level, level);
    return RGB(r ? kFull : level, g ? kFull : level, b ? kFull : level);
}

int watermarkAngle(const GWatermarkDrawing& drawing, LONG width, LONG height) {
    // The diagonal's angle from the page's sides in floating point: their
    // ratio in integers would give only 0 or 45 degrees.
    const double diagonal =
        width > 0 && height > 0
            ? std::atan2(static_cast<double>(height), static_cast<double>(width)) * 180.0 / std::numbers::pi
            : 0.0;
    double angle = 0;
    switch (drawing.angleMode) {
    case 1: angle = diagonal; break;
    case 2: angle = 90; break;
    case 3: angle = -diagonal; break;
    case 4: angle = drawing.customAngle; break;
    default: break;
    }
    if (angle < 0)
        angle += 360;
    return static_cast<int>(angle);
}
