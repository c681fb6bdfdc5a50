#include "graphics/graphic_composite.h"

#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kGraphicCompositeVersion = 1;

bool isGraphic(const MPersistent* object) {
    return object && object->isKindOf(GGraphic::kClassNumber);
}

// Whether `graphic` is `composite` or holds it among its parts at any depth.
// Paths hide their parts from the generic walks, so the parts are walked
// here, without an iterator: every path a drawing call makes is checked.
bool holdsComposite(const MPersistent* graphic, const GGraphicComposite* composite) {
    if (graphic == composite)
        return true;
    if (!graphic->isKindOf(GGraphicComposite::kClassNumber))
        return false;
    bool held = false;
    static_cast<const GGraphicComposite*>(graphic)->forEachPart([&](const GGraphic* part) {
        held = held || holdsComposite(part, composite);
    });
    return held;
}
}  // namespace

std::uint32_t GGraphicComposite::binaryStoreSize() const {
    return GGraphic::binaryStoreSize() + 4 + embeddedChildrenStoreSize();
}

void GGraphicComposite::saveGuts(RWvostream& out) const {
    GGraphic::saveGuts(out);
    out << kGraphicCompositeVersion;
    saveEmbeddedChildren(out);
}

void GGraphicComposite::restoreGuts(RWvistream& in) {
    GGraphic::restoreGuts(in);
    if (restoreVersion(in, kGraphicCompositeVersion))
        restoreEmbeddedChildren(in, GGraphic::kClassNumber);
}

bool GGraphicComposite::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    return GGraphic::equalContents(other) &&
           fChildren.equalContents(&static_cast<const GGraphicComposite*>(other)->fChildren);
}

void GGraphicComposite::makeSelfContained() {
    fChildren.apply([](const GCountedPtr& part) { static_cast<GGraphic*>(part.get())->makeSelfContained(); });
}

// A composite nobody holds is no one's part, so nothing below `part` can
// hold it: a drawing call's new path and figures are filled without a walk.
bool GGraphicComposite::acceptsPart(const MPersistent* part) const {
    return isGraphic(part) && part != this && (referenceCount() < 0 || !holdsComposite(part, this));
}

// A part that holds this composite would make a cycle that no release
// frees and every walk recurses into. The refused object may hold the last
// reference to this composite, so it is kept alive while that goes.
void GGraphicComposite::add(MPersistent* child) {
    if (!child || child == this)
        return;
    if (acceptsPart(child)) {
        fChildren.add(child);
        return;
    }
    take();
    deleteIfUnheld(child);
    release();
}

int GGraphicComposite::replaceById(DWORD id, const MPersistent* replacement) {
    return acceptsPart(replacement) ? fChildren.replaceById(id, replacement) : 0;
}

int GGraphicComposite::replaceByClass(RWClassID classId, const MPersistent* replacement) {
    return acceptsPart(replacement) ? fChildren.replaceByClass(classId, replacement) : 0;
}

int GGraphicComposite::replace(const MPersistent* old, const MPersistent* replacement) {
    return acceptsPart(replacement) ? fChildren.replace(old, replacement) : 0;
}

int GGraphicComposite::replaceByKind(RWClassID classId, const MPersistent* replacement) {
    return acceptsPart(replacement) ? fChildren.replaceByKind(classId, replacement) : 0;
}
