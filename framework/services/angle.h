// An angle in degrees, always held in [0, 360).
#pragma once

class GAngle {
public:
    GAngle() = default;
    explicit GAngle(float degrees) { setDegrees(degrees); }

    /// Brings the value into [0, 360) by whole turns; a value that is not a
    /// number or infinite, which no count of turns can bring there, becomes 0.
    void setDegrees(float degrees);
    float degrees() const { return fDegrees; }
    double sin() const;
    double cos() const;

private:
    float fDegrees = 0;
};
