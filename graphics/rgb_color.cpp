/*
 * Keeps a colour as red, green, blue and alpha bytes and does arithmetic on it channel by channel.
 * The operators end in combine: the free ones copy or build a left operand and call the assigning
 * ones, and an int operand is first spread over a grey. Alpha takes no part in the arithmetic; the
 * result is given alpha 255.
 */
#include "graphics/rgb_color.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kRGBColorVersion = 1;

GRGBColor uniform(int value) {
    // The cast keeps the low eight bits, so 300 becomes 44 and -1 becomes 255.
    const auto byte = static_cast<BYTE>(value);
    return GRGBColor(byte, byte, byte, 255);
}
}  // namespace

std::uint32_t GRGBColor::binaryStoreSize() const {
    return GColor::binaryStoreSize() + 8;
}

void GRGBColor::saveGuts(RWvostream& out) const {
    GColor::saveGuts(out);
    out << kRGBColorVersion << fRed << fGreen << fBlue << fAlpha;
}

void GRGBColor::restoreGuts(RWvistream& in) {
    GColor::restoreGuts(in);
    if (restoreVersion(in, kRGBColorVersion))
        in >> fRed >> fGreen >> fBlue >> fAlpha;
}

bool GRGBColor::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    const auto& theirs = *static_cast<const GRGBColor*>(other);
    return fRed == theirs.fRed && fGreen == theirs.fGreen && fBlue == theirs.fBlue && fAlpha == theirs.fAlpha;
}

void GRGBColor::set(BYTE red, BYTE green, BYTE blue, BYTE alpha) {
    fRed = red;
    fGreen = green;
    fBlue = blue;
    setAlpha(alpha);
}

void GRGBColor::getRGBA(BYTE& red, BYTE& green, BYTE& blue, BYTE& alpha) const {
    red = fRed;
    green = fGreen;
    blue = fBlue;
    alpha = fAlpha;
}

GRGBTriple GRGBColor::negated() const {
    return GRGBTriple{static_cast<BYTE>(256 - fRed), static_cast<BYTE>(256 - fGreen), static_cast<BYTE>(256 - fBlue)};
}

template <class Op>
GRGBColor& GRGBColor::combine(const GRGBColor& other, Op op) {
    // op works on ints and the cast then keeps the low eight bits, so results wrap and do not stop
    // at the ends: 200 + 100 gives 44 and 10 - 20 gives 246.
    fRed = static_cast<BYTE>(op(fRed, other.fRed));
    fGreen = static_cast<BYTE>(op(fGreen, other.fGreen));
    fBlue = static_cast<BYTE>(op(fBlue, other.fBlue));
    setAlpha(255);
    return *this;
}

GRGBColor& GRGBColor::operator+=(const GRGBColor& other) {
    return combine(other, [](int a, int b) { return a + b; });
}

GRGBColor& GRGBColor::operator-=(const GRGBColor& other) {
    return combine(other, [](int a, int b) { return a - b; });
}

GRGBColor& GRGBColor::operator*=(const GRGBColor& other) {
    return combine(other, [](int a, int b) { return a * b; });
}

GRGBColor& GRGBColor::operator/=(const GRGBColor& other) {
    // A zero channel in the divisor leaves that channel as it was, which avoids an integer
    // division by zero.
    return combine(other, [](int a, int b) { return b == 0 ? a : a / b; });
}

GRGBColor& GRGBColor::operator+=(int value) {
    return *this += uniform(value);
}

GRGBColor& GRGBColor::operator-=(int value) {
    return *this -= uniform(value);
}

GRGBColor& GRGBColor::operator*=(int value) {
    return *this *= uniform(value);
}

GRGBColor& GRGBColor::operator/=(int value) {
    return *this /= uniform(value);
}

GRGBColor operator+(const GRGBColor& a, const GRGBColor& b) {
    // The result must be returned by value, as += answers a reference to a temporary that ends
    // with this statement.
    return GRGBColor(a) += b;
}

GRGBColor operator-(const GRGBColor& a, const GRGBColor& b) {
    return GRGBColor(a) -= b;
}

GRGBColor operator*(const GRGBColor& a, const GRGBColor& b) {
    return GRGBColor(a) *= b;
}

GRGBColor operator/(const GRGBColor& a, const GRGBColor& b) {
    return GRGBColor(a) /= b;
}

GRGBColor operator+(const GRGBColor& a, int b) {
    return GRGBColor(a) += b;
}

GRGBColor operator-(const GRGBColor& a, int b) {
    return GRGBColor(a) -= b;
}

GRGBColor operator*(const GRGBColor& a, int b) {
    return GRGBColor(a) *= b;
}

GRGBColor operator/(const GRGBColor& a, int b) {
    return GRGBColor(a) /= b;
}

GRGBColor operator+(int a, const GRGBColor& b) {
    return uniform(a) += b;
}

GRGBColor operator-(int a, const GRGBColor& b) {
    // The number is the left operand, so the order matters: 255 - (10, 20, 30) gives (245, 235,
    // 225).
    return uniform(a) -= b;
}

GRGBColor operator*(int a, const GRGBColor& b) {
    return uniform(a) *= b;
}

GRGBColor operator/(int a, const GRGBColor& b) {
    // 100 / (0, 20, 30) gives (100, 5, 3), the zero channel keeping the 100.
    return uniform(a) /= b;
}
