/*
 * Binds two independent options to their controls: one check box for scaling from large paper and
 * one radio pair for image compression. The wrappers show a setting when forced or changed and
 * write it back on a command. Turning scaling off can also replace the document's paper, which the
 * scaling feature does before storing its own value.
 */
#include "ui/pages/large_paper_options.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/window_calls.h"
#include "ui/pages/paper_settings.h"
#include "ui/pages/paper_size.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

GAllowScalingFeature::GAllowScalingFeature(GUIContext* context)
    : GSettingFeature(context, setting::largePaperAllowed) {}

// The paper is tested while the old permission is still stored; only then does the base write the
// new value. Any value but 0 skips the test, and without a context nothing is written and the
// answer is 0.
int GAllowScalingFeature::setValue(SHORT value) {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    if (value == 0 && GPaperSizeFeature(owner).isOutsideLimits(0)) {
        GSettingsView view = owner->settingsView();
        view.setValue(setting::paperSize, static_cast<SHORT>(owner->platformCode()));
        view.setValue(setting::fitToPaper, 0);
    }
    return GSettingFeature::setValue(value);
}

GAllowScalingWrapper::GAllowScalingWrapper(std::unique_ptr<GAllowScalingFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fScaling(static_cast<GAllowScalingFeature*>(GWrapper::model())) {}

void GAllowScalingWrapper::showValue(int force) {
    if (force || fScaling->changed())
        setChecked(0, fScaling->value() == 1);
}

void GAllowScalingWrapper::onCommand() {
    const bool ticked = isChecked(0);
    fScaling->setValue(ticked ? 1 : 0);
    // Reads the setting back: if it did not take the new value, the forced showValue(1) returns
    // the tick to what is stored.
    if ((fScaling->value() == 1) != ticked)
        showValue(1);
}

GImageCompressionFeature::GImageCompressionFeature(GUIContext* context)
    : GSettingFeature(context, setting::imageCompression) {}

GImageCompressionWrapper::GImageCompressionWrapper(std::unique_ptr<GImageCompressionFeature> model,
                                                   const GControlHelp* table)
    : GWrapper(std::move(model), table),
      fCompression(static_cast<GImageCompressionFeature*>(GWrapper::model())) {}

void GImageCompressionWrapper::showValue(int force) {
    if (!force && !fCompression->changed())
        return;
    // CheckRadioButton clears every button in the id range before checking one, so the table's two
    // ids must be in ascending order. Any nonzero value picks the second button.
    CheckRadioButton(window(), controlId(0), controlId(1), fCompression->value() != 0 ? controlId(1) : controlId(0));
}

void GImageCompressionWrapper::onCommand() {
    fCompression->setValue(isChecked(0) ? 0 : 1);
}
