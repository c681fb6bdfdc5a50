#include "ui/pages/finishing_options.h"

#include "platform/user/window_calls.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr DWORD kAccessory = 311;
constexpr DWORD kDuplexUnit = 308;
constexpr DWORD kFinisher = 981;
constexpr DWORD kBinder = 613;
constexpr DWORD kManualDuplexAllowed = 245;
constexpr int kStaple = 278;
constexpr int kSaverix = 252;

constexpr int kTopWithRoom = 46;
constexpr int kTopBelowAccessories = 103;
constexpr int kTopBelowLocks = 115;

}  // namespace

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
    settings.getValue(kDuplexUnit, &duplexUnit);
    const bool manualAllowed = owner->deviceView().exists(kManualDuplexAllowed) != 0;
    if (installed(kAccessory) || duplexUnit != 0 || installed(kFinisher) || installed(kBinder))
        return duplexUnit == 1 || manualAllowed ? kTopWithRoom : kTopBelowAccessories;
    const bool locked = lockLevel(static_cast<int>(privateid::kBookletLock)) == privateid::kHidden ||
                        lockLevel(static_cast<int>(privateid::kManualDuplexSecondLock)) == privateid::kHidden;
    return manualAllowed && !locked ? kTopWithRoom : kTopBelowLocks;
}

GDocumentOptionsLayoutWrapper::GDocumentOptionsLayoutWrapper(std::unique_ptr<GDocumentOptionsLayoutFeature> model,
                                                             const GControlHelp* table)
    : GWrapper(std::move(model), table), fLayout(static_cast<GDocumentOptionsLayoutFeature*>(GWrapper::model())) {}

void GDocumentOptionsLayoutWrapper::showState() {
    const HWND box = GetDlgItem(window(), controlId(0));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (box && GetWindowPlacement(box, &placement)) {
        RECT top{0, fLayout->groupTop(), 0, 0};
        MapDialogRect(window(), &top);
        placement.rcNormalPosition.top = top.top;
        SetWindowPlacement(box, &placement);
    }
    setState(GFeature::kShown);
}

GStapleFeature::GStapleFeature(GUIContext* context) : GSettingFeature(context, kStaple) {}

int GStapleFeature::state() {
    return lockLevel(static_cast<int>(privateid::kStapleLock));
}

GStapleWrapper::GStapleWrapper(std::unique_ptr<GStapleFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}

GSaverixFeature::GSaverixFeature(GUIContext* context) : GSettingFeature(context, kSaverix) {}

int GSaverixFeature::state() {
    return lockLevel(static_cast<int>(privateid::kTonerSavingLock));
}

GSaverixWrapper::GSaverixWrapper(std::unique_ptr<GSaverixFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}
