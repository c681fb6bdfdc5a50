/*
 * Gathers settings into one list that is stored, compared, searched, merged and dispatched as a
 * single setting. Merging hands its copies to `add`, so the attributes-only filter holds there
 * too. The modified flags steer dispatch: a child whose flag is 0 is passed over. Saving and
 * restoring must keep the same order: base data, version, children.
 */
#include "framework/settings/attribute_composite.h"

#include "platform/toolsh/vstream.h"

#include <vector>

namespace {
constexpr DWORD kAttributeCompositeVersion = 1;
}  // namespace

std::uint32_t GAttributeComposite::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + childrenStoreSize();
}

void GAttributeComposite::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kAttributeCompositeVersion;
    saveChildren(out);
}

void GAttributeComposite::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kAttributeCompositeVersion))
        restoreChildren(in);
}

bool GAttributeComposite::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class test comes before the cast below, which relies on it.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return equalChildren(static_cast<const GAttributeComposite&>(*other));
}

void GAttributeComposite::add(MPersistent* child) {
    if (asAttribute(child))
        MChildContainer::add(child);
    else
        deleteIfUnheld(child);
}

MPersistent* GAttributeComposite::findEqual(const MPersistent* model) const {
    for (const GCountedPtr& slot : fChildren) {
        // The child itself is tested by address; only then does its own `findEqual` look further,
        // so the first match in list order wins.
        if (slot.get() == model)
            return slot.get();
        if (MPersistent* found = slot->findEqual(model))
            return found;
    }
    return nullptr;
}

MPersistent* GAttributeComposite::selectById(DWORD id) {
    return selectInto<GAttributeComposite>([&](MPersistent* into) { collectById(id, into); });
}

MPersistent* GAttributeComposite::selectByClass(RWClassID classId) {
    return selectInto<GAttributeComposite>([&](MPersistent* into) { collectByClass(classId, into); });
}

MPersistent* GAttributeComposite::selectByKind(RWClassID classId) {
    return selectInto<GAttributeComposite>([&](MPersistent* into) { collectByKind(classId, into); });
}

void GAttributeComposite::merge(const GAttribute* other) {
    if (!other)
        return;
    if (other->familyId() != familyId() || other->objectId() != objectId()) {
        add(other->copy());
        return;
    }
    // Copies are taken first, so merging a composite into itself ends.
    std::vector<MPersistent*> copies;
    auto children = other->createIterator();
    while (children->advance())
        copies.push_back(children->current()->copy());
    for (MPersistent* copy : copies)
        add(copy);
}

WORD GAttributeComposite::dispatchTo(GPeripheralHandlers* peripheral) {
    WORD status = 0;
    for (const GCountedPtr& slot : fChildren) {
        GAttribute* child = asAttribute(slot.get());
        if (!child || child->modified() == 0)
            continue;
        // A nonzero answer does not stop the loop, and a later 0 does not hide it: answers 3, 0, 5
        // give 5, and 3, 0 give 3.
        if (const WORD answer = child->dispatchTo(peripheral))
            status = answer;
    }
    setModified(0);
    return status;
}

void GAttributeComposite::markAllModified() {
    setAllModified(1);
}

void GAttributeComposite::clearAllModified() {
    setAllModified(0);
}

void GAttributeComposite::setAllModified(LONG modified) {
    setModified(modified);
    // One level only: a nested composite gets the flag, but its own children keep theirs. Marked
    // 1, it is dispatched again, yet skips those of its children whose flag is 0.
    for (const GCountedPtr& slot : fChildren) {
        if (GAttribute* child = asAttribute(slot.get()))
            child->setModified(modified);
    }
}
