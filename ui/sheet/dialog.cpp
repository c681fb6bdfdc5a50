/*
 * Runs one page of the sheet: window messages come in through dialogProc and go to the binder that
 * owns the control, or to all binders. A binder reports whether it changed a setting; the context
 * then runs the rules and the binders show the result. Dispatched messages are bracketed by the
 * context's `enter` and `leave`, with the refresh request reset at the end. Help is answered from
 * the binders' control tables.
 */
#include "ui/sheet/dialog.h"

#include "platform/user/control_messages.h"
#include "platform/user/help_calls.h"
#include "platform/user/property_sheet.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/ui_context.h"

GDialog::GDialog(WORD dialogId, GUIContext* context, int, WORD helpBase)
    : fContext(context), fDialogId(dialogId), fHelpBase(helpBase), fHelpFile(context->helpFilePath()) {}

GDialog::~GDialog() = default;

// The dialog takes ownership of the binder; null is ignored. The order of adding is the order of
// attaching, updating and searching.
void GDialog::addWrapper(GWrapper* binder) {
    if (binder)
        fWrappers.emplace_back(binder);
}

void GDialog::attachAll() {
    for (const auto& binder : fWrappers) {
        binder->attach(fWindow);
        binder->update(0);
    }
}

void GDialog::updateAll(int force) {
    for (const auto& binder : fWrappers)
        binder->update(force);
}

GWrapper* GDialog::findWrapper(HWND window) {
    for (const auto& binder : fWrappers)
        if (binder->ownsWindow(window))
            return binder.get();
    return nullptr;
}

GWrapper* GDialog::findWrapperWithHelp(HWND window) {
    for (const auto& binder : fWrappers) {
        if (!binder->ownsWindow(window))
            continue;
        // Tables end at control id 0. A binder that owns the window but has no usable help id is
        // passed over, so a later owner can still answer.
        for (const GControlHelp* entry = binder->controlTable(); entry->controlId != 0; ++entry)
            if (entry->helpId != 0 && entry->helpId != kNoHelp)
                return binder.get();
    }
    return nullptr;
}

// The pointer stays valid until the next call, which rebuilds the vector. Once built, the merged
// table also takes precedence in showHelp.
const GControlHelp* GDialog::helpTable() {
    fMergedHelp.clear();
    for (const auto& binder : fWrappers)
        for (const GControlHelp* entry = binder->controlTable(); entry->controlId != 0; ++entry)
            fMergedHelp.push_back(*entry);
    fMergedHelp.push_back({0, 0});
    return fMergedHelp.data();
}

int GDialog::showHelp(HWND window, UINT command) {
    const GControlHelp* table = nullptr;
    if (!fMergedHelp.empty()) {
        table = fMergedHelp.data();
    } else if (GWrapper* binder = findWrapperWithHelp(window)) {
        table = binder->controlTable();
    }
    if (!table)
        return 0;
    WinHelpA(window, fHelpFile.c_str(), command, reinterpret_cast<std::uintptr_t>(table));
    return 1;
}

void GDialog::showHelpTopic() {
    WinHelpA(fWindow, fHelpFile.c_str(), HELP_CONTEXT, fHelpBase);
}

LRESULT GDialog::dispatchToControl(int controlId, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatchToWindow(GetDlgItem(fWindow, controlId), message, wParam, lParam);
}

LRESULT GDialog::dispatchToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    fContext->enter(fWindow);
    GWrapper* binder = findWrapper(window);
    // A window without a binder counts as unchanged, but afterMessage still runs, so `leave`
    // matches the `enter` above.
    const int changed = binder && binder->handleMessage(message, wParam, lParam) ? 1 : 0;
    return afterMessage(changed);
}

LRESULT GDialog::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    fContext->enter(fWindow);
    int changed = 0;
    // Every binder gets the message, even after one has reported a change.
    for (const auto& binder : fWrappers)
        changed |= binder->handleMessage(message, wParam, lParam) ? 1 : 0;
    return afterMessage(changed);
}

// Settles the page after a message: rules first, then the binders, so controls show values and
// locks the rules have already weighed. Without a change, only a pending refresh of exactly 1
// causes a full pass.
LRESULT GDialog::afterMessage(int changed) {
    if (changed) {
        fContext->propagate(fContext->refreshPending() != 0);
        updateAll(fContext->refreshPending());
    } else if (fContext->refreshPending() == 1) {
        fContext->propagate(true);
        updateAll(1);
    }
    // Binders write while refreshing too (a value that a new state forces);
    // those writes must meet the rules and be shown like the user's.
    for (int round = 0; round < kMaxRefreshRounds && !fContext->changedIds().empty(); ++round) {
        fContext->propagate(false);
        updateAll(fContext->refreshPending());
    }
    fContext->leave();
    fContext->setRefreshPending(0);
    return 0;
}

INT_PTR GDialog::onNotify(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return 0;
    switch (header->code) {
    case UDN_DELTAPOS: dispatchToControl(LOWORD(wParam), message, wParam, lParam); return 0;
    case PSN_HELP: showHelpTopic(); return 1;
    case PSN_KILLACTIVE: dispatch(message, wParam, lParam); return 0;
    case PSN_SETACTIVE:
        // Another page may have changed settings meanwhile, so all locks are recomputed and every
        // control is redrawn.
        fContext->propagate(true);
        updateAll(1);
        return 0;
    default: return 0;
    }
}

INT_PTR GDialog::onMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // Coordinates are signed: with the mouse captured, a point left of the dialog arrives as FFFB
    // and must read as -5, not 65531.
    const POINT point{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                      static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
    // Mouse messages over a disabled child go to the dialog, so the child is found by position.
    if (const HWND child = ChildWindowFromPoint(fWindow, point))
        dispatchToWindow(child, message, wParam, lParam);
    return 0;
}

INT_PTR GDialog::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Binders need their window before the rules and the forced refresh can reach the
        // controls.
        attachAll();
        fContext->propagate(true);
        updateAll(1);
        return 1;
    case WM_COMMAND:
    case WM_DRAWITEM:
        if (LOWORD(wParam) == kHelpButton)
            showHelpTopic();
        else
            dispatchToControl(LOWORD(wParam), message, wParam, lParam);
        return 0;
    case WM_NOTIFY: return onNotify(message, wParam, lParam);
    // The answer -2 tells the list box that the key has been dealt with and it should do nothing
    // more.
    case WM_VKEYTOITEM: dispatch(message, wParam, lParam); return -2;
    case WM_HSCROLL:
    case WM_VSCROLL: dispatchToWindow(reinterpret_cast<HWND>(lParam), message, wParam, lParam); return 0;
    case WM_SETCURSOR: {
        GWrapper* binder = findWrapper(reinterpret_cast<HWND>(wParam));
        // The binder's answer goes straight back, without running the rules or refreshing.
        return binder ? binder->handleMessage(message, wParam, lParam) : 0;
    }
    case WM_HELP: {
        const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
        if (help)
            showHelp(static_cast<HWND>(help->hItemHandle), HELP_WM_HELP);
        return 0;
    }
    case WM_CONTEXTMENU:
        // The message reaches the control's binder only when no help table was found.
        if (!showHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU))
            dispatchToWindow(reinterpret_cast<HWND>(wParam), message, wParam, lParam);
        return 0;
    default:
        // The range covers moves and the left and right buttons; the middle button and the wheel
        // lie above it.
        if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK)
            return onMouse(message, wParam, lParam);
        return 0;
    }
}
