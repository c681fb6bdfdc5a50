/*
 * Runs the group that prints a document on another paper. The wrapper fills a combo box by
 * enumerating the context's forms and keeping those its availability check accepts, with the paper
 * code as item data. showValue() carries settings to the controls, onCommand() carries them back,
 * and showState() decides what is enabled. The list must be bound before it is filled, which
 * initialize() sees to.
 */
#include "ui/pages/fit_to_letter_wrapper.h"

#include "framework/device/printer_codes.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr WORD kCheckBoxText = 11617;
/// Papers that Allow Scaling from Large Paper prints shrunk anyway: 11x17,
/// A3 and B4 (JIS). The printer's 8K (44) is no form of this printer.
constexpr SHORT kLargePapers[] = {printercode::formId(21), printercode::formId(22), printercode::formId(39)};

// Positions in the control table given to the constructor, so both must keep the same order.
enum FitToLetterWrapperControl { kCheckBox, kTargets, kScaleBox };

// Answers 0 when the lookup leaves `out` untouched.
int valueOf(GUIContext* context, DWORD id) {
    int out = 0;
    context->settingsView().getValue(id, &out);
    return out;
}

bool isLargePaper(int paper) {
    for (const SHORT large : kLargePapers)
        if (large == paper)
            return true;
    return false;
}

}  // namespace

GFitToFeature::GFitToFeature(GUIContext* context) : GSettingFeature(context, setting::fitToPaper) {}

int GFitToFeature::state() {
    return lockLevel(static_cast<int>(setting::fitToLock));
}

// The document's own paper counts too, because the list shows it while fitting is off.
int GFitToFeature::changed() {
    const GSettingsView view = context()->settingsView();
    return view.changed(setting::fitToPaper) || view.changed(setting::fitPaperSize) || view.changed(setting::paperSize)
               ? 1
               : 0;
}

GFitToLetterWrapper::GFitToLetterWrapper(std::unique_ptr<GFitToFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fFitTo(static_cast<GFitToFeature*>(GWrapper::model())) {
    // Possible only here, as the context is reached through the model the base has just taken
    // over.
    fAvailability.bind(fFitTo->context());
}

// A null binder answers 1, so the enumeration goes on without adding anything.
int GFitToLetterWrapper::MediaNameCallback(std::uintptr_t, WORD paperCode, const std::u16string& name,
                                           std::uintptr_t binder) {
    auto* target = reinterpret_cast<GFitToLetterWrapper*>(binder);
    return target ? target->addMediaName(paperCode, name) : 1;
}

void GFitToLetterWrapper::initialize() {
    fTargets.bind(window(), controlId(kTargets));
    fillTargetList();
}

void GFitToLetterWrapper::fillTargetList() {
    fTargets.clear();
    // `this` travels through the enumeration as an untyped pointer and is cast back in
    // MediaNameCallback, which calls the virtual addMediaName().
    const GFormVisitor visitor = [](LONG index, SHORT mediaId, const std::u16string& name, void* binder) {
        return MediaNameCallback(static_cast<std::uintptr_t>(index), static_cast<WORD>(mediaId), name,
                                 reinterpret_cast<std::uintptr_t>(binder));
    };
    fFitTo->context()->enumerateForms(visitor, this, 1);
}

int GFitToLetterWrapper::addMediaName(WORD paperCode, const std::u16string& name) {
    // The code is stored as an unsigned WORD; showValue() has to look it up in the same form.
    if (fAvailability.isFormAvailable(static_cast<SHORT>(paperCode)))
        fTargets.addItem(name, static_cast<LPARAM>(paperCode));
    return 1;
}

// Of the combo box's notifications, a changed selection alone is acted on. The others, such as
// opening the list or gaining focus, end here with 0 so that they write no settings.
LRESULT GFitToLetterWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(kTargets)) {
        if (HIWORD(wParam) != CBN_SELCHANGE)
            return 0;
        onCommand();
        return 1;
    }
    return GWrapper::handleMessage(message, wParam, lParam);
}

// Refilling empties the list and with it the selection, so the paper is selected after
// fillTargetList().
void GFitToLetterWrapper::showValue(int force) {
    GUIContext* context = fFitTo->context();
    const bool papersChanged = context->wasChanged(setting::customPaperSizeList) != 0;
    if (!force && !fFitTo->changed() && !papersChanged)
        return;
    std::u16string label;
    if (loadString(kCheckBoxText, label) > 0)
        SetDlgItemTextW(window(), controlId(kCheckBox), label.c_str());
    const bool fitOn = fFitTo->value() == 1;
    setChecked(kCheckBox, fitOn);
    if (force || papersChanged)
        fillTargetList();
    setChecked(kScaleBox, valueOf(context, setting::scaleToFit) == 1);
    // With fitting on the list shows the target paper, otherwise the document's own.
    const int shown = valueOf(context, fitOn ? setting::fitPaperSize : setting::paperSize);
    // The cast to WORD matches the item data: a code stored as -1 would be sought as 65535. If the
    // paper is not in the list, the target setting falls back to the document's paper.
    if (fTargets.selectByData(static_cast<LPARAM>(static_cast<WORD>(shown))) < 0)
        context->settingsView().setValue(setting::fitPaperSize,
                                         static_cast<SHORT>(valueOf(context, setting::paperSize)));
}

void GFitToLetterWrapper::onCommand() {
    GUIContext* context = fFitTo->context();
    GSettingsView view = context->settingsView();
    const LPARAM selected = fTargets.selectedData();
    // A negative selection means no item is chosen, and the document's own paper is written
    // instead.
    view.setValue(setting::fitPaperSize,
                  static_cast<SHORT>(selected < 0 ? valueOf(context, setting::paperSize) : selected));
    fFitTo->setValue(isChecked(kCheckBox) ? 1 : 0);
    // A disabled scale box is not read, so the stored choice survives while fitting is off.
    if (IsWindowEnabled(GetDlgItem(window(), controlId(kScaleBox))))
        view.setValue(setting::scaleToFit, isChecked(kScaleBox) ? 1 : 0);
}

// State 2 hides the group and values outside 0 to 2 change nothing. For 0 and 1 everything is
// shown and enabled first, then single controls are narrowed down.
void GFitToLetterWrapper::showState() {
    const int state = fFitTo->state();
    if (state < 0 || state > 2)
        return;
    if (state == 2) {
        showAll(0);
        return;
    }
    showAll(1);
    enableAll(1);
    GUIContext* context = fFitTo->context();
    // With largePaperAllowed at 1 and a document paper from kLargePapers, the check box is
    // disabled even in state 0, so the user cannot change the fit choice by it.
    const bool largePaperLock =
        valueOf(context, setting::largePaperAllowed) == 1 && isLargePaper(valueOf(context, setting::paperSize));
    enableControl(kCheckBox, state == 0 && !largePaperLock);
    const bool fitOn = fFitTo->value() == 1;
    enableControl(kTargets, fitOn);
    enableControl(kScaleBox, fitOn);
}

