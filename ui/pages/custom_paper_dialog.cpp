#include "ui/pages/custom_paper_dialog.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/paper_settings.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"
#include "ui/sheet/window_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr WORD kUntitled = 11029;
constexpr WORD kProblemCaption = 11011;
constexpr WORD kBuiltinName = 11007;
constexpr WORD kReplaceQuestion = 11008;
constexpr WORD kNameTaken = 11009;
constexpr WORD kTooMany = 11010;
constexpr WORD kDeleteQuestion = 13600;
constexpr WORD kWarningCaption = 13601;
constexpr WORD kUseInches = 11002;
constexpr WORD kUseMillimetres = 11003;
constexpr WORD kCloseButton = 8;
/// What the length boxes read of their text.
constexpr int kMaxLengthChars = 15;

enum NameControl { kNameBox, kNameButton, kClose };
enum LengthControl { kCustomPaperDialogEdit, kCustomPaperDialogUpDown, kInchLabel, kMillimetreLabel };

constexpr GControlHelp kNameControls[] = {{2050, 218}, {2051, 217}, {8, kNoHelp}, {0, 0}};
constexpr GControlHelp kHeightControls[] = {{11421, 211}, {11422, 211}, {11431, kNoHelp}, {11433, kNoHelp}, {0, 0}};
constexpr GControlHelp kWidthControls[] = {{11411, 212}, {11412, 212}, {11430, kNoHelp}, {11432, kNoHelp}, {0, 0}};
constexpr GControlHelp kUnitsControls[] = {{2052, 213}, {0, 0}};

int ask(GUIContext* context, WORD text, WORD caption, UINT type) {
    return messageBox(context ? context->activeWindow() : nullptr, resourceString(text).c_str(), resourceString(caption).c_str(),
                      type);
}

}  // namespace

// ---- the name box ----

GCustomPaperNameWrapper::GCustomPaperNameWrapper(std::unique_ptr<GCustomPaperFeature> model,
                                                 const GControlHelp* table)
    : GWrapper(std::move(model), table), fPaper(static_cast<GCustomPaperFeature*>(GWrapper::model())) {}

int GCustomPaperNameWrapper::MediaNameCallback(const std::u16string& name, void* binder) {
    auto* self = static_cast<GCustomPaperNameWrapper*>(binder);
    const std::string narrow = narrowText(name, CP_ACP);
    const std::string working = self->fPaper->workingName();
    const bool same = std::equal(narrow.begin(), narrow.end(), working.begin(), working.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return same ? 0 : 1;
}

void GCustomPaperNameWrapper::initialize() {
    fBox.bind(window(), controlId(kNameBox));
    fillNames();
    const SHORT paper = fPaper->value();
    if (!isCustomPaperCode(paper)) {
        useUntitled();
        storeMode(kSave);
        return;
    }
    storeMode(kDelete);
    fBox.selectByData(static_cast<WORD>(paper));
    fPaper->loadWorking(paper);
}

void GCustomPaperNameWrapper::setMode(WORD mode) {
    fMode = mode;
    setWindowTextIfChanged(window(), controlId(kNameButton), resourceString(mode));
}

void GCustomPaperNameWrapper::storeMode(WORD mode) {
    fMode = mode;
    SendMessageW(window(), DM_SETDEFID, mode == kDelete ? kCloseButton : controlId(kNameButton), 0);
}

void GCustomPaperNameWrapper::useUntitled() {
    const std::u16string untitled = resourceString(kUntitled);
    fPaper->setWorkingName(narrowText(untitled, CP_ACP));
    fBox.setText(untitled);
}

void GCustomPaperNameWrapper::fillNames() {
    fBox.clear();
    fPaper->startSizes();
    std::string name;
    SHORT code = 0;
    while (fPaper->nextSize(name, code))
        if (!name.empty())
            fBox.addItem(widenText(name, CP_ACP), static_cast<WORD>(code));
    // Emptying the list empties its edit field; the name being edited stays.
    fBox.setText(widenText(fPaper->workingName(), CP_ACP));
}

int GCustomPaperNameWrapper::nameInUse() {
    return fPaper->enumerateNames(MediaNameCallback, this) == 0 ? 1 : 0;
}

void GCustomPaperNameWrapper::showValue(int force) {
    if (!force && !fPaper->changed())
        return;
    if (!fPaper->isBuiltinName()) {
        if (force || fPaper->context()->settingsView().changed(setting::customPaperSizeList))
            fillNames();
        if (!fPaper->isWorkingSaved() && fMode == kDelete) {
            storeMode(kSave);
            useUntitled();
        }
        if (fMode == kRename) {
            const std::string typed = fPaper->workingName();
            fPaper->setWorkingName(fNameBeforeRename);
            if (!fPaper->isWorkingSaved())
                storeMode(kSave);
            fPaper->setWorkingName(typed);
        }
        if (fPaper->isWorkingSaved())
            if (const GCustomMediaSize* saved = fPaper->findByName(fPaper->workingName()))
                fBox.selectByData(static_cast<WORD>(saved->code()));
    }
    setMode(fMode);
}

std::string GCustomPaperNameWrapper::nameFromBox() {
    std::string name;
    fBox.windowText(name);
    if (name.empty()) {
        useUntitled();
        fBox.windowText(name);
    }
    return name;
}

LRESULT GCustomPaperNameWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    const WORD control = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    if (control == controlId(kNameBox)) {
        if (notification == CBN_SELCHANGE && fBox.selection() >= 0) {
            storeMode(kDelete);
            fPaper->loadWorking(static_cast<SHORT>(fBox.selectedData()));
        } else if (notification == CBN_EDITCHANGE && fMode == kDelete) {
            fNameBeforeRename = fPaper->workingName();
            setMode(kRename);
        } else if (notification == CBN_KILLFOCUS) {
            fPaper->setWorkingName(nameFromBox());
        }
        return 1;
    }
    if (control == controlId(kNameButton)) {
        fPaper->setWorkingName(nameFromBox());
        if (fMode == kSave)
            saveSize();
        else if (fMode == kRename)
            renameSize();
        else if (ask(fPaper->context(), kDeleteQuestion, kWarningCaption, MB_ICONWARNING | MB_OKCANCEL) == IDOK)
            deleteSize();
        return 1;
    }
    if (control == controlId(kClose) && fMode == kDelete && fBox.selection() >= 0)
        fPaper->setValue(static_cast<SHORT>(fBox.selectedData()));
    return 1;
}

void GCustomPaperNameWrapper::complain(WORD text) {
    ask(fPaper->context(), text, kProblemCaption, MB_ICONERROR);
}

void GCustomPaperNameWrapper::focusName() {
    SetFocus(GetDlgItem(window(), controlId(kNameBox)));
}

bool GCustomPaperNameWrapper::saveChecked() {
    if (fPaper->isBuiltinName()) {
        complain(kBuiltinName);
        useUntitled();
        focusName();
        return false;
    }
    if (fPaper->findByName(fPaper->workingName())) {
        if (ask(fPaper->context(), kReplaceQuestion, kProblemCaption, MB_ICONQUESTION | MB_YESNO) != IDYES) {
            focusName();
            return false;
        }
        fPaper->deleteWorking();
    }
    if (!fPaper->saveWorking()) {
        complain(kTooMany);
        return false;
    }
    storeMode(kDelete);
    return true;
}

void GCustomPaperNameWrapper::saveSize() {
    saveChecked();
}

// The new form is registered before the old one goes, so a refused
// registration leaves the user's size where it was.
void GCustomPaperNameWrapper::renameSize() {
    if (fPaper->isBuiltinName()) {
        complain(kBuiltinName);
        focusName();
        return;
    }
    const std::string newName = nameFromBox();
    if (fPaper->findByName(newName)) {
        complain(kNameTaken);
        return;
    }
    fPaper->setWorkingName(fNameBeforeRename);
    const bool wasSaved = fPaper->isWorkingSaved() == 1;
    fPaper->setWorkingName(newName);
    if (!saveChecked() || !wasSaved)
        return;
    fPaper->setWorkingName(fNameBeforeRename);
    fPaper->deleteWorking();
    fPaper->setWorkingName(newName);
    if (const GCustomMediaSize* moved = fPaper->findByName(newName))
        fPaper->setWorkingCode(moved->code());
}

void GCustomPaperNameWrapper::deleteSize() {
    fPaper->deleteWorking();
    useUntitled();
}

// ---- width and height ----

GCustomLengthWrapper::GCustomLengthWrapper(std::unique_ptr<GCustomPaperFeature> model, const GControlHelp* table,
                                           bool height)
    : GWrapper(std::move(model), table), fPaper(static_cast<GCustomPaperFeature*>(GWrapper::model())),
      fHeight(height) {}

std::optional<std::int64_t> GCustomLengthWrapper::parseLength(const std::string& text, LONG unit, char separator) {
    // Only the leading number counts and the rest is ignored, so "101.6" in
    // millimetres is 101 mm (the box then shows what was taken); text that
    // does not start with a number (a sign included) keeps the old length.
    const std::string number = text.substr(0, kMaxLengthChars);
    size_t at = 0;
    while (at < number.size() && std::isspace(static_cast<unsigned char>(number[at])))
        ++at;
    const auto digitsFrom = [&](size_t from) {
        size_t to = from;
        while (to < number.size() && std::isdigit(static_cast<unsigned char>(number[to])))
            ++to;
        return to;
    };
    const size_t end = digitsFrom(at);
    if (unit == kUnitMicrometres) {
        if (end == at)
            return std::nullopt;
        // Past 13 digits the length is far beyond any limit; clamping follows.
        const std::string whole = number.substr(at, std::min<size_t>(end - at, 13));
        return static_cast<std::int64_t>(std::stoull(whole)) * 1000;
    }
    std::string decimal = number.substr(at, end - at);
    if (end < number.size() && (number[end] == separator || number[end] == '.')) {
        const size_t fraction = digitsFrom(end + 1);
        decimal += '.' + number.substr(end + 1, fraction - end - 1);
    }
    if (decimal.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    const double scaled = std::floor(std::strtod(decimal.c_str(), nullptr) * 100.0 + 0.5);
    return scaled > 9.0e15 ? static_cast<std::int64_t>(9.0e15) : static_cast<std::int64_t>(scaled);
}

std::string GCustomLengthWrapper::formatLength(DWORD length, LONG unit, char separator) {
    char text[32];
    if (unit == kUnitMicrometres)
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>((std::uint64_t{length} + 500) / 1000));
    else
        std::snprintf(text, sizeof text, "%lu%c%02lu", static_cast<unsigned long>(length / 100), separator,
                      static_cast<unsigned long>(length % 100));
    return text;
}

DWORD GCustomLengthWrapper::length() {
    return fHeight ? fPaper->height() : fPaper->width();
}

void GCustomLengthWrapper::store(std::int64_t value) {
    const std::int64_t low = fHeight ? fPaper->minHeight() : fPaper->minWidth();
    const std::int64_t high = fHeight ? fPaper->maxHeight() : fPaper->maxWidth();
    const auto clamped = static_cast<DWORD>(std::clamp(value, low, std::max(low, high)));
    if (fHeight)
        fPaper->setHeight(clamped);
    else
        fPaper->setWidth(clamped);
}

void GCustomLengthWrapper::initialize() {
    showLabels();
    showNumber();
    SendDlgItemMessageW(window(), controlId(kCustomPaperDialogUpDown), UDM_SETRANGE, 0, 1);
}

void GCustomLengthWrapper::showLabels() {
    const bool millimetres = fPaper->unit() == kUnitMicrometres;
    showControl(kInchLabel, millimetres ? 0 : 1);
    showControl(kMillimetreLabel, millimetres ? 1 : 0);
}

void GCustomLengthWrapper::showNumber() {
    const std::string text = formatLength(length(), fPaper->unit(), profileDecimalSeparator());
    setWindowTextIfChanged(window(), controlId(kCustomPaperDialogEdit), widenText(text, CP_ACP));
}

void GCustomLengthWrapper::parse() {
    WCHAR buffer[kMaxLengthChars + 1] = {};
    GetDlgItemTextW(window(), controlId(kCustomPaperDialogEdit), buffer, kMaxLengthChars + 1);
    if (const auto value = parseLength(narrowText(buffer, CP_ACP), fPaper->unit(), profileDecimalSeparator()))
        store(*value);
    showNumber();
}

void GCustomLengthWrapper::step(int direction) {
    parse();
    const LONG unit = fPaper->unit();
    std::int64_t value = std::int64_t{length()} + direction * (unit == kUnitMicrometres ? 1000 : 10);
    if (unit != kUnitMicrometres)
        value -= value % 10;
    store(value);
    showNumber();
}

void GCustomLengthWrapper::showValue(int force) {
    if (!force && !fPaper->changed())
        return;
    showLabels();
    showNumber();
}

LRESULT GCustomLengthWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND edit = GetDlgItem(window(), controlId(kCustomPaperDialogEdit));
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(kCustomPaperDialogEdit)) {
        if (HIWORD(wParam) == EN_KILLFOCUS) {
            parse();
            return 1;
        }
        if (HIWORD(wParam) == EN_SETFOCUS)
            SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == UDN_DELTAPOS) {
            step(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0 ? 1 : -1);
            return 1;
        }
        return 0;
    }
    if (message == WM_VSCROLL)
        SendMessageW(edit, EM_SETSEL, 0, 0);
    return 0;
}

// ---- the unit button ----

GPaperUnitsWrapper::GPaperUnitsWrapper(std::unique_ptr<GCustomPaperFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fPaper(static_cast<GCustomPaperFeature*>(GWrapper::model())) {}

void GPaperUnitsWrapper::showValue(int force) {
    if (!force && !fPaper->changed())
        return;
    setWindowTextIfChanged(window(), controlId(0),
                           resourceString(fPaper->unit() == kUnitHundredthsOfInch ? kUseMillimetres : kUseInches));
}

void GPaperUnitsWrapper::onCommand() {
    fPaper->setUnit(fPaper->unit() == kUnitHundredthsOfInch ? kUnitMicrometres : kUnitHundredthsOfInch);
    SetFocus(GetDlgItem(window(), controlId(0)));
}

// ---- the "Custom..." button ----

GCustomPaperButtonWrapper::GCustomPaperButtonWrapper(std::unique_ptr<GCustomPaperFeature> model,
                                                     const GControlHelp* table, int hasHelp)
    : GWrapper(std::move(model), table), fPaper(static_cast<GCustomPaperFeature*>(GWrapper::model())) {
    GUIContext* context = fPaper->context();
    fDialog = std::make_unique<GModalDialog>(kDialog, context, hasHelp, kHelpBase);
    fDialog->addWrapper(
        new GCustomPaperNameWrapper(std::make_unique<GCustomPaperFeature>(context), kNameControls));
    fDialog->addWrapper(new GCustomHeightWrapper(std::make_unique<GCustomPaperFeature>(context), kHeightControls));
    fDialog->addWrapper(new GCustomWidthWrapper(std::make_unique<GCustomPaperFeature>(context), kWidthControls));
    fDialog->addWrapper(new GPaperUnitsWrapper(std::make_unique<GCustomPaperFeature>(context), kUnitsControls));
}

void GCustomPaperButtonWrapper::onCommand() {
    fPaper->loadWorking(fPaper->value());
    fDialog->run(window(), 0);
}

void GCustomPaperButtonWrapper::showState() {
    int state = fPaper->state();
    if (state == GFeature::kShown && fPaper->lockLevel(static_cast<int>(setting::permissionLock)) != 0)
        state = GFeature::kDisabled;
    setState(static_cast<SHORT>(state));
}
