// Dialog 7200, "Add Font DIMM": the new DIMM's name (7204), the location of
// the chosen font files (7205) and Browse... (7201), which asks for them.
// OK installs them and, when anything could not be added, shows dialog
// 7300 with the reasons.
#pragma once

#include "ui/fontdimm/add_font_dimm_feature.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <string>

class GAddFontDimmWrapper : public GWrapper {
public:
    /// Owns `errorDialog` (dialog 7300).
    GAddFontDimmWrapper(std::unique_ptr<GAddFontDimmFeature> model, const GControlHelp* table,
                        std::unique_ptr<GModalDialog> errorDialog);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCommand() override {}
    void showValue(int) override {}
    void showState() override {}

    GAddFontDimmFeature* addModel() const { return fAdd; }
    const std::u16string& location() const { return fLocation; }
    const std::u16string& pattern() const { return fPattern; }

private:
    void browse();
    void install();

    GAddFontDimmFeature* fAdd;  // owned by the base
    std::unique_ptr<GModalDialog> fErrorDialog;
    std::u16string fLocation;
    std::u16string fPattern = u"*.pfm";
};

/// Dialog 7300: the damaged files (7303), the files of unsupported formats
/// (7306) and the TrueType fonts Windows lacks (7309); an empty list is
/// disabled.
class GDimmErrorsWrapper : public GWrapper {
public:
    GDimmErrorsWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table);

    /// `lists` is borrowed and must outlive the binder.
    void setAddModel(GAddFontDimmFeature* lists) { fLists = lists; }
    void initialize() override;
    void onCommand() override {}
    void showValue(int) override {}
    void showState() override {}

private:
    GAddFontDimmFeature* fLists = nullptr;  // borrowed
};
