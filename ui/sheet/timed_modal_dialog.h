// A modal information dialog that ends itself after a number of seconds,
// unless its setting says it is not wanted (0 or absent: it ends at once
// with IDOK). Its check box 11530, when ticked, writes the setting to 0 so
// that it is not shown again. Time is the platform's millisecond tick
// count, which advances in real time (processor time would stand still
// while the dialog waits).
#pragma once

#include "ui/sheet/modal_dialog.h"

class GTimedModalDialog : public GModalDialog {
public:
    static constexpr UINT_PTR kTimerId = 19283;
    static constexpr UINT kTimerPeriod = 250;
    /// The check box that stops the dialog from being shown again.
    static constexpr WORD kDoNotShowAgain = 11530;

    GTimedModalDialog(WORD dialogId, GUIContext* context, SHORT seconds, int settingId, int hasHelp, WORD helpBase)
        : GModalDialog(dialogId, context, hasHelp, helpBase), fSettingId(settingId), fSeconds(seconds) {}

    virtual INT_PTR handleTimedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    /// Passes every message to handleTimedMessage.
    static INT_PTR ModalDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    DLGPROC procedure() const override { return ModalDlgProc; }

private:
    INT_PTR onInitDialog(HWND window, WPARAM wParam, LPARAM lParam);
    INT_PTR onDestroy(WPARAM wParam, LPARAM lParam);

    int fSettingId;
    SHORT fSeconds;
    DWORD fStartTime = 0;
    DWORD fLastTime = 0;
};
