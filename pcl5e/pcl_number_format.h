#pragma once

// The number formats of command templates: decimal text (A), fixed point
// (F), the GL/2 polyline-encoded number (G), big-endian integers (I) and
// little-endian integers (every other letter). A format prints into a small
// fixed record, never allocating; the engine then produces its bytes.

#include <array>
#include <cstddef>
#include <optional>

#include "platform/win32/windows_types.h"

/// A value handed to a format: the single-precision value and the integer
/// the integer formats print (its truncation, or a direct operand).
struct PclNumber {
    float real = 0.0f;
    LONG whole = 0;
};

/// The bytes one format prints; the longest is a padded or fixed-point
/// decimal of a 32-bit value.
struct PclFormattedNumber {
    std::array<BYTE, 24> bytes{};
    size_t length = 0;
};

/// The truncation of `value` toward zero, or nothing when it is not a
/// number or lies outside the 32-bit range.
std::optional<LONG> pclTruncate(float value);

/// Prints `number` in `format` with the width character `width` into `out`.
/// A width the format does not define prints nothing. Answers false, with
/// nothing printed, when `format` is not a letter or a G value scaled by its
/// width leaves the 32-bit range. `sevenBit` selects the 7-bit form of G.
bool pclFormatNumber(char format, char width, PclNumber number, bool sevenBit,
                     PclFormattedNumber& out);
