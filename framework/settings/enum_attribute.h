// An enumerated setting: an attribute composite whose children are its
// choices, all of one class, one of them current. The current choice is a
// plain pointer into the children; the enumeration keeps it pointing at a
// child through every removal and replacement.
#pragma once

#include "framework/settings/attribute_composite.h"

class GEnumAttribute : public GAttributeComposite {
    PD_PERSISTENT_CLASS(GEnumAttribute, GAttributeComposite, 764)

public:
    GEnumAttribute() = default;
    explicit GEnumAttribute(const DWORD& attributeId) : GAttributeComposite(attributeId) {}
    /// Shares the choices; the current choice is the source's own.
    GEnumAttribute(const GEnumAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kClassNumber; }
    /// Copies of the choices, with the current choice in the same slot and
    /// the same modified flag.
    MPersistent* deepCopy() const override;

    /// The first choice fixes the choice class and becomes current; a choice
    /// of another class, or equal to an existing one, is refused and deleted
    /// unless somebody holds it.
    void add(MPersistent* choice) override;
    MPersistent* remove(const MPersistent* choice) override;
    MPersistent* removeById(DWORD id) override;
    MPersistent* removeByClass(RWClassID classId) override;
    int replaceById(DWORD id, const MPersistent* replacement) override;
    int replaceByClass(RWClassID classId, const MPersistent* replacement) override;
    int replace(const MPersistent* old, const MPersistent* replacement) override;
    int replaceByKind(RWClassID classId, const MPersistent* replacement) override;
    /// Releases every choice; the choice class stays.
    void clear() override;
    std::unique_ptr<MPersistentIterator> createIterator() const override;

    /// Does nothing: an enumeration is replaced whole, never merged.
    void merge(const GAttribute*) override {}
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    MPersistent* current() const { return fCurrent; }
    RWClassID choiceClass() const { return fChoiceClass; }
    /// Makes the choice equal to `model` current and answers it; else null.
    MPersistent* selectEqual(const MPersistent* model);
    /// Moves to the next (previous) choice; at either end nothing changes.
    void selectNext();
    void selectPrevious();

private:
    template <class Replace>
    int keepingCurrent(Replace replace);
    void afterRemoving(const MPersistent* removed);
    void restoreCurrent(RWvistream& in);

    MPersistent* fCurrent = nullptr;  // one of the children, or null
    RWClassID fChoiceClass = 0;
};
