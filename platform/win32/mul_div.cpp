/*
 * Works on 64-bit magnitudes and restores the sign last, so one rounding step serves both signs.
 */
#include "platform/win32/mul_div.h"

#include <cstdint>
#include <limits>

LONG MulDiv(LONG number, LONG numerator, LONG denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : product;
    const std::uint64_t divisor = denominator < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{denominator})
                                                  : static_cast<std::uint64_t>(denominator);
    // Half the divisor is added before the truncating division: -7 x 1 / 2 becomes (7 + 1) / 2 =
    // 4, answered as -4.
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max()))
        return -1;
    return negative ? -static_cast<LONG>(quotient) : static_cast<LONG>(quotient);
}
