// One setting of the driver: an MPersistent whose object id is its attribute
// id, with a modified flag that says it is still to be handed to a stage.
// `dispatchTo` calls the one handler of the stage that belongs to the
// attribute's class and answers the handler's status.
#pragma once

#include "framework/core/persistent.h"

class GPeripheralHandlers;

class GAttribute : public MPersistent {
    PD_ABSTRACT_CLASS(GAttribute, MPersistent, 753)

public:
    GAttribute() { markAsAttribute(); }
    explicit GAttribute(const DWORD& attributeId) : MPersistent(attributeId) { markAsAttribute(); }
    GAttribute(const GAttribute& other) = default;
    GAttribute& operator=(const GAttribute& other) = default;

    PD_STORED_FIELDS

    /// When this attribute differs from `other`, takes over its id, stamp and
    /// modified flag (and nothing of derived classes).
    virtual void merge(const GAttribute* other);
    virtual WORD dispatchTo(GPeripheralHandlers* peripheral) = 0;

    /// 1 from construction until a stage has applied the attribute.
    LONG modified() const { return fModified; }
    void setModified(LONG modified) { fModified = modified; }

private:
    LONG fModified = 1;
};

/// The attribute `object` is, or null.
inline GAttribute* asAttribute(MPersistent* object) {
    return object && object->isAttribute() ? static_cast<GAttribute*>(object) : nullptr;
}
