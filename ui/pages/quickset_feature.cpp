#include "ui/pages/quickset_feature.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr SHORT kFirstUserPaper = 0x4000;
constexpr SHORT kLastUserPaper = 17383;
constexpr SHORT kLetter = 1;
constexpr SHORT kColourModeCustom = 6;
constexpr SHORT kColourModeDefault = 7;
constexpr RWClassID kColourControlClasses[] = {797, 792};

bool isUserDefinedPaper(int paperId) {
    return paperId >= kFirstUserPaper && paperId <= kLastUserPaper;
}

std::u16string nameOf(const MPersistent* quickset, GUIContext* context) {
    std::u16string name;
    GSettingsView(const_cast<MPersistent*>(quickset), context, true).getString(GQuicksetFeature::kNameId, name);
    return name;
}

/// Calls `visit` with each direct child of `composite`, in order.
template <class Visit>
void forEachChild(const MPersistent* composite, Visit visit) {
    const GCountedPtrVector* slots = composite ? composite->childSlots() : nullptr;
    if (!slots)
        return;
    for (DWORD i = 0; i < slots->entries(); ++i) {
        if (MPersistent* child = (*slots)[i].get())
            visit(child);
    }
}

void removeAndDelete(MPersistent& composite, DWORD id) {
    deleteIfUnheld(composite.removeById(id));
}

/// Puts a string `id` holding `text` in place of any earlier one.
void putString(MPersistent& composite, DWORD id, const std::u16string& text) {
    removeAndDelete(composite, id);
    composite.add(new GStringAttribute(RWCString(narrowText(text, CP_ACP).c_str()), id));
}

/// Writes a value the composite already holds; 0 when it holds none.
int putValue(MPersistent& composite, DWORD id, SHORT value) {
    MPersistent* item = composite.findById(id);
    if (!item || !item->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    static_cast<GValueAttribute*>(item)->setValue(value);
    return 1;
}

int valueIn(const MPersistent* composite, DWORD id, GUIContext* context, int fallback) {
    int value = fallback;
    if (!GSettingsView(const_cast<MPersistent*>(composite), context, true).getValue(id, &value))
        return fallback;
    return value;
}

std::u16string resourceText(WORD id) {
    std::u16string text;
    loadString(id, text);
    return text;
}

}  // namespace

GQuicksetFeature::GQuicksetFeature(GUIContext* context)
    : GFeature(context), fState(&context->registry().record<GQuicksetState>()) {
    ++fState->useCount;
    // The name and the unsaved flag live in the settings when the printer's
    // settings carry them; otherwise the sheet keeps them privately.
    GSettingsView view = context->settingsView();
    if (!view.exists(kNameId))
        context->addPrivateItem(new GStringAttribute(RWCString(""), kNameId));
    if (!view.exists(kUnsavedId))
        context->addPrivateItem(new GValueAttribute(0, kUnsavedId));
}

GQuicksetFeature::~GQuicksetFeature() {
    if (--fState->useCount > 0)
        return;
    // The factory entry is rebuilt by every sheet and never stored.
    GAttributeComposite* quicksets = fState->name.empty() ? nullptr : context()->quicksetPool(nullptr);
    if (quicksets) {
        while (MPersistent* factory = findByName(fState->name, quicksets))
            deleteIfUnheld(quicksets->remove(factory));
    }
    *fState = GQuicksetState();
}

GAttributeComposite* GQuicksetFeature::pool() {
    int loaded = 1;
    GAttributeComposite* quicksets = context()->quicksetPool(&loaded);
    if (quicksets && !loaded)
        seedPool(*quicksets);
    return quicksets;
}

MPersistent* GQuicksetFeature::findByName(const std::u16string& name, const MPersistent* pool) {
    MPersistent* found = nullptr;
    forEachChild(pool, [&](MPersistent* quickset) {
        if (!found && nameOf(quickset, nullptr) == name && quickset->findById(kNameId))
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
    const std::unique_ptr<MPersistent> saved(quickset->deepCopy());
    removeAndDelete(*saved, kNameId);
    const std::unique_ptr<GAttributeComposite> current = captureCurrent();
    return saved->equalContents(current.get()) ? 1 : 0;
}

int GQuicksetFeature::currentDiffers() {
    const std::u16string name = currentName();
    return name.empty() || !matches(name) ? 1 : 0;
}

std::unique_ptr<GAttributeComposite> GQuicksetFeature::captureCurrent() {
    auto quickset = std::make_unique<GAttributeComposite>(0);
    const GSettingsView settings = context()->settingsView();
    forEachChild(context()->deviceView().quicksetItemList(), [&](MPersistent* item) {
        // The set's own name is added by whoever names it.
        if (item->objectId() == kNameId || item->objectId() == kUnsavedId)
            return;
        if (std::unique_ptr<MPersistent> copy = settings.copyOf(item->objectId()))
            quickset->add(copy.release());
    });
    addPaperName(*quickset);
    return quickset;
}

void GQuicksetFeature::addPaperName(GAttributeComposite& quickset) {
    const int paper = valueIn(&quickset, kPaperSizeId, context(), 0);
    if (!isUserDefinedPaper(paper))
        return;
    const GCustomPaperModel* papers = context()->customPaperModel();
    // Without the paper model (no paper page built yet) nothing is known of
    // the user's sizes: the code stays as it is.
    if (!papers)
        return;
    const std::string name =
        papers->sizeFor(static_cast<SHORT>(paper)) ? papers->nameFor(static_cast<SHORT>(paper)) : std::string();
    if (name.empty()) {
        // A paper nobody knows any more: the set and the settings fall
        // back to Letter rather than keep a code that names nothing.
        putValue(quickset, kPaperSizeId, kLetter);
        context()->settingsView().setValue(kPaperSizeId, kLetter);
        return;
    }
    quickset.add(new GStringAttribute(RWCString(name.c_str()), privateid::kQuicksetPaperName));
}

void GQuicksetFeature::makeFactoryDefaults(const std::u16string& name) {
    GAttributeComposite* quicksets = pool();
    if (!quicksets)
        return;
    while (MPersistent* old = findByName(name, quicksets))
        deleteIfUnheld(quicksets->remove(old));
    const MPersistent* list = context()->deviceView().quicksetItemList();
    std::unique_ptr<MPersistent> factory(list ? list->deepCopy() : new GAttributeComposite(0));
    if (!factory->asComposite())
        factory.reset(new GAttributeComposite(0));
    factory->setObjectId(0);
    putValue(*factory, kPaperSizeId, static_cast<SHORT>(context()->platformCode()));
    putValue(*factory, kOutputBinId, defaultOutputBin());
    if (const std::unique_ptr<MPersistent> imported = context()->loadDMCQuickset()) {
        forEachChild(imported.get(), [&](MPersistent* child) { factory->replaceById(child->objectId(), child); });
    }
    const int paper = valueIn(factory.get(), kPaperSizeId, context(), 0);
    const GCustomPaperModel* papers = context()->customPaperModel();
    if (papers && isUserDefinedPaper(paper)) {
        const std::string paperName =
            papers->sizeFor(static_cast<SHORT>(paper)) ? papers->nameFor(static_cast<SHORT>(paper)) : "";
        if (paperName.empty())
            putValue(*factory, kPaperSizeId, kLetter);
        else
            factory->add(new GStringAttribute(RWCString(paperName.c_str()), privateid::kQuicksetPaperName));
    }
    putString(*factory, kNameId, name);
    fState->name = name;
    quicksets->add(factory.release());
}

void GQuicksetFeature::seedPool(GAttributeComposite& quicksets) {
    const MPersistent* presets = context()->deviceView().findComposite(kPresetListId);
    std::u16string localePreset;
    context()->settingsView().getString(kLocalePresetId, localePreset);
    forEachChild(presets, [&](MPersistent* preset) {
        if (preset->objectId() == kCapturedListId || !preset->asComposite())
            return;
        std::unique_ptr<MPersistent> copy(preset->deepCopy());
        copy->setObjectId(0);
        const int nameId = valueIn(copy.get(), kPresetNameId, context(), -1);
        if (nameId < 0)
            return;
        removeAndDelete(*copy, kPresetNameId);
        const std::u16string name = resourceText(static_cast<WORD>(nameId));
        if (!localePreset.empty() && name == localePreset) {
            putValue(*copy, kPaperSizeId, static_cast<SHORT>(context()->platformCode()));
            putValue(*copy, kOutputBinId, defaultOutputBin());
        }
        putString(*copy, kNameId, name);
        quicksets.add(copy.release());
    });
}

int GQuicksetFeature::saveCurrentAs(const std::u16string& name) {
    GAttributeComposite* quicksets = pool();
    if (!quicksets)
        return 0;
    if (static_cast<int>(quicksets->entries()) > fState->limit) {
        messageBox(context()->activeWindow(), resourceText(kTooManyText).c_str(), resourceText(kCaptionText).c_str(),
                   MB_ICONINFORMATION);
        return 0;
    }
    recordPool();
    quicksets = pool();
    while (MPersistent* old = findByName(name, quicksets))
        deleteIfUnheld(quicksets->remove(old));
    std::unique_ptr<GAttributeComposite> quickset = captureCurrent();
    putString(*quickset, kNameId, name);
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
    forEachChild(quickset, [&](MPersistent* item) {
        if (item->objectId() == privateid::kQuicksetPaperName)
            paperName.reset(item->deepCopy());
        else if (item->objectId() != kNameId)
            records.push_back(ChangeRecord{std::unique_ptr<MPersistent>(item->deepCopy()), nullptr});
    });
    context()->restore(records);
    int paper = 0;
    context()->settingsView().getValue(kPaperSizeId, &paper);
    if (paperName) {
        std::u16string text;
        GSettingsView(paperName.get(), context(), true).getString(privateid::kQuicksetPaperName, text);
        const GCustomPaperModel* papers = context()->customPaperModel();
        const std::string narrow = narrowText(text, CP_ACP);
        const bool known = papers && papers->sizeNamed(narrow) &&
                           papers->sizeNamed(narrow) == papers->sizeFor(static_cast<SHORT>(paper));
        if (papers && !known && isUserDefinedPaper(paper)) {
            context()->settingsView().setValue(kPaperSizeId, kLetter);
            saveCurrentAs(name);
        }
    }
    if (!watermarkSelectionExists())
        saveCurrentAs(name);
}

int GQuicksetFeature::watermarkSelectionExists() {
    GSettingsView settings = context()->settingsView();
    std::u16string selected;
    if (!settings.getString(kWatermarkSelectionId, selected) || selected.empty())
        return 1;
    bool found = false;
    forEachChild(context()->watermarkList(), [&](MPersistent* record) {
        std::u16string name;
        if (GSettingsView(record, context(), true).getString(kWatermarkNameId, name) && name == selected)
            found = true;
    });
    if (found)
        return 1;
    settings.setValue(kWatermarkModeId, kNoWatermark);
    settings.setString(kWatermarkSelectionId, std::u16string());
    return 0;
}

int GQuicksetFeature::renameCurrent(const std::u16string& newName) {
    const std::u16string current = currentName();
    if (!findByName(current, pool()))
        return 0;
    recordPool();
    GAttributeComposite* quicksets = pool();
    if (newName != current) {
        while (MPersistent* other = findByName(newName, quicksets))
            deleteIfUnheld(quicksets->remove(other));
    }
    if (MPersistent* quickset = findByName(current, quicksets))
        putString(*quickset, kNameId, newName);
    setCurrentName(newName);
    return 1;
}

int GQuicksetFeature::removeByName(const std::u16string& name) {
    if (!findByName(name, pool()))
        return 0;
    recordPool();
    GAttributeComposite* quicksets = pool();
    deleteIfUnheld(quicksets->remove(findByName(name, quicksets)));
    return 1;
}

void GQuicksetFeature::recordPool() {
    if (GAttributeComposite* quicksets = pool())
        context()->recordChange(*quicksets, nullptr);
}

std::u16string GQuicksetFeature::currentName() {
    std::u16string name;
    context()->settingsView().getString(kNameId, name);
    return name;
}

void GQuicksetFeature::setCurrentName(const std::u16string& name) {
    context()->settingsView().setString(kNameId, name);
}

int GQuicksetFeature::unsavedFlag() {
    int flag = 0;
    context()->settingsView().getValue(kUnsavedId, &flag);
    return flag;
}

void GQuicksetFeature::setUnsavedFlag(SHORT value) {
    context()->settingsView().setValue(kUnsavedId, value);
}

int GQuicksetFeature::nameChanged() {
    const GSettingsView settings = context()->settingsView();
    return settings.changed(kNameId) || settings.changed(kUnsavedId) || poolChanged() ? 1 : 0;
}

int GQuicksetFeature::poolChanged() {
    return context()->wasChanged(privateid::kQuicksetPool);
}

int GQuicksetFeature::outputInfoChanged() {
    const GSettingsView settings = context()->settingsView();
    return settings.exists(kOutputDeviceId) && settings.changed(kOutputDeviceId) ? 1 : 0;
}

int GQuicksetFeature::isPermitted() {
    return lockLevel(static_cast<int>(privateid::kPermissionLock)) == 0 ? 1 : 0;
}

SHORT GQuicksetFeature::defaultOutputBin() {
    const std::unique_ptr<MPersistent> imported = context()->loadDMCQuickset();
    const int start = imported ? valueIn(imported.get(), kOutputBinId, context(), 1) : 1;
    const GSettingsView settings = context()->settingsView();
    int device = 0;
    if (!settings.getValue(kOutputDeviceId, &device) || device != 1)
        return static_cast<SHORT>(start);
    int kind = -1;
    if (!settings.getValue(kOutputDeviceKindId, &kind))
        kind = -1;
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
    if (!settings.getValue(kColourModeId, &mode) || mode != kColourModeCustom)
        return 0;
    for (const RWClassID classNumber : kColourControlClasses) {
        const MPersistent* current = settings.findOfClass(kColourControlId, static_cast<SHORT>(classNumber));
        if (!current)
            continue;
        const MPersistent* factory =
            context()->deviceView().findOfClass(kDefaultColourControlId, static_cast<SHORT>(classNumber));
        if (!factory)
            return 0;
        // The description keeps the defaults under its own id.
        const std::unique_ptr<MPersistent> defaults(factory->deepCopy());
        defaults->setObjectId(kColourControlId);
        if (!current->equalContents(defaults.get()))
            return 0;
        settings.setValue(kColourModeId, kColourModeDefault);
        return 1;
    }
    return 0;
}
