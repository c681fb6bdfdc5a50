/*
 * Gathers the font lists of several sources in an inner composite and searches them in order for a
 * printer font. Adding, prepending and restoring let in only objects of the font list kind.
 * Assignment takes over the same list objects, while deepCopy makes separate ones; merging does
 * either, depending on whether the source is already present.
 */
#include "framework/device/device_font_list_composite.h"

#include "framework/device/device_font_list.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <vector>

namespace {

constexpr DWORD kDeviceFontListCompositeVersion = 1;

bool isList(const MPersistent* object) {
    // Accepts classes derived from GDeviceFontList too, whereas isPlainComposite wants exactly the
    // one class.
    return object && object->isKindOf(GDeviceFontList::kClassNumber);
}

bool isPlainComposite(const RWCollectable* object) {
    return object->isA() == MPersistentComposite::kClassNumber;
}

}  // namespace

// MPersistent's default constructor gives the copy id 0 and a new stamp.
GDeviceFontListComposite::GDeviceFontListComposite(const GDeviceFontListComposite& other)
    : MPersistent(), fLists(other.fLists) {}

GDeviceFontListComposite& GDeviceFontListComposite::operator=(const GDeviceFontListComposite& other) {
    // takeListsOf clears the inner composite before reading the other's children, so assigning to
    // itself would lose every list. This object's own id and stamp stay unchanged.
    if (this != &other)
        takeListsOf(other.fLists);
    return *this;
}

std::uint32_t GDeviceFontListComposite::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + rwStoreSize(&fLists);
}

void GDeviceFontListComposite::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDeviceFontListCompositeVersion;
    rwWriteObject(out, &fLists);
}

void GDeviceFontListComposite::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kDeviceFontListCompositeVersion))
        return;
    RWCollectable* read = rwReadObject(in, isPlainComposite);
    auto* stored = dynamic_cast<MPersistentComposite*>(read);
    // Checked before anything is taken, so a wrong object or a foreign child leaves the present
    // lists in place. It also ensures that stored is not null when it is dereferenced below.
    if (in.good() && (!stored || !holdsOnlyLists(*stored)))
        in.setBad();
    if (in.good())
        takeListsOf(*stored);
    // Comes last because takeListsOf still reads from the stored composite; it runs for accepted
    // and refused data alike.
    discardRestored(in, stored);
}

// The writers read every child as a font list.
bool GDeviceFontListComposite::holdsOnlyLists(const MPersistentComposite& lists) {
    for (const GCountedPtr& slot : lists.children()) {
        if (!isList(slot.get()))
            return false;
    }
    return true;
}

// Takes the inner composite's id, stamp and child pointers; the lists themselves are not
// duplicated.
void GDeviceFontListComposite::takeListsOf(const MPersistentComposite& lists) {
    fLists.clear();
    fLists.setObjectId(lists.objectId());
    fLists.setStamp(lists.stamp());
    for (const GCountedPtr& slot : lists.children())
        fLists.add(slot.get());
}

bool GDeviceFontListComposite::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fLists.equalContents(&static_cast<const GDeviceFontListComposite*>(other)->fLists);
}

MPersistent* GDeviceFontListComposite::deepCopy() const {
    auto* copy = new GDeviceFontListComposite(*this);
    // addCopiesOf appends, so the lists brought in by the copy constructor must go first or each
    // source would appear twice.
    copy->clear();
    copy->addCopiesOf(*this);
    return copy;
}

// The caller gives up the object either way: a null or an object of another kind goes to
// deleteIfUnheld and must not be used afterwards.
void GDeviceFontListComposite::add(MPersistent* list) {
    if (isList(list))
        fLists.add(list);
    else
        deleteIfUnheld(list);
}

void GDeviceFontListComposite::prepend(MPersistent* list) {
    if (isList(list))
        fLists.prepend(list);
    else
        deleteIfUnheld(list);
}

void GDeviceFontListComposite::addCopiesOf(const GDeviceFontListComposite& other) {
    // All copies are made before the first is added, so the children being walked do not change
    // when other is this composite.
    std::vector<MPersistent*> copies;
    for (const GCountedPtr& slot : other.fLists.children())
        copies.push_back(slot->deepCopy());
    for (MPersistent* copy : copies)
        fLists.add(copy);
}

void GDeviceFontListComposite::mergeFrom(const GDeviceFontListComposite& other) {
    // Taken first, so merging a composite into itself walks a fixed list.
    std::vector<GCountedRef> lists;
    for (const GCountedPtr& slot : other.fLists.children())
        lists.emplace_back(slot.get());
    for (const GCountedRef& list : lists) {
        // A list whose source id is present takes that slot, as the same object and not a copy;
        // others go to the front as deep copies. Merging ids 7, 5, 8 into a composite holding 5
        // gives 8, 7, 5.
        if (!replaceSlot(list->objectId(), list.get()))
            fLists.prepend(list->deepCopy());
    }
}

// Replaces only the first slot with this id, keeping its position in the search order; a false
// result tells mergeFrom to prepend.
bool GDeviceFontListComposite::replaceSlot(DWORD sourceId, MPersistent* list) {
    auto slots = fLists.createIterator();
    while (slots->advance()) {
        if (slots->current()->objectId() == sourceId) {
            slots->replaceCurrent(list);
            return true;
        }
    }
    return false;
}

const GDeviceFontDescription* GDeviceFontListComposite::findFont(const GDeviceFontList::FontPredicate& predicate,
                                                                 const GDeviceFontList** list) const {
    // Earlier lists win, so a prepended list takes precedence over those already there.
    const auto lists = createIterator();
    while (lists->advance()) {
        const auto* fonts = dynamic_cast<const GDeviceFontList*>(lists->current());
        const GDeviceFontDescription* found = nullptr;
        if (fonts && fonts->findFont(predicate, found)) {
            // The caller may pass null when the owning list is of no interest. Without a match,
            // the pointer it passed in is not written.
            if (list)
                *list = fonts;
            return found;
        }
    }
    return nullptr;
}
