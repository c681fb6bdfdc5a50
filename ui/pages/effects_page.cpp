/*
 * Assembles the binders for the Effects tab and for the watermark details dialog. For each group
 * of controls it pairs a feature, which reads and writes settings through the shared context, with
 * a wrapper that shows it, and a control table that names the controls. The finished wrappers go
 * to the page or dialog in a fixed order. The details dialog is built together with the page and
 * handed to the wrapper of the edit button.
 */
#include "ui/pages/effects_page.h"

#include "framework/settings/setting_ids.h"
#include "ui/pages/about_box.h"
#include "ui/pages/fit_to_letter_wrapper.h"
#include "ui/pages/preview_wrapper.h"
#include "ui/pages/quickset_wrapper.h"
#include "ui/pages/scaling_wrapper.h"
#include "ui/pages/wm_details_wrappers.h"
#include "ui/pages/wm_edit_button_wrapper.h"
#include "ui/pages/wm_select_wrapper.h"
#include "ui/sheet/tip_wrapper.h"

namespace {

// Rows pair a control number with a help number, and {0, 0} closes the table. Wrappers address
// controls by row, as in controlId(0), so the order of rows matters.
constexpr GControlHelp kHeaderControls[] = {{6019, kNoHelp}, {0, 0}};
constexpr GControlHelp kScalingControls[] = {{6021, 505}, {6022, 505}, {6023, 506}, {0, 0}};
constexpr GControlHelp kScalingTipControls[] = {{6025, kNoHelp}, {0, 0}};
// The rows must stay in the order of FitToLetterWrapperControl: 6024 is the check box, 6033 the
// paper list, 6034 the scale box. Swapping two would make the wrapper drive the wrong control.
constexpr GControlHelp kFitToControls[] = {{6024, 507}, {6033, 508}, {6034, 509}, {0, 0}};
constexpr GControlHelp kFitToTipControls[] = {{6026, kNoHelp}, {0, 0}};
constexpr GControlHelp kFirstPageControls[] = {{6012, 503}, {0, 0}};
constexpr GControlHelp kSelectControls[] = {{6011, 501}, {0, 0}};
constexpr GControlHelp kWatermarkTipControls[] = {{6014, kNoHelp}, {0, 0}};
constexpr GControlHelp kEditControls[] = {{6013, 502}, {0, 0}};
constexpr GControlHelp kBannerControls[] = {{11525, kNoHelp}, {0, 0}};

constexpr GControlHelp kFontControls[] = {{5012, 515}, {5014, 516}, {5019, 517}, {5024, 523}, {0, 0}};
constexpr GControlHelp kListControls[] = {{5002, 510}, {5003, 511}, {5004, 512}, {5006, 521}, {0, 0}};
constexpr GControlHelp kSizeControls[] = {{5016, 518}, {5017, 518}, {0, 0}};
constexpr GControlHelp kAngleControls[] = {{5008, 513}, {5009, 528}, {5021, 527}, {5022, 520}, {5025, 524}, {0, 0}};
constexpr GControlHelp kNewTipControls[] = {{5020, kNoHelp}, {0, 0}};

constexpr WORD kDetailsDialog = 5000;
constexpr WORD kDetailsHelpBase = 522;

// Makes a tip binder from a pair of settings, the lock it watches and the reason behind it. The
// pointer is raw because callers pass it straight to addWrapper.
GTipWrapper* tip(GUIContext* context, DWORD lock, DWORD reason, const GControlHelp* table, SHORT style) {
    return new GTipWrapper(
        std::make_unique<GTipFeature>(context, static_cast<int>(lock), static_cast<int>(reason)), table, style);
}

}  // namespace

void addEffectsBinders(GDialog& page, GUIContext* context, int hasHelp) {
    page.addWrapper(new GEffectsHeaderWrapper(std::make_unique<GFeature>(context), kHeaderControls));
    page.addWrapper(new GScalingWrapper(std::make_unique<GScalingFeature>(context), kScalingControls));
    page.addWrapper(tip(context, setting::scalingLock, setting::scalingReason, kScalingTipControls, 0));
    page.addWrapper(new GFitToLetterWrapper(std::make_unique<GFitToFeature>(context), kFitToControls));
    page.addWrapper(tip(context, setting::fitToLock, setting::fitToReason, kFitToTipControls, 0));
    page.addWrapper(new GWMFirstPageWrapper(std::make_unique<GWMFirstPageFeature>(context), kFirstPageControls));
    page.addWrapper(new GWMSelectWrapper(std::make_unique<GWMSelectFeature>(context), kSelectControls));
    page.addWrapper(tip(context, setting::permissionLock, setting::permissionReason, kWatermarkTipControls, 0));
    // The dialog object is made here, when the tab is filled, not when the button is pressed; the
    // wrapper receives it as a unique_ptr.
    page.addWrapper(new GWMEditButtonWrapper(std::make_unique<GWMListFeature>(context), kEditControls,
                                             buildWatermarkDetails(context, hasHelp)));
    page.addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kBannerControls));
    page.addWrapper(makePreviewWrapper(context));
    addQuicksetGroup(page, context, 1);
}

std::unique_ptr<GModalDialog> buildWatermarkDetails(GUIContext* context, int hasHelp) {
    auto details = std::make_unique<GModalDialog>(kDetailsDialog, context, hasHelp, kDetailsHelpBase);
    // The four watermark binders have separate GWMListFeature objects, so what they have in common
    // is reached through `context`.
    details->addWrapper(new GWMFontWrapper(std::make_unique<GWMListFeature>(context), kFontControls));
    details->addWrapper(new GWMListWrapper(std::make_unique<GWMListFeature>(context), kListControls));
    details->addWrapper(new GWMSizeWrapper(std::make_unique<GWMListFeature>(context), kSizeControls));
    details->addWrapper(new GWMAngleWrapper(std::make_unique<GWMListFeature>(context), kAngleControls));
    details->addWrapper(tip(context, setting::newWatermarkLock, setting::newWatermarkReason, kNewTipControls, 0));
    details->addWrapper(makePreviewWrapper(context));
    return details;
}
