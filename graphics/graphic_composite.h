// A graphic made of an ordered list of graphics: the base of paths and of
// the text graphic. Its parts are graphics only, and never the composite
// itself at any depth: anything else offered is deleted (unless somebody
// else holds it), and such a replacement is refused. A copy shares the very
// same parts.
//
// The composite calls no handler itself: a stage walks it through
// `createIterator` and dispatches the parts one by one. The counted child
// operations (`prepend`, `addCounted`, the `extract` family, the counted
// finds) keep the leaf behaviour: a composite of graphics does not offer
// them.
#pragma once

#include "framework/core/embedded_children.h"
#include "graphics/graphic.h"

class GGraphicComposite : public MEmbeddedChildren<GGraphic> {
    PD_PERSISTENT_CLASS(GGraphicComposite, GGraphic, 607)

public:
    GGraphicComposite() = default;
    GGraphicComposite(GGraphicBundle* bundle, const DWORD& objectId) : MEmbeddedChildren(bundle, objectId) {}
    /// A new command (object id 0) sharing the bundle and the parts.
    GGraphicComposite(const GGraphicComposite& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }
    /// Makes every part self-contained, in order.
    void makeSelfContained() override;

    void add(MPersistent* child) override;
    MPersistent* remove(const MPersistent* child) override { return fChildren.remove(child); }
    MPersistent* removeById(DWORD id) override { return fChildren.removeById(id); }
    MPersistent* removeByClass(RWClassID classId) override { return fChildren.removeByClass(classId); }
    int replaceById(DWORD id, const MPersistent* replacement) override;
    int replaceByClass(RWClassID classId, const MPersistent* replacement) override;
    int replace(const MPersistent* old, const MPersistent* replacement) override;
    int replaceByKind(RWClassID classId, const MPersistent* replacement) override;
    void clear() override { fChildren.clear(); }

    /// The parts in order, walked without the virtual `createIterator`, which
    /// a path answers empty.
    std::unique_ptr<MPersistentIterator> partIterator() const { return fChildren.createIterator(); }
    /// Calls `visit` with each part in order, as the graphic it is (nothing
    /// else is ever taken in), without an iterator or a checked cast: a
    /// writer walks every path it prints this way.
    template <class Visit>
    void forEachPart(Visit&& visit) const {
        const GCountedPtrVector& parts = fChildren.children();
        for (DWORD i = 0; i < parts.entries(); ++i)
            visit(static_cast<GGraphic*>(parts[i].get()));
    }

private:
    bool acceptsPart(const MPersistent* part) const;
};
