#include "framework/core/real_scaling.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

using Wide = __int128;

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
// Past these shifts the result is held at an end of the range, or the
// scaled part is only a fraction's sign.
constexpr int kWidestShift = 64;
constexpr int kTinyShift = 96;
constexpr Wide kSaturation = Wide{1} << 64;

/// A finite single-precision value as mantissa x 2^exponent, the mantissa
/// signed; or its kind when it is not finite.
struct Parts {
    enum Kind { kFinite, kInfinite, kNotANumber } kind = kFinite;
    std::int64_t mantissa = 0;
    int exponent = 0;
};

/// The real's single-precision bits; without a call where it is a float.
std::uint32_t bitsOf(real x) {
#ifdef PD_KERNEL
    return std::bit_cast<std::uint32_t>(realToFloat(x));
#else
    return std::bit_cast<std::uint32_t>(x);
#endif
}

Parts partsOf(real x) {
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    std::int64_t mantissa = bits & 0x7FFFFF;
    Parts parts;
    if (field == 0xFF) {
        parts.kind = mantissa != 0 ? Parts::kNotANumber : Parts::kInfinite;
        parts.mantissa = (bits >> 31) != 0 ? -1 : 1;
        return parts;
    }
    if (field != 0)
        mantissa |= std::int64_t{1} << 23;
    parts.mantissa = (bits >> 31) != 0 ? -mantissa : mantissa;
    parts.exponent = static_cast<int>(field == 0 ? 1 : field) - 150;
    return parts;
}

template <typename Int>
std::int32_t held(Int value) {
    return static_cast<std::int32_t>(std::clamp<Int>(value, kLowest, kHighest));
}

std::int32_t endOfSign(Wide sign) {
    return sign == 0 ? 0 : sign > 0 ? kHighest : kLowest;
}

/// trunc(numerator / denominator + addend) for a positive denominator; in
/// 64 bits only when the whole part and the addend stay below 2^62.
template <typename Int>
std::int32_t truncatedSum(Int numerator, Int denominator, std::int64_t addend) {
    const Int whole = numerator / denominator;
    // A whole part from 2^64 on decides the result alone.
    if constexpr (sizeof(Int) > sizeof(std::int64_t)) {
        if (whole >= kSaturation || whole <= -kSaturation)
            return endOfSign(whole);
    }
    const Int rest = numerator - whole * denominator;
    const Int total = whole + addend;
    // The fraction rest / denominator lies in (-1, 1) with the numerator's
    // sign: it moves the total one toward zero where their signs differ.
    if (rest > 0 && total < 0)
        return held(total + 1);
    if (rest < 0 && total > 0)
        return held(total - 1);
    return held(total);
}

int bitLength(Wide magnitude) {
    int length = 0;
    for (; magnitude != 0; magnitude >>= 1)
        ++length;
    return length;
}

/// trunc(m x 2^exponent + addend), m below 2^88 in magnitude.
std::int32_t truncatedScaled(Wide m, int exponent, std::int64_t addend) {
    if (m == 0)
        return held(addend);
    if (exponent >= 0) {
        // From 2^65 on, no 64-bit addend brings the product back in range.
        if (exponent + bitLength(m < 0 ? -m : m) > 66)
            return endOfSign(m);
        return truncatedSum<Wide>(m << exponent, 1, addend);
    }
    // Below 2^-8 the product is only a sign for the fraction.
    if (-exponent >= kTinyShift)
        return truncatedSum<Wide>(m > 0 ? 1 : -1, kSaturation, addend);
    return truncatedSum<Wide>(m, Wide{1} << -exponent, addend);
}

}  // namespace

std::int32_t truncatedProduct(std::int64_t value, real factor, std::int64_t addend) {
    // A factor of one, the scale of most pages, leaves the sum.
    constexpr std::uint32_t kOne = 0x3F800000;
    if (bitsOf(factor) == kOne)
        return held(Wide{value} + addend);
    const Parts parts = partsOf(factor);
    if (parts.kind == Parts::kNotANumber || (parts.kind == Parts::kInfinite && value == 0))
        return 0;
    if (parts.kind == Parts::kInfinite)
        return endOfSign(Wide{parts.mantissa} * value);
    // A page coordinate times a factor below 2^24 (24 bits of mantissa over
    // a shift) fits 64 bits, where division costs far less than in 128.
    constexpr std::int64_t kNarrow = std::int64_t{1} << 32;
    if (parts.exponent <= 0 && parts.exponent > -kWidestShift + 2 && value > -kNarrow && value < kNarrow &&
        addend > -kNarrow && addend < kNarrow)
        return truncatedSum<std::int64_t>(value * parts.mantissa, std::int64_t{1} << -parts.exponent, addend);
    return truncatedScaled(Wide{value} * parts.mantissa, parts.exponent, addend);
}

std::int32_t truncatedQuotient(std::int64_t value, real divisor, std::int64_t addend) {
    const Parts parts = partsOf(divisor);
    if (parts.kind == Parts::kNotANumber || (parts.mantissa == 0 && value == 0))
        return 0;
    if (parts.kind == Parts::kInfinite || value == 0)
        return held(addend);
    if (parts.mantissa == 0)
        return endOfSign(value);
    // value / (m x 2^e) = (value x 2^-e) / m, the denominator made positive.
    const Wide numerator = parts.mantissa < 0 ? -Wide{value} : Wide{value};
    const Wide denominator = parts.mantissa < 0 ? -Wide{parts.mantissa} : Wide{parts.mantissa};
    if (parts.exponent > 0)
        return truncatedSum<Wide>(numerator, denominator << std::min(parts.exponent, kTinyShift), addend);
    // From 2^64 on the quotient is past the range whatever the addend.
    if (-parts.exponent >= kWidestShift)
        return endOfSign(numerator);
    return truncatedSum<Wide>(numerator << -parts.exponent, denominator, addend);
}
