/*
 * Connects a property-sheet window to its page object. The constructor fills the sheet's page
 * entry and registers the object in the host record behind the entry's lParam; PropertyPageProc
 * then follows window, entry and record to reach the object for each message. The record must
 * therefore be linked to the entry before the page is constructed.
 */
#include "ui/sheet/property_page.h"

#include "platform/user/window_calls.h"
#include "ui/sheet/ui_context.h"

namespace {

GHostPageRecord* hostRecord(const PROPSHEETPAGEW* page) {
    return page ? reinterpret_cast<GHostPageRecord*>(page->lParam) : nullptr;
}

}  // namespace

INT_PTR PropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const PROPSHEETPAGEW* page = nullptr;
    GHostPageRecord* record = nullptr;
    // Only this message carries the page entry in lParam, so the pointer is kept in DWL_USER for
    // the later ones.
    if (message == WM_INITDIALOG) {
        page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        record = hostRecord(page);
        if (!record || !record->page)
            return 0;
        // Set before the message is dispatched, because dialogProc passes window() on to the host.
        record->page->setWindow(window);
        SetWindowLongPtrW(window, DWL_USER, lParam);
    } else {
        page = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(window, DWL_USER));
        record = hostRecord(page);
        if (!record || !record->page)
            return 0;
    }
    const INT_PTR result = record->page->dialogProc(message, wParam, lParam);
    // Cleared only after the page has handled the message; anything arriving later finds no entry
    // and answers 0.
    if (message == WM_DESTROY)
        SetWindowLongPtrW(window, DWL_USER, 0);
    return result;
}

GPropertyPage::GPropertyPage(PROPSHEETPAGEW* page, HINSTANCE resources, WORD dialogId, GUIContext* context,
                             int hasHelp, WORD helpBase)
    : GDialog(dialogId, context, hasHelp, helpBase), fPage(page) {
    if (!fPage)
        return;
    fPage->dwFlags = PSP_RTLREADING | (hasHelp ? PSP_HASHELP : 0);
    fPage->hInstance = resources;
    fPage->pszTemplate = MAKEINTRESOURCEW(dialogId);
    fPage->pfnDlgProc = PropertyPageProc;
    if (GHostPageRecord* record = hostRecord(fPage))
        record->page = this;
}

GPropertyPage::~GPropertyPage() {
    // A window that outlives its page object must not find it again.
    if (GHostPageRecord* record = hostRecord(fPage); record && record->page == this)
        record->page = nullptr;
}

INT_PTR GPropertyPage::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = GDialog::dialogProc(message, wParam, lParam);
    context()->notifyHost(window(), message, wParam, lParam);
    return result;
}
