// A small test-side reader of `glyf` records, to compare what the font
// reader hands out with what FreeType loads.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <vector>

struct DecodedGlyph {
    int contours = 0;                  // negative for a composite
    int xMin = 0;
    std::vector<int> contourEnds;
    std::vector<std::pair<int, int>> points;
    std::vector<bool> onCurve;
    struct Component {
        unsigned glyph;
        int arg1;
        int arg2;
        WORD flags = 0;
        /// The component's 2x2 scale: (a x + c y, b x + d y).
        double a = 1, b = 0, c = 0, d = 1;
    };
    std::vector<Component> components;
    bool ok = false;
};

DecodedGlyph decodeGlyph(std::span<const BYTE> data);
