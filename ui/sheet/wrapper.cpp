/*
 * Runs the controls of one dialog group through a copied table, going from entry index to control
 * id to window handle. The constructor builds the table, attach must come before any call that is
 * to reach a window, and update has the concrete binder show its state and then its value.
 * setState turns a model state into show and enable calls for the whole group, each behind a latch
 * that skips a repeat.
 */
#include "ui/sheet/wrapper.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"

GWrapper::GWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table) : fModel(std::move(model)) {
    for (const GControlHelp* entry = table; entry && entry->controlId != 0; ++entry)
        fControls.push_back(*entry);
    // Added even for a null table, so that controlCount, which subtracts one, gives 0 and not -1.
    fControls.push_back({0, 0});
}

void GWrapper::attach(HWND window) {
    fWindow = window;
    fShown = 1;
    fEnabled = 1;
    fShowApplied = 0;
    fEnableApplied = 0;
    initialize();
}

void GWrapper::update(int force) {
    showState();
    showValue(force);
}

LRESULT GWrapper::handleMessage(UINT message, WPARAM, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    onCommand();
    return 1;
}

int GWrapper::ownsWindow(HWND window) {
    // Without this test a null window would match a control the dialog lacks, for which item gives
    // null.
    if (!window || !fWindow)
        return 0;
    for (int i = 0; i < controlCount(); ++i)
        if (item(i) == window)
            return 1;
    return 0;
}

int GWrapper::hasControl(int controlId) {
    const WORD wanted = static_cast<WORD>(controlId & 0xFFFF);
    for (int i = 0; i < controlCount(); ++i)
        if (this->controlId(i) == wanted)
            return 1;
    return 0;
}

void GWrapper::setState(SHORT state) {
    switch (state) {
    case GFeature::kShown:
        showAll(1);
        enableAll(1);
        break;
    case GFeature::kDisabled:
        showAll(1);
        enableAll(0);
        break;
    case GFeature::kHidden: showAll(0); break;
    default: break;
    }
}

void GWrapper::showAll(int flag) {
    if (flag == fShown && fShowApplied)
        return;
    fShowApplied = 1;
    // Set before the loop, because showControl reads fShown and would refuse to show anything
    // while it is still 0.
    fShown = flag;
    for (int i = 0; i < controlCount(); ++i)
        showControl(i, flag);
}

void GWrapper::showControl(int index, int flag) {
    if (flag && !fShown)
        return;
    ShowWindow(item(index), flag ? SW_SHOW : SW_HIDE);
}

void GWrapper::enableAll(int flag) {
    if (flag == fEnabled && fEnableApplied)
        return;
    fEnableApplied = 1;
    fEnabled = flag;
    for (int i = 0; i < controlCount(); ++i)
        enableControl(i, flag);
}

void GWrapper::enableControl(int index, int flag) {
    // Bit 0 of the model's access flags overrides the request: the control is disabled even while
    // the group is enabled.
    if (fModel && (fModel->accessFlags() & 1))
        flag = 0;
    if (flag && !fEnabled)
        return;
    EnableWindow(item(index), flag ? TRUE : FALSE);
}

WORD GWrapper::controlId(int index) const {
    if (index < 0 || index >= controlCount())
        return 0;
    return static_cast<WORD>(fControls[static_cast<size_t>(index)].controlId & 0xFFFF);
}

void GWrapper::setChecked(int index, bool on) {
    CheckDlgButton(window(), controlId(index), on ? BST_CHECKED : BST_UNCHECKED);
}

bool GWrapper::isChecked(int index) {
    return IsDlgButtonChecked(window(), controlId(index)) == BST_CHECKED;
}

HWND GWrapper::item(int index) const {
    const WORD id = controlId(index);
    return id && fWindow ? GetDlgItem(fWindow, id) : nullptr;
}
