#include "framework/settings/enum_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kEnumAttributeVersion = 1;
}  // namespace

std::uint32_t GEnumAttribute::binaryStoreSize() const {
    return GAttributeComposite::binaryStoreSize() + 4 + rwStoreSize(fCurrent) + 2;
}

void GEnumAttribute::saveGuts(RWvostream& out) const {
    GAttributeComposite::saveGuts(out);
    out << kEnumAttributeVersion;
    rwWriteObject(out, fCurrent);
    out << fChoiceClass;
}

// The stored choices replace the held ones even when the restore fails
// after them, so the current choice is held until it is known whether it is
// still a choice; one that is not is forgotten rather than left dangling.
void GEnumAttribute::restoreGuts(RWvistream& in) {
    const GCountedRef held(fCurrent);
    GAttributeComposite::restoreGuts(in);
    if (fChildren.index(fCurrent) < 0)
        fCurrent = nullptr;
    if (!restoreVersion(in, kEnumAttributeVersion))
        return;
    restoreCurrent(in);
    RWClassID choiceClass = 0;
    in >> choiceClass;
    if (in.good())
        fChoiceClass = choiceClass;
}

// The stored current choice is normally a reference to one of the children
// just read. A choice stored apart from them (a tree whose children were
// stored one by one) stands for the equal child; failing that, the first
// choice is current.
void GEnumAttribute::restoreCurrent(RWvistream& in) {
    MPersistent* stored = rwReadObjectAs<MPersistent>(in);
    if (in.bad())
        return;
    fCurrent = nullptr;
    if (!stored)
        return;
    if (fChildren.index(stored) >= 0) {
        fCurrent = stored;
        return;
    }
    fCurrent = GAttributeComposite::findEqual(stored);
    if (!fCurrent || fChildren.index(fCurrent) < 0)
        fCurrent = fChildren.entries() ? fChildren[0].get() : nullptr;
    discardRestored(in, stored);
}

// Built slot by slot rather than through `add`, which would make the first
// choice current and could refuse a choice equal to another.
MPersistent* GEnumAttribute::deepCopy() const {
    auto* copied = static_cast<GEnumAttribute*>(newSpecies());
    copied->setObjectId(objectId());
    copied->fChoiceClass = fChoiceClass;
    copied->setModified(modified());
    for (const GCountedPtr& slot : fChildren)
        copied->fChildren.insert(slot->deepCopy());
    const LONG current = fChildren.index(fCurrent);
    if (current >= 0)
        copied->fCurrent = copied->fChildren[static_cast<DWORD>(current)].get();
    return copied;
}

bool GEnumAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttributeComposite::equalContents(other))
        return false;
    const auto& enumeration = static_cast<const GEnumAttribute&>(*other);
    if (fChoiceClass != enumeration.fChoiceClass)
        return false;
    if (!fCurrent || !enumeration.fCurrent)
        return !fCurrent && !enumeration.fCurrent;
    return fCurrent->equalContents(enumeration.fCurrent);
}

void GEnumAttribute::add(MPersistent* choice) {
    if (!choice)
        return;
    if (fChildren.index(choice) >= 0)
        return;
    // A refused object must not fix the class for the choices to come.
    const bool acceptable = asAttribute(choice) && (fChoiceClass == 0 || fChoiceClass == choice->isA()) &&
                            !findEqual(choice);
    if (!acceptable) {
        deleteIfUnheld(choice);
        return;
    }
    fChoiceClass = choice->isA();
    if (!fCurrent)
        fCurrent = choice;
    GAttributeComposite::add(choice);
}

MPersistent* GEnumAttribute::remove(const MPersistent* choice) {
    const bool wasCurrent = choice && choice == fCurrent;
    MPersistent* removed = GAttributeComposite::remove(choice);
    if (removed && wasCurrent)
        afterRemoving(choice);
    return removed;
}

MPersistent* GEnumAttribute::removeById(DWORD id) {
    return remove(findById(id));
}

MPersistent* GEnumAttribute::removeByClass(RWClassID classId) {
    return remove(findByClass(classId));
}

void GEnumAttribute::afterRemoving(const MPersistent* removed) {
    if (fChildren.index(removed) >= 0)
        return;  // still a choice in another slot
    fCurrent = fChildren.entries() ? fChildren[0].get() : nullptr;
}

// Replacement keeps every slot in place, so the current choice follows its
// slot to whatever now fills it.
template <class Replace>
int GEnumAttribute::keepingCurrent(Replace replace) {
    const LONG slot = fChildren.index(fCurrent);
    const int replaced = replace();
    if (slot >= 0)
        fCurrent = fChildren[static_cast<DWORD>(slot)].get();
    return replaced;
}

int GEnumAttribute::replaceById(DWORD id, const MPersistent* replacement) {
    return keepingCurrent([&] { return GAttributeComposite::replaceById(id, replacement); });
}

int GEnumAttribute::replaceByClass(RWClassID classId, const MPersistent* replacement) {
    return keepingCurrent([&] { return GAttributeComposite::replaceByClass(classId, replacement); });
}

int GEnumAttribute::replace(const MPersistent* old, const MPersistent* replacement) {
    return keepingCurrent([&] { return GAttributeComposite::replace(old, replacement); });
}

int GEnumAttribute::replaceByKind(RWClassID classId, const MPersistent* replacement) {
    return keepingCurrent([&] { return GAttributeComposite::replaceByKind(classId, replacement); });
}

void GEnumAttribute::clear() {
    fCurrent = nullptr;
    GAttributeComposite::clear();
}

std::unique_ptr<MPersistentIterator> GEnumAttribute::createIterator() const {
    auto* self = const_cast<GEnumAttribute*>(this);
    return std::make_unique<MPersistentCompositeIterator>(
        self->fChildren, [self](const MPersistent* old, MPersistent* replacement) {
            if (old == self->fCurrent)
                self->fCurrent = replacement;
        });
}

WORD GEnumAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    const WORD status = peripheral->handleEnumAttribute(this);
    setModified(0);
    return status;
}

MPersistent* GEnumAttribute::selectEqual(const MPersistent* model) {
    MPersistent* found = findEqual(model);
    if (!found || fChildren.index(found) < 0)
        return nullptr;
    fCurrent = found;
    return found;
}

void GEnumAttribute::selectNext() {
    const LONG at = fChildren.index(fCurrent);
    if (at >= 0 && static_cast<DWORD>(at) + 1 < fChildren.entries())
        fCurrent = fChildren[static_cast<DWORD>(at) + 1].get();
}

void GEnumAttribute::selectPrevious() {
    const LONG at = fChildren.index(fCurrent);
    if (at > 0)
        fCurrent = fChildren[static_cast<DWORD>(at) - 1].get();
}
