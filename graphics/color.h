// The base of the colours a paint, a palette or a bitmap holds. A colour
// knows its alpha and can answer itself as an RGB colour.
#pragma once

#include "framework/core/persistent.h"

class GRGBColor;

class GColor : public MPersistent {
    PD_ABSTRACT_CLASS(GColor, MPersistent, 51)

public:
    GColor() = default;
    GColor(const GColor& other) = default;
    GColor& operator=(const GColor& other) = default;

    PD_STORED_FIELDS

    virtual void setAlpha(BYTE alpha) = 0;
    virtual BYTE alpha() const = 0;
    /// The colour as a `GRGBColor` of the same object id and stamp.
    virtual GRGBColor toRGBColor() const = 0;
};
