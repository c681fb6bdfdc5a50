// Checked arithmetic for the numbers the writer computes from scales,
// coordinates and resolutions: a value that does not fit is clamped, never
// truncated silently or left undefined, and nothing divides by zero.
#pragma once

#include "platform/win32/windows_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

/// `value` truncated toward zero, clamped to the 32-bit range; 0 for NaN.
inline LONG truncateToLong(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<LONG>::min();
    constexpr double kHigh = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::clamp(std::trunc(value), kLow, kHigh));
}

inline SHORT clampToShort(LONG value) {
    return static_cast<SHORT>(std::clamp<LONG>(value, std::numeric_limits<SHORT>::min(),
                                               std::numeric_limits<SHORT>::max()));
}

/// `value` modulo `divisor` in 0 .. divisor - 1; 0 for a divisor of 0 or
/// below.
inline LONG positiveModulo(LONG value, LONG divisor) {
    if (divisor <= 0)
        return 0;
    const LONG rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

/// A resolution that can divide: a damaged setting of 0 or below would
/// divide by zero, so the printer's own 600 dpi stands in for it.
inline LONG usableResolution(LONG resolution) {
    return resolution > 0 ? resolution : 600;
}
