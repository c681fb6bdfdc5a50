/*
 * Runs a modal dialog against a timer. The static procedure finds the object behind the window and
 * hands it each message; initialization starts the clock or ends the dialog, timer ticks compare
 * the elapsed time with the limit, and destruction stops the timer and stores the check box's
 * answer.
 */
#include "ui/sheet/timed_modal_dialog.h"

#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

INT_PTR GTimedModalDialog::ModalDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GTimedModalDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<GTimedModalDialog*>(lParam);
        if (!dialog)
            return 0;
        dialog->setWindow(window);
        SetWindowLongPtrW(window, DWL_USER, lParam);
    } else {
        // Messages that arrive before WM_INITDIALOG find no pointer and are left unhandled; so are
        // those after WM_DESTROY, which clears it.
        dialog = reinterpret_cast<GTimedModalDialog*>(GetWindowLongPtrW(window, DWL_USER));
        if (!dialog)
            return 0;
    }
    const INT_PTR result = dialog->handleTimedMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY)
        SetWindowLongPtrW(window, DWL_USER, 0);
    return result;
}

INT_PTR GTimedModalDialog::onInitDialog(HWND window, WPARAM wParam, LPARAM lParam) {
    int wanted = 0;
    context()->settingsView().getValue(static_cast<DWORD>(fSettingId), &wanted);
    if (wanted) {
        fStartTime = GetTickCount();
        SetTimer(window, kTimerId, kTimerPeriod, nullptr);
    } else {
        EndDialog(window, IDOK);
    }
    // The base initialization runs even when the dialog has just been ended.
    return GDialog::dialogProc(WM_INITDIALOG, wParam, lParam);
}

INT_PTR GTimedModalDialog::onDestroy(WPARAM wParam, LPARAM lParam) {
    KillTimer(window(), kTimerId);
    // The check box is optional in the template. Its child window still exists during WM_DESTROY,
    // so the tick is read however the dialog was ended.
    if (GetDlgItem(window(), kDoNotShowAgain) && SendDlgItemMessageW(window(), kDoNotShowAgain, BM_GETCHECK, 0, 0))
        context()->settingsView().setValue(static_cast<DWORD>(fSettingId), 0);
    return GDialog::dialogProc(WM_DESTROY, wParam, lParam);
}

INT_PTR GTimedModalDialog::handleTimedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return onInitDialog(window, wParam, lParam);
    case WM_DESTROY: return onDestroy(wParam, lParam);
    case WM_COMMAND:
        if (isEndCommand(wParam)) {
            GModalDialog::dialogProc(message, wParam, lParam);
            return 0;
        }
        return GDialog::dialogProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam != kTimerId)
            return 0;
        // Whole seconds are compared: with a limit of 5, 4999 ms counts as 4 and the dialog stays.
        // A start of 0xFFFFFF00 and a tick of 0x300 differ by 0x400, which is 1024 ms. A limit of
        // zero or less ends it at the first tick.
        fLastTime = GetTickCount();
        // Unsigned difference: right across the tick count's wrap.
        if ((fLastTime - fStartTime) / 1000 >= static_cast<DWORD>(fSeconds > 0 ? fSeconds : 0))
            EndDialog(window, IDOK);
        return 0;
    default: return GDialog::dialogProc(message, wParam, lParam);
    }
}
