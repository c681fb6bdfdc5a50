// An angle in degrees, always held in [0, 360). Its value is a `real`: a
// float in the user-mode libraries, the engine's number in the kernel-mode
// one (framework/core/real.h).
#pragma once

#include "framework/core/real.h"

class GAngle {
public:
    GAngle() = default;
    explicit GAngle(real degrees) { setDegrees(degrees); }

    /// Brings the value into [0, 360) by whole turns; a value that is not a
    /// number or infinite, which no count of turns can bring there, becomes 0.
    void setDegrees(real degrees);
    /// What the constructor and setDegrees hold for `degrees`.
    static real normalised(real degrees);
    real degrees() const { return fDegrees; }
    wideReal sin() const;
    wideReal cos() const;

private:
    real fDegrees{};
};
