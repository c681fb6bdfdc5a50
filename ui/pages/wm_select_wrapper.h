// The watermark choice of the Effects tab: a list of the watermarks by
// name, " (none)" first, and "First Page Only", which puts the chosen
// watermark on the first page of a job only.
#pragma once

#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

#include <string>
#include <vector>

class GWMSelectFeature : public GFeature {
public:
    /// The most names the list offers: the list's limit without the
    /// unnamed record.
    static constexpr int kMaxNames = GWMListState::kLimit - 1;

    explicit GWMSelectFeature(GUIContext* context);

    /// The records' names, empty ones left out, in the list's order; at
    /// most kMaxNames.
    std::vector<std::string> names() const;
    GWMListFeature& list() { return fList; }

private:
    GWMListFeature fList;
};

class GWMSelectWrapper : public GWrapper {
public:
    /// Controls: the combo box.
    GWMSelectWrapper(std::unique_ptr<GWMSelectFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override { setState(0); }
    /// " (none)", then the names sorted without regard to case.
    virtual void fillList();

private:
    GWMSelectFeature* fSelect;  // owned by the base
    GComboControl fCombo;
};

class GWMFirstPageFeature : public GSettingFeature {
public:
    explicit GWMFirstPageFeature(GUIContext* context);
    /// Whether a watermark is selected.
    bool hasSelection();
};

class GWMFirstPageWrapper : public GWrapper {
public:
    /// Controls: the check box.
    GWMFirstPageWrapper(std::unique_ptr<GWMFirstPageFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    /// Enabled only while a watermark is selected.
    void showState() override;

private:
    GWMFirstPageFeature* fFirstPage;  // owned by the base
};
