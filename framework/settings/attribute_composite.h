// A container of attributes only, itself an attribute. Its children follow
// the child rules of the persistent composite; dispatching it dispatches its
// modified children. The graphics state derives from it.
#pragma once

#include "framework/core/child_container.h"
#include "framework/settings/attribute.h"

class GAttributeComposite : public MChildContainer<GAttribute> {
    PD_PERSISTENT_CLASS(GAttributeComposite, GAttribute, 757)

public:
    GAttributeComposite() = default;
    explicit GAttributeComposite(const DWORD& attributeId) : MChildContainer(attributeId) {}
    GAttributeComposite(const GAttributeComposite& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Appends an attribute; anything else is deleted unless somebody holds it.
    void add(MPersistent* child) override;
    /// Not offered: an attribute composite takes children only at the end.
    void prepend(MPersistent*) override {}
    /// Tests each direct child for being `model` itself, then asks the child.
    MPersistent* findEqual(const MPersistent* model) const override;
    MPersistent* selectById(DWORD id) override;
    MPersistent* selectByClass(RWClassID classId) override;
    MPersistent* selectByKind(RWClassID classId) override;

    /// Another family or id joins as one child; the same family and id gives
    /// a copy of each of its children to this composite's `add`.
    void merge(const GAttribute* other) override;
    /// Dispatches every modified child and clears this composite's own flag;
    /// the children's flags are the caller's to clear. Answers the last
    /// nonzero status, or 0.
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    /// Sets (clears) the flag of this composite and of its direct children.
    virtual void markAllModified();
    virtual void clearAllModified();

private:
    void setAllModified(LONG modified);
};
