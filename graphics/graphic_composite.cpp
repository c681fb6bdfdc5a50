#include "graphics/graphic_composite.h"

#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kVersion = 1;

bool isGraphic(const MPersistent* object) {
    return object && object->isKindOf(GGraphic::kClassNumber);
}
}  // namespace

std::uint32_t GGraphicComposite::binaryStoreSize() const {
    return GGraphic::binaryStoreSize() + 4 + rwStoreSize(&fChildren);
}

void GGraphicComposite::saveGuts(RWvostream& out) const {
    GGraphic::saveGuts(out);
    out << kVersion;
    rwWriteObject(out, &fChildren);
}

void GGraphicComposite::restoreGuts(RWvistream& in) {
    GGraphic::restoreGuts(in);
    if (!restoreVersion(in, kVersion))
        return;
    MPersistentComposite* stored = rwReadObjectAs<MPersistentComposite>(in);
    if (in.bad())
        return;
    if (!stored || stored->isA() != MPersistentComposite::kClassNumber ||
        stored->detect([](const MPersistent* child) { return !isGraphic(child); }))
        in.setBad();
    else
        fChildren = *stored;
    discardRestored(in, stored);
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

void GGraphicComposite::add(MPersistent* child) {
    if (isGraphic(child))
        fChildren.add(child);
    else
        deleteIfUnheld(child);
}

int GGraphicComposite::replaceById(DWORD id, const MPersistent* replacement) {
    return isGraphic(replacement) ? fChildren.replaceById(id, replacement) : 0;
}

int GGraphicComposite::replaceByClass(RWClassID classId, const MPersistent* replacement) {
    return isGraphic(replacement) ? fChildren.replaceByClass(classId, replacement) : 0;
}

int GGraphicComposite::replace(const MPersistent* old, const MPersistent* replacement) {
    return isGraphic(replacement) ? fChildren.replace(old, replacement) : 0;
}

int GGraphicComposite::replaceByKind(RWClassID classId, const MPersistent* replacement) {
    return isGraphic(replacement) ? fChildren.replaceByKind(classId, replacement) : 0;
}
