#pragma once

// The number formats of command templates: decimal text (A), fixed point
// (F), the GL/2 polyline-encoded number (G), big-endian integers (I) and
// little-endian integers (every other letter). A format prints into a small
// fixed record, never allocating; the engine then produces its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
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

/// The most bytes a G number takes: 33 bits of code, five to a digit in
/// the 7-bit form.
constexpr size_t kPclMaxEncodedBytes = 7;

/// Writes the G digits of a 32-bit value `x` at `out` and answers how many:
/// base 64 (base 32 in the 7-bit form), least significant first, the last
/// set apart by its range so the printer knows where a number ends, the
/// sign in the lowest bit.
inline size_t pclPutEncoded(LONG x, bool sevenBit, BYTE* out) {
    const auto magnitude = static_cast<std::uint64_t>(x < 0 ? -static_cast<std::int64_t>(x) : x);
    std::uint64_t code = 2 * magnitude + (x < 0 ? 1 : 0);
    const unsigned shift = sevenBit ? 5 : 6;
    const std::uint64_t base = std::uint64_t{1} << shift;
    size_t length = 0;
    for (; code >= base; code >>= shift)
        out[length++] = static_cast<BYTE>((code & (base - 1)) + 63);
    out[length++] = static_cast<BYTE>(code + (sevenBit ? 95 : 191));
    return length;
}

/// The G digits of `x` in the 8-bit form, for |x| below 2^17 (the
/// difference of any two page coordinates): one to three bytes written at
/// `out`; answers the position behind them. Unrolled beside pclPutEncoded:
/// 0.63 M (2.6 %) of the PCL 5e vectors page.
__attribute__((always_inline)) inline BYTE* pclPutEncodedShort(LONG x, BYTE* out) {
    const DWORD negative = static_cast<DWORD>(x) >> 31;
    const DWORD magnitude = negative ? 0u - static_cast<DWORD>(x) : static_cast<DWORD>(x);
    const DWORD code = magnitude * 2 + negative;
    if (code < 64) {
        out[0] = static_cast<BYTE>(code + 191);
        return out + 1;
    }
    out[0] = static_cast<BYTE>((code & 63) + 63);
    if (code < 4096) {
        out[1] = static_cast<BYTE>((code >> 6) + 191);
        return out + 2;
    }
    out[1] = static_cast<BYTE>(((code >> 6) & 63) + 63);
    out[2] = static_cast<BYTE>((code >> 12) + 191);
    return out + 3;
}

/// Whether pclPutEncodedShort takes `x`.
inline bool pclIsShortEncoded(LONG x) {
    constexpr LONG kShortMost = (LONG{1} << 17) - 1;
    return x >= -kShortMost && x <= kShortMost;
}

/// pclEncodeWhole for a value beyond 2^24, which single precision rounds.
/// Never inlined: its float conversion stays in this one function of the
/// kernel-mode library's allowlist rather than in every caller.
[[gnu::noinline]] size_t pclEncodeRounded(LONG value, bool sevenBit, BYTE* out);

/// The G form of a whole number with no fraction bits, as
/// pclFormatNumber('G', '0', {value, value}, ...) prints it, written at
/// `out` (room for kPclMaxEncodedBytes); answers how many bytes. A value
/// that single precision holds exactly, the common case, skips the
/// rounding the engine's expression makes.
inline size_t pclEncodeWhole(LONG value, bool sevenBit, BYTE* out) {
    constexpr LONG kExactInFloat = LONG{1} << 24;
    if (value >= -kExactInFloat && value <= kExactInFloat)
        return pclPutEncoded(value, sevenBit, out);
    return pclEncodeRounded(value, sevenBit, out);
}

/// pclEncodeWhole out of line, answering the position behind the digits:
/// the rare case beside pclPutEncodedShort.
BYTE* pclPutEncodedWhole(LONG value, bool sevenBit, BYTE* out);

/// The truncation of `value` toward zero, or nothing when it is not a
/// number or lies outside the 32-bit range.
std::optional<LONG> pclTruncate(float value);

/// Prints `number` in `format` with the width character `width` into `out`.
/// A width the format does not define prints nothing. Answers false, with
/// nothing printed, when `format` is not a letter or a G value scaled by its
/// width leaves the 32-bit range. `sevenBit` selects the 7-bit form of G.
bool pclFormatNumber(char format, char width, PclNumber number, bool sevenBit,
                     PclFormattedNumber& out);
