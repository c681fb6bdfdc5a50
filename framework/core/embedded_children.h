// A class whose children live in an embedded persistent composite (a
// command composite, a stage composite): the searches, collections and
// iteration of the child interface are that composite's. The class keeps
// its own rules for what may be added, removed and replaced.
#pragma once

#include "framework/core/composite.h"

template <class Base>
class MEmbeddedChildren : public Base {
public:
    using Base::Base;

    MPersistent* findById(DWORD id) const override { return fChildren.findById(id); }
    MPersistent* findByClass(RWClassID classId) const override { return fChildren.findByClass(classId); }
    MPersistent* findEqual(const MPersistent* model) const override { return fChildren.findEqual(model); }
    MPersistent* findByKind(RWClassID classId) const override { return fChildren.findByKind(classId); }
    MPersistent* collectByClass(RWClassID classId, MPersistent* into) override {
        return fChildren.collectByClass(classId, into);
    }
    MPersistent* collectById(DWORD id, MPersistent* into) override { return fChildren.collectById(id, into); }
    MPersistent* collectByKind(RWClassID classId, MPersistent* into) override {
        return fChildren.collectByKind(classId, into);
    }
    MPersistent* selectById(DWORD id) override { return fChildren.selectById(id); }
    MPersistent* selectByClass(RWClassID classId) override { return fChildren.selectByClass(classId); }
    MPersistent* selectByKind(RWClassID classId) override { return fChildren.selectByKind(classId); }
    /// The object itself, so that a walk over composites reaches its rules.
    MPersistent* asComposite() override { return this; }
    using Base::asComposite;
    DWORD entries() const override { return fChildren.entries(); }
    DWORD treeSize() const override { return fChildren.treeSize(); }
    std::unique_ptr<MPersistentIterator> createIterator() const override { return fChildren.createIterator(); }
    const GCountedPtrVector* childSlots() const override { return fChildren.childSlots(); }

    const MPersistentComposite& children() const { return fChildren; }

protected:
    /// The children's stored form: the embedded composite through the kit's
    /// object writer.
    std::uint32_t embeddedChildrenStoreSize() const { return rwStoreSize(&fChildren); }
    void saveEmbeddedChildren(RWvostream& out) const { rwWriteObject(out, &fChildren); }

    /// Reads the stored composite and takes its children when it is a plain
    /// composite whose every child is of kind `childKind`; anything else
    /// marks the stream bad and leaves the children as they were. Answers
    /// whether the children were taken.
    bool restoreEmbeddedChildren(RWvistream& in, RWClassID childKind) {
        MPersistentComposite* stored = rwReadObjectAs<MPersistentComposite>(in);
        if (in.bad())
            return false;
        const bool valid = stored && stored->isA() == MPersistentComposite::kClassNumber &&
                           !stored->detect([&](const MPersistent* child) { return !child || !child->isKindOf(childKind); });
        if (valid)
            fChildren = *stored;
        else
            in.setBad();
        discardRestored(in, stored);
        return valid;
    }

    MPersistentComposite fChildren;  // never handed to a holder
};
