/*
 * Keeps named snapshots of the print settings in a pool and moves values between them and the live
 * settings. Capturing copies each setting that the device description lists; applying hands copies
 * of a set's items back to the context in one restore. Access goes through pool(), which adds
 * presets when the context reports that nothing was loaded, and saving, renaming and removing
 * record the pool before they touch it. A use count and a factory name shared by the models let
 * the last one destroyed take the factory entry out. Stale references to paper sizes and
 * watermarks fall back to Letter and to no watermark.
 */
#include "ui/pages/quickset_feature.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"

namespace {

// User paper codes run from 16384 to 17383, both ends included, which makes 1000 codes.
constexpr SHORT kFirstUserPaper = 0x4000;
constexpr SHORT kLastUserPaper = 17383;
constexpr SHORT kQuicksetFeatureLetter = 1;
constexpr SHORT kColourModeCustom = 6;
constexpr SHORT kColourModeDefault = 7;
// The order matters: normalizeColourMode() decides on the first class it finds in the settings and
// does not look at the next.
constexpr RWClassID kColourControlClasses[] = {797, 792};

bool isUserDefinedPaper(int paperId) {
    return paperId >= kFirstUserPaper && paperId <= kLastUserPaper;
}

// Gives an empty string when the set has no name, so a caller that must tell "unnamed" from "named
// with an empty string" has to look for the attribute itself.
std::u16string nameOf(const MPersistent* quickset, GUIContext* context) {
    std::u16string name;
    GSettingsView(const_cast<MPersistent*>(quickset), context, true).getString(setting::quicksetName, name);
    return name;
}

/// Calls `visit` with each direct child of `composite`, in order.
template <class Visit>
void forEachChild(const MPersistent* composite, Visit visit) {
    // A null composite, or one without child slots, simply visits nothing, so callers pass lookup
    // results without checking them. There is no early exit: a visitor that wants only the first
    // hit must remember that it has one.
    const GCountedPtrVector* slots = composite ? composite->childSlots() : nullptr;
    if (!slots)
        return;
    for (DWORD i = 0; i < slots->entries(); ++i) {
        if (MPersistent* child = (*slots)[i].get())
            visit(child);
    }
}

// The removed child is deleted only if nothing else still holds it.
void removeAndDelete(MPersistent& composite, DWORD id) {
    deleteIfUnheld(composite.removeById(id));
}

/// Puts a string `id` holding `text` in place of any earlier one.
void putString(MPersistent& composite, DWORD id, const std::u16string& text) {
    // Removing first keeps a single string under the id; a plain add would leave the old one
    // beside the new.
    removeAndDelete(composite, id);
    composite.add(new GStringAttribute(RWCString(narrowText(text, CP_ACP).c_str()), id));
}

/// Writes a value the composite already holds; 0 when it holds none.
int putValue(MPersistent& composite, DWORD id, SHORT value) {
    // Only changes an attribute that is already there and never adds one. A set built from a
    // device description without, say, an output bin therefore stays without it.
    MPersistent* item = composite.findById(id);
    if (!item || !item->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    static_cast<GValueAttribute*>(item)->setValue(value);
    return 1;
}

// The fallback is returned explicitly on failure, so whatever a failed read left in `value` does
// not matter.
int quicksetFeatureValueIn(const MPersistent* composite, DWORD id, GUIContext* context, int fallback) {
    int value = fallback;
    if (!GSettingsView(const_cast<MPersistent*>(composite), context, true).getValue(id, &value))
        return fallback;
    return value;
}

}  // namespace

GQuicksetFeature::GQuicksetFeature(GUIContext* context)
    : GFeature(context), fState(&context->registry().record<GQuicksetState>()) {
    // Paired with the decrement in the destructor; the count tells which model is the last one.
    ++fState->useCount;
    // The name and the unsaved flag live in the settings when the printer's
    // settings carry them; otherwise the sheet keeps them privately.
    GSettingsView view = context->settingsView();
    if (!view.exists(setting::quicksetName))
        context->addPrivateItem(new GStringAttribute(RWCString(""), setting::quicksetName));
    if (!view.exists(setting::quicksetUnsaved))
        context->addPrivateItem(new GValueAttribute(0, setting::quicksetUnsaved));
}

GQuicksetFeature::~GQuicksetFeature() {
    // Models that go earlier leave the factory entry alone, because the remaining ones still use
    // it. An empty factory name means that makeFactoryDefaults() has not run for this state, so
    // there is nothing to take out. The pool is fetched directly from the context, not through
    // pool(), so that tearing down does not seed presets.
    if (--fState->useCount > 0)
        return;
    // The factory entry is rebuilt by every sheet and never stored.
    GAttributeComposite* quicksets = fState->name.empty() ? nullptr : context()->quicksetPool(nullptr);
    if (quicksets) {
        // Loops until the name is no longer found, so duplicates go as well.
        while (MPersistent* factory = findByName(fState->name, quicksets))
            deleteIfUnheld(quicksets->remove(factory));
    }
    *fState = GQuicksetState();
}

GAttributeComposite* GQuicksetFeature::pool() {
    // Starts at 1, so presets are added only when the context explicitly clears it. seedPool()
    // works on the reference it is given and must not call pool(), which could seed again from
    // within.
    int loaded = 1;
    GAttributeComposite* quicksets = context()->quicksetPool(&loaded);
    if (quicksets && !loaded)
        seedPool(*quicksets);
    return quicksets;
}

MPersistent* GQuicksetFeature::findByName(const std::u16string& name, const MPersistent* pool) {
    MPersistent* found = nullptr;
    forEachChild(pool, [&](MPersistent* quickset) {
        // The first match wins. An unnamed set reads as an empty name, so the extra attribute test
        // keeps a search for "" from returning it.
        if (!found && nameOf(quickset, nullptr) == name && quickset->findById(setting::quicksetName))
            found = quickset;
    });
    return found;
}

int GQuicksetFeature::exists(const std::u16string& name) {
    return findByName(name, pool()) ? 1 : 0;
}

int GQuicksetFeature::matches(const std::u16string& name) {
    const MPersistent* quickset = findByName(name, pool());
    if (!quickset)
        return 0;
    // Works on a copy because the name has to come off before comparing: captureCurrent() leaves
    // it out, and removing it from the original would unname the set in the pool. The paper name
    // stays on both sides and takes part in the comparison.
    const std::unique_ptr<MPersistent> saved(quickset->deepCopy());
    removeAndDelete(*saved, setting::quicksetName);
    // Capturing is not a pure read: a user paper code that the paper model no longer knows is
    // reset to Letter in the live settings too.
    const std::unique_ptr<GAttributeComposite> current = captureCurrent();
    return saved->equalContents(current.get()) ? 1 : 0;
}

int GQuicksetFeature::currentDiffers() {
    const std::u16string name = currentName();
    // The condition groups as (empty or not matching) ? 1 : 0, and an empty name answers 1 without
    // searching the pool.
    return name.empty() || !matches(name) ? 1 : 0;
}

std::unique_ptr<GAttributeComposite> GQuicksetFeature::captureCurrent() {
    auto quickset = std::make_unique<GAttributeComposite>(0);
    const GSettingsView settings = context()->settingsView();
    // The list serves only as a table of ids; the values come from the live settings. An id the
    // settings cannot copy is left out of the set. The unsaved flag is skipped too, since
    // otherwise a change of the flag alone would make a set differ from the settings.
    forEachChild(context()->deviceView().quicksetItemList(), [&](MPersistent* item) {
        // The set's own name is added by whoever names it.
        if (item->objectId() == setting::quicksetName || item->objectId() == setting::quicksetUnsaved)
            return;
        if (std::unique_ptr<MPersistent> copy = settings.copyOf(item->objectId()))
            quickset->add(copy.release());
    });
    // Must follow the copying, because it reads the paper code from the captured set.
    addPaperName(*quickset);
    return quickset;
}

// Stores the name beside the code so that applyQuickset() can later check that the code still
// means the same size. For standard sizes nothing is added.
void GQuicksetFeature::addPaperName(GAttributeComposite& quickset) {
    const int paper = quicksetFeatureValueIn(&quickset, setting::paperSize, context(), 0);
    if (!isUserDefinedPaper(paper))
        return;
    const GCustomPaperModel* papers = context()->customPaperModel();
    // Without the paper model (no paper page built yet) nothing is known of
    // the user's sizes: the code stays as it is.
    if (!papers)
        return;
    // sizeFor() is asked first, so nameFor() is called only for a code the model knows; an unknown
    // code and an empty name are then handled alike.
    const std::string name =
        papers->sizeFor(static_cast<SHORT>(paper)) ? papers->nameFor(static_cast<SHORT>(paper)) : std::string();
    if (name.empty()) {
        // A paper nobody knows any more: the set and the settings fall
        // back to Letter rather than keep a code that names nothing.
        putValue(quickset, setting::paperSize, kQuicksetFeatureLetter);
        // Changing the settings along with the set keeps the two equal, so a set saved now still
        // matches afterwards.
        context()->settingsView().setValue(setting::paperSize, kQuicksetFeatureLetter);
        return;
    }
    quickset.add(new GStringAttribute(RWCString(name.c_str()), setting::quicksetPaperName));
}

void GQuicksetFeature::makeFactoryDefaults(const std::u16string& name) {
    GAttributeComposite* quicksets = pool();
    if (!quicksets)
        return;
    // Clears every earlier entry of this name, so a rebuild replaces the factory entry and does
    // not add a second one.
    while (MPersistent* old = findByName(name, quicksets))
        deleteIfUnheld(quicksets->remove(old));
    const MPersistent* list = context()->deviceView().quicksetItemList();
    // Here the list's own values count, unlike in captureCurrent(), where only its ids do. Without
    // a list, or with one that is no composite, the entry starts empty.
    std::unique_ptr<MPersistent> factory(list ? list->deepCopy() : new GAttributeComposite(0));
    if (!factory->asComposite())
        factory.reset(new GAttributeComposite(0));
    // The copy still carries the list's id; sets in the pool have id 0 and are told apart by name.
    factory->setObjectId(0);
    putValue(*factory, setting::paperSize, static_cast<SHORT>(context()->platformCode()));
    putValue(*factory, setting::outputBin, defaultOutputBin());
    // Comes after the paper size and the bin, so imported values win. With device kind 3 the bin
    // is first set to 12, but an imported bin of 1 then replaces it.
    if (const std::unique_ptr<MPersistent> imported = context()->loadDMCQuickset()) {
        forEachChild(imported.get(), [&](MPersistent* child) { factory->replaceById(child->objectId(), child); });
    }
    const int paper = quicksetFeatureValueIn(factory.get(), setting::paperSize, context(), 0);
    const GCustomPaperModel* papers = context()->customPaperModel();
    // Checked after the import, which may have brought in a user paper code. Unlike
    // addPaperName(), this changes only the factory entry and leaves the live settings alone.
    if (papers && isUserDefinedPaper(paper)) {
        const std::string paperName =
            papers->sizeFor(static_cast<SHORT>(paper)) ? papers->nameFor(static_cast<SHORT>(paper)) : "";
        if (paperName.empty())
            putValue(*factory, setting::paperSize, kQuicksetFeatureLetter);
        else
            factory->add(new GStringAttribute(RWCString(paperName.c_str()), setting::quicksetPaperName));
    }
    // Comes after the import so that a name among the imported items cannot displace the requested
    // one.
    putString(*factory, setting::quicksetName, name);
    // The destructor finds the entry by this name. Only the latest name is kept, so a call with
    // another name makes that entry the one removed at the end.
    fState->name = name;
    quicksets->add(factory.release());
}

void GQuicksetFeature::seedPool(GAttributeComposite& quicksets) {
    const MPersistent* presets = context()->deviceView().findComposite(setting::presetQuicksetList);
    std::u16string localePreset;
    context()->settingsView().getString(setting::localePresetName, localePreset);
    forEachChild(presets, [&](MPersistent* preset) {
        // The list of captured ids may sit among the presets but is no preset itself, and children
        // that are not composites cannot be sets.
        if (preset->objectId() == setting::quicksetItemList || !preset->asComposite())
            return;
        std::unique_ptr<MPersistent> copy(preset->deepCopy());
        copy->setObjectId(0);
        // A preset holds its name as a string resource number. Without one, -1 comes back and the
        // preset is skipped; its copy is freed on return.
        const int nameId = quicksetFeatureValueIn(copy.get(), setting::presetQuicksetName, context(), -1);
        if (nameId < 0)
            return;
        removeAndDelete(*copy, setting::presetQuicksetName);
        const std::u16string name = resourceString(static_cast<WORD>(nameId));
        // Only the preset named for the locale is adapted to the platform's paper size and the
        // installed output device; the others keep the description's values.
        if (!localePreset.empty() && name == localePreset) {
            putValue(*copy, setting::paperSize, static_cast<SHORT>(context()->platformCode()));
            putValue(*copy, setting::outputBin, defaultOutputBin());
        }
        putString(*copy, setting::quicksetName, name);
        quicksets.add(copy.release());
    });
}

int GQuicksetFeature::saveCurrentAs(const std::u16string& name) {
    GAttributeComposite* quicksets = pool();
    if (!quicksets)
        return 0;
    // The count includes a factory entry in the pool. With a limit of 10, ten entries still allow
    // a save, giving the factory entry and ten others; eleven refuse it. The test runs before the
    // old set of the same name is removed, so overwriting is refused then as well.
    if (static_cast<int>(quicksets->entries()) > fState->limit) {
        messageBox(context()->activeWindow(), resourceString(kTooManyText).c_str(), resourceString(kCaptionText).c_str(),
                   MB_ICONINFORMATION);
        return 0;
    }
    // Must precede the removal below, or undo would have no record of the pool as it was. The pool
    // is then fetched again instead of reusing the earlier pointer.
    recordPool();
    quicksets = pool();
    while (MPersistent* old = findByName(name, quicksets))
        deleteIfUnheld(quicksets->remove(old));
    std::unique_ptr<GAttributeComposite> quickset = captureCurrent();
    putString(*quickset, setting::quicksetName, name);
    quicksets->add(quickset.release());
    return 1;
}

void GQuicksetFeature::applyQuickset(const std::u16string& name) {
    const MPersistent* quickset = findByName(name, pool());
    if (!quickset)
        return;
    setUnsavedFlag(0);
    setCurrentName(name);
    ChangeList records;
    std::unique_ptr<MPersistent> paperName;
    // Deep copies go into the records, so restoring does not hand out the pool's own items. The
    // paper name is held apart because it only serves the check below, and the set's name has
    // already been written.
    forEachChild(quickset, [&](MPersistent* item) {
        if (item->objectId() == setting::quicksetPaperName)
            paperName.reset(item->deepCopy());
        else if (item->objectId() != setting::quicksetName)
            records.push_back(ChangeRecord{std::unique_ptr<MPersistent>(item->deepCopy()), nullptr});
    });
    context()->restore(records);
    int paper = 0;
    context()->settingsView().getValue(setting::paperSize, &paper);
    if (paperName) {
        std::u16string text;
        GSettingsView(paperName.get(), context(), true).getString(setting::quicksetPaperName, text);
        const GCustomPaperModel* papers = context()->customPaperModel();
        const std::string narrow = narrowText(text, CP_ACP);
        // The stored name and the restored code must lead to the same size. If "Card" was saved
        // with code 16385 and now belongs to 16390, the code is not accepted, even if 16385 is in
        // use again.
        const bool known = papers && papers->sizeNamed(narrow) &&
                           papers->sizeNamed(narrow) == papers->sizeFor(static_cast<SHORT>(paper));
        if (papers && !known && isUserDefinedPaper(paper)) {
            context()->settingsView().setValue(setting::paperSize, kQuicksetFeatureLetter);
            // Saving again under the same name brings the set in line with the corrected settings.
            // It replaces the entry that `quickset` points to, so that pointer must not be used
            // from here on.
            saveCurrentAs(name);
        }
    }
    // The check has already reset the watermark settings when it answers 0; the save carries that
    // into the set.
    if (!watermarkSelectionExists())
        saveCurrentAs(name);
}

int GQuicksetFeature::watermarkSelectionExists() {
    GSettingsView settings = context()->settingsView();
    std::u16string selected;
    // No selection, or an empty one, refers to nothing that could be missing and so counts as
    // existing.
    if (!settings.getString(setting::watermarkSelection, selected) || selected.empty())
        return 1;
    bool found = false;
    forEachChild(context()->watermarkList(), [&](MPersistent* record) {
        std::u16string name;
        if (GSettingsView(record, context(), true).getString(setting::watermarkName, name) && name == selected)
            found = true;
    });
    if (found)
        return 1;
    // Both settings are cleared together, so the mode does not ask for a watermark while the
    // selection is empty.
    settings.setValue(setting::watermarkMode, kNoWatermark);
    settings.setString(setting::watermarkSelection, std::u16string());
    return 0;
}

int GQuicksetFeature::renameCurrent(const std::u16string& newName) {
    const std::u16string current = currentName();
    if (!findByName(current, pool()))
        return 0;
    recordPool();
    GAttributeComposite* quicksets = pool();
    // Other sets of the new name give way to the renamed one. Without this test, renaming a set to
    // its own name would delete it.
    if (newName != current) {
        while (MPersistent* other = findByName(newName, quicksets))
            deleteIfUnheld(quicksets->remove(other));
    }
    if (MPersistent* quickset = findByName(current, quicksets))
        putString(*quickset, setting::quicksetName, newName);
    setCurrentName(newName);
    return 1;
}

int GQuicksetFeature::removeByName(const std::u16string& name) {
    if (!findByName(name, pool()))
        return 0;
    recordPool();
    GAttributeComposite* quicksets = pool();
    // Looks the set up again after recording, and removes only the first of that name. The current
    // name in the settings is not touched, even if it was this one.
    deleteIfUnheld(quicksets->remove(findByName(name, quicksets)));
    return 1;
}

void GQuicksetFeature::recordPool() {
    if (GAttributeComposite* quicksets = pool())
        context()->recordChange(*quicksets, nullptr);
}

std::u16string GQuicksetFeature::currentName() {
    std::u16string name;
    context()->settingsView().getString(setting::quicksetName, name);
    return name;
}

void GQuicksetFeature::setCurrentName(const std::u16string& name) {
    context()->settingsView().setString(setting::quicksetName, name);
}

int GQuicksetFeature::unsavedFlag() {
    int flag = 0;
    context()->settingsView().getValue(setting::quicksetUnsaved, &flag);
    return flag;
}

void GQuicksetFeature::setUnsavedFlag(SHORT value) {
    context()->settingsView().setValue(setting::quicksetUnsaved, value);
}

int GQuicksetFeature::nameChanged() {
    const GSettingsView settings = context()->settingsView();
    // A change of the name, the unsaved flag or the pool itself is enough to answer 1.
    return settings.changed(setting::quicksetName) || settings.changed(setting::quicksetUnsaved) || poolChanged()
               ? 1
               : 0;
}

int GQuicksetFeature::poolChanged() {
    return context()->wasChanged(setting::quicksetPool);
}

int GQuicksetFeature::outputInfoChanged() {
    const GSettingsView settings = context()->settingsView();
    return settings.exists(setting::outputDeviceInstalled) && settings.changed(setting::outputDeviceInstalled) ? 1 : 0;
}

int GQuicksetFeature::isPermitted() {
    return lockLevel(static_cast<int>(setting::permissionLock)) == 0 ? 1 : 0;
}

SHORT GQuicksetFeature::defaultOutputBin() {
    const std::unique_ptr<MPersistent> imported = context()->loadDMCQuickset();
    // The fallback bin is the imported one, or 1 when nothing was imported or the import has no
    // bin. It is also the answer when no device is installed or its kind is unknown.
    const int start = imported ? quicksetFeatureValueIn(imported.get(), setting::outputBin, context(), 1) : 1;
    const GSettingsView settings = context()->settingsView();
    int device = 0;
    if (!settings.getValue(setting::outputDeviceInstalled, &device) || device != 1)
        return static_cast<SHORT>(start);
    int kind = -1;
    if (!settings.getValue(setting::outputDeviceKind, &kind))
        kind = -1;
    // Kinds 1 and 2 share bin 4. A kind that could not be read is -1 and takes the default branch.
    switch (kind) {
        case 0: return 2;
        case 1:
        case 2: return 4;
        case 3: return 12;
        default: return static_cast<SHORT>(start);
    }
}

int GQuicksetFeature::normalizeColourMode() {
    GSettingsView settings = context()->settingsView();
    int mode = 0;
    // Any mode other than 6 is left alone, including one that cannot be read.
    if (!settings.getValue(setting::colorControlMode, &mode) || mode != kColourModeCustom)
        return 0;
    for (const RWClassID classNumber : kColourControlClasses) {
        const MPersistent* current = settings.findOfClass(setting::colorControl, static_cast<SHORT>(classNumber));
        if (!current)
            continue;
        // The defaults must be of the same class as the current settings; when the description has
        // none, the mode stays 6.
        const MPersistent* factory =
            context()->deviceView().findOfClass(setting::defaultColorControl, static_cast<SHORT>(classNumber));
        if (!factory)
            return 0;
        // The description keeps the defaults under its own id.
        const std::unique_ptr<MPersistent> defaults(factory->deepCopy());
        defaults->setObjectId(setting::colorControl);
        // One differing value means real custom settings, so mode 6 is kept.
        if (!current->equalContents(defaults.get()))
            return 0;
        settings.setValue(setting::colorControlMode, kColourModeDefault);
        return 1;
    }
    return 0;
}
