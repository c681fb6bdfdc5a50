/*
 * Shows the stored watermark selection in a combo box and the watermark mode in a check box, and
 * writes the user's choices back. The selection is kept by name, not by position, so the combo can
 * be refilled and sorted freely. The check box depends on that selection: without one it is
 * cleared and locked.
 */
#include "ui/pages/wm_select_wrapper.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>

namespace {

constexpr WORD kWmSelectWrapperNoneText = 11060;

// Folds only A to Z; other letters, accented ones included, keep their case and sort by their byte
// values.
std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}

}  // namespace

GWMSelectFeature::GWMSelectFeature(GUIContext* context) : GFeature(context), fList(context) {}

std::vector<std::string> GWMSelectFeature::names() const {
    std::vector<std::string> out;
    const MPersistent* records = fList.list();
    const auto entries = records ? records->createIterator() : nullptr;
    // Only named records count towards the limit, so the unnamed record takes no place among the
    // 30.
    while (entries && entries->advance() && static_cast<int>(out.size()) < kMaxNames) {
        std::string name;
        if (entries->current() &&
            GSettingsView(entries->current(), context(), true).getString(setting::watermarkName, name) && !name.empty())
            out.push_back(name);
    }
    return out;
}

GWMSelectWrapper::GWMSelectWrapper(std::unique_ptr<GWMSelectFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fSelect(static_cast<GWMSelectFeature*>(GWrapper::model())) {}

void GWMSelectWrapper::initialize() {
    fCombo.bind(window(), controlId(0));
    fillList();
}

void GWMSelectWrapper::fillList() {
    fCombo.clear();
    // Item data 0 marks this entry and names count from 1, so handleMessage can tell it from a
    // watermark by number, whatever the texts are.
    fCombo.addItem(toWideString(wmString(kWmSelectWrapperNoneText)), 0);
    std::vector<std::string> names = fSelect->names();
    // A stable sort keeps names that differ only in case in the list's own order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
    LPARAM data = 1;
    for (const std::string& name : names)
        fCombo.addItem(toWideString(name), data++);
}

void GWMSelectWrapper::showValue(int force) {
    GWMListFeature& list = fSelect->list();
    if (force || list.listChanged())
        fillList();
    if (!force && !list.selectionChanged())
        return;
    std::string name = list.selectedName();
    // A selected name without a record is cleared in the settings as well, not just shown as none,
    // so the stored selection and the combo agree.
    if (!list.findByName(name)) {
        list.selectByName("");
        name.clear();
    }
    if (name.empty() || fCombo.selectByText(name) < 0)
        fCombo.select(0);
}

LRESULT GWMSelectWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || LOWORD(wParam) != controlId(0))
        return 0;
    if (HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    std::string chosen;
    // Data 0 is the none entry and a negative value means no usable item; both select the empty
    // name.
    if (fCombo.selectedData() <= 0 || !fCombo.selectedText(chosen))
        chosen.clear();
    fSelect->list().selectByName(chosen);
    return 1;
}

GWMFirstPageFeature::GWMFirstPageFeature(GUIContext* context) : GSettingFeature(context, setting::watermarkMode) {}

bool GWMFirstPageFeature::hasSelection() {
    std::string name;
    context()->settingsView().getString(setting::watermarkSelection, name);
    return !name.empty();
}

GWMFirstPageWrapper::GWMFirstPageWrapper(std::unique_ptr<GWMFirstPageFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fFirstPage(static_cast<GWMFirstPageFeature*>(GWrapper::model())) {}

void GWMFirstPageWrapper::showValue(int force) {
    if (!force && !fFirstPage->changed())
        return;
    // Only mode 1 shows a tick; 0 and 2 both show none.
    setChecked(0, fFirstPage->value() == 1);
}

void GWMFirstPageWrapper::onCommand() {
    // Without a watermark the mode becomes 2 whatever the tick says; 0 and 1 are written only
    // while one is selected.
    if (!fFirstPage->hasSelection()) {
        fFirstPage->setValue(2);
        return;
    }
    fFirstPage->setValue(isChecked(0) ? 1 : 0);
}

void GWMFirstPageWrapper::showState() {
    if (fFirstPage->hasSelection()) {
        // Forced, because the tick was cleared while nothing was selected and the mode itself may
        // not have changed in this pass.
        showValue(1);
        setState(0);
        return;
    }
    setChecked(0, false);
    setState(1);
}
