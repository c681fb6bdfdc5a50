// An ordered list of commands that travels as one command. The stage walks
// its children through `processComposite`; the composite itself calls no
// handler. Its child operations are those of the persistent composite, over
// commands only, and every change sets the modified flag.
#pragma once

#include "framework/composite.h"
#include "pipeline/command.h"

class GCommandComposite : public GCommand {
    PD_PERSISTENT_CLASS(GCommandComposite, GCommand, 605)

public:
    GCommandComposite() = default;
    explicit GCommandComposite(const DWORD& objectId) : GCommand(objectId) {}
    GCommandComposite(GAttributeComposite* bundle, const DWORD& objectId) : GCommand(bundle, objectId) {}
    /// Shares the children.
    GCommandComposite(const GCommandComposite& other);

    std::uint32_t binaryStoreSize() const override;
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using MPersistent::restoreGuts;
    using MPersistent::saveGuts;
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }
    void makeSelfContained() override;

    /// Commands only; anything else is deleted unless somebody holds it.
    void add(MPersistent* child) override;
    void prepend(MPersistent* child) override;
    MPersistent* remove(const MPersistent* child) override;
    MPersistent* removeById(DWORD id) override;
    MPersistent* removeByClass(RWClassID classId) override;
    int replaceById(DWORD id, const MPersistent* replacement) override;
    int replaceByClass(RWClassID classId, const MPersistent* replacement) override;
    int replace(const MPersistent* old, const MPersistent* replacement) override;
    int replaceByKind(RWClassID classId, const MPersistent* replacement) override;
    void clear() override;
    MPersistent* findById(DWORD id) const override { return fChildren.findById(id); }
    MPersistent* findByClass(RWClassID classId) const override { return fChildren.findByClass(classId); }
    MPersistent* findEqual(const MPersistent* model) const override { return fChildren.findEqual(model); }
    MPersistent* findByKind(RWClassID classId) const override { return fChildren.findByKind(classId); }
    MPersistent* collectByClass(RWClassID classId, MPersistent* into) override;
    MPersistent* collectById(DWORD id, MPersistent* into) override;
    MPersistent* collectByKind(RWClassID classId, MPersistent* into) override;
    MPersistent* selectById(DWORD id) override { return fChildren.selectById(id); }
    MPersistent* selectByClass(RWClassID classId) override { return fChildren.selectByClass(classId); }
    MPersistent* selectByKind(RWClassID classId) override { return fChildren.selectByKind(classId); }
    /// The command itself, so that a stage walks it and flags it when it
    /// replaces a child.
    MPersistent* asComposite() override { return this; }
    DWORD entries() const override { return fChildren.entries(); }
    DWORD treeSize() const override { return fChildren.treeSize(); }
    std::unique_ptr<MPersistentIterator> createIterator() const override { return fChildren.createIterator(); }

private:
    template <class Change>
    auto flaggingChange(Change change);

    MPersistentComposite fChildren;  // never handed to a holder
};
