/*
 * Asks for one text in a modal dialog. run passes the object as the creation parameter; the static
 * procedure keeps it in the window's DWL_USER slot from WM_INITDIALOG on and forwards each later
 * message to dialogProc. The typed text is copied into fText before the dialog ends, because the
 * edit control no longer exists when run returns.
 */
#include "ui/sheet/get_string_dialog.h"

#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/window_text.h"

INT_PTR GGetStringDialog::run() {
    const INT_PTR end = DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(kDialogId), fParent, GetStrDlgProc,
                                        reinterpret_cast<LPARAM>(this));
    fWindow = nullptr;
    // DialogBoxParamW answers -1 when it fails; the caller sees 0, which is neither IDOK nor
    // IDCANCEL.
    return end < 0 ? 0 : end;
}

INT_PTR GGetStringDialog::GetStrDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GGetStringDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<GGetStringDialog*>(lParam);
        if (!dialog)
            return 0;
        dialog->fWindow = window;
        SetWindowLongPtrW(window, DWL_USER, lParam);
    } else {
        dialog = reinterpret_cast<GGetStringDialog*>(GetWindowLongPtrW(window, DWL_USER));
        // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG, while the slot is still
        // empty; 0 leaves them to the default handling.
        if (!dialog)
            return 0;
    }
    const INT_PTR result = dialog->dialogProc(message, wParam, lParam);
    // Cleared only after dialogProc has handled the message, so that messages after WM_DESTROY no
    // longer reach the object.
    if (message == WM_DESTROY)
        SetWindowLongPtrW(window, DWL_USER, 0);
    return result;
}

void GGetStringDialog::onInitDialog() {
    std::u16string prompt;
    if (loadString(static_cast<WORD>(fPromptId), prompt))
        setWindowTextIfChanged(fWindow, kPromptControl, prompt);
    if (fMaxLength)
        SendDlgItemMessageW(fWindow, kEditControl, EM_LIMITTEXT, static_cast<WPARAM>(fMaxLength), 0);
    // The field starts empty, so OK starts disabled; EN_CHANGE decides from then on.
    EnableWindow(GetDlgItem(fWindow, IDOK), FALSE);
}

void GGetStringDialog::onEditChange() {
    const HWND edit = GetDlgItem(fWindow, kEditControl);
    const std::u16string typed = windowText(edit);
    // Two spaces or a tab alone keep OK disabled, while " a" enables it.
    const bool something = edit && typed.find_first_not_of(u" \t") != std::u16string::npos;
    EnableWindow(GetDlgItem(fWindow, IDOK), something ? TRUE : FALSE);
}

INT_PTR GGetStringDialog::dialogProc(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        onInitDialog();
    } else if (message == WM_COMMAND) {
        const WORD id = LOWORD(wParam);
        if (id == kEditControl && HIWORD(wParam) == EN_CHANGE) {
            onEditChange();
        } else if (id == IDOK || id == IDCANCEL) {
            // This runs for Cancel too, so a caller has to look at run's answer before using the
            // text.
            fText = windowText(GetDlgItem(fWindow, kEditControl));
            EndDialog(fWindow, id);
        }
    }
    return 0;
}
