// Single-number settings: GValueAttribute holds a signed 16-bit value (the
// most common setting of all, on/off flags included) and reaches a stage's
// value handler; GValue32Attribute holds an unsigned 32-bit value, which no
// stage handles, so it calls no handler. Dispatch leaves the modified flag to
// the caller.
#pragma once

#include "framework/settings/attribute.h"

class GValueAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GValueAttribute, GAttribute, 763)

public:
    GValueAttribute() = default;
    GValueAttribute(SHORT value, const DWORD& attributeId) : GAttribute(attributeId), fValue(value) {}
    GValueAttribute(const GValueAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// Every value attribute, derived ones included, overlays one family.
    RWClassID familyId() const override { return kClassNumber; }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    SHORT value() const { return fValue; }
    SHORT setValue(SHORT value) { return fValue = value; }
    /// Stores 1 for any nonzero `flag`, else 0.
    void setFlag(LONG flag) { fValue = flag != 0 ? 1 : 0; }
    BOOL isSet() const { return fValue != 0; }
    BOOL isClear() const { return fValue == 0; }

private:
    SHORT fValue = 0;
};

class GValue32Attribute : public GAttribute {
    PD_PERSISTENT_CLASS(GValue32Attribute, GAttribute, 789)

public:
    GValue32Attribute() = default;
    GValue32Attribute(DWORD value, const DWORD& attributeId) : GAttribute(attributeId), fValue(value) {}
    GValue32Attribute(const GValue32Attribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kClassNumber; }
    /// Answers 0: no stage handles 32-bit values.
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

    DWORD value() const { return fValue; }
    DWORD setValue(DWORD value) { return fValue = value; }

private:
    DWORD fValue = 0;
};

/// Item `id` of `set` (null allowed) when it is a value setting, or null.
inline GValueAttribute* valueAttributeIn(MPersistent* set, DWORD id) {
    return set ? dynamic_cast<GValueAttribute*>(set->findById(id)) : nullptr;
}
