/*
 * Translates the orientation setting between its stored degrees and the three controls of the
 * group. showValue reads the degrees and checks the controls; onCommand reads the controls, writes
 * the degrees and has the model swap the duplex binding when the page turns between portrait and
 * landscape. Both first ask the device about 180 degrees, because that answer decides whether
 * portrait can be rotated at all.
 */
#include "ui/pages/orientation_wrapper.h"

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

enum OrientationWrapperControl { kPortrait, kLandscape, kRotated };

bool landscapeFamily(SHORT degrees) {
    return degrees == 90 || degrees == 270;
}

}  // namespace

GOrientationFeature::GOrientationFeature(GUIContext* context) : GSettingFeature(context, setting::orientation) {}

int GOrientationFeature::supportsOrientation(SHORT degrees) {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    int paper = 0;
    owner->settingsView().getValue(setting::paperSize, &paper);
    // The paper size comes from the settings being edited, so the answer can change when the user
    // picks another size.
    return owner->deviceView().mediaFor(static_cast<SHORT>(paper), degrees, owner->squareResolution()) ? 1 : 0;
}

void GOrientationFeature::swapBinding() {
    GUIContext* owner = context();
    if (!owner)
        return;
    int binding = 0;
    owner->settingsView().getValue(setting::duplex, &binding);
    if (binding == 1 || binding == 2)
        owner->settingsView().setValue(setting::duplex, static_cast<SHORT>(3 - binding));
}

GOrientationWrapper::GOrientationWrapper(std::unique_ptr<GOrientationFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fOrientation(static_cast<GOrientationFeature*>(GWrapper::model())) {}

void GOrientationWrapper::showValue(int force) {
    if (!force && !fOrientation->changed())
        return;
    const SHORT degrees = fOrientation->value();
    if (fOrientation->supportsOrientation(180)) {
        setChecked(kLandscape, landscapeFamily(degrees));
        setChecked(kPortrait, !landscapeFamily(degrees));
        setChecked(kRotated, degrees == 180 || degrees == 270);
    } else if (degrees == 0) {
        setChecked(kPortrait, true);
        setChecked(kLandscape, false);
        setChecked(kRotated, false);
        // Portrait has no rotated form here, so the box goes dead; the landscape branch has to
        // enable it again, since 270 is still offered.
        enableControl(kRotated, 0);
    } else {
        setChecked(kLandscape, true);
        setChecked(kPortrait, false);
        enableControl(kRotated, 1);
        setChecked(kRotated, degrees == 270);
    }
}

void GOrientationWrapper::onCommand() {
    const SHORT old = fOrientation->value();
    SHORT degrees = 0;
    if (isChecked(kLandscape))
        degrees = isChecked(kRotated) ? 270 : 90;
    else if (fOrientation->supportsOrientation(180))
        degrees = isChecked(kRotated) ? 180 : 0;
    // Moving to the other family leaves the rotation behind.
    if (old == 270 && degrees == 180)
        degrees = 0;
    else if (old == 180 && degrees == 270)
        degrees = 90;
    // From 270, choosing Portrait with the box still checked first reads as 180 and is stored as
    // 0. The families of 270 and 0 differ, so the binding is swapped too.
    fOrientation->setValue(degrees);
    if (landscapeFamily(old) != landscapeFamily(degrees))
        fOrientation->swapBinding();
}

void GOrientationWrapper::showState() {
    setState(static_cast<SHORT>(fOrientation->state()));
}

