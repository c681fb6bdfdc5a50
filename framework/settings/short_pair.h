// Two signed 16-bit values: a width and a height, or an x and a y, in the
// device dots of the medium they belong to.
#pragma once

#include "platform/win32/windows_types.h"

struct GShortPair {
    SHORT x = 0;
    SHORT y = 0;

    constexpr GShortPair() = default;
    constexpr GShortPair(SHORT first, SHORT second) : x(first), y(second) {}

    constexpr SHORT width() const { return x; }
    constexpr SHORT height() const { return y; }

    friend constexpr bool operator==(const GShortPair&, const GShortPair&) = default;
};
