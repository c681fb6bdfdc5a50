// The "Print Document On" group of the Effects tab: print the document on
// another paper (270), chosen from the printer's forms (272), optionally
// scaled to fit it (271).
#pragma once

#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/wrapper.h"

#include <cstdint>
#include <string>

class GFitToFeature : public GSettingFeature {
public:
    explicit GFitToFeature(GUIContext* context);
    /// The lock level of the Print Document On lock.
    int state() override;
    /// 1 when 270, 272 or 260 was written in this pass.
    int changed() override;
};

class GFitToLetterWrapper : public GWrapper {
public:
    /// Controls: the check box, the paper list, the Scale to Fit box.
    GFitToLetterWrapper(std::unique_ptr<GFitToFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;
    /// Offers the form when the trays can feed its paper; answers 1 (go on).
    virtual int addMediaName(WORD paperCode, const std::u16string& name);
    virtual void fillTargetList();

    /// The form enumeration's callback: hands code and name to the binder
    /// `binder` points to.
    static int MediaNameCallback(std::uintptr_t index, WORD paperCode, const std::u16string& name,
                                 std::uintptr_t binder);

private:

    GFitToFeature* fFitTo;  // owned by the base
    GComboControl fTargets;
    GPaperAvailability fAvailability;
};
