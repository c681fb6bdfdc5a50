// The common property-sheet UI: CommonPropertySheetUIW hosts the pages a
// caller's sheet function adds, as an in-memory sheet that a queued script
// drives (select a page, click, type, select an item, Apply, OK, Cancel,
// paint every page). The sheet function hears INIT, GET_INFO_HEADER,
// SET_RESULT and DESTROY; pages hear PSPCB_CREATE when first selected,
// WM_INITDIALOG, PSN_SETACTIVE and PSN_KILLACTIVE as the selection moves,
// PSN_APPLY on Apply and OK (every created page; OK closes only when every
// page answers PSNRET_NOERROR), PSN_RESET on Cancel, and
// PSPCB_RELEASE when the sheet closes. A sheet shown without a script, or
// left open by it, is a fault (ui_automation.h) and closes as cancelled.
#pragma once

#include "platform/gdi/rgb_surface.h"
#include "platform/user/dialogs.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    const WCHAR* pszTemplate;
    void* hIcon;
    const WCHAR* pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
};

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_RTLREADING = 0x0010;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr UINT PSN_HELP = static_cast<UINT>(-205);

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE comPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    const WCHAR* pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};

constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
constexpr UINT CPSFUNC_SET_RESULT = 9;

constexpr LONG_PTR CPSUI_CANCEL = 0;
constexpr LONG_PTR CPSUI_OK = 1;
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

/// Runs the sheet: INIT (an answer of 0 or less fails the call with
/// ERR_CPSUI_GETLASTERROR and nothing else is called), GET_INFO_HEADER,
/// the script, then SET_RESULT, the pages' release and DESTROY. `*result`
/// gets CPSUI_OK or CPSUI_CANCEL; answers 0 when the sheet ran.
LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, DWORD* result);

/// One step of a sheet script. Controls are named by id on the selected
/// page.
struct SheetStep {
    enum class Kind { selectPage, click, type, selectItem, apply, ok, okUnlessFaulted, cancel, paintPages, custom };
    Kind kind = Kind::ok;
    int value = 0;  // the page, the control
    int index = 0;  // the item
    std::u16string text;
    std::function<void(HWND page)> action;
    /// Recorded as a fault (addUiFault) when the step cannot act as the
    /// person would: a page that cannot be selected (none of that number,
    /// or the page shown refuses to be left), a control that is not
    /// there, an OK the pages refuse. Empty: the step is passed over.
    std::string fault;

    static SheetStep selectPage(int page) { return {Kind::selectPage, page, 0, {}, {}, {}}; }
    static SheetStep click(int control) { return {Kind::click, control, 0, {}, {}, {}}; }
    static SheetStep type(int control, std::u16string text) {
        return {Kind::type, control, 0, std::move(text), {}, {}};
    }
    static SheetStep selectItem(int control, int item) { return {Kind::selectItem, control, item, {}, {}, {}}; }
    static SheetStep apply() { return {Kind::apply, 0, 0, {}, {}, {}}; }
    static SheetStep ok() { return {Kind::ok, 0, 0, {}, {}, {}}; }
    /// OK, or Cancel when a fault is pending (hasUiFaults): what went wrong
    /// before is not stored.
    static SheetStep okUnlessFaulted() { return {Kind::okUnlessFaulted, 0, 0, {}, {}, {}}; }
    static SheetStep cancel() { return {Kind::cancel, 0, 0, {}, {}, {}}; }
    static SheetStep paintPages() { return {Kind::paintPages, 0, 0, {}, {}, {}}; }
    static SheetStep custom(std::function<void(HWND page)> action) {
        return {Kind::custom, 0, 0, {}, std::move(action), {}};
    }
    /// The same step, failing as `text` when it cannot act.
    SheetStep faultingAs(std::string text) && {
        fault = std::move(text);
        return std::move(*this);
    }
};

struct SheetScript {
    std::vector<SheetStep> steps;
    /// The pages (in the order they were added, from 0) whose addition the
    /// person's sheet refuses: CPSFUNC_ADD_PROPSHEETPAGEW answers 0.
    std::set<int> refusedPages;
    /// Gets each page's picture at paintPages.
    std::function<void(int page, const RgbSurface& picture)> paint;
};
void queueSheetScript(SheetScript script);

/// What a sheet showed and was told.
struct SheetRecord {
    WORD headerFlags = 0;
    std::u16string title;
    HINSTANCE headerInstance = nullptr;
    ULONG_PTR iconId = 0;
    /// "ADD_PROPSHEETPAGEW 0x40001", "SET_RESULT 0x40001 1", ... in order.
    std::vector<std::string> calls;
};
std::vector<SheetRecord> takeSheetRecords();
