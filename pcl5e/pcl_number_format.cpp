#include "pcl5e/pcl_number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// Compiled with -ffp-contract=off, as the expressions are: the fixed-point
// fraction and the G scaling must see the single-precision value as it was
// rounded.

namespace {

constexpr int kFractionDigits = 4;
constexpr int kMaxPaddedWidth = 7;
constexpr int kMaxIntegerBytes = 4;

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int digitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

void put(PclFormattedNumber& out, char c) {
    out.bytes[out.length++] = static_cast<BYTE>(c);
}

// Pads with zeros up to `width` characters, in front of everything, sign
// included.
void putDecimal(PclFormattedNumber& out, LONG value, int width) {
    char text[12];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    for (auto pad = width - (end - text); pad > 0; --pad)
        put(out, '0');
    for (const char* c = text; c != end; ++c)
        put(out, *c);
}

void formatDecimal(char width, LONG value, PclFormattedNumber& out) {
    const int digits = digitValue(width);
    if (digits >= 0 && digits <= kMaxPaddedWidth)
        putDecimal(out, value, digits);
}

// The fraction digits are truncated, never rounded. The product is taken in
// double, where a float times 10000 is exact: rounding it to single
// precision would carry 0.50099999 (the float nearest 0.501) up to 5010.
void formatFixed(char width, PclNumber number, PclFormattedNumber& out) {
    const int digits = digitValue(width);
    if (digits < 0)
        return;
    if (number.real < 0.0f && number.whole == 0)
        put(out, '-');
    putDecimal(out, number.whole, 0);
    put(out, '.');
    const double fraction = std::fabs(number.real - std::trunc(number.real));
    char text[kFractionDigits + 1];
    const auto scaled = static_cast<int>(fraction * 10000.0);
    for (int i = kFractionDigits - 1, rest = scaled; i >= 0; --i, rest /= 10)
        text[i] = static_cast<char>('0' + rest % 10);
    for (int i = 0; i < std::min(digits, kFractionDigits); ++i)
        put(out, text[i]);
}

bool formatEncoded(char width, float value, bool sevenBit, PclFormattedNumber& out) {
    const int fractionBits = digitValue(width);
    if (fractionBits < 0)
        return true;
    // Whole numbers, the common case, need no scaling.
    const std::optional<LONG> x = pclTruncate(fractionBits == 0 ? value : std::ldexp(value, fractionBits));
    if (!x)
        return false;
    out.length += pclPutEncoded(*x, sevenBit, out.bytes.data() + out.length);
    return true;
}

void formatInteger(char width, LONG value, bool bigEndian, PclFormattedNumber& out) {
    int count = digitValue(width);
    if (count < 0 || count > kMaxIntegerBytes)
        return;
    count = count == 0 ? kMaxIntegerBytes : count;
    const auto bits = static_cast<DWORD>(value);
    for (int i = 0; i < count; ++i) {
        const int byteIndex = bigEndian ? count - 1 - i : i;
        put(out, static_cast<char>((bits >> (8 * byteIndex)) & 0xFF));
    }
}

}  // namespace

std::optional<LONG> pclTruncate(float value) {
    // Both bounds are powers of two, exact in single precision; a NaN fails
    // both comparisons.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::nullopt;
    return static_cast<LONG>(value);
}

size_t pclEncodeRounded(LONG value, bool sevenBit, BYTE* out) {
    PclFormattedNumber text;
    if (!pclFormatNumber('G', '0', PclNumber{static_cast<float>(value), value}, sevenBit, text))
        return 0;
    std::memcpy(out, text.bytes.data(), text.length);
    return text.length;
}

BYTE* pclPutEncodedWhole(LONG value, bool sevenBit, BYTE* out) {
    return out + pclEncodeWhole(value, sevenBit, out);
}

bool pclFormatNumber(char format, char width, PclNumber number, bool sevenBit,
                     PclFormattedNumber& out) {
    out.length = 0;
    switch (format) {
    case 'A':
        formatDecimal(width, number.whole, out);
        return true;
    case 'F':
        formatFixed(width, number, out);
        return true;
    case 'G':
        return formatEncoded(width, number.real, sevenBit, out);
    case 'I':
        formatInteger(width, number.whole, true, out);
        return true;
    default:
        if (!isLetter(format))
            return false;
        formatInteger(width, number.whole, false, out);
        return true;
    }
}
