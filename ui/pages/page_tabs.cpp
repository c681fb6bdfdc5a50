/*
 * Keeps the Paper page's tab strip and the UI-private selected tab in step. The model holds the
 * tab number and tab count; the wrapper rebuilds the strip when the first-page setting changes and
 * writes the strip's selection back through onCommand. initialize also puts TabProc in front of
 * the strip's window procedure, and TabProc finds the wrapper for a window in a process-wide
 * table. Arrow keys change only the strip, and the model catches up when the strip is next drawn.
 */
#include "ui/pages/page_tabs.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/pages/paper_settings.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <map>
#include <mutex>
#include <new>

namespace {

constexpr WORD kAllPages = 11023;
constexpr WORD kFirstPage = 11024;
constexpr WORD kOtherPages = 11025;
constexpr WORD kBackCoverTab = 11098;
constexpr size_t kMaxLabelChars = 19;

enum PageTabsControl { kStripControl, kFrame };

/// The strips' windows and the window procedure they had before. Never
/// destroyed: a session's sheet, and with it its binders, may be deleted by
/// the library's detach on the watchdog's thread while exit destroys what
/// was made after the watchdog started. It lives in static storage and an
/// empty map holds no memory, so an unloaded library leaves nothing behind.
struct StripTable {
    // Guards both members below. It is held for lookups and changes of the table, not while window
    // messages are handled.
    std::mutex lock;
    std::map<HWND, GDiffFirstTabsWrapper*> binders;
    WNDPROC previous = nullptr;
};

StripTable& strips() {
    alignas(StripTable) static unsigned char storage[sizeof(StripTable)];
    // The language runs this initialization once even when several threads arrive together.
    // Placement new registers no destructor, so nothing tears the table down at exit.
    static StripTable* table = new (storage) StripTable;
    return *table;
}

// Cuts the text to 19 UTF-16 units, so a long translation loses its end.
std::u16string label(WORD id) {
    std::u16string text;
    loadString(id, text);
    return text.substr(0, kMaxLabelChars);
}

}  // namespace

// ---- the model ----

GDiffFirstTabsFeature::GDiffFirstTabsFeature(GUIContext* context)
    : GSettingFeature(context, static_cast<int>(setting::selectedPageTab)) {
    if (!context)
        return;
    context->privateView().addValue(0, setting::selectedPageTab);
    int count = 0;
    // The device's own count wins; the edited settings are asked only when the device has none,
    // and with neither the default of 2 stays.
    if (context->deviceView().getValue(setting::pageTabCount, &count) ||
        context->settingsView().getValue(setting::pageTabCount, &count))
        fTabCount = static_cast<SHORT>(count);
}

int GDiffFirstTabsFeature::setValue(SHORT value) {
    return context() ? context()->privateView().setValue(setting::selectedPageTab, value) : 0;
}

int GDiffFirstTabsFeature::changed() {
    if (!context())
        return 0;
    const GSettingsView view = context()->settingsView();
    return view.changed(setting::differentFirstPage) || view.changed(setting::selectedPageTab) ? 1 : 0;
}

// ---- the binder ----

GDiffFirstTabsWrapper::GDiffFirstTabsWrapper(std::unique_ptr<GDiffFirstTabsFeature> model,
                                             const GControlHelp* table)
    : GWrapper(std::move(model), table), fTabs(static_cast<GDiffFirstTabsFeature*>(GWrapper::model())) {}

GDiffFirstTabsWrapper::~GDiffFirstTabsWrapper() {
    StripTable& table = strips();
    std::lock_guard guard(table.lock);
    // Window handles can be reused, so the entry is removed only if it still names this wrapper. A
    // wrapper that was never bound has a null handle and finds no entry.
    if (const auto found = table.binders.find(fStripWindow); found != table.binders.end() && found->second == this)
        table.binders.erase(found);
}

LRESULT GDiffFirstTabsWrapper::TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StripTable& table = strips();
    WNDPROC previous = nullptr;
    {
        // The lock ends before the old procedure is called. That call can send further messages to
        // the strip and re-enter TabProc on this thread, which would deadlock on a non-recursive
        // mutex.
        std::lock_guard guard(table.lock);
        previous = table.previous;
    }
    LRESULT result = previous ? CallWindowProcW(previous, window, message, wParam, lParam) : 0;
    if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
        GDiffFirstTabsWrapper* binder = nullptr;
        {
            std::lock_guard guard(table.lock);
            const auto found = table.binders.find(window);
            binder = found == table.binders.end() ? nullptr : found->second;
        }
        if (binder && wParam == VK_LEFT)
            binder->fStrip.selectPrevious();
        else if (binder)
            binder->fStrip.selectNext();
    }
    // Asks the dialog manager to deliver arrow keys to the strip; otherwise it would use them to
    // move the focus.
    if (message == WM_GETDLGCODE)
        result |= DLGC_WANTARROWS;
    return result;
}

void GDiffFirstTabsWrapper::initialize() {
    fStrip.bind(window(), controlId(kStripControl));
    fStrip.addTab(label(kAllPages));
    onCommand();
    fStripWindow = GetDlgItem(window(), controlId(kStripControl));
    if (!fStripWindow)
        return;
    StripTable& table = strips();
    std::lock_guard guard(table.lock);
    table.binders[fStripWindow] = this;
    const auto ours = reinterpret_cast<LONG_PTR>(&TabProc);
    const LONG_PTR replaced = SetWindowLongPtrW(fStripWindow, GWLP_WNDPROC, ours);
    // Zero means the call failed, and our own address means the strip was already subclassed.
    // Storing that address would make TabProc call itself without end.
    if (replaced && replaced != ours)
        table.previous = reinterpret_cast<WNDPROC>(replaced);
}

void GDiffFirstTabsWrapper::update(int force) {
    if (!force && !fTabs->changed())
        return;
    showValue(1);
    InvalidateRect(GetDlgItem(window(), controlId(kStripControl)), nullptr, TRUE);
}

// Switches the back cover off and gives its tray the main paper source. Does nothing when the
// setting does not exist.
void GDiffFirstTabsWrapper::resetBackCover() {
    GUIContext* context = fTabs->context();
    if (!context || !context->settingsView().exists(setting::backCover))
        return;
    GSettingsView view = context->settingsView();
    view.setValue(setting::backCover, 0);
    int tray = 0;
    if (view.getValue(setting::paperSource, &tray))
        view.setValue(setting::backCoverTray, static_cast<SHORT>(tray));
}

void GDiffFirstTabsWrapper::showValue(int) {
    // Removing from the end keeps the remaining indexes valid: with three tabs, 2 goes and then 1.
    // Tab 0 is never removed, only relabelled.
    for (SHORT tab = static_cast<SHORT>(fStrip.count() - 1); tab > 0; --tab)
        fStrip.removeTab(tab);
    int different = 0;
    if (fTabs->context())
        fTabs->context()->settingsView().getValue(setting::differentFirstPage, &different);
    if (different != 1) {
        fStrip.setLabel(0, label(kAllPages));
        resetBackCover();
        // With one tab the first page's settings are the ones shown.
        onCommand();
        return;
    }
    fStrip.addTab(label(kOtherPages));
    if (fTabs->tabCount() > 2)
        fStrip.addTab(label(kBackCoverTab));
    fStrip.setLabel(0, label(kFirstPage));
    const SHORT selected = fTabs->value();
    // A stored tab that no longer exists falls back to the first: 2 with only two tabs selects 0.
    // The model is not written here.
    fStrip.select(selected >= 0 && selected < fStrip.count() ? selected : SHORT{0});
}

void GDiffFirstTabsWrapper::onCommand() {
    if (fStrip.selected() != fTabs->value())
        fTabs->setValue(fStrip.selected());
}

LRESULT GDiffFirstTabsWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item)
            return 0;
        fStrip.drawItem(*item, item->CtlID == controlId(kStripControl) ? 1 : 0);
        // Reports 1 only when drawing revealed a selection the model did not have yet, for example
        // after an arrow key.
        if (fStrip.selected() == fTabs->value())
            return 0;
        onCommand();
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(kStripControl) && HIWORD(wParam) == 0) {
        if (fStrip.hitTest() == fTabs->value())
            return 0;
        onCommand();
        return 1;
    }
    return 0;
}
