/*
 * Keeps the tray assignments as objects in one ordered composite and answers questions by scanning
 * it from the front. Lookups by tray, form or media type share one search that takes a predicate
 * and a value, and the getters of plain ids turn its null into a default. Assigning removes the
 * tray's entry before it appends the new one, which keeps a tray to one entry; restoring checks
 * that rule again on what it has read.
 */
#include "framework/device/form_to_tray_database.h"

#include "framework/core/embedded_object.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <memory>

namespace {

constexpr DWORD kFormToTrayDatabaseVersion = 1;

// The cast is unchecked, so the slot must hold an association; wellFormed tests the class number
// before it calls this.
const GFormToTrayAssociation& associationAt(const GCountedPtr& slot) {
    return static_cast<const GFormToTrayAssociation&>(*slot.get());
}

bool onTray(const GFormToTrayAssociation& association, SHORT trayId) {
    return association.trayId() == trayId;
}

bool withForm(const GFormToTrayAssociation& association, SHORT formId) {
    return association.formId() == formId;
}

bool withMediaType(const GFormToTrayAssociation& association, SHORT mediaTypeId) {
    return association.mediaTypeId() == mediaTypeId;
}

// Takes the default as the value to differ from, so that it fits the same search as the equality
// tests above.
bool withOtherForm(const GFormToTrayAssociation& association, SHORT defaultFormId) {
    return association.formId() != defaultFormId;
}

bool withOtherMediaType(const GFormToTrayAssociation& association, SHORT defaultMediaType) {
    return association.mediaTypeId() != defaultMediaType;
}

}  // namespace

// ---- GFormToTrayAssociation ----

std::uint32_t GFormToTrayAssociation::binaryStoreSize() const {
    // The 4 is the version number. The sum must follow what saveGuts writes, field by field.
    return GAttribute::binaryStoreSize() + 4 + rwStoreSize(&fFormId) + rwStoreSize(&fTrayId) +
           rwStoreSize(&fMediaTypeId);
}

void GFormToTrayAssociation::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kFormToTrayDatabaseVersion;
    // The order is form, tray, media type, unlike the constructor's parameters, which begin with
    // the tray. restoreGuts reads in this same order.
    rwWriteObject(out, &fFormId);
    rwWriteObject(out, &fTrayId);
    rwWriteObject(out, &fMediaTypeId);
}

void GFormToTrayAssociation::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kFormToTrayDatabaseVersion))
        return;
    // Reads into copies and assigns them only after all three succeed, so a stream that fails at
    // the tray id does not leave a new form beside the old tray.
    GValueAttribute formId = fFormId;
    GValueAttribute trayId = fTrayId;
    GValueAttribute mediaTypeId = fMediaTypeId;
    if (!restoreEmbedded(in, formId) || !restoreEmbedded(in, trayId) || !restoreEmbedded(in, mediaTypeId))
        return;
    fFormId = formId;
    fTrayId = trayId;
    fMediaTypeId = mediaTypeId;
}

bool GFormToTrayAssociation::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class numbers are compared before the unchecked cast below.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& association = static_cast<const GFormToTrayAssociation&>(*other);
    return fFormId.equalContents(&association.fFormId) && fTrayId.equalContents(&association.fTrayId) &&
           fMediaTypeId.equalContents(&association.fMediaTypeId);
}

// ---- GFormToTrayDatabase ----

std::uint32_t GFormToTrayDatabase::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + fAssociations.binaryStoreSize();
}

void GFormToTrayDatabase::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kFormToTrayDatabaseVersion;
    // Writes the composite's contents directly, not through rwWriteObject, which is why the size
    // above adds its binaryStoreSize instead of rwStoreSize.
    fAssociations.saveGuts(out);
}

void GFormToTrayDatabase::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kFormToTrayDatabaseVersion))
        return;
    fAssociations.restoreGuts(in);
    // Refused entries are dropped as well as reported through the stream, because later lookups
    // would cast them unchecked. The database is then empty and answers the defaults for every
    // tray.
    if (in.good() && !wellFormed()) {
        in.setBad();
        fAssociations.clear();
    }
}

// Every lookup reads its entries as associations, so nothing else may stay;
// and a tray listed twice would hide every later assignment behind its
// first entry, since an assignment removes only one.
bool GFormToTrayDatabase::wellFormed() const {
    std::vector<SHORT> trayIds;
    for (const GCountedPtr& slot : fAssociations.children()) {
        if (slot->isA() != GFormToTrayAssociation::kClassNumber)
            return false;
        const SHORT trayId = associationAt(slot).trayId();
        if (std::ranges::find(trayIds, trayId) != trayIds.end())
            return false;
        trayIds.push_back(trayId);
    }
    return true;
}

bool GFormToTrayDatabase::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fAssociations.equalContents(&static_cast<const GFormToTrayDatabase*>(other)->fAssociations);
}

// The new place in the list can change the answers by form. If trays 1 and 2 both carry form 9,
// associationForForm(9) finds tray 1; after assign(1, 9, 20) the order is 2, 1 and it finds tray
// 2.
void GFormToTrayDatabase::assign(SHORT trayId, SHORT formId, SHORT mediaTypeId) {
    removeAssociation(trayId);
    fAssociations.add(new GFormToTrayAssociation(trayId, formId, mediaTypeId));
}

void GFormToTrayDatabase::removeAssociation(SHORT trayId) {
    if (const GFormToTrayAssociation* association = associationForTray(trayId)) {
        // The composite hands the entry back and the unique_ptr deletes it, so a pointer from an
        // earlier lookup of this tray must not be used afterwards.
        const std::unique_ptr<MPersistent> removed(fAssociations.remove(association));
    }
}

void GFormToTrayDatabase::clear() {
    fAssociations.clear();
}

// The result points at the entry in the list and is valid only until that entry is removed or the
// list cleared.
const GFormToTrayAssociation* GFormToTrayDatabase::first(Predicate predicate, SHORT value) const {
    for (const GCountedPtr& slot : fAssociations.children()) {
        if (predicate(associationAt(slot), value))
            return &associationAt(slot);
    }
    return nullptr;
}

const GFormToTrayAssociation* GFormToTrayDatabase::associationForTray(SHORT trayId) const {
    return first(onTray, trayId);
}

// The default form also comes back for a tray that was assigned it; hasTray tells the two cases
// apart.
SHORT GFormToTrayDatabase::formIdForTray(SHORT trayId) const {
    const GFormToTrayAssociation* association = associationForTray(trayId);
    return association ? association->formId() : kDefaultFormId;
}

SHORT GFormToTrayDatabase::mediaTypeForTray(SHORT trayId) const {
    const GFormToTrayAssociation* association = associationForTray(trayId);
    return association ? association->mediaTypeId() : kDefaultMediaType;
}

const GFormToTrayAssociation* GFormToTrayDatabase::associationForForm(SHORT formId) const {
    return first(withForm, formId);
}

const GFormToTrayAssociation* GFormToTrayDatabase::associationForMediaType(SHORT mediaTypeId) const {
    return first(withMediaType, mediaTypeId);
}

// Later entries with the same form are ignored: with form 9 on tray 1 as type 20 and on tray 2 as
// type 30, the answer is 20.
SHORT GFormToTrayDatabase::mediaTypeForForm(SHORT formId) const {
    const GFormToTrayAssociation* association = associationForForm(formId);
    return association ? association->mediaTypeId() : kDefaultMediaType;
}

SHORT GFormToTrayDatabase::formIdForMediaType(SHORT mediaTypeId) const {
    const GFormToTrayAssociation* association = associationForMediaType(mediaTypeId);
    return association ? association->formId() : kDefaultFormId;
}

// Both tests must hold for one entry, which two separate lookups could not show. With form 9 on
// type 20 and form 4 on type 30, asking for 9 with 30 answers false.
bool GFormToTrayDatabase::hasFormAndType(SHORT formId, SHORT mediaTypeId) const {
    for (const GCountedPtr& slot : fAssociations.children()) {
        if (withForm(associationAt(slot), formId) && withMediaType(associationAt(slot), mediaTypeId))
            return true;
    }
    return false;
}

SHORT GFormToTrayDatabase::firstAssignedFormId() const {
    const GFormToTrayAssociation* association = first(withOtherForm, kDefaultFormId);
    return association ? association->formId() : kDefaultFormId;
}

SHORT GFormToTrayDatabase::firstAssignedMediaType() const {
    const GFormToTrayAssociation* association = first(withOtherMediaType, kDefaultMediaType);
    return association ? association->mediaTypeId() : kDefaultMediaType;
}

// A tray put back by resetTray keeps an entry with form 0 and type 11913, which passes neither
// test, so a database with entries can still answer false.
bool GFormToTrayDatabase::hasAssignments() const {
    return first(withOtherForm, kDefaultFormId) || first(withOtherMediaType, kDefaultMediaType);
}

// Trays reset to the defaults are included, since they keep their entries.
void GFormToTrayDatabase::collectTrayIds(std::vector<SHORT>& trayIds) const {
    for (const GCountedPtr& slot : fAssociations.children())
        trayIds.push_back(associationAt(slot).trayId());
}
