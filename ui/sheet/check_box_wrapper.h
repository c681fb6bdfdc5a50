// A check box bound to one setting: a ticked box writes one value, a clear
// box another. The pages fix each member's control, feature and values.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GCheckBoxWrapper : public GWrapper {
public:
    /// Controls: the check box.
    GCheckBoxWrapper(std::unique_ptr<GSettingFeature> model, const GControlHelp* table, SHORT ticked, SHORT clear);

    /// Ticks the box for any value other than the clear one.
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GSettingFeature* fSetting;  // owned by the base
    SHORT fTicked;
    SHORT fClear;
};
