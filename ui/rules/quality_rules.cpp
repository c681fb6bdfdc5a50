#include "ui/rules/quality_rules.h"

#include "ui/rules/layout_rules.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

using namespace rules;

namespace {

constexpr DWORD kPresetTrueTypeId = 220;
constexpr DWORD kPresetGroupId = 328;
constexpr DWORD kHardDiskId = 239;
constexpr DWORD kResolutionGroupId = 249;
constexpr DWORD kRasterId = 255;
constexpr DWORD kPagesPerSheetId = 266;
constexpr DWORD kScalingId = 269;
constexpr DWORD kFitToId = 270;
constexpr DWORD kBookletId = 279;
constexpr DWORD kRetentionId = 287;
constexpr DWORD kAutoConfigurationId = 313;
constexpr DWORD kRetentionAvailableId = 441;
constexpr DWORD kRetentionOffWithoutDiskId = 519;
constexpr SHORT kPageAsRasterMode = 3;
constexpr int kFinedotDpi = 1200;
constexpr SHORT kCannotReadPrinter = 0;
constexpr SHORT kSetFromPrinter = 2;

int defaultValue(GUIContext* context, DWORD id) {
    int value = 0;
    context->defaultsView().getValue(id, &value);
    return value;
}

}  // namespace

// ---- GTrueTypeAsBitmapConstraint ----

GTrueTypeAsBitmapConstraint::GTrueTypeAsBitmapConstraint(GUIContext* context)
    : GLockingConstraint(context, privateid::kTrueTypeAsBitmapLock, privateid::kTrueTypeAsBitmapReason) {}

void GTrueTypeAsBitmapConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    const SHORT reason =
        printerDrawsBitmapFonts(c)
            ? firstReason({{valueOf(c, kRasterId) == kPageAsRasterMode, kPageAsRaster}})
            : firstReason({{valueOf(c, kScalingId) != 100, kSetScaling},
                           {valueOf(c, kPagesPerSheetId) != 1, kSetPagesPerSheet},
                           {valueOf(c, kFitToId) == 1, kFitToOn},
                           {valueOf(c, kBookletId) != 0, kBookletOn}});
    if (reason == 0)
        return;
    lockFor(reason);
    GSettingsView presets = c->settingsView();
    if (presets.selectComposite(kPresetGroupId))
        presets.setValue(kPresetTrueTypeId, 0);
}

// ---- GCrispelConstraint ----

GCrispelConstraint::GCrispelConstraint(GUIContext* context)
    : GLockingConstraint(context, privateid::kEdgeSmoothingLock, privateid::kEdgeSmoothingReason) {}

void GCrispelConstraint::evaluate(const std::vector<DWORD>&, int) {
    GSettingsView resolution = context()->settingsView();
    int x = 0;
    int y = 0;
    if (resolution.selectComposite(kResolutionGroupId)) {
        resolution.getValue(323, &x);
        resolution.getValue(324, &y);
    }
    if (x == kFinedotDpi && y == kFinedotDpi)
        lockFor(rules::kFinedot);
    else
        setReason(0);
}

// ---- GAutoConfigConstraint ----

void GAutoConfigConstraint::reset() {
    GSettingsView items = context()->privateView();
    items.setValue(privateid::kAutoConfigurationReason, 0);
    items.setValue(privateid::kAutoConfigurationSecondReason, 0);
    clearLock(privateid::kAutoConfigurationLock);
    clearLock(privateid::kAutoConfigurationSecondLock);
}

void GAutoConfigConstraint::evaluate(const std::vector<DWORD>&, int) {
    const SHORT status = valueOf(context(), kAutoConfigurationId);
    raiseLock(privateid::kAutoConfigurationLock, privateid::kShown);
    if (status == kCannotReadPrinter) {
        raiseLock(privateid::kAutoConfigurationSecondLock, privateid::kDisabled);
        context()->privateView().setValue(privateid::kAutoConfigurationSecondReason, kNoBidirectional);
        return;
    }
    if (status == kSetFromPrinter)
        context()->privateView().setValue(privateid::kAutoConfigurationReason, kAutoConfigured);
    raiseLock(privateid::kAutoConfigurationSecondLock, privateid::kShown);
}

// ---- GPermissionConstraint ----

GPermissionConstraint::GPermissionConstraint(GUIContext* context)
    : GLockingConstraint(context, privateid::kPermissionLock, privateid::kPermissionReason) {}

void GPermissionConstraint::evaluate(const std::vector<DWORD>&, int) {
    if (context()->accessFlags() != 0)
        lockFor(kNoPermission);
    else
        clearLock(lockId());
}

// ---- GJobRetentionConstraint ----

void GJobRetentionConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* c = context();
    if (!triggered(changedIds, initial, {kHardDiskId, kRetentionAvailableId}))
        return;
    const int available = defaultValue(c, kRetentionAvailableId);
    if (valueOf(c, kHardDiskId) == 1) {
        setValue(c, kRetentionAvailableId, static_cast<SHORT>(available));
        return;
    }
    if (valueOf(c, kHardDiskId) == 0 && defaultValue(c, kRetentionOffWithoutDiskId) != 0)
        setValue(c, kRetentionId, 0);
}
