// A dialog of binders run as a modal dialog from a page, optionally inside
// a settings transaction: Cancel then rolls back every write made in it.
// Its messages start at level 1 of the context whatever level the page
// was at, and the page is back at its level afterwards.
#pragma once

#include "ui/sheet/dialog.h"

class GModalDialog : public GDialog {
public:
    /// The button id that ends a dialog like OK and Cancel.
    static constexpr WORD kEndButton = 8;

    GModalDialog(WORD dialogId, GUIContext* context, int hasHelp, WORD helpBase)
        : GDialog(dialogId, context, hasHelp, helpBase) {}

    /// Runs the dialog from the resource module with `parent` disabled;
    /// answers how it ended (IDOK, IDCANCEL or the id that ended it), 0
    /// when it could not be made. A refresh is pending afterwards.
    INT_PTR run(HWND parent, int transaction);
    /// OK, Cancel and 8 reach their binder, if any, then end the dialog.
    INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// The dialog procedure: WM_INITDIALOG brings the object in lParam.
    static INT_PTR ModalDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    /// The procedure run gives the dialog.
    virtual DLGPROC procedure() const { return ModalDlgProc; }
    /// Whether the command ends the dialog: OK, Cancel or 8.
    static bool isEndCommand(WPARAM wParam);
};
