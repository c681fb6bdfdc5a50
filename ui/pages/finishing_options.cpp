/*
 * Places the Document Options group box and supplies the Staple and Saverix check boxes. The
 * layout feature turns installed accessories, permissions and locks into a top edge, and its
 * wrapper moves the box there whenever the state is shown. The two check boxes take value handling
 * from their base classes and add just the lock that governs them.
 */
#include "ui/pages/finishing_options.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

// Top edges in dialog units, not pixels; showState() converts them.
constexpr int kTopWithRoom = 46;
constexpr int kTopBelowAccessories = 103;
constexpr int kTopBelowLocks = 115;

}  // namespace

// Accessories are tested first, and the locks count only when there are none. A stapler with no
// duplex unit and no manual duplexing gives 103; no accessory with manual duplexing allowed and
// neither lock hidden gives 46; the same with one lock hidden gives 115.
int GDocumentOptionsLayoutFeature::groupTop() {
    GUIContext* owner = context();
    if (!owner)
        return kTopBelowLocks;
    const GSettingsView settings = owner->settingsView();
    const auto installed = [&settings](DWORD id) {
        int value = 0;
        settings.getValue(id, &value);
        return value != 0;
    };
    int duplexUnit = 0;
    settings.getValue(setting::duplexUnitInstalled, &duplexUnit);
    // Asks whether the device has the entry at all; its value is not read.
    const bool manualAllowed = owner->deviceView().exists(setting::manualDuplexAllowed) != 0;
    // Any nonzero duplexUnit counts as an accessory, but only the value 1 yields 46 without the
    // manual permission.
    if (installed(setting::staplerInstalled) || duplexUnit != 0 || installed(setting::finisherInstalled) ||
        installed(setting::binderInstalled))
        return duplexUnit == 1 || manualAllowed ? kTopWithRoom : kTopBelowAccessories;
    const bool locked = lockLevel(static_cast<int>(setting::bookletLock)) == privateid::kHidden ||
                        lockLevel(static_cast<int>(setting::manualDuplexSecondLock)) == privateid::kHidden;
    return manualAllowed && !locked ? kTopWithRoom : kTopBelowLocks;
}

GDocumentOptionsLayoutWrapper::GDocumentOptionsLayoutWrapper(std::unique_ptr<GDocumentOptionsLayoutFeature> model,
                                                             const GControlHelp* table)
    : GWrapper(std::move(model), table), fLayout(static_cast<GDocumentOptionsLayoutFeature*>(GWrapper::model())) {}

void GDocumentOptionsLayoutWrapper::showState() {
    const HWND box = GetDlgItem(window(), controlId(0));
    WINDOWPLACEMENT placement{};
    // Windows requires the length to be set before the structure is passed to GetWindowPlacement.
    placement.length = sizeof placement;
    if (box && GetWindowPlacement(box, &placement)) {
        RECT top{0, fLayout->groupTop(), 0, 0};
        // Converts by the dialog's own font, so the edge lines up with controls laid out in the
        // template.
        MapDialogRect(window(), &top);
        // The other edges keep the values just read, so the bottom stays put and the box changes
        // height.
        placement.rcNormalPosition.top = top.top;
        SetWindowPlacement(box, &placement);
    }
    setState(GFeature::kShown);
}

GStapleFeature::GStapleFeature(GUIContext* context) : GSettingFeature(context, setting::staple) {}

int GStapleFeature::state() {
    return lockLevel(static_cast<int>(setting::stapleLock));
}

GStapleWrapper::GStapleWrapper(std::unique_ptr<GStapleFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}

GSaverixFeature::GSaverixFeature(GUIContext* context) : GSettingFeature(context, setting::saverix) {}

int GSaverixFeature::state() {
    return lockLevel(static_cast<int>(setting::tonerSavingLock));
}

GSaverixWrapper::GSaverixWrapper(std::unique_ptr<GSaverixFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}
