// One object the printer-registry agent is told about: a wide name, a
// 32-bit id and a narrow value. The agent provider keeps a list of them and
// writes each value under its name into the agent's own key. An attribute,
// so that the provider's attribute list can hold it; no stage handles one.
#pragma once

#include "framework/core/class_block.h"
#include "framework/settings/attribute.h"
#include "platform/toolsh/cstring.h"

#include <string>

class GPMLDescriptor : public GAttribute {
    PD_PERSISTENT_CLASS(GPMLDescriptor, GAttribute, 956)

public:
    GPMLDescriptor() = default;
    GPMLDescriptor(const std::u16string& name, DWORD id, const RWCString& value)
        : fName(name), fId(id), fValue(value) {}

    /// Same class, equal roots and equal names.
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

    const std::u16string& name() const { return fName; }
    DWORD id() const { return fId; }
    const RWCString& value() const { return fValue; }

    PD_STORED_FIELDS

private:
    std::u16string fName;
    DWORD fId = 0;
    RWCString fValue;
};
