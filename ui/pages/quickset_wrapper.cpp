/*
 * Drives a combo box and a button through five modes kept in a record that the sheet's binders
 * share. initialize() picks the starting mode by comparing the settings with the saved name and
 * the factory entry. After that, combo notifications and button clicks move the mode, and
 * showValue() moves it when the settings drift away from the shown set. Mode changes go through
 * enterMode(), which keeps the record, the unsaved flag, the button text and the button's enabling
 * in step. A mode entered on one tab reaches the controls of another at that binder's next
 * showValue(). The combo is bound in initialize(), so that has to run before anything else touches
 * it.
 */
#include "ui/pages/quickset_wrapper.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/dialog.h"
#include "ui/sheet/get_string_dialog.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/tip_wrapper.h"
#include "ui/sheet/ui_context.h"
#include "ui/sheet/window_text.h"

namespace {

// Positions in kQuicksetControls, not control ids: the order here has to follow that table.
enum QuicksetWrapperControl { kComboIndex, kButtonIndex };

constexpr WORD kSaveText = 11026;
constexpr WORD kRenameText = 11027;
constexpr WORD kDeleteText = 11028;
constexpr WORD kUntitledText = 11029;
constexpr WORD kFactoryText = 11052;
constexpr WORD kReplaceText = 11053;
constexpr WORD kNotReplaceableText = 11054;
constexpr WORD kCaptionText = 11056;
constexpr WORD kNamePrompt = 11057;
constexpr WORD kQuicksetWrapperDeleteQuestion = 13600;
constexpr WORD kQuicksetWrapperWarningCaption = 13601;
/// The presets that only make sense with the stapling mailbox.
constexpr WORD kFirstAccessoryPreset = 14001;
// The range is inclusive at both ends; listed() walks it id by id.
constexpr WORD kLastAccessoryPreset = 14004;
constexpr const char16_t* kStaplingMailboxPart = u"SM-5200";

constexpr GControlHelp kQuicksetControls[] = {{GQuicksetWrapper::kCombo, 902}, {GQuicksetWrapper::kButton, 903}, {0, 0}};
constexpr GControlHelp kQuicksetTipControls[] = {{1013, kNoHelp}, {0, 0}};

// Indexed by mode, 0 to 4, without a check in enterMode(): a new mode needs an entry here too.
constexpr WORD kModeTexts[] = {kDeleteText, kDeleteText, kSaveText, kRenameText, kSaveText};

// An empty name counts as blank, because the search finds nothing in it either. Only the space
// character is skipped, so a name holding a tab is not blank.
bool blank(const std::u16string& name) {
    return name.find_first_not_of(u' ') == std::u16string::npos;
}

}  // namespace

// The model has been moved into the base by the time the members are set, so both of them reach it
// through GWrapper::model() and not through the parameter.
GQuicksetWrapper::GQuicksetWrapper(std::unique_ptr<GQuicksetFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table),
      fRecord(&static_cast<GQuicksetFeature*>(GWrapper::model())
                   ->context()
                   ->registry()
                   .record<GQuicksetButtonRecord>()),
      fQuickset(static_cast<GQuicksetFeature*>(GWrapper::model())) {
    ++fRecord->useCount;
}

// The record is overwritten in place, which sets firstTime back to 1 while the registry's object
// stays where it is. The count goes up once in the constructor and down once here, so a binder
// that is still alive keeps the mode and the names.
GQuicksetWrapper::~GQuicksetWrapper() {
    // The next sheet's first binder starts afresh.
    if (--fRecord->useCount == 0)
        *fRecord = GQuicksetButtonRecord();
}

// Only the first binder, or one that finds the output information changed, rebuilds the factory
// entry and chooses the mode; the others take the mode from the record and just fill their own
// combo. The saved name is preferred, then the factory name, then "untitled". With the unsaved
// flag at 0 and a current name "Report" that still matches, the group starts in mode 1. If
// "Report" no longer matches but the factory entry does, it starts in mode 0, and if neither
// matches, in mode 2.
void GQuicksetWrapper::initialize() {
    if (fRecord->firstTime || fQuickset->outputInfoChanged()) {
        fRecord->firstTime = 0;
        fRecord->untitledName = resourceString(kUntitledText);
        fRecord->factoryName = resourceString(kFactoryText);
        fQuickset->makeFactoryDefaults(fRecord->factoryName);
        std::u16string shown = fRecord->factoryName;
        const std::u16string current = fQuickset->currentName();
        if (fQuickset->unsavedFlag() == 0 && !current.empty() && fQuickset->matches(current))
            shown = current;
        // When the saved name was turned down above, this is the first test of the factory name
        // against the settings.
        if (fQuickset->matches(shown)) {
            if (shown == fRecord->factoryName)
                enterMode0();
            else
                enterMode1();
            // Mode 2 needs no such call, as enterMode2() stores the untitled name itself.
            fQuickset->setCurrentName(shown);
        } else {
            enterMode2();
        }
    }
    // Binding comes before fillList() and limitText(), which both work through fCombo. The mode
    // calls above get by without it: they reach the button by window and id.
    fCombo.bind(window(), kCombo);
    fillList();
    fCombo.limitText(kNameLimit);
}

// Writes the device's default output bin into the two pool entries that follow the device, the
// factory entry and the locale preset. An empty name, a name the pool does not hold and an entry
// without an output bin are passed over.
void GQuicksetWrapper::refreshOutputBins() {
    std::u16string localePreset;
    fQuickset->context()->settingsView().getString(setting::localePresetName, localePreset);
    const SHORT bin = fQuickset->defaultOutputBin();
    for (const std::u16string& name : {fRecord->factoryName, localePreset}) {
        if (name.empty())
            continue;
        MPersistent* quickset = GQuicksetFeature::findByName(name, fQuickset->pool());
        MPersistent* item = quickset ? quickset->findById(setting::outputBin) : nullptr;
        // The cast below is valid only for a value attribute, so the class is checked first.
        if (item && item->isKindOf(GValueAttribute::kClassNumber))
            static_cast<GValueAttribute*>(item)->setValue(bin);
    }
}

// The steps build on each other: the pool's list is brought up to date first, then the mode is
// corrected, and only then are button and combo drawn from that mode.
void GQuicksetWrapper::showValue(int force) {
    if (fQuickset->poolChanged() || force || fQuickset->outputInfoChanged()) {
        refreshOutputBins();
        fillList();
    }
    const int mode = fRecord->mode;
    // Modes 2 and 4 already stand for unsaved settings, so a difference changes nothing there.
    // From mode 3 the group goes to mode 4 and not to 2, because enterMode2() would replace the
    // name being typed with the untitled one. The button then turns from rename to save.
    if ((mode == 0 || mode == 1 || mode == 3) && fQuickset->currentDiffers()) {
        if (mode == 3)
            enterMode4();
        else
            enterMode2();
    }
    // While a name is being typed in this tab's combo (mode 3 or 4 with the focus there), an
    // unforced refresh leaves the default button alone.
    if (fRecord->mode <= 2 || force || GetFocus() != GetDlgItem(window(), kCombo))
        styleDefaultButton();
    // The id comes from the shared record, so this tab's button takes on a text that another tab's
    // binder chose.
    if (fQuickset->nameChanged() || force)
        setButtonText(fRecord->textId);
    // Modes 0 and 1 select an entry of the list. The other modes show a name that need not be in
    // the list, so they write the edit text instead. The selected text is narrowed with CP_ACP,
    // the same code page onCombo() widens it with.
    switch (fRecord->mode) {
        case 0: fCombo.selectByText(narrowText(fRecord->factoryName, CP_ACP)); break;
        case 1: fCombo.selectByText(narrowText(fQuickset->currentName(), CP_ACP)); break;
        case 2: fCombo.setText(fRecord->untitledName); break;
        default: fCombo.setText(fRecord->editName); break;
    }
}

// The button's own condition is applied after setState(). Mode 0 disables it because the factory
// entry is not to be deleted, and handleMessage() has no action for that mode either.
void GQuicksetWrapper::showState() {
    const int state = fQuickset->state();
    setState(static_cast<SHORT>(state));
    const bool enabled = state == GFeature::kShown && fQuickset->isPermitted() && fRecord->mode != 0;
    enableControl(kButtonIndex, enabled ? 1 : 0);
}

// The same button deletes, saves or renames, so the mode at the time of the click decides. The
// answer is 1 only when the action went through; a cancelled question or dialog leaves it at 0.
LRESULT GQuicksetWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    const WORD control = LOWORD(wParam);
    if (control == kButton) {
        LRESULT result = 0;
        switch (fRecord->mode) {
            case 1:
                // The parameter `message` hides the method of that name, hence the explicit this.
                if (this->message(kQuicksetWrapperDeleteQuestion, MB_ICONWARNING | MB_OKCANCEL) == IDOK)
                    result = deleteCurrent();
                break;
            case 2:
            case 4: result = save(); break;
            case 3: result = rename(); break;
            default: break;
        }
        styleDefaultButton();
        return result;
    }
    return control == kCombo ? onCombo(HIWORD(wParam)) : 0;
}

LRESULT GQuicksetWrapper::onCombo(UINT code) {
    switch (code) {
        case CBN_SELCHANGE: {
            std::string selected;
            if (!fCombo.selectedText(selected))
                return 0;
            const std::u16string name = widenText(selected, CP_ACP);
            // The mode is entered before the set is applied, so the unsaved flag is already 0 when
            // applyQuickset() runs.
            if (name == fRecord->factoryName) {
                enterMode0();
            } else {
                std::u16string localePreset;
                fQuickset->context()->settingsView().getString(setting::localePresetName, localePreset);
                // The locale preset's output bin is refreshed before the set is applied below;
                // afterwards would be too late for this choice.
                if (!localePreset.empty() && name == localePreset)
                    refreshOutputBins();
                enterMode1();
            }
            fQuickset->applyQuickset(name);
            return 1;
        }
        case CBN_EDITCHANGE:
            if (fRecord->mode == 3)
                fRecord->editName = windowText(GetDlgItem(window(), kCombo));
            styleDefaultButton();
            return 1;
        case CBN_EDITUPDATE:
            fRecord->editName = windowText(GetDlgItem(window(), kCombo));
            // Typing over the factory or untitled name starts a new set, while typing over a saved
            // one starts a rename. With "Report" shown in mode 1, adding an "s" gives mode 3 and
            // the rename text; if a setting then changes, showValue() moves on to mode 4 and the
            // save text. Modes 3 and 4 stay as they are while typing goes on.
            if (fRecord->mode == 0 || fRecord->mode == 2)
                enterMode4();
            else if (fRecord->mode == 1)
                enterMode3();
            if ((fRecord->mode == 3 || fRecord->mode == 4) && fQuickset->isPermitted())
                SendMessageW(window(), DM_SETDEFID, kButton, 0);
            return 0;
        default: return 0;
    }
}

int GQuicksetWrapper::save() {
    const int normalized = fQuickset->normalizeColourMode();
    // enterMode2() puts the untitled name into editName, so a click on save without any typing
    // ends up here and asks for a name. A name of spaces alone is treated the same way.
    if (fRecord->editName == fRecord->untitledName || blank(fRecord->editName)) {
        if (!askForName(fRecord->editName))
            return 0;
    }
    // The check comes after the dialog so that it covers a name from there as well as one typed in
    // the combo.
    if (!mayReplace(fRecord->editName))
        return 0;
    fQuickset->setCurrentName(fRecord->editName);
    if (!fQuickset->saveCurrentAs(fRecord->editName))
        return 0;
    // A nonzero answer from normalizeColourMode() means the set just saved is applied once more,
    // before mode 1 declares it the current one.
    if (normalized)
        fQuickset->applyQuickset(fRecord->editName);
    enterMode1();
    return 1;
}

// Reads the combo itself and not the shared editName. On a refusal or a failed rename the group
// stays in mode 3, so the user can go on typing.
int GQuicksetWrapper::rename() {
    HWND combo = GetDlgItem(window(), kCombo);
    if (!combo)
        return 0;
    std::u16string name = windowText(combo);
    if (blank(name) && !askForName(name))
        return 0;
    // The unchanged name is handled before mayReplace(), which would find the set itself under
    // that name and ask whether to replace it.
    if (name == fQuickset->currentName()) {
        enterMode1();
        return 1;
    }
    if (!mayReplace(name) || !fQuickset->renameCurrent(name))
        return 0;
    enterMode1();
    return 1;
}

// The name is read for the removal before enterMode2() overwrites it with the untitled one. If
// nothing was removed, the mode stays and the set remains shown.
int GQuicksetWrapper::deleteCurrent() {
    const int removed = fQuickset->removeByName(fQuickset->currentName());
    if (removed)
        enterMode2();
    return removed;
}

// `name` is written only on OK, so a cancelled dialog leaves the caller's text as it was.
int GQuicksetWrapper::askForName(std::u16string& name) {
    GGetStringDialog dialog(window(), kNamePrompt, kNameLimit);
    if (dialog.run() != IDOK)
        return 0;
    name = dialog.text();
    fCombo.setText(name);
    return 1;
}

// A name not in the pool passes without a question. The factory name is tested before the replace
// question, so the user is not offered a choice that would overwrite that entry. Both refusals put
// the focus back into the combo for another try.
int GQuicksetWrapper::mayReplace(const std::u16string& name) {
    if (!fQuickset->exists(name))
        return 1;
    if (name == fRecord->factoryName) {
        message(kNotReplaceableText, MB_ICONERROR);
        SetFocus(GetDlgItem(window(), kCombo));
        return 0;
    }
    if (message(kReplaceText, MB_ICONQUESTION | MB_YESNO) == IDNO) {
        SetFocus(GetDlgItem(window(), kCombo));
        return 0;
    }
    return 1;
}

int GQuicksetWrapper::message(WORD textId, UINT type) {
    const WORD caption = textId == kQuicksetWrapperDeleteQuestion ? kQuicksetWrapperWarningCaption : kCaptionText;
    // The temporary strings live until the end of this statement, so their pointers hold for as
    // long as the box is open.
    return messageBox(window(), resourceString(textId).c_str(), resourceString(caption).c_str(), type);
}

// Only names equal to one of the accessory preset strings depend on the hardware. Such a preset
// needs both the duplex unit value 1 and the part name SM-5200; with the part present but the
// value 0 it stays out of the list. Its entry in the pool is not touched.
bool GQuicksetWrapper::listed(const std::u16string& name) {
    for (WORD id = kFirstAccessoryPreset; id <= kLastAccessoryPreset; ++id) {
        if (name != resourceString(id))
            continue;
        const GSettingsView settings = fQuickset->context()->settingsView();
        int installed = 0;
        std::u16string part;
        settings.getValue(setting::duplexUnitInstalled, &installed);
        settings.getString(setting::outputAccessory, part);
        return installed == 1 && part == kStaplingMailboxPart;
    }
    return true;
}

// Without a pool the combo is just emptied. `added` rises only after a successful addItem(), so
// the numbers passed have no gaps: of four named sets with the second one hidden, the others get
// 0, 1 and 2.
void GQuicksetWrapper::fillList() {
    fCombo.clear();
    const GCountedPtrVector* slots = fQuickset->pool() ? fQuickset->pool()->childSlots() : nullptr;
    LPARAM added = 0;
    for (DWORD i = 0; slots && i < slots->entries(); ++i) {
        const MPersistent* quickset = (*slots)[i].get();
        // Empty slots and children without a name setting are not sets the user could choose.
        if (!quickset || !quickset->findById(setting::quicksetName))
            continue;
        std::u16string name;
        GSettingsView(const_cast<MPersistent*>(quickset), nullptr, true).getString(setting::quicksetName, name);
        if (listed(name) && fCombo.addItem(name, added) >= 0)
            ++added;
    }
}

void GQuicksetWrapper::setButtonText(int textId) {
    setWindowTextIfChanged(window(), kButton, resourceString(static_cast<WORD>(textId)));
    fRecord->textId = textId;
}

// The mode is stored first because showState() reads it to enable or disable the button.
void GQuicksetWrapper::enterMode(int mode) {
    fRecord->mode = mode;
    fQuickset->setUnsavedFlag(mode <= 1 ? 0 : 1);
    setButtonText(kModeTexts[mode]);
    showState();
}

void GQuicksetWrapper::enterMode0() {
    enterMode(0);
}

void GQuicksetWrapper::enterMode1() {
    enterMode(1);
}

void GQuicksetWrapper::enterMode3() {
    enterMode(3);
}

void GQuicksetWrapper::enterMode4() {
    enterMode(4);
}

// Resets the typed name and the current name as well, which the other modes leave alone. A name
// abandoned earlier therefore cannot be used by the next save.
void GQuicksetWrapper::enterMode2() {
    enterMode(2);
    fRecord->editName = fRecord->untitledName;
    fQuickset->setCurrentName(fRecord->untitledName);
}

void GQuicksetWrapper::styleDefaultButton() {
    SendMessageW(GetDlgItem(window(), kButton), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessageW(window(), DM_SETDEFID, 1, 0);
}

// Each call makes a binder and a model of its own for the page; the tabs are joined only by the
// records in the context's registry.
void addQuicksetGroup(GDialog& page, GUIContext* context, SHORT tipStyle) {
    page.addWrapper(new GQuicksetWrapper(std::make_unique<GQuicksetFeature>(context), kQuicksetControls));
    page.addWrapper(new GTipWrapper(std::make_unique<GTipFeature>(context, static_cast<int>(setting::permissionLock),
                                                                  static_cast<int>(setting::permissionReason)),
                                    kQuicksetTipControls, tipStyle));
}
