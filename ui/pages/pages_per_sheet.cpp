/*
 * Runs the pages-per-sheet group: a number edit with an up-down, a borders box and a page-order
 * list. The model reads and writes the three values inside the page layout composite, and the
 * wrapper turns typed numbers and arrow clicks into one of six allowed counts. Input goes through
 * onCommand to the model, and showValue then displays what was stored, which may differ from what
 * was typed. Borders and order apply only above one page, so their controls are disabled at a
 * count of 1.
 */
#include "ui/pages/pages_per_sheet.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/property_sheet.h"
#include "platform/user/window_calls.h"
#include "ui/pages/booklet.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

enum PagesPerSheetControl { kPagesPerSheetEdit, kPagesPerSheetUpDown, kLabel, kBordersBox, kOrderLabel, kOrderList };

/// The counts in order, each with the next one up and down.
struct Step {
    SHORT count;
    SHORT up;
    SHORT down;
};
// The steps form a ring: up from 16 leads to 1, and down from 1 leads to 16.
constexpr Step kSteps[] = {{1, 2, 16}, {2, 4, 1}, {4, 6, 2}, {6, 9, 4}, {9, 16, 6}, {16, 1, 9}};

constexpr WORD kOrderTexts[] = {11047, 11048, 11049, 11050};

}  // namespace

GPagesPerSheetFeature::GPagesPerSheetFeature(GUIContext* context) : GSettingFeature(context, setting::pagesPerSheet) {}

int GPagesPerSheetFeature::state() {
    return lockLevel(static_cast<int>(setting::pagesPerSheetLock));
}

int GPagesPerSheetFeature::changed() {
    GUIContext* owner = context();
    return owner && (owner->wasChanged(setting::pagesPerSheet) || owner->wasChanged(setting::nupBorders) ||
                     owner->wasChanged(setting::nupPageOrder))
               ? 1
               : 0;
}

// Zeroes the result first, so callers see 0 when there is no context or no layout group. The
// composite is selected on each call because each call takes a new view.
int GPagesPerSheetFeature::layoutValue(DWORD id, int* out) {
    *out = 0;
    if (!context())
        return 0;
    GSettingsView view = context()->settingsView();
    return view.selectComposite(setting::pageLayoutGroup) ? view.getValue(id, out) : 0;
}

int GPagesPerSheetFeature::setLayoutValue(DWORD id, SHORT value) {
    if (!context())
        return 0;
    GSettingsView view = context()->settingsView();
    return view.selectComposite(setting::pageLayoutGroup) ? view.setValue(id, value) : 0;
}

SHORT GPagesPerSheetFeature::value() {
    int count = 0;
    // A layout that cannot be read counts as one page per sheet.
    return layoutValue(setting::pagesPerSheet, &count) ? static_cast<SHORT>(count) : 1;
}

int GPagesPerSheetFeature::setValue(SHORT count) {
    return setLayoutValue(setting::pagesPerSheet, count);
}

int GPagesPerSheetFeature::borders() {
    int on = 0;
    layoutValue(setting::nupBorders, &on);
    return on == 1 ? 1 : 0;
}

SHORT GPagesPerSheetFeature::order() {
    int order = 0;
    layoutValue(setting::nupPageOrder, &order);
    return static_cast<SHORT>(order);
}

void GPagesPerSheetFeature::setBorders(SHORT on) {
    setLayoutValue(setting::nupBorders, on);
}

void GPagesPerSheetFeature::setOrder(SHORT order) {
    setLayoutValue(setting::nupPageOrder, order);
}

GPagesPerSheetWrapper::GPagesPerSheetWrapper(std::unique_ptr<GPagesPerSheetFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fPages(static_cast<GPagesPerSheetFeature*>(GWrapper::model())) {}

void GPagesPerSheetWrapper::initialize() {
    // The message wants the upper limit in the low word and the lower limit in the high word.
    SendDlgItemMessageW(window(), controlId(kPagesPerSheetUpDown), UDM_SETRANGE, 0,
                        MAKELPARAM(static_cast<WORD>(fUpper), static_cast<WORD>(fLower)));
    SendDlgItemMessageW(window(), controlId(kPagesPerSheetUpDown), UDM_SETPOS, 0, MAKELPARAM(1, 0));
    fOrders.bind(window(), controlId(kOrderList));
    fillOrders();
}

void GPagesPerSheetWrapper::fillOrders() {
    fOrders.clear();
    // With two or fewer layouts offered, only orders 0 and 1 are listed, otherwise 0 to 3.
    const int orders = offeredLayoutCount() > 2 ? 4 : 2;
    for (int order = 0; order < orders; ++order) {
        std::u16string text;
        if (loadString(kOrderTexts[order], text))
            fOrders.addItem(text, order);
    }
}

// Allowed counts pass unchanged; others move to a nearby one. So 0 gives 1, 3 gives 4, 5 and 7
// give 6, 8 and 10 to 12 give 9, and 13 or more gives 16.
SHORT GPagesPerSheetWrapper::snapCount(SHORT typed) {
    for (const Step& step : kSteps)
        if (step.count == typed)
            return typed;
    if (typed <= 0)
        return 1;
    if (typed < 4)
        return 4;
    if (typed < 8)
        return 6;
    if (typed > 12)
        return 16;
    return 9;
}

void GPagesPerSheetWrapper::stepCount(int up) {
    // Stores a number still being typed before stepping from it: a typed 3 becomes 4, and one step
    // up then gives 6.
    onCommand();
    const SHORT count = fPages->value();
    SHORT next = count;
    for (const Step& step : kSteps)
        if (step.count == count)
            next = up ? step.up : step.down;
    fPages->setValue(next);
}

// An entry that is no unsigned number (or too long to be one) is ignored:
// the count stays and is shown again when the edit is left.
void GPagesPerSheetWrapper::onCommand() {
    BOOL typed = FALSE;
    const UINT count = GetDlgItemInt(window(), controlId(kPagesPerSheetEdit), &typed, FALSE);
    // Capped before the cast to SHORT: 40000 would turn negative and snap to 1, while the capped
    // value snaps to 16.
    if (typed)
        fPages->setValue(snapCount(static_cast<SHORT>(count > 0x7FFF ? 0x7FFF : count)));
    // At one page the stored borders and order are left alone, so the unchecked box that showValue
    // displays does not overwrite them.
    if (fPages->value() > 1) {
        fPages->setBorders(isChecked(kBordersBox) ? 1 : 0);
        const LPARAM order = fOrders.selectedData();
        // A negative result from the list stands for order 0.
        fPages->setOrder(static_cast<SHORT>(order < 0 ? 0 : order));
    }
}

LRESULT GPagesPerSheetWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == controlId(kPagesPerSheetUpDown) && header->code == UDN_DELTAPOS) {
            stepCount(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0);
            return 1;
        }
        // Leaving the page stores a number still in the edit, even if the edit never reported
        // losing the focus.
        if (header->code == PSN_KILLACTIVE) {
            onCommand();
            return 1;
        }
        return 0;
    }
    if (message == WM_COMMAND) {
        const WORD id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == controlId(kPagesPerSheetEdit) && code == EN_KILLFOCUS) {
            onCommand();
            showValue(1);
            return 1;
        }
        if ((id == controlId(kBordersBox) && code == BN_CLICKED) ||
            (id == controlId(kOrderList) && code == CBN_SELCHANGE)) {
            onCommand();
            return 1;
        }
        return 0;
    }
    // The up-down has moved its own position by one and shown it in the
    // edit; the count steps through the layouts instead, so it is shown
    // again.
    if (message == WM_VSCROLL) {
        showValue(1);
        SendDlgItemMessageW(window(), controlId(kPagesPerSheetEdit), EM_SETSEL, 0, 0);
    }
    return 0;
}

void GPagesPerSheetWrapper::enableLayout(bool on) {
    for (const int index : {kBordersBox, kOrderLabel, kOrderList})
        enableControl(index, on ? 1 : 0);
}

void GPagesPerSheetWrapper::showValue(int force) {
    if (!force && !fPages->changed())
        return;
    const SHORT count = fPages->value();
    BOOL typed = FALSE;
    const UINT shown = GetDlgItemInt(window(), controlId(kPagesPerSheetEdit), &typed, FALSE);
    // Written only when the text differs, because setting the text again would move the caret.
    if (!typed || shown != static_cast<UINT>(count))
        SetDlgItemInt(window(), controlId(kPagesPerSheetEdit), static_cast<UINT>(count), FALSE);
    if (count == 1) {
        setChecked(kBordersBox, false);
        enableLayout(false);
    } else {
        enableLayout(true);
        setChecked(kBordersBox, fPages->borders());
    }
    fOrders.selectByData(fPages->order());
}

void GPagesPerSheetWrapper::showState() {
    const int state = fPages->state();
    setState(static_cast<SHORT>(state));
    // setState treats the group as a whole, so the layout controls must be set again afterwards or
    // they would be usable at one page.
    if (state == GFeature::kShown)
        enableLayout(fPages->value() != 1);
}
