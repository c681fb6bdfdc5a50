// Dialog 7100, "Configure Font DIMMs": the installed DIMMs (7105), the
// fonts of the selected ones (7109) with a button that enables or disables
// the selected fonts (7106), Remove (7107) and Add... (7110), which runs
// the "Add Font DIMM" dialog. OK commits, Cancel undoes what was done.
#pragma once

#include "ui/fontdimm/font_dimm_list_feature.h"
#include "ui/sheet/list_control.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <string>
#include <vector>

class GFontDimmListWrapper : public GWrapper {
public:
    /// `addDialog` (dialog 7200) is borrowed and must outlive the binder.
    GFontDimmListWrapper(std::unique_ptr<GFontDimmListFeature> model, const GControlHelp* table,
                         GModalDialog* addDialog);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCommand() override {}
    void showValue(int) override {}
    void showState() override {}

private:
    void fillDimms();
    void onDimmSelection();
    void fillFonts();
    void onFontSelection();
    void toggleFonts();
    void removeDimms();
    void addDimm();
    /// The DIMMs selected in 7105, first to last.
    std::vector<GNamedValueList*> selectedDimms();
    /// The font names selected in 7109 (endings cut off), first to last.
    std::vector<std::u16string> selectedFonts();
    void enableItem(int id, bool flag);

    GFontDimmListFeature* fDimms;  // owned by the base
    GModalDialog* fAddDialog;      // borrowed
    GListControl fDimmList;
    GListControl fFontList;
    GListSelection fDimmSelection;
    GListSelection fFontSelection;
    bool fEnables = true;
};
