#include "framework/services/angle.h"

#include <cmath>

#ifndef PD_KERNEL

namespace {

constexpr float kTurn = 360.0f;
constexpr double kRadiansPerDegree = 0.017453292;

// Past this size a float minus a turn may be the float itself, so turns
// are taken off in one step.
constexpr float kLargeAngle = 1.0e6f;

bool inRange(float degrees) {
    return degrees >= 0.0f && degrees < kTurn;
}

float normalisedFloat(float degrees) {
    if (!std::isfinite(degrees))
        return 0.0f;
    if (inRange(degrees))
        return degrees;
    if (std::fabs(degrees) > kLargeAngle) {
        degrees = std::fmod(degrees, kTurn);
        if (inRange(degrees))
            return degrees;
    }
    if (!std::signbit(degrees)) {
        while (degrees >= kTurn)
            degrees -= kTurn;
    } else if (degrees > -kTurn) {
        degrees += kTurn;
    } else {
        while (degrees < 0.0f)
            degrees += kTurn;
    }
    // A tiny negative angle plus a turn rounds to a whole turn.
    return degrees < kTurn ? degrees : 0.0f;
}

}  // namespace

real GAngle::normalised(real degrees) {
    return normalisedFloat(degrees);
}

double GAngle::sin() const {
    return std::sin(fDegrees * kRadiansPerDegree);
}

double GAngle::cos() const {
    return std::cos(fDegrees * kRadiansPerDegree);
}

#else

namespace {

const real kTurn(std::int32_t{360});
const real kAngleZero{};
// pi as the engine holds it: the float nearest to it.
const real kPi = real::fromBits(0x40490FDB);
const real kHalfTurn(std::int32_t{180});

// Past this size a real minus a turn may be the real itself, so turns are
// taken off in one step.
const real kLargeAngle(std::int32_t{1000000});

// The remainder of |degrees| by a turn, exactly: whole turns times a power
// of two are taken off from the largest that fits down, and each subtraction
// of a value between half and all of the rest is exact in floating point.
real remainderOfTurns(real degrees) {
    real rest = degrees < kAngleZero ? -degrees : degrees;
    real step = kTurn;
    while (!(step + step > rest))
        step += step;
    while (!(step < kTurn)) {
        if (!(rest < step))
            rest -= step;
        step /= real(std::int32_t{2});
    }
    return rest;
}

real radians(real degrees) {
    return degrees * kPi / kHalfTurn;
}

}  // namespace

real GAngle::normalised(real degrees) {
    if (!(degrees - degrees == kAngleZero))
        return kAngleZero;
    if (degrees > kLargeAngle || degrees < -kLargeAngle) {
        const real rest = remainderOfTurns(degrees);
        degrees = degrees < kAngleZero ? -rest : rest;
    }
    if (!(degrees < kAngleZero)) {
        while (!(degrees < kTurn))
            degrees -= kTurn;
    } else {
        while (degrees < kAngleZero)
            degrees += kTurn;
    }
    // A tiny negative angle plus a turn rounds to a whole turn.
    return degrees < kTurn ? degrees : kAngleZero;
}

wideReal GAngle::sin() const {
    return realSin(radians(fDegrees));
}

wideReal GAngle::cos() const {
    return realCos(radians(fDegrees));
}

#endif

void GAngle::setDegrees(real degrees) {
    fDegrees = normalised(degrees);
}
