// An ordered list of commands that travels as one command. The stage walks
// its children through `processComposite`; the composite itself calls no
// handler. Its child operations are those of the persistent composite, over
// commands only, and every change sets the modified flag.
#pragma once

#include "framework/core/embedded_children.h"
#include "pipeline/command.h"

class GCommandComposite : public MEmbeddedChildren<GCommand> {
    PD_PERSISTENT_CLASS(GCommandComposite, GCommand, 605)

public:
    GCommandComposite() = default;
    explicit GCommandComposite(const DWORD& objectId) : MEmbeddedChildren(objectId) {}
    GCommandComposite(GAttributeComposite* bundle, const DWORD& objectId) : MEmbeddedChildren(bundle, objectId) {}
    /// Shares the children.
    GCommandComposite(const GCommandComposite& other) = default;

    PD_STORED_FIELDS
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

private:
    template <class Change>
    auto flaggingChange(Change change);

};
