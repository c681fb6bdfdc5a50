/*
 * Saves, restores, compares and searches the mappings and their list. Lookups and removals all run
 * through indexWhere, which scans the children in list order, so the earliest of several matches
 * wins. The two inserts use those same lookups to refuse duplicates before the base composite
 * takes the mapping. Each saveGuts, restoreGuts and binaryStoreSize describe one stored layout and
 * have to change together.
 */
#include "framework/settings/resource_mapping.h"

#include "platform/toolsh/vstream.h"

namespace {

// Written by the single mapping and by the list alike, so raising it changes both stored forms.
constexpr DWORD kResourceMappingVersion = 1;

// Answers null for an empty slot as well as for another kind, so the cast is reached only after
// the kind check.
GResourceMapping* asMapping(MPersistent* object) {
    return object && object->isKindOf(GResourceMapping::kClassNumber) ? static_cast<GResourceMapping*>(object)
                                                                        : nullptr;
}

// Position of the first mapping among `children` that `match` accepts, or
// -1. Children of another kind (from a corrupt store) never match.
template <class Match>
LONG indexWhere(const GCountedPtrVector& children, Match match) {
    for (DWORD i = 0; i < children.entries(); ++i) {
        const GResourceMapping* mapping = asMapping(children[i].get());
        if (mapping && match(*mapping))
            return static_cast<LONG>(i);
    }
    return -1;
}

}  // namespace

std::uint32_t GResourceMapping::binaryStoreSize() const {
    // Version 4, resource id 4, code 2 and item id 2: 12 bytes on top of the base part.
    return MPersistent::binaryStoreSize() + 4 + 4 + 2 + 2;
}

void GResourceMapping::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kResourceMappingVersion << fResourceId << fCode << fItemId;
}

void GResourceMapping::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kResourceMappingVersion))
        return;
    // Read into locals first, so a failed read leaves the three fields as they were.
    DWORD resourceId = 0;
    WORD code = 0;
    SHORT itemId = 0;
    in >> resourceId >> code >> itemId;
    if (in.bad())
        return;
    fResourceId = resourceId;
    fCode = code;
    fItemId = itemId;
}

bool GResourceMapping::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& mapping = static_cast<const GResourceMapping&>(*other);
    return fResourceId == mapping.fResourceId && fCode == mapping.fCode && fItemId == mapping.fItemId;
}

std::uint32_t GResourceMappingList::binaryStoreSize() const {
    return MPersistentComposite::binaryStoreSize() + 4;
}

void GResourceMappingList::saveGuts(RWvostream& out) const {
    MPersistentComposite::saveGuts(out);
    out << kResourceMappingVersion;
}

void GResourceMappingList::restoreGuts(RWvistream& in) {
    // The base part comes first, as saveGuts writes it. The version has to be consumed though its
    // value is unused, or whatever is read next would start four bytes early.
    MPersistentComposite::restoreGuts(in);
    // Any version is taken: the list adds no field of its own.
    DWORD version = 0;
    in >> version;
}

// `add` takes nothing, so the copies go straight into the new list; through
// `add` a copied settings tree would lose its tray and bin maps.
MPersistent* GResourceMappingList::deepCopy() const {
    GResourceMappingList* copy = newSpecies();
    copy->setObjectId(objectId());
    for (const GCountedPtr& slot : fChildren)
        copy->fChildren.insert(slot->deepCopy());
    return copy;
}

template <class Match>
GResourceMapping* GResourceMappingList::findFirst(Match match) const {
    const LONG at = indexWhere(fChildren, match);
    return at < 0 ? nullptr : asMapping(fChildren[static_cast<DWORD>(at)].get());
}

// The removed slot gives up its ownership through handOver, so the object outlives the temporary
// pointer. The index came from a successful match, so asMapping does not answer null here.
template <class Match>
GResourceMapping* GResourceMappingList::removeFirst(Match match) {
    const LONG at = indexWhere(fChildren, match);
    return at < 0 ? nullptr : asMapping(fChildren.removeAt(static_cast<DWORD>(at)).handOver());
}

// Codes are not compared, so entries may share one. Two items that both carry kNoResource count as
// duplicates here; insertUniqueItem accepts the second if its item id is new.
int GResourceMappingList::insert(GResourceMapping* mapping) {
    if (!mapping || findByItemId(mapping->itemId()) || findByResourceId(mapping->resourceId()))
        return 0;
    // The base class is named on purpose: this class's own add is empty, so calling it would drop
    // the mapping and still answer 1.
    MPersistentComposite::add(mapping);
    return 1;
}

int GResourceMappingList::insertUniqueItem(GResourceMapping* mapping) {
    if (!mapping || findByItemId(mapping->itemId()))
        return 0;
    MPersistentComposite::add(mapping);
    return 1;
}

GResourceMapping* GResourceMappingList::findByCode(WORD code) const {
    return findFirst([&](const GResourceMapping& entry) { return entry.code() == code; });
}

GResourceMapping* GResourceMappingList::findByItemId(SHORT itemId) const {
    return findFirst([&](const GResourceMapping& entry) { return entry.itemId() == itemId; });
}

GResourceMapping* GResourceMappingList::findByResourceId(DWORD resourceId) const {
    return findFirst([&](const GResourceMapping& entry) { return entry.resourceId() == resourceId; });
}

// Codes can repeat, so one call may leave later entries with the same code behind.
GResourceMapping* GResourceMappingList::removeByCode(WORD code) {
    return removeFirst([&](const GResourceMapping& entry) { return entry.code() == code; });
}

GResourceMapping* GResourceMappingList::removeByItemId(SHORT itemId) {
    return removeFirst([&](const GResourceMapping& entry) { return entry.itemId() == itemId; });
}

GResourceMapping* GResourceMappingList::removeByResourceId(DWORD resourceId) {
    return removeFirst([&](const GResourceMapping& entry) { return entry.resourceId() == resourceId; });
}
