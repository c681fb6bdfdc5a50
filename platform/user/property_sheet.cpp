/*
 * Plays a property sheet through without a person: CommonPropertySheetUIW drives the caller's
 * sheet function and its pages, and a queued SheetScript supplies the actions. The function adds
 * pages by calling back into comPropSheet, which finds the Sheet by its handle in gSheets.
 * runScript carries out the steps, closeSheet reports the outcome and tears down, and the record
 * goes to gRecords for takeSheetRecords. gLock guards the shared containers and counters and is
 * not held while sheet or page code runs, since that code calls back in and would block on it.
 */
#include "platform/user/property_sheet.h"

#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Where a page sits in the sheet: below the row of tabs.
constexpr POINT kPageOrigin{7, 31};

// Holds a copy of the caller's structure, and the page's callback gets the address of this copy.
// `window` stays null until the page is first needed; `refused` keeps a callback that said no from
// being asked again.
struct SheetPage {
    PROPSHEETPAGEW page{};
    HANDLE handle = nullptr;
    HWND window = nullptr;
    bool refused = false;
};

struct Sheet {
    HANDLE handle = nullptr;
    PFNPROPSHEETUI function = nullptr;
    PROPSHEETUI_INFO info{};
    HWND frame = nullptr;
    // A deque, because appending leaves references to its elements valid, and selectPage and
    // createPage hold such references while page code runs.
    std::deque<SheetPage> pages;
    // Counts attempts, refused ones included, so it can run ahead of `pages`.
    int added = 0;
    int current = -1;
    bool ended = false;
    bool accepted = false;
    SheetScript script;
    SheetRecord record;
};

std::mutex gLock;
// Points to Sheets on the stack of a running CommonPropertySheetUIW; RegisteredSheet adds and
// removes them.
std::map<HANDLE, Sheet*> gSheets;
std::deque<SheetScript> gScripts;
std::vector<SheetRecord> gRecords;
std::uintptr_t gNextSheet = 0x50000;
std::uintptr_t gNextPage = 0x40001;

std::string hex(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

Sheet* findSheet(HANDLE handle) {
    std::lock_guard lock(gLock);
    const auto found = gSheets.find(handle);
    return found == gSheets.end() ? nullptr : found->second;
}

// Accepts just a numeric template id that is among the module's dialogs; a template given by name
// is refused.
bool hasTemplate(const PROPSHEETPAGEW& page) {
    if (!page.pszTemplate || !IS_INTRESOURCE(page.pszTemplate))
        return false;
    const auto resources = moduleResources(page.hInstance);
    return resources && resources->dialogs.contains(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(page.pszTemplate)));
}

// `order` is the place among the attempts. If the script refuses 1, three calls get 0, 1 and 2,
// yet the third page lands at index 1 of `pages`, which is what selectPage counts by.
LONG_PTR addPage(Sheet& sheet, const PROPSHEETPAGEW* page) {
    const int order = sheet.added++;
    if (!page || page->dwSize < sizeof(PROPSHEETPAGEW) || !hasTemplate(*page) || sheet.script.refusedPages.contains(order)) {
        sheet.record.calls.push_back("ADD_PROPSHEETPAGEW 0");
        return 0;
    }
    SheetPage added;
    added.page = *page;
    {
        std::lock_guard lock(gLock);
        added.handle = reinterpret_cast<HANDLE>(gNextPage++);
    }
    sheet.pages.push_back(added);
    sheet.record.calls.push_back("ADD_PROPSHEETPAGEW " + hex(reinterpret_cast<std::uintptr_t>(added.handle)));
    return reinterpret_cast<LONG_PTR>(added.handle);
}

LONG_PTR comPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    Sheet* sheet = findSheet(handle);
    if (!sheet)
        return 0;
    switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: return addPage(*sheet, reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
    // The result is written down and answered with 1, but it does not change how the sheet ends.
    case CPSFUNC_SET_RESULT:
        sheet->record.calls.push_back("SET_RESULT " + hex(static_cast<std::uintptr_t>(lParam1)) + " " + std::to_string(lParam2));
        return 1;
    default: sheet->record.calls.push_back("function " + std::to_string(function)); return 0;
    }
}

// The same `info` goes into each call, so what the function stores there is found again at the
// next reason.
LONG callSheet(Sheet& sheet, WORD reason, LPARAM lParam) {
    sheet.info.Reason = reason;
    return sheet.function(&sheet.info, lParam);
}

LRESULT notify(const Sheet& sheet, const SheetPage& page, UINT code) {
    PSHNOTIFY note{{sheet.frame, 0, code}, 0};
    return SendMessageW(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

// Makes the window on first need; later calls answer at once. A callback's 0 is remembered as a
// refusal, but a failed CreateDialogParamW is not, so that is tried again next time.
bool createPage(Sheet& sheet, SheetPage& page) {
    if (page.window)
        return true;
    if (page.refused)
        return false;
    if ((page.page.dwFlags & PSP_USECALLBACK) && page.page.pfnCallback &&
        page.page.pfnCallback(nullptr, PSPCB_CREATE, &page.page) == 0) {
        page.refused = true;
        return false;
    }
    page.window = CreateDialogParamW(page.page.hInstance, page.page.pszTemplate, sheet.frame, page.page.pfnDlgProc,
                                     reinterpret_cast<LPARAM>(&page.page));
    if (const WindowPtr window = findWindowObject(page.window)) {
        // Moves the page below the tabs and grows the frame to hold it. A page of 200 by 150 goes
        // to 7,31,207,181 and needs a frame of at least 214 by 221.
        const LONG width = window->rect.right - window->rect.left, height = window->rect.bottom - window->rect.top;
        window->rect = {kPageOrigin.x, kPageOrigin.y, kPageOrigin.x + width, kPageOrigin.y + height};
        if (const WindowPtr frame = findWindowObject(sheet.frame)) {
            frame->rect.right = std::max(frame->rect.right, window->rect.right + kPageOrigin.x);
            frame->rect.bottom = std::max(frame->rect.bottom, window->rect.bottom + 40);
        }
    }
    return page.window != nullptr;
}

// Moves the selection; false when the page leaving refuses (PSN_KILLACTIVE
// answered TRUE) or the page cannot be made.
bool selectPage(Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size()))
        return false;
    if (sheet.current == index)
        return true;
    // The leaving page is asked before the new one is made; if either step fails, the old page
    // stays current and shown.
    if (sheet.current >= 0) {
        SheetPage& leaving = sheet.pages[static_cast<size_t>(sheet.current)];
        if (notify(sheet, leaving, PSN_KILLACTIVE))
            return false;
    }
    SheetPage& arriving = sheet.pages[static_cast<size_t>(index)];
    if (!createPage(sheet, arriving))
        return false;
    if (sheet.current >= 0)
        ShowWindow(sheet.pages[static_cast<size_t>(sheet.current)].window, SW_HIDE);
    ShowWindow(arriving.window, SW_SHOW);
    sheet.current = index;
    notify(sheet, arriving, PSN_SETACTIVE);
    return true;
}

bool apply(Sheet& sheet) {
    // A refusal here comes before PSN_APPLY, so no page hears that. Pages that have no window yet
    // are passed over below.
    if (sheet.current >= 0 && notify(sheet, sheet.pages[static_cast<size_t>(sheet.current)], PSN_KILLACTIVE))
        return false;
    // A page answering PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE keeps
    // the sheet open; the pages after it still hear PSN_APPLY.
    bool accepted = true;
    for (const SheetPage& page : sheet.pages)
        if (page.window && notify(sheet, page, PSN_APPLY) != PSNRET_NOERROR)
            accepted = false;
    return accepted;
}

// Goes through selectPage, so unseen pages get created and each change sends the usual
// notifications. Pages that cannot be reached are skipped, and the earlier selection is restored
// at the end.
void paintPages(Sheet& sheet) {
    const int selected = sheet.current;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
        if (!selectPage(sheet, i))
            continue;
        const auto picture = paintWindow(sheet.pages[static_cast<size_t>(i)].window);
        if (picture && sheet.script.paint)
            sheet.script.paint(i, *picture);
    }
    if (selected >= 0)
        selectPage(sheet, selected);
}

HWND currentPage(const Sheet& sheet) {
    return sheet.current >= 0 ? sheet.pages[static_cast<size_t>(sheet.current)].window : nullptr;
}

bool accept(Sheet& sheet) {
    if (!apply(sheet))
        return false;
    sheet.ended = true;
    sheet.accepted = true;
    return true;
}

void cancel(Sheet& sheet) {
    for (const SheetPage& created : sheet.pages)
        if (created.window)
            notify(sheet, created, PSN_RESET);
    sheet.ended = true;
}

// Whether the step acted as the person would.
bool act(Sheet& sheet, const SheetStep& step) {
    const HWND page = currentPage(sheet);
    switch (step.kind) {
    case SheetStep::Kind::selectPage: return selectPage(sheet, step.value);
    case SheetStep::Kind::click: return clickControl(GetDlgItem(page, step.value)) != FALSE;
    case SheetStep::Kind::type: return typeText(GetDlgItem(page, step.value), step.text) != FALSE;
    case SheetStep::Kind::selectItem: return selectItem(GetDlgItem(page, step.value), step.index) != FALSE;
    case SheetStep::Kind::apply: return apply(sheet);
    case SheetStep::Kind::ok: return accept(sheet);
    // Answers true even when accept is refused; the sheet then stays open, and runScript reports
    // that unless a later step ends it.
    case SheetStep::Kind::okUnlessFaulted:
        if (hasUiFaults())
            cancel(sheet);
        else
            accept(sheet);
        return true;
    case SheetStep::Kind::cancel: cancel(sheet); return true;
    case SheetStep::Kind::paintPages: paintPages(sheet); return true;
    case SheetStep::Kind::custom:
        if (step.action)
            step.action(page);
        return true;
    }
    return true;
}

// A failed step becomes a fault just when it carries a text for one. The messages are pumped
// either way.
void runStep(Sheet& sheet, const SheetStep& step) {
    if (!act(sheet, step) && !step.fault.empty())
        addUiFault(step.fault);
    pumpMessages();
}

// The frame starts with its margins alone, 14 by 71, and createPage enlarges it. An owner that is
// not a known window gives no parent.
HWND createFrame(HWND owner) {
    auto frame = std::make_shared<Window>();
    frame->parent = findWindowObject(owner) ? owner : nullptr;
    frame->kind = ControlClass::dialog;
    frame->proc = classProcedure(ControlClass::dialog);
    frame->rect = {0, 0, 2 * kPageOrigin.x, kPageOrigin.y + 40};
    return addWindow(frame);
}

// The first page is selected before the steps run, and steps left after the sheet has ended are
// skipped. A sheet still open at the end is a fault, and closeSheet then reports it as cancelled.
void runScript(Sheet& sheet) {
    if (!sheet.pages.empty())
        selectPage(sheet, 0);
    for (const SheetStep& step : sheet.script.steps) {
        if (sheet.ended)
            break;
        runStep(sheet, step);
    }
    if (!sheet.ended)
        addUiFault("property sheet \"" + narrowText(sheet.record.title, CP_UTF8) + "\" was left open");
}

// The order matters: the function hears the result while the pages still have their windows, then
// the windows go, then the page callbacks get PSPCB_RELEASE, even for pages not created. The
// function's own destroy call follows, and the frame goes last.
void closeSheet(Sheet& sheet) {
    SETRESULT_INFO outcome{sizeof(SETRESULT_INFO), 0, sheet.handle, sheet.accepted ? CPSUI_OK : CPSUI_CANCEL};
    sheet.info.Result = static_cast<ULONG_PTR>(outcome.Result);
    callSheet(sheet, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&outcome));
    for (SheetPage& page : sheet.pages) {
        if (page.window)
            DestroyWindow(page.window);
        page.window = nullptr;
    }
    for (SheetPage& page : sheet.pages)
        if ((page.page.dwFlags & PSP_USECALLBACK) && page.page.pfnCallback)
            page.page.pfnCallback(nullptr, PSPCB_RELEASE, &page.page);
    callSheet(sheet, PROPSHEETUI_REASON_DESTROY, sheet.accepted ? TRUE : FALSE);
    DestroyWindow(sheet.frame);
}

// Keeps the sheet findable by its handle while it runs.
class RegisteredSheet {
public:
    explicit RegisteredSheet(Sheet& sheet) : fHandle(sheet.handle) {
        std::lock_guard lock(gLock);
        gSheets[fHandle] = &sheet;
    }
    ~RegisteredSheet() {
        std::lock_guard lock(gLock);
        gSheets.erase(fHandle);
    }
    RegisteredSheet(const RegisteredSheet&) = delete;
    RegisteredSheet& operator=(const RegisteredSheet&) = delete;

private:
    HANDLE fHandle;
};

}  // namespace

void queueSheetScript(SheetScript script) {
    std::lock_guard lock(gLock);
    gScripts.push_back(std::move(script));
}

std::vector<SheetRecord> takeSheetRecords() {
    std::lock_guard lock(gLock);
    // The exchange empties the list under the lock, so a record is handed out once.
    return std::exchange(gRecords, {});
}

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, DWORD* result) {
    // Written first, so that the early returns below leave a cancel.
    if (result)
        *result = static_cast<DWORD>(CPSUI_CANCEL);
    if (!sheetFunction)
        return ERR_CPSUI_GETLASTERROR;
    Sheet sheet;
    sheet.function = sheetFunction;
    {
        std::lock_guard lock(gLock);
        sheet.handle = reinterpret_cast<HANDLE>(gNextSheet++);
        // Scripts are used up in the order queued, one per call, even when the function then
        // refuses to start.
        if (!gScripts.empty()) {
            sheet.script = std::move(gScripts.front());
            gScripts.pop_front();
        }
    }
    // Declared after `sheet`, so it is destroyed first and the map does not keep a dead pointer.
    // It has to exist before the INIT call, in which the function can already add pages by handle.
    const RegisteredSheet registered(sheet);
    sheet.info = {sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, 0, sheet.handle, comPropSheet, lParam, 0, 0};
    sheet.frame = createFrame(owner);
    const auto keep = [&] {
        std::lock_guard lock(gLock);
        gRecords.push_back(sheet.record);
    };
    // An answer of zero or less is a refusal; the function then gets neither the result nor the
    // destroy call.
    if (callSheet(sheet, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        DestroyWindow(sheet.frame);
        keep();
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, 0};
    if (callSheet(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) > 0) {
        sheet.record.headerFlags = header.Flags;
        sheet.record.title = header.pTitle ? header.pTitle : u"";
        sheet.record.headerInstance = header.hInst;
        sheet.record.iconId = header.IconID;
        SetWindowTextW(sheet.frame, sheet.record.title.c_str());
        runScript(sheet);
    } else {
        addUiFault("property sheet refused its header");
    }
    closeSheet(sheet);
    // Kept after closing, so that calls the function makes during closeSheet are in the record.
    keep();
    if (result)
        *result = static_cast<DWORD>(sheet.accepted ? CPSUI_OK : CPSUI_CANCEL);
    return 0;
}
