#include "framework/core/real.h"

#include <bit>
#include <cmath>
#include <limits>

#ifdef PD_KERNEL

real real::fromBits(std::uint32_t bits) {
    return real(std::bit_cast<float>(bits));
}

real real::operator+(const real& other) const {
    real result = *this;
    FLOATOBJ_Add(&result.fValue, &other.fValue);
    return result;
}

real real::operator-(const real& other) const {
    real result = *this;
    FLOATOBJ_Sub(&result.fValue, &other.fValue);
    return result;
}

real real::operator*(const real& other) const {
    real result = *this;
    FLOATOBJ_Mul(&result.fValue, &other.fValue);
    return result;
}

real real::operator/(const real& other) const {
    real result = *this;
    FLOATOBJ_Div(&result.fValue, &other.fValue);
    return result;
}

real real::operator-() const {
    real result = *this;
    FLOATOBJ_Neg(&result.fValue);
    return result;
}

bool real::operator==(const real& other) const {
    return FLOATOBJ_Equal(&fValue, &other.fValue) != FALSE;
}

bool real::operator<(const real& other) const {
    return FLOATOBJ_LessThan(&fValue, &other.fValue) != FALSE;
}

bool real::operator>(const real& other) const {
    return FLOATOBJ_GreaterThan(&fValue, &other.fValue) != FALSE;
}

std::int32_t real::toLong() const {
    return FLOATOBJ_GetLong(&fValue);
}

float real::toFloat() const {
    return FLOATOBJ_GetFloat(&fValue);
}

namespace {

const real kZero{};
const real kOne = real::fromBits(0x3F800000);
const real kTwo = real::fromBits(0x40000000);
const real kHalfPi = real::fromBits(0x3FC90FDB);
const real kQuarterPi = real::fromBits(0x3F490FDB);
const real kTwoPi = real::fromBits(0x40C90FDB);

// A turn and a quarter turn split in two (Cody and Waite): the first part has
// so few significant bits that a whole multiple of it up to 2^16 is exact, so
// taking turns off a large angle loses nothing before the second,
// correcting part.
const real kTurnHigh = real::fromBits(0x40C90000);      // 6.28125
const real kTurnLow = real::fromBits(0x3AFDAA22);       // 2 pi - 6.28125
const real kQuarterHigh = real::fromBits(0x3FC90000);   // 1.5703125
const real kQuarterLow = real::fromBits(0x39FDAA22);    // pi / 2 - 1.5703125

// cos y for |y| <= pi / 2, even polynomial in y^2.
real cosPolynomial(real y) {
    static const real c2 = real::fromBits(0xBF000000);
    static const real c4 = real::fromBits(0x3D2AAAA3);
    static const real c6 = real::fromBits(0xBAB6099C);
    static const real c8 = real::fromBits(0x37CFB40B);
    static const real c10 = real::fromBits(0xB48BDCE7);
    const real z = y * y;
    return kOne + z * (c2 + z * (c4 + z * (c6 + z * (c8 + z * c10))));
}

// atan t for |t| <= tan(pi / 8), odd polynomial.
real atanPolynomial(real t) {
    static const real a3 = real::fromBits(0xBEAAAA2A);   // -0.333329491539
    static const real a5 = real::fromBits(0x3E4C925F);   //  0.199777106478
    static const real a7 = real::fromBits(0xBE0E1B85);   // -0.138776856032
    static const real a9 = real::fromBits(0x3DA4F0D1);   //  0.0805374449538
    const real z = t * t;
    return t + t * z * (a3 + z * (a5 + z * (a7 + z * a9)));
}

}  // namespace

std::int32_t realToLong(real x) {
    return x.toLong();
}

float realToFloat(real x) {
    return x.toFloat();
}

real realAbs(real x) {
    return x < kZero ? -x : x;
}

bool realIsFinite(real x) {
    return x - x == kZero;
}

real realTrunc(real x) {
    return real(x.toLong());
}

real realFmod(real x, real y) {
    return x - realTrunc(x / y) * y;
}

real realSqrt(real x) {
    if (!(x > kZero))
        return kZero;
    if (!realIsFinite(x))
        return x;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x.toFloat());
    const std::int32_t exponent = static_cast<std::int32_t>(bits >> 23) - 127;
    if (exponent == -127) {
        // A denormal: scale into the normal range by an even power of two.
        static const real kUp = real(std::int32_t{1} << 24);
        static const real kDown = real(std::int32_t{1} << 12);
        return realSqrt(x * kUp) / kDown;
    }
    // Half the exponent is within a factor of two of the root, from where
    // Newton's steps double the correct bits each time; a float settles
    // within a few, on one value or between two neighbours.
    real root = real::fromBits(static_cast<std::uint32_t>((exponent >> 1) + 127) << 23);
    real previous = kZero;
    for (int step = 0; step < 32; ++step) {
        // The step as a correction of the root rounds once, on a small
        // value, and so settles on the nearest float.
        const real next = root + (x / root - root) / kTwo;
        if (next == root || next == previous)
            return next;
        previous = root;
        root = next;
    }
    return root;
}

real realCos(real x) {
    if (!realIsFinite(x))
        return x - x;
    const real turns = realTrunc(x / kTwoPi);
    const real t = realAbs(x - turns * kTurnHigh - turns * kTurnLow);
    const std::int32_t quadrant = (t / kHalfPi).toLong();
    const real q(quadrant);
    const real y = t - q * kQuarterHigh - q * kQuarterLow;
    switch (quadrant & 3) {
        case 0: return cosPolynomial(y);
        case 1: return -cosPolynomial(kQuarterHigh - y + kQuarterLow);
        case 2: return -cosPolynomial(y);
        default: return cosPolynomial(kQuarterHigh - y + kQuarterLow);
    }
}

real realSin(real x) {
    return realCos(x - kQuarterHigh - kQuarterLow);
}

real realTan(real x) {
    return realSin(x) / realCos(x);
}

real realAtan(real x) {
    static const real kTanThreeEighthsPi = real::fromBits(0x401A827A);   // 2.4142137
    static const real kTanEighthPi = real::fromBits(0x3ED413CD);         // 0.41421357
    if (!(x == x))
        return x;
    const real a = realAbs(x);
    real result;
    if (a > kTanThreeEighthsPi)
        result = kHalfPi + atanPolynomial(-(kOne / a));
    else if (a > kTanEighthPi)
        result = kQuarterPi + atanPolynomial((a - kOne) / (a + kOne));
    else
        result = atanPolynomial(a);
    return x < kZero ? -result : result;
}

#else

std::int32_t realToLong(real x) {
    // Compared as floats: the float nearest 2^31 - 1 is 2^31 itself.
    constexpr float kHighest = 2147483648.0f;
    constexpr float kLowest = -2147483648.0f;
    if (std::isnan(x))
        return 0;
    if (x >= kHighest)
        return std::numeric_limits<std::int32_t>::max();
    if (x <= kLowest)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

float realToFloat(real x) {
    return x;
}

real realAbs(real x) {
    return std::fabs(x);
}

bool realIsFinite(real x) {
    return std::isfinite(x);
}

real realTrunc(real x) {
    return std::trunc(x);
}

real realFmod(real x, real y) {
    return std::fmod(x, y);
}

real realSqrt(real x) {
    return x > 0 ? std::sqrt(x) : 0.0f;
}

real realCos(real x) {
    return std::cos(x);
}

real realSin(real x) {
    return std::sin(x);
}

real realTan(real x) {
    return std::tan(x);
}

real realAtan(real x) {
    return std::atan(x);
}

#endif
