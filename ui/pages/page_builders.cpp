/*
 * Assembles the driver's property pages from dialog templates, control tables and wrappers. Each
 * builder makes a page and adds one wrapper per control group, giving the wrapper its own model
 * over the shared context and the table that ties it to dialog controls. The models meet only
 * through that context, so two groups can show the same setting without knowing each other.
 * buildConstraints then registers the conflict rules on the same context; it takes the Finishing
 * page as an argument, so that page is built first when its controls are to be laid out.
 */
#include "ui/pages/page_builders.h"

#include "framework/core/persistent.h"
#include "framework/core/writer_classes.h"
#include "framework/settings/setting_ids.h"
#include "ui/fontdimm/font_dimm_dialogs.h"
#include "ui/pages/about_box.h"
#include "ui/pages/configure_options.h"
#include "ui/pages/copies_wrapper.h"
#include "ui/pages/custom_paper_dialog.h"
#include "ui/pages/finishing_options.h"
#include "ui/pages/large_paper_options.h"
#include "ui/pages/manual_duplex.h"
#include "ui/pages/media_type.h"
#include "ui/pages/effects_page.h"
#include "ui/pages/orientation_wrapper.h"
#include "ui/pages/page_tabs.h"
#include "ui/pages/pages_per_sheet.h"
#include "ui/pages/paper_size.h"
#include "ui/pages/paper_source.h"
#include "ui/pages/preview_wrapper.h"
#include "ui/pages/print_quality.h"
#include "ui/pages/printer_picture_wrapper.h"
#include "ui/pages/quality_details.h"
#include "ui/rules/layout_rules.h"
#include "ui/rules/paper_rules.h"
#include "ui/rules/quality_rules.h"
#include "ui/sheet/paper_availability.h"
#include "ui/pages/quickset_wrapper.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/tip_wrapper.h"
#include "ui/sheet/ui_context.h"

namespace {

// Pairs a dialog template's resource id with the help base that the page constructor receives
// beside it.
struct PageTemplate {
    WORD dialog;
    WORD helpBase;
};

constexpr PageTemplate kBasics{1000, 100};
constexpr PageTemplate kPaper{2000, 200};
constexpr PageTemplate kFinishing{3000, 300};
// The help base does not follow from the dialog id: 3000 goes with 300, but 6000 goes with 500.
// Look both up when adding a page.
constexpr PageTemplate kEffects{6000, 500};
constexpr PageTemplate kConfigure{7000, 600};
constexpr PageTemplate kDebug{10000, 0};

// Each row pairs a control id with its help id, kNoHelp marks a control without help, and {0, 0}
// ends the table. Keep the terminator last, because the tables are passed as bare pointers without
// a length.
constexpr GControlHelp kCopiesControls[] = {{1021, 101}, {1022, 101}, {1024, 101}, {1023, 101}, {0, 0}};
// Row order matters, since a wrapper addresses its controls by position. GOrientationWrapper's
// kPortrait, kLandscape and kRotated are 0, 1 and 2 and so mean 1031, 1032 and 1033; swapping two
// rows would swap the controls' roles.
constexpr GControlHelp kOrientationControls[] = {{1031, 102}, {1032, 103}, {1033, 104}, {0, 0}};
constexpr GControlHelp kAboutControls[] = {{1050, 105}, {0, 0}};
// Shared by the Basics, Paper and Finishing pages, whose templates therefore need the banner under
// the same id, 11525.
constexpr GControlHelp kPageBuildersBannerControls[] = {{11525, kNoHelp}, {0, 0}};
constexpr GControlHelp kManualDuplexControls[] = {{7023, 628}, {0, 0}};
constexpr GControlHelp kMemoryControls[] = {{7066, 631}, {0, 0}};
// Row 0 is the tab strip that GDiffFirstTabsWrapper subclasses and row 1 the frame around the tab
// page.
constexpr GControlHelp kPageTabControls[] = {{2010, 216}, {2011, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperSizeControls[] = {{2015, 202}, {2014, 215}, {2013, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperSizeTipControls[] = {{2024, kNoHelp}, {0, 0}};
constexpr GControlHelp kCustomPaperControls[] = {{2016, 206}, {0, 0}};
constexpr GControlHelp kMediaTypeControls[] = {{2018, 203}, {0, 0}};
constexpr GControlHelp kPaperSourceControls[] = {{2020, 205}, {2019, kNoHelp}, {0, 0}};
constexpr GControlHelp kCustomPaperTipControls[] = {{2025, kNoHelp}, {0, 0}};
constexpr GControlHelp kAllowScalingControls[] = {{7025, 629}, {0, 0}};
constexpr GControlHelp kImageCompressionControls[] = {{10021, kNoHelp}, {10022, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperPictureControls[] = {{2021, 210}, {0, 0}};
// The same control id as on the Paper page but another help id, 606 instead of 210, which is why
// the picture needs two tables.
constexpr GControlHelp kConfigurePictureControls[] = {{2021, 606}, {0, 0}};

// The Finishing page's groups.
constexpr GControlHelp kDocumentOptionsControls[] = {{3010, kNoHelp}, {3030, kNoHelp}, {0, 0}};
constexpr GControlHelp kManualDuplexSidesControls[] = {{3011, 302}, {3012, 303}, {3042, 353}, {0, 0}};
constexpr GControlHelp kManualDuplexTipControls[] = {{3013, kNoHelp}, {0, 0}};
constexpr GControlHelp kBookletControls[] = {{3024, 301}, {3025, 301}, {0, 0}};
constexpr GControlHelp kBookletTipControls[] = {{3026, kNoHelp}, {0, 0}};
constexpr GControlHelp kStapleTipControls[] = {{3028, kNoHelp}, {0, 0}};
// The six rows match GPagesPerSheetWrapper's enumerators in order: edit 3015, up-down 3016, label
// 3017, borders box 3019, order label 3040 and order list 3041.
constexpr GControlHelp kPagesPerSheetControls[] = {{3015, 323}, {3016, 323}, {3017, 323}, {3019, 324},
                                                   {3040, kNoHelp}, {3041, 325}, {0, 0}};
constexpr GControlHelp kPagesPerSheetTipControls[] = {{3018, kNoHelp}, {0, 0}};
constexpr GControlHelp kStapleControls[] = {{3027, 305}, {0, 0}};
constexpr GControlHelp kPrintQualityControls[] = {{3031, 310}, {3032, 315}, {3033, 312}, {0, 0}};
constexpr GControlHelp kQualityDetailsControls[] = {{3034, 321}, {0, 0}};
constexpr GControlHelp kSaverixControls[] = {{3035, 314}, {0, 0}};

// Makes a tip wrapper over a lock setting and the setting that holds its reason. The result is a
// bare pointer meant to go straight into addWrapper, which takes the wrapper over.
GTipWrapper* pageBuildersTip(GUIContext* context, DWORD lock, DWORD reason, const GControlHelp* controls, SHORT style) {
    return new GTipWrapper(
        std::make_unique<GTipFeature>(context, static_cast<int>(lock), static_cast<int>(reason)), controls, style);
}

// Covers the pages that need nothing beyond GPropertyPage; the Finishing page has its own class
// because it also carries a dialog id.
std::unique_ptr<GPropertyPage> plainPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp,
                                         const PageTemplate& pageTemplate) {
    return std::make_unique<GPropertyPage>(page, resourceModule(), pageTemplate.dialog, context, hasHelp,
                                           pageTemplate.helpBase);
}

}  // namespace

// The details dialog is settled at construction, so buildFinishingPage can read it back from the
// page when it makes the details button.
GFinishingPage::GFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp, WORD detailsDialog)
    : GPropertyPage(page, resourceModule(), kFinishing.dialog, context, hasHelp, kFinishing.helpBase),
      fDetailsDialog(detailsDialog) {}

WORD qualityDetailsDialog(const MPersistent* writer) {
    // The null test comes first, so a missing writer gets the same dialog as one that is not of
    // the kLynxel class.
    return writer && writer->isKindOf(writerclass::kLynxel) ? kQualityDetailsXLDialog : kQualityDetailsDialog;
}

std::unique_ptr<GPropertyPage> buildBasicsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto basics = plainPage(page, context, hasHelp, kBasics);
    basics->addWrapper(new GCopiesWrapper(std::make_unique<GCopiesFeature>(context), kCopiesControls));
    basics->addWrapper(
        new GOrientationWrapper(std::make_unique<GOrientationFeature>(context), kOrientationControls));
    basics->addWrapper(new GAboutButtonWrapper(std::make_unique<GAboutFeature>(context), kAboutControls));
    // A second GAboutFeature is made because each wrapper owns its model through a unique_ptr; the
    // button and the banner cannot share one.
    basics->addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kPageBuildersBannerControls));
    basics->addWrapper(makePreviewWrapper(context));
    addQuicksetGroup(*basics, context, 1);
    return basics;
}

std::unique_ptr<GPropertyPage> buildPaperPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto paper = plainPage(page, context, hasHelp, kPaper);
    // This lambda hides the function of the same name for the rest of the builder. It returns only
    // the model, so the calls below wrap it in a GTipWrapper themselves and pass the style there.
    const auto pageBuildersTip = [context](DWORD lock, DWORD reason) {
        return std::make_unique<GTipFeature>(context, static_cast<int>(lock), static_cast<int>(reason));
    };
    paper->addWrapper(new GDiffFirstTabsWrapper(std::make_unique<GDiffFirstTabsFeature>(context), kPageTabControls));
    // The size list takes two models, the paper size and the custom paper. The custom paper button
    // below gets a separate GCustomPaperFeature, and the two agree through the context.
    paper->addWrapper(new GPaperSizeWrapper(std::make_unique<GPaperSizeFeature>(context),
                                            std::make_unique<GCustomPaperFeature>(context), kPaperSizeControls));
    paper->addWrapper(new GTipWrapper(pageBuildersTip(setting::paperSizeLock, setting::paperSizeReason), kPaperSizeTipControls, 0));
    paper->addWrapper(new GCustomPaperButtonWrapper(std::make_unique<GCustomPaperFeature>(context),
                                                    kCustomPaperControls, hasHelp));
    paper->addWrapper(new GMediaTypeWrapper(std::make_unique<GMediaTypeFeature>(context), kMediaTypeControls));
    paper->addWrapper(new GPaperSourceWrapper(std::make_unique<GPaperSourceFeature>(context), kPaperSourceControls));
    // The last argument is worked out once, while the page is built; the Configure page passes a
    // plain 0 for its picture instead.
    paper->addWrapper(new GPrinterPictureWrapper(std::make_unique<GPrinterPictureFeature>(context),
                                                 kPaperPictureControls, noFormTrayAssignments(context)));
    // The one tip made here with style 1; the paper size tip above and the tips of the Finishing
    // page use 0.
    paper->addWrapper(
        new GTipWrapper(pageBuildersTip(setting::permissionLock, setting::permissionReason), kCustomPaperTipControls, 1));
    paper->addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kPageBuildersBannerControls));
    paper->addWrapper(makePreviewWrapper(context));
    addQuicksetGroup(*paper, context, 1);
    return paper;
}

std::unique_ptr<GFinishingPage> buildFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp,
                                                   const MPersistent* writer) {
    // The writer is consulted only here, to pick the details dialog. A null writer is allowed and
    // leads to the standard one.
    auto finishing = std::make_unique<GFinishingPage>(page, context, hasHelp, qualityDetailsDialog(writer));
    finishing->addWrapper(new GDocumentOptionsLayoutWrapper(std::make_unique<GDocumentOptionsLayoutFeature>(context),
                                                            kDocumentOptionsControls));
    finishing->addWrapper(
        new GManualDuplexWrapper(std::make_unique<GManualDuplexFeature>(context), kManualDuplexSidesControls));
    finishing->addWrapper(
        pageBuildersTip(context, setting::manualDuplexLock, setting::manualDuplexReason, kManualDuplexTipControls, 0));
    finishing->addWrapper(new GBookletWrapper(std::make_unique<GBookletFeature>(context), kBookletControls));
    finishing->addWrapper(pageBuildersTip(context, setting::bookletLock, setting::bookletReason, kBookletTipControls, 0));
    finishing->addWrapper(pageBuildersTip(context, setting::stapleLock, setting::stapleReason, kStapleTipControls, 0));
    finishing->addWrapper(
        new GPagesPerSheetWrapper(std::make_unique<GPagesPerSheetFeature>(context), kPagesPerSheetControls));
    finishing->addWrapper(
        pageBuildersTip(context, setting::pagesPerSheetLock, setting::pagesPerSheetReason, kPagesPerSheetTipControls, 0));
    finishing->addWrapper(new GStapleWrapper(std::make_unique<GStapleFeature>(context), kStapleControls));
    finishing->addWrapper(
        new GPrintQualityWrapper(std::make_unique<GPrintQualityFeature>(context), kPrintQualityControls));
    // Takes the dialog id from the page rather than from the writer, so the page and its button
    // cannot disagree. The model is another GPrintQualityFeature, separate from the one the
    // quality group above owns.
    finishing->addWrapper(new GQualityDetailsButtonWrapper(std::make_unique<GPrintQualityFeature>(context),
                                                           buildQualityDetailsDialog(context, finishing->detailsDialog()),
                                                           kQualityDetailsControls));
    finishing->addWrapper(new GSaverixWrapper(std::make_unique<GSaverixFeature>(context), kSaverixControls));
    finishing->addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kPageBuildersBannerControls));
    finishing->addWrapper(makePreviewWrapper(context));
    addQuicksetGroup(*finishing, context, 1);
    return finishing;
}

std::unique_ptr<GPropertyPage> buildEffectsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto effects = plainPage(page, context, hasHelp, kEffects);
    // The wrappers and tables of this page are kept with the effects code, so a new effects
    // control is added there.
    addEffectsBinders(*effects, context, hasHelp);
    return effects;
}

std::unique_ptr<GPropertyPage> buildConfigurePage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto configure = plainPage(page, context, hasHelp, kConfigure);
    configure->addWrapper(
        new GAllowManualDuplexWrapper(std::make_unique<GAllowManualDuplexFeature>(context), kManualDuplexControls));
    configure->addWrapper(
        new GAllowScalingWrapper(std::make_unique<GAllowScalingFeature>(context), kAllowScalingControls));
    configure->addWrapper(new GPrinterMemoryWrapper(std::make_unique<GPrinterMemoryFeature>(context), kMemoryControls));
    // release() hands the object over, as addWrapper takes a bare pointer. With get() instead, the
    // temporary unique_ptr would delete the wrapper at the end of this statement and leave the
    // page a dangling pointer.
    configure->addWrapper(makeFontDimmWrapper(context).release());
    configure->addWrapper(
        new GPrinterPictureWrapper(std::make_unique<GPrinterPictureFeature>(context), kConfigurePictureControls, 0));
    return configure;
}

std::unique_ptr<GPropertyPage> buildDebugPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto debug = plainPage(page, context, hasHelp, kDebug);
    // Neither control of this group has a help id, which fits the page's help base of 0.
    debug->addWrapper(new GImageCompressionWrapper(std::make_unique<GImageCompressionFeature>(context),
                                                   kImageCompressionControls));
    return debug;
}

void buildConstraints(GUIContext* context, GPropertyPage* finishing) {
    // This rule alone is given a page besides the context. The pointer is borrowed, so the page
    // has to stay alive for as long as the rule may use it.
    context->addConstraint(new GPagesPerSheetConstraint(context, finishing));
    context->addConstraint(new GPaperSizeConstraint(context));
    context->addConstraint(new GOutputBinConstraint(context));
    context->addConstraint(new GPaperSourceConstraint(context));
    context->addConstraint(new GDuplexPaperConstraint(context));
    context->addConstraint(new GBookletConstraint(context));
    context->addConstraint(new GStapleConstraint(context));
    context->addConstraint(new GCrispelConstraint(context));
    context->addConstraint(new GPermissionConstraint(context));
    context->addConstraint(new GJobRetentionConstraint(context));
    context->addConstraint(new GScalingConstraint(context));
    context->addConstraint(new GFitToConstraint(context));
    context->addConstraint(new GAutoConfigConstraint(context));
    context->addConstraint(new GOptionalSourcesConstraint(context));
    context->addConstraint(new GTrueTypeAsBitmapConstraint(context));
    // A new rule belongs at the place where it has to run, not simply at the end of this list.
    context->addConstraint(new GFormToTrayConstraint(context));
}
