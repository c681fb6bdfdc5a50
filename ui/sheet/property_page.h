// A dialog that is a tab of the property sheet: it fills the page entry
// the sheet's glue hands it and finds itself again, for every message of
// its window, through the glue's page record that the entry's lParam
// points to. Each page message is told to the host after the dialog has
// handled it.
#pragma once

#include "platform/user/property_sheet.h"
#include "ui/sheet/dialog.h"
#include "winnt40/page_record.h"

/// The dialog procedure of every property-sheet page. Messages before
/// WM_INITDIALOG, or for a window whose record names no page, answer 0.
INT_PTR PropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class GPropertyPage : public GDialog {
public:
    /// Fills `page` (borrowed; it outlives the page object): right-to-left
    /// reading, help when `hasHelp`, the template `dialogId` of
    /// `resources`, PropertyPageProc; and stores this object in the host
    /// page record its lParam points to.
    GPropertyPage(PROPSHEETPAGEW* page, HINSTANCE resources, WORD dialogId, GUIContext* context, int hasHelp,
                  WORD helpBase);
    ~GPropertyPage() override;

    INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    PROPSHEETPAGEW* page() const { return fPage; }

private:
    PROPSHEETPAGEW* fPage;  // borrowed
};
