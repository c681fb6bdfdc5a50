#include "ui/sheet/check_box_wrapper.h"

GCheckBoxWrapper::GCheckBoxWrapper(std::unique_ptr<GSettingFeature> model, const GControlHelp* table, SHORT ticked,
                                   SHORT clear)
    : GWrapper(std::move(model), table), fSetting(static_cast<GSettingFeature*>(GWrapper::model())),
      fTicked(ticked), fClear(clear) {}

// A ticked value such as 3 is no check state of its own: every value but
// the clear one shows a plain tick.
void GCheckBoxWrapper::showValue(int force) {
    if (!force && !fSetting->changed())
        return;
    setChecked(0, fSetting->value() != fClear);
}

void GCheckBoxWrapper::onCommand() {
    fSetting->setValue(isChecked(0) ? fTicked : fClear);
}

void GCheckBoxWrapper::showState() {
    setState(static_cast<SHORT>(fSetting->state()));
}
