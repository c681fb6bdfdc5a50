// The Effects tab's "Edit..." button, which opens the Watermark Details
// dialog over the record selected, and its header bar, a picture drawn
// into an owner-drawn button.
#pragma once

#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>

class GWMEditButtonWrapper : public GWrapper {
public:
    /// Controls: the button. The binder owns the dialog it opens.
    GWMEditButtonWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table,
                         std::unique_ptr<GModalDialog> details);

    void showValue(int) override {}
    /// The click: edits the selected record in the dialog; OK keeps a new
    /// or changed record, anything else selects the remembered one again.
    void onCommand() override;
    /// Disabled while the sheet may not change shared settings.
    void showState() override;

    GModalDialog* details() const { return fDetails.get(); }

private:
    GWMListFeature* fList;  // owned by the base
    std::unique_ptr<GModalDialog> fDetails;
};

class GEffectsHeaderWrapper : public GWrapper {
public:
    /// Controls: the owner-drawn header.
    GEffectsHeaderWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table);

    /// Draws the header picture; never answers a message as handled.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    void onCommand() override {}
    void showState() override {}
};
