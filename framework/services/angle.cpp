#include "framework/services/angle.h"

#include <cmath>

namespace {

constexpr float kTurn = 360.0f;
constexpr double kRadiansPerDegree = 0.017453292;

// Past this size a float minus a turn may be the float itself, so turns
// are taken off in one step.
constexpr float kLargeAngle = 1.0e6f;

bool inRange(float degrees) {
    return degrees >= 0.0f && degrees < kTurn;
}

float normalised(float degrees) {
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

void GAngle::setDegrees(float degrees) {
    fDegrees = normalised(degrees);
}

double GAngle::sin() const {
    return std::sin(fDegrees * kRadiansPerDegree);
}

double GAngle::cos() const {
    return std::cos(fDegrees * kRadiansPerDegree);
}
