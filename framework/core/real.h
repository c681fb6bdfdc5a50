// The number type of fractional geometry. The user-mode libraries compute
// with the processor's floating point, so there `real` is `float` and the
// functions below are the standard ones. The kernel-mode library (built with
// PD_KERNEL) may not touch the floating-point unit: there `real` is a value
// class over the engine's floating-point objects, and every operation is a
// call into the engine. Both flavours store a real as a 4-byte IEEE float,
// so settings written by one read back in the other.
#pragma once

#include <cstdint>

#ifdef PD_KERNEL

#include "platform/toolsh/vstream.h"
#include "platform/win32k/floatobj.h"

class real {
public:
    real() { FLOATOBJ_SetLong(&fValue, 0); }
    real(std::int32_t value) { FLOATOBJ_SetLong(&fValue, value); }
    real(std::int16_t value) { FLOATOBJ_SetLong(&fValue, value); }
    real(std::uint16_t value) { FLOATOBJ_SetLong(&fValue, value); }
    real(float value) { FLOATOBJ_SetFloat(&fValue, value); }
    /// The value of an IEEE single-precision bit pattern.
    static real fromBits(std::uint32_t bits);

    real operator+(const real& other) const;
    real operator-(const real& other) const;
    real operator*(const real& other) const;
    real operator/(const real& other) const;
    real operator-() const;
    real& operator+=(const real& other) { return *this = *this + other; }
    real& operator-=(const real& other) { return *this = *this - other; }
    real& operator*=(const real& other) { return *this = *this * other; }
    real& operator/=(const real& other) { return *this = *this / other; }
    friend real operator/(std::uint16_t left, const real& right) { return real(left) / right; }
    friend real operator/(const real& left, std::uint16_t right) { return left / real(right); }

    bool operator==(const real& other) const;
    bool operator<(const real& other) const;
    bool operator>(const real& other) const;
    bool operator!=(const real& other) const { return !(*this == other); }
    bool operator<=(const real& other) const { return *this < other || *this == other; }
    bool operator>=(const real& other) const { return *this > other || *this == other; }

    /// Truncated towards zero, saturating at the ends of the 32-bit range; a
    /// value that is not a number gives 0.
    std::int32_t toLong() const;
    float toFloat() const;
    explicit operator std::int32_t() const { return toLong(); }
    explicit operator float() const { return toFloat(); }

private:
    // Mutable because the engine's calls take the object by pointer even to
    // read it.
    mutable FLOATOBJ fValue;
};

/// The type pdgr5 computes trigonometry in (double); a real here.
using wideReal = real;

/// Stored as the 4-byte float that the user-mode libraries store.
inline RWvostream& operator<<(RWvostream& out, const real& value) {
    return out << value.toFloat();
}

/// The value as a double, for code that still computes in one.
inline double realToDouble(const real& value) {
    return value.toFloat();
}

inline RWvistream& operator>>(RWvistream& in, real& value) {
    float stored = value.toFloat();
    in >> stored;
    value = real(stored);
    return in;
}

#else

using real = float;
using wideReal = double;

inline double realToDouble(double value) {
    return value;
}

#endif

/// The integer part of x.
real realTrunc(real x);
/// x - realTrunc(x / y) * y.
real realFmod(real x, real y);
/// The square root; 0 for zero, negative values and values that are not a
/// number; infinity for infinity.
real realSqrt(real x);
/// Truncated towards zero, saturating at the ends of the 32-bit range; a
/// value that is not a number gives 0 (the engine's conversion).
std::int32_t realToLong(real x);
/// The IEEE single-precision value, as stored and sent.
float realToFloat(real x);
/// x without its sign.
real realAbs(real x);
/// Whether x is neither infinite nor not a number.
bool realIsFinite(real x);
/// Trigonometry in radians.
real realCos(real x);
real realSin(real x);
real realTan(real x);
/// The arctangent in radians, in [-pi/2, pi/2].
real realAtan(real x);

/// Two reals: the sizes, scale factors and points that pdgr5 keeps as two
/// floats.
class GRealPair {
public:
    GRealPair() = default;
    GRealPair(real first, real second) : fFirst(first), fSecond(second) {}

    real first() const { return fFirst; }
    real second() const { return fSecond; }
    void setFirst(real value) { fFirst = value; }
    void setSecond(real value) { fSecond = value; }
    bool operator==(const GRealPair& other) const { return fFirst == other.fFirst && fSecond == other.fSecond; }

private:
    real fFirst{};
    real fSecond{};
};
