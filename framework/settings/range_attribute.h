// A bounded number setting with a step, as a spin control shows it. The
// maximum is never below the minimum and the step is at least 1, whatever
// the constructor, the setters or stored data offer. The value is clamped
// into the range when it is set or stepped; moving a bound leaves it where it
// is. It reaches a stage's range handler; dispatch leaves the modified flag
// to the caller.
#pragma once

#include "framework/settings/attribute.h"

class GRangeAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GRangeAttribute, GAttribute, 762)

public:
    GRangeAttribute() = default;
    /// A maximum below the minimum becomes the minimum, a step below 1
    /// becomes 1, and the value is clamped into the range.
    GRangeAttribute(SHORT minimum, SHORT maximum, SHORT step, SHORT value, const DWORD& attributeId);
    GRangeAttribute(const GRangeAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kClassNumber; }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    SHORT minimum() const { return fMinimum; }
    SHORT maximum() const { return fMaximum; }
    SHORT step() const { return fStep; }
    SHORT value() const { return fValue; }

    /// The minimum never passes the maximum, nor the maximum the minimum.
    void setMinimum(SHORT minimum);
    void setMaximum(SHORT maximum);
    /// A step below 1 is stored as 1.
    void setStep(SHORT step);
    /// Clamps into minimum..maximum.
    void setValue(SHORT value);
    /// Moves by one step, stopping at the maximum (minimum).
    void increment();
    void decrement();
    bool contains(SHORT value) const { return fMinimum <= value && value <= fMaximum; }

private:
    void keepBoundsAndStep();
    SHORT clamped(LONG value) const;

    SHORT fMinimum = 0;
    SHORT fMaximum = 0;
    SHORT fStep = 1;
    SHORT fValue = 0;
};
