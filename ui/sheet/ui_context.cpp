/*
 * Keeps the state of one property sheet and settles the effects of each edit. A write is first
 * recorded with its old value, in the current message's records and in every open transaction; its
 * id then feeds the rules, whose own writes come back the same way for another pass. Undo plays
 * such records back into the collections they came from. The settings pointer lives in the call
 * record and is looked up on each use, because the whole settings tree can be exchanged while the
 * sheet is open.
 */
#include "ui/sheet/ui_context.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/peripheral.h"
#include "ui/sheet/constraint.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_data.h"
#include "winnt40/ui_session.h"

#include <algorithm>

namespace {

// The groups whose edited contents outlive a `replaceSettings`: the fresh
// build brings what the printer added, the user's values stay.
constexpr DWORD kKeptGroups[] = {setting::extensionDataGroup, setting::printerOptionsGroup};

// Null without a record, or when the peripheral is not a GPeripheral.
MPersistent* deviceDescriptionOf(const GUIData* record) {
    auto* stage = record ? dynamic_cast<GPeripheral*>(record->peripheral) : nullptr;
    return stage ? stage->configuration() : nullptr;
}

// The home is compared too, since one id can occur in several collections.
bool holdsRecordOf(const ChangeList& records, DWORD id, const MPersistent* home) {
    return std::any_of(records.begin(), records.end(),
                       [&](const ChangeRecord& record) { return record.id() == id && record.home == home; });
}

}  // namespace

GUIContext::GUIContext(GUIData* record) : fCallRecord(record) {
    GPrinterInstance* instance = record ? record->instance : nullptr;
    fSession = instance ? instance->sessionOwner() : nullptr;
    fDeviceDescription = deviceDescriptionOf(record);
    if (fSession) {
        fFormIndexMap = fSession->formIndexMap();
        fOSTrayMap = fSession->osTrayMap();
    }
    if (MPersistent* edited = settings(); edited && !privateCollection())
        edited->add(new GAttributeComposite(setting::uiPrivateGroup));
    if (fSession)
        fDefaults = fSession->buildSettingsGroup360();
}

GUIContext::~GUIContext() {
    // The rules go first, while the rest of the context is still alive.
    fConstraints.clear();
    fChangeRecords.clear();
    fChangedIds.clear();
    fDefaults.reset();
    storeQuicksetPool();
    fTransactions.clear();
}

MPersistent* GUIContext::settings() const {
    return fCallRecord ? fCallRecord->documentSettings : nullptr;
}

MPersistent* GUIContext::privateCollection() const {
    return settings::find<GAttributeComposite>(settings(), setting::uiPrivateGroup);
}

// ---- the loop ----

void GUIContext::propagate(bool initial) {
    if (fPropagating)
        return;
    // The flag turns a call from inside a rule into a no-op; the ids such a rule writes wait in
    // fChangedIds for the next pass.
    fPropagating = true;
    std::vector<DWORD> pending;
    pending.swap(fChangedIds);
    bool first = true;
    for (int passes = 0; passes < kMaxPasses && (!pending.empty() || (initial && first)); ++passes) {
        if (first) {
            for (const auto& rule : fConstraints)
                rule->reset();
            first = false;
        }
        // Every rule in a pass sees the same ids. If a rule writes id 5 in pass 1, pass 2 runs
        // with just 5, and the loop ends once a pass writes nothing. A rule must not add rules
        // here, as that could invalidate the iteration.
        for (const auto& rule : fConstraints)
            rule->evaluate(pending, initial ? 1 : 0);
        pending.clear();
        pending.swap(fChangedIds);
    }
    // What the last pass wrote stays unprocessed; its records stay too.
    fPropagating = false;
}

void GUIContext::addConstraint(GConstraint* rule) {
    if (rule)
        fConstraints.emplace_back(rule);
}

void GUIContext::enter(HWND window) {
    // Only the outermost message clears the records, so nested messages add to them and one undo
    // covers the whole chain.
    if (fLevel++ == 0) {
        fActiveWindow = window;
        fChangeRecords.clear();
        fChangedIds.clear();
    }
}

SHORT GUIContext::leave() {
    if (fLevel > 0 && --fLevel == 0)
        fActiveWindow = nullptr;
    return fLevel;
}

int GUIContext::refreshPending() const {
    // Nested message handling sees 0, so the refresh waits until the level is back at 1 or below.
    return fLevel < 2 ? fRefreshPending : 0;
}

void GUIContext::notifyHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!fHostNotified) {
        propagate(true);
        fHostNotified = 1;
    }
    if (fHostCallback)
        fHostCallback(window, message, wParam, lParam, fCallRecord);
}

// ---- change records ----

MPersistent* GUIContext::homeOf(MPersistent* collection) const {
    const MPersistent* edited = settings();
    // Null stands for the edited settings rather than their address, so such records stay usable
    // after replaceSettings has freed the old tree.
    if (!collection || collection == edited || (edited && holdsBelow(*edited, collection)))
        return nullptr;
    return collection;
}

void GUIContext::recordChange(const MPersistent& attribute, MPersistent* collection) {
    MPersistent* home = homeOf(collection);
    const DWORD id = attribute.objectId();
    // Must run before the write, as it copies the present value. Newest goes first: for a value
    // going 1, 2, 3 the list holds 2 then 1, and restoring in that order ends at 1.
    fChangeRecords.insert(fChangeRecords.begin(),
                          ChangeRecord{std::unique_ptr<MPersistent>(attribute.deepCopy()), home});
    fChangedIds.insert(fChangedIds.begin(), id);
    for (ChangeList& transaction : fTransactions) {
        // A transaction keeps only the first record per id and home, the value from before its
        // first change. Each open one has its own copy, so an outer transaction can still undo
        // what an inner one kept.
        if (!holdsRecordOf(transaction, id, home))
            transaction.insert(transaction.begin(),
                               ChangeRecord{std::unique_ptr<MPersistent>(attribute.deepCopy()), home});
    }
}

int GUIContext::wasChanged(const DWORD& id) const {
    return std::any_of(fChangeRecords.begin(), fChangeRecords.end(),
                       [&](const ChangeRecord& record) { return record.id() == id; })
               ? 1
               : 0;
}

void GUIContext::forgetRecordsIn(const MPersistent* collection) {
    // Homes are plain pointers and are only compared here. A null collection matches the records
    // of the edited settings.
    const auto homedThere = [&](const ChangeRecord& record) { return record.home == collection; };
    std::erase_if(fChangeRecords, homedThere);
    for (ChangeList& transaction : fTransactions)
        std::erase_if(transaction, homedThere);
}

void GUIContext::rehome(const MPersistent* from, MPersistent* to) {
    const auto move = [&](ChangeList& records) {
        for (ChangeRecord& record : records)
            if (record.home == from)
                record.home = to;
    };
    move(fChangeRecords);
    for (ChangeList& transaction : fTransactions)
        move(transaction);
}

void GUIContext::restore(ChangeList& records) {
    for (ChangeRecord& record : records) {
        if (!record.copy || record.id() == setting::customPaperSizeList)
            continue;
        if (record.id() == setting::quicksetPool) {
            // The class is checked because the cast below is unchecked; a record of another class
            // is skipped.
            if (!record.copy->isKindOf(GAttributeComposite::kClassNumber))
                continue;
            std::unique_ptr<GAttributeComposite> pool(static_cast<GAttributeComposite*>(record.copy.release()));
            // Records of items in the pool follow it into its successor.
            rehome(fQuicksetPool.get(), pool.get());
            fQuicksetPool = std::move(pool);
            continue;
        }
        if (MPersistent* target = record.home ? record.home : settings())
            target->replaceById(record.id(), record.copy.get());
    }
    setRefreshPending(1);
}

void GUIContext::revertAll() {
    // Restoring comes before clearing because it reads the same list. Dropping the ids keeps the
    // rules from running for writes that were undone.
    restore(fChangeRecords);
    fChangeRecords.clear();
    fChangedIds.clear();
}

void GUIContext::beginTransaction() {
    fTransactions.emplace_back();
}

void GUIContext::endTransaction(int how) {
    if (fTransactions.empty())
        return;
    ChangeList newest = std::move(fTransactions.back());
    // The transaction leaves the stack before it is restored; any value of `how` but 1 keeps its
    // changes.
    fTransactions.pop_back();
    if (how == 1)
        restore(newest);
    // A modal dialog ends here: whatever it did, every control looks again.
    setRefreshPending(1);
}

// ---- settings ----

void GUIContext::replaceSettings() {
    std::unique_ptr<MPersistent> fresh = fSession ? fSession->buildSettingsGroup360() : nullptr;
    MPersistent* old = settings();
    // Nothing has been touched yet, so a failed build leaves the old settings in place.
    if (!fresh || !old)
        return;
    for (const DWORD id : kKeptGroups) {
        std::unique_ptr<MPersistent> freshGroup(fresh->removeById(id));
        MPersistent* kept = old->removeById(id);
        GAttribute* keptAttribute = asAttribute(kept);
        // The fresh group is merged into the edited one, which then moves over; the fresh group
        // itself is used only when the old settings had none.
        if (keptAttribute && freshGroup)
            keptAttribute->merge(asAttribute(freshGroup.get()));
        fresh->add(kept ? kept : freshGroup.release());
    }
    // The fresh build may bring an empty private collection of its own,
    // which would hide the sheet's.
    if (MPersistent* privateItems = old->removeById(setting::uiPrivateGroup)) {
        deleteIfUnheld(fresh->removeById(setting::uiPrivateGroup));
        fresh->add(privateItems);
    }
    // The record points to the new tree before the old one is freed. Pointers and views into the
    // old tree end here, but the private collection moves over as the same object.
    fCallRecord->documentSettings = fresh.release();
    deleteIfUnheld(old);
    setRefreshPending(1);
}

int GUIContext::accessFlags() const {
    return fCallRecord ? static_cast<int>(fCallRecord->accessFlags & 3) : 0;
}

// Each call builds the view on the current settings, so fetch a new one after replaceSettings.
GSettingsView GUIContext::settingsView() {
    return GSettingsView(settings(), this, false);
}

GSettingsView GUIContext::privateView() {
    return GSettingsView(privateCollection(), this, false);
}

GSettingsView GUIContext::deviceView() {
    return GSettingsView(fDeviceDescription, this, true);
}

GSettingsView GUIContext::defaultsView() {
    return GSettingsView(fDefaults.get(), this, true);
}

MPersistent* GUIContext::privateItem(const DWORD& id) {
    MPersistent* collection = privateCollection();
    return collection ? collection->findById(id) : nullptr;
}

// Takes the attribute over in either case; without a collection it is disposed of here, so the
// caller must not free it.
void GUIContext::addPrivateItem(MPersistent* attribute) {
    if (MPersistent* collection = privateCollection())
        collection->add(attribute);
    else
        deleteIfUnheld(attribute);
}

// The item leaves the collection and the caller owns it; null when there is no collection.
std::unique_ptr<MPersistent> GUIContext::removePrivateItem(const DWORD& id) {
    MPersistent* collection = privateCollection();
    return std::unique_ptr<MPersistent>(collection ? collection->removeById(id) : nullptr);
}

// Borrowed from the edited settings, like the two lists below, so the pointer must not be kept
// across replaceSettings.
MPersistent* GUIContext::watermarkList() {
    MPersistent* edited = settings();
    return edited ? edited->findById(setting::watermarkList) : nullptr;
}

MPersistent* GUIContext::accessoryList() {
    MPersistent* edited = settings();
    return edited ? edited->findById(setting::accessoryBinList) : nullptr;
}

MPersistent* GUIContext::mediaTypeList() {
    MPersistent* edited = settings();
    return edited ? edited->findById(setting::reportedMediaNames) : nullptr;
}
