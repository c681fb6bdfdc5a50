// A text setting in the kit's narrow string form; it reaches a stage's string
// handler. Dispatch leaves the modified flag to the caller.
#pragma once

#include "framework/settings/attribute.h"
#include "platform/toolsh/cstring.h"

class GStringAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GStringAttribute, GAttribute, 776)

public:
    GStringAttribute() = default;
    /// A null text is the empty string.
    GStringAttribute(const RWCString& value, const DWORD& attributeId) : GAttribute(attributeId), fValue(value) {}
    GStringAttribute(const GStringAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    const RWCString& value() const { return fValue; }
    /// A null text stores the empty string.
    void setValue(const RWCString& value) { fValue = value; }

private:
    RWCString fValue;
};
