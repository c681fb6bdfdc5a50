// Two options of the Configure page: whether the user may print both sides
// by turning the stack over (setting 245: 3 allowed, 0 not), and how much
// memory the printer has (setting 307, a size value chosen from a list).
#pragma once

#include "ui/sheet/check_box_wrapper.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GAllowManualDuplexFeature : public GSettingFeature {
public:
    explicit GAllowManualDuplexFeature(GUIContext* context);
    /// Writes 245, then lets the device settings follow.
    int setValue(SHORT value) override;
};

class GAllowManualDuplexWrapper : public GCheckBoxWrapper {
public:
    GAllowManualDuplexWrapper(std::unique_ptr<GAllowManualDuplexFeature> model, const GControlHelp* table);
    void initialize() override { showValue(1); }
};

class GPrinterMemoryFeature : public GFeature {
public:
    using GFeature::GFeature;

    /// Stores the size value of list code 1, 2, 4 or 7; any other code
    /// stores the base memory.
    void setCode(SHORT code);
    /// The list code of the stored size value; 0 for any value not listed.
    SHORT code();
    int changed();
};

class GPrinterMemoryWrapper : public GWrapper {
public:
    GPrinterMemoryWrapper(std::unique_ptr<GPrinterMemoryFeature> model, const GControlHelp* table);

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override;
    /// The list is never hidden or disabled by its model.
    void showState() override {}

private:
    GPrinterMemoryFeature* fMemory;  // owned by the base
    GComboControl fList;
};
