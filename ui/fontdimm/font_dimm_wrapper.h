// The "Font DIMM(s)" check box and "Configure..." button of the Configure
// page (setting 317: 1 when the printer has font DIMMs). The controls show
// only for a printer that takes font DIMMs (device value 237 = 1) and are
// usable only when device value 568 is not 0. The first tick of the box
// opens the DIMM configuration at once.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>

class GFontDimmFeature : public GSettingFeature {
public:
    explicit GFontDimmFeature(GUIContext* context);

    /// Whether the printer takes font DIMMs (device value 237 is 1).
    bool takesDimms();
    /// Whether the controls are usable (device value 568 is not 0).
    bool isUsable();
};

class GFontDimmWrapper : public GWrapper {
public:
    /// Owns `listDialog`, the DIMM configuration (dialog 7100), and the
    /// dialog its binder borrows (7200, optional).
    GFontDimmWrapper(std::unique_ptr<GFontDimmFeature> model, const GControlHelp* table,
                     std::unique_ptr<GModalDialog> listDialog, std::unique_ptr<GModalDialog> heldDialog = nullptr);

    void initialize() override;
    /// Every message first stores the box's state.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCommand() override;
    void showValue(int force) override;
    void showState() override;

    GModalDialog* listDialog() const { return fListDialog.get(); }

private:
    void onBoxClicked();

    GFontDimmFeature* fDimm;  // owned by the base
    std::unique_ptr<GModalDialog> fHeldDialog;
    std::unique_ptr<GModalDialog> fListDialog;
    bool fOpenOnFirstTick = false;
};
