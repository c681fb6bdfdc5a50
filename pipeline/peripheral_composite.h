// A stage made of stages: its children, in the order of the stored tree, see
// each command in turn. The stages that stay active after a document's
// start make up that document's chain; the first no-command or error
// command ends a pass. The composite's configuration is a merged view of its
// own settings followed by every child's, rebuilt whenever one changes.
#pragma once

#include "framework/core/embedded_children.h"
#include "pipeline/peripheral.h"

#include <cstdint>

class GPeripheralComposite : public MEmbeddedChildren<GPeripheral> {
    PD_PERSISTENT_CLASS(GPeripheralComposite, GPeripheral, 770)

public:
    GPeripheralComposite();
    explicit GPeripheralComposite(const DWORD& attributeId);
    GPeripheralComposite(const RWCString& name, GState* initial, GConfiguration* configuration,
                         const DWORD& attributeId, const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    /// Shares the children and the own sets.
    GPeripheralComposite(const GPeripheralComposite& other);
    GPeripheralComposite& operator=(const GPeripheralComposite& other);
    ~GPeripheralComposite() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    MPersistent* deepCopy() const override;

    /// Stages only; anything else is deleted unless somebody holds it.
    void add(MPersistent* child) override;
    /// As `add`, in front of the other children.
    void prepend(MPersistent* child) override;
    MPersistent* remove(const MPersistent* child) override;
    MPersistent* removeById(DWORD id) override;
    MPersistent* removeByClass(RWClassID classId) override;
    int replaceById(DWORD id, const MPersistent* replacement) override;
    int replaceByClass(RWClassID classId, const MPersistent* replacement) override;
    int replace(const MPersistent* old, const MPersistent* replacement) override;
    int replaceByKind(RWClassID classId, const MPersistent* replacement) override;
    void clear() override;

    GCommand* process(GCommand* command) override;
    void setInitialAttributes(GState* attributes) override;
    void setWorkingAttributes(GState* attributes) override;
    void setConfiguration(GConfiguration* configuration) override;
    GConfiguration* takeConfiguration() override;
    void reset() override;
    void configurationChanged(GPeripheral* stage) override;
    int hasPageScale() const override;
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* answered) override;
    DWORD featureFlags() const override;

    const MPersistentComposite& documentStages() const { return fDocumentStages; }

protected:
    /// Rebuilds the merged configuration from the own one and the children's.
    void mergeConfigurations();
    GState* ownWorkingAttributes() const;
    GState* ownInitialAttributes() const;
    /// Each child stage, in order.
    template <class Visit>
    void forEachChild(Visit visit) const;

private:
    void join(MPersistent* child, bool inFront);
    void releaseChildren();
    /// Runs a replacement of a child and keeps the parent links and the
    /// merged configuration right.
    template <class Replace>
    int replaceChild(const MPersistent* replacement, Replace replaceIn);
    GCommand* startDocument(GCommand* command);
    /// Among the first 64 document stages, the positions a command of
    /// `kind` passes without entering, and those it enters whatever their
    /// state, as far as the stages answer from the kind alone; a composite
    /// enters every stage. Kept for the last kind asked.
    struct StagesByKind {
        std::uint64_t passed = 0;
        std::uint64_t entered = 0;
    };
    StagesByKind stagesFor(RWClassID kind, bool composite) {
        if (composite)
            return {0, ~std::uint64_t{0}};
        if (fKnownStages.known && fKnownStages.kind == kind)
            return fKnownStages.stages;
        return learnStagesFor(kind);
    }
    StagesByKind learnStagesFor(RWClassID kind);

    GCountedRef fOwnWorking;
    GCountedRef fOwnInitial;
    GCountedRef fOwnConfiguration;
    MPersistentComposite fDocumentStages;  // never handed to a holder
    // The last answer of stagesFor, for the document stages as they are.
    struct {
        bool known = false;
        RWClassID kind = 0;
        StagesByKind stages;
    } fKnownStages;
};

template <class Visit>
void GPeripheralComposite::forEachChild(Visit visit) const {
    fChildren.apply([&](const GCountedPtr& child) { visit(static_cast<GPeripheral*>(child.get())); });
}
