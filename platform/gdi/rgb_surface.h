// A picture in memory: 32-bit pixels 0x00RRGGBB, rows top-down. What
// gdi32's bitmaps, windows and printer pages draw into, and what the host
// writes as a PNG. A monochrome surface holds only black and white.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <vector>

struct RgbSurface {
    RgbSurface() = default;
    RgbSurface(LONG w, LONG h, DWORD fill = 0xFFFFFF)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    DWORD& at(LONG x, LONG y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    DWORD at(LONG x, LONG y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    LONG width = 0;
    LONG height = 0;
    bool monochrome = false;
    std::vector<DWORD> pixels;
};
