/*
 * Runs a dialog of binders on top of a page. run takes the context down to level 0, opens a
 * transaction if asked, and blocks in DialogBoxParamW; meanwhile ModalDlgProc ties the window to
 * the object and forwards messages to dialogProc, where an end command lets run continue. run then
 * closes the transaction and enters the page's levels again, in that order.
 */
#include "ui/sheet/modal_dialog.h"

#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"

INT_PTR GModalDialog::ModalDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GModalDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<GModalDialog*>(lParam);
        if (!dialog)
            return 0;
        dialog->setWindow(window);
        SetWindowLongPtrW(window, DWL_USER, lParam);
    } else {
        dialog = reinterpret_cast<GModalDialog*>(GetWindowLongPtrW(window, DWL_USER));
        // Messages sent before WM_INITDIALOG find no object yet and get the default handling.
        if (!dialog)
            return 0;
    }
    const INT_PTR result = dialog->dialogProc(message, wParam, lParam);
    if (message == WM_DESTROY)
        SetWindowLongPtrW(window, DWL_USER, 0);
    return result;
}

bool GModalDialog::isEndCommand(WPARAM wParam) {
    const WORD id = LOWORD(wParam);
    return id == IDOK || id == IDCANCEL || id == kEndButton;
}

INT_PTR GModalDialog::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND || !isEndCommand(wParam))
        return GDialog::dialogProc(message, wParam, lParam);
    // The binder gets the command first, while the dialog is not yet ending. Escape sends IDCANCEL
    // even when there is no Cancel button, hence the test for the control.
    if (GetDlgItem(window(), LOWORD(wParam)))
        dispatchToControl(LOWORD(wParam), message, wParam, lParam);
    EndDialog(window(), LOWORD(wParam));
    return 0;
}

INT_PTR GModalDialog::run(HWND parent, int transaction) {
    GUIContext& owner = *context();
    const HWND saved = owner.activeWindow();
    owner.propagate(false);
    // The dialog's messages start at level 1, as a page's do; the page's
    // levels are entered again once it closes.
    int left = 0;
    // The count is kept for the loop below: if two calls reach level 0, enter is called twice
    // afterwards.
    while (owner.level() > 0) {
        owner.leave();
        ++left;
    }
    if (transaction == 1)
        owner.beginTransaction();
    EnableWindow(parent, FALSE);
    const INT_PTR end = DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(dialogId()), parent, procedure(),
                                        reinterpret_cast<LPARAM>(this));
    EnableWindow(parent, TRUE);
    // Only IDCANCEL passes 1; IDOK, button 8 and a failed creation (-1) pass 0.
    if (transaction == 1)
        owner.endTransaction(end == IDCANCEL ? 1 : 0);
    for (; left > 0; --left)
        owner.enter(saved);
    setWindow(nullptr);
    owner.setRefreshPending(1);
    // The raw result was needed for the transaction; only here does a failure become 0.
    return end < 0 ? 0 : end;
}
