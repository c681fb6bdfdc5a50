// Pages per sheet on the Finishing page: how many pages go on one side of
// a sheet (setting 266 of the layout group 329: 1, 2, 4, 6, 9 or 16),
// whether each gets a border (267) and in which order they are laid out
// (268). The count is typed or stepped through the counts there are.
#pragma once

#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GPagesPerSheetFeature : public GSettingFeature {
public:
    explicit GPagesPerSheetFeature(GUIContext* context);

    int state() override;
    int changed() override;
    /// The count; 1 when the layout group holds none.
    SHORT value() override;
    int setValue(SHORT count) override;
    /// 1 when pages get borders.
    int borders();
    SHORT order();
    void setBorders(SHORT on);
    void setOrder(SHORT order);

private:
    /// The layout group's value `id` into `*out`; 0 when absent.
    int layoutValue(DWORD id, int* out);
    int setLayoutValue(DWORD id, SHORT value);
};

class GPagesPerSheetWrapper : public GWrapper {
public:
    /// Controls: the edit, the up-down, the label, the borders box, the
    /// order label and the order list.
    GPagesPerSheetWrapper(std::unique_ptr<GPagesPerSheetFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    /// Takes over the typed count, the borders and the order.
    void onCommand() override;
    void showState() override;

    /// Fills the order list: two orders, four when the pages offer four
    /// layouts.
    virtual void fillOrders();
    /// The count there is nearest to a typed one.
    virtual SHORT snapCount(SHORT typed);
    /// Takes over what was typed, then steps to the next count up or down
    /// (round from 16 to 1 and back).
    virtual void stepCount(int up);

private:
    void enableLayout(bool on);

    GPagesPerSheetFeature* fPages;  // owned by the base
    SHORT fUpper = 16;
    SHORT fLower = 1;
    GComboControl fOrders;
};
