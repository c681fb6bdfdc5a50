/*
 * Applies the rules on fonts, edge smoothing, auto-configuration, permission and job retention,
 * without asking the user anything. Apart from job retention, each evaluates the current state on
 * every call and shows its verdict through locks and reasons. Most of them do not lower a lock
 * when the conflict ends, so reset has to run before evaluate. Job retention has no lock: it waits
 * for its triggers and writes the settings directly, using the defaults view for the device's
 * values.
 */
#include "ui/rules/quality_rules.h"

#include "framework/settings/setting_ids.h"
#include "ui/rules/layout_rules.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

using namespace rules;

namespace {

constexpr SHORT kPageAsRasterMode = 3;
constexpr int kFinedotDpi = 1200;
constexpr SHORT kCannotReadPrinter = 0;
constexpr SHORT kSetFromPrinter = 2;

// Reads the defaults rather than the edited settings, so user changes do not affect the result.
int defaultValue(GUIContext* context, DWORD id) {
    int value = 0;
    context->defaultsView().getValue(id, &value);
    return value;
}

}  // namespace

// ---- GTrueTypeAsBitmapConstraint ----

GTrueTypeAsBitmapConstraint::GTrueTypeAsBitmapConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::trueTypeAsBitmapLock, setting::trueTypeAsBitmapReason) {}

// A printer that draws bitmap fonts itself conflicts with page-as-raster mode alone; for others
// the four layout features count. The order picks the reason shown: 90% scaling together with
// booklet printing reports kSetScaling.
void GTrueTypeAsBitmapConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    const SHORT reason =
        printerDrawsBitmapFonts(c)
            ? firstReason({{valueOf(c, setting::renderingMode) == kPageAsRasterMode, kPageAsRaster}})
            : firstReason({{valueOf(c, setting::scalingPercent) != 100, kSetScaling},
                           {valueOf(c, setting::pagesPerSheet) != 1, kSetPagesPerSheet},
                           {valueOf(c, setting::fitToPaper) == 1, kFitToOn},
                           {valueOf(c, setting::booklet) != 0, kBookletOn}});
    if (reason == 0)
        return;
    lockFor(reason);
    GSettingsView presets = c->settingsView();
    // The custom quality preset holds its own copy of the option, which is turned off too; without
    // that group there is nothing to write.
    if (presets.selectComposite(setting::customQualityPresetGroup))
        presets.setValue(setting::presetTrueTypeAsBitmaps, 0);
}

// ---- GCrispelConstraint ----

GCrispelConstraint::GCrispelConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::edgeSmoothingLock, setting::edgeSmoothingReason) {}

void GCrispelConstraint::evaluate(const std::vector<DWORD>&, int) {
    GSettingsView resolution = context()->settingsView();
    int x = 0;
    int y = 0;
    if (resolution.selectComposite(setting::resolutionGroup)) {
        resolution.getValue(setting::xResolution, &x);
        resolution.getValue(setting::yResolution, &y);
    }
    // Both axes must be 1200, so 1200 by 600 does not lock. Without a resolution group both stay 0
    // and the rule does not apply.
    if (x == kFinedotDpi && y == kFinedotDpi)
        lockFor(rules::kFinedot);
    else
        setReason(0);
}

// ---- GAutoConfigConstraint ----

void GAutoConfigConstraint::reset() {
    GSettingsView items = context()->privateView();
    items.setValue(setting::autoConfigurationReason, 0);
    items.setValue(setting::autoConfigurationSecondReason, 0);
    clearLock(setting::autoConfigurationLock);
    clearLock(setting::autoConfigurationSecondLock);
}

// The first lock is set to kShown for any status. Status 0 disables the second with its own
// reason, status 2 shows both and gives the first a reason, and other values show both without
// one.
void GAutoConfigConstraint::evaluate(const std::vector<DWORD>&, int) {
    const SHORT status = valueOf(context(), setting::autoConfigurationStatus);
    raiseLock(setting::autoConfigurationLock, privateid::kShown);
    if (status == kCannotReadPrinter) {
        raiseLock(setting::autoConfigurationSecondLock, privateid::kDisabled);
        context()->privateView().setValue(setting::autoConfigurationSecondReason, kNoBidirectional);
        return;
    }
    if (status == kSetFromPrinter)
        context()->privateView().setValue(setting::autoConfigurationReason, kAutoConfigured);
    raiseLock(setting::autoConfigurationSecondLock, privateid::kShown);
}

// ---- GPermissionConstraint ----

GPermissionConstraint::GPermissionConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::permissionLock, setting::permissionReason) {}

void GPermissionConstraint::evaluate(const std::vector<DWORD>&, int) {
    // Nonzero flags mean that permission is missing, not that it is granted.
    if (context()->accessFlags() != 0)
        lockFor(kNoPermission);
    else
        clearLock(lockId());
}

// ---- GJobRetentionConstraint ----

void GJobRetentionConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* c = context();
    if (!triggered(changedIds, initial, {setting::hardDiskInstalled, setting::jobRetentionAvailable}))
        return;
    // Taken from the defaults, so a disk restores the device's own availability over whatever the
    // settings hold now.
    const int available = defaultValue(c, setting::jobRetentionAvailable);
    if (valueOf(c, setting::hardDiskInstalled) == 1) {
        setValue(c, setting::jobRetentionAvailable, static_cast<SHORT>(available));
        return;
    }
    // Tested for 0 explicitly: a disk value other than 0 or 1 changes nothing. Even without a
    // disk, the mode is switched off just when the device's defaults ask for it.
    if (valueOf(c, setting::hardDiskInstalled) == 0 && defaultValue(c, setting::retentionOffWithoutDisk) != 0)
        setValue(c, setting::jobRetentionMode, 0);
}
