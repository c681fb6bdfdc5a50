#include "ui/pages/page_builders.h"

#include "framework/core/persistent.h"
#include "ui/pages/about_box.h"
#include "ui/pages/configure_options.h"
#include "ui/pages/copies_wrapper.h"
#include "ui/pages/custom_paper_dialog.h"
#include "ui/pages/large_paper_options.h"
#include "ui/pages/media_type.h"
#include "ui/pages/orientation_wrapper.h"
#include "ui/pages/page_tabs.h"
#include "ui/pages/paper_size.h"
#include "ui/pages/paper_source.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/tip_wrapper.h"

namespace {

constexpr RWClassID kPclXlWriter = 767;

struct PageTemplate {
    WORD dialog;
    WORD helpBase;
};

constexpr PageTemplate kBasics{1000, 100};
constexpr PageTemplate kPaper{2000, 200};
constexpr PageTemplate kFinishing{3000, 300};
constexpr PageTemplate kEffects{6000, 500};
constexpr PageTemplate kConfigure{7000, 600};
constexpr PageTemplate kDebug{10000, 0};

constexpr GControlHelp kCopiesControls[] = {{1021, 101}, {1022, 101}, {1024, 101}, {1023, 101}, {0, 0}};
constexpr GControlHelp kOrientationControls[] = {{1031, 102}, {1032, 103}, {1033, 104}, {0, 0}};
constexpr GControlHelp kAboutControls[] = {{1050, 105}, {0, 0}};
constexpr GControlHelp kBannerControls[] = {{11525, kNoHelp}, {0, 0}};
constexpr GControlHelp kBasicsTipControls[] = {{1013, kNoHelp}, {0, 0}};
constexpr GControlHelp kManualDuplexControls[] = {{7023, 628}, {0, 0}};
constexpr GControlHelp kMemoryControls[] = {{7066, 631}, {0, 0}};
constexpr GControlHelp kPageTabControls[] = {{2010, 216}, {2011, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperSizeControls[] = {{2015, 202}, {2014, 215}, {2013, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperSizeTipControls[] = {{2024, kNoHelp}, {0, 0}};
constexpr GControlHelp kCustomPaperControls[] = {{2016, 206}, {0, 0}};
constexpr GControlHelp kMediaTypeControls[] = {{2018, 203}, {0, 0}};
constexpr GControlHelp kPaperSourceControls[] = {{2020, 205}, {2019, kNoHelp}, {0, 0}};
constexpr GControlHelp kCustomPaperTipControls[] = {{2025, kNoHelp}, {0, 0}};
constexpr GControlHelp kPaperQuicksetTipControls[] = {{1013, kNoHelp}, {0, 0}};
constexpr GControlHelp kAllowScalingControls[] = {{7025, 629}, {0, 0}};
constexpr GControlHelp kImageCompressionControls[] = {{10021, kNoHelp}, {10022, kNoHelp}, {0, 0}};
constexpr int kFeatureTipLock = 0x40000049;
constexpr int kFeatureTipReason = 0x4000004A;

std::unique_ptr<GPropertyPage> plainPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp,
                                         const PageTemplate& pageTemplate) {
    return std::make_unique<GPropertyPage>(page, resourceModule(), pageTemplate.dialog, context, hasHelp,
                                           pageTemplate.helpBase);
}

}  // namespace

GFinishingPage::GFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp, WORD detailsDialog)
    : GPropertyPage(page, resourceModule(), kFinishing.dialog, context, hasHelp, kFinishing.helpBase),
      fDetailsDialog(detailsDialog) {}

WORD qualityDetailsDialog(const MPersistent* writer) {
    return writer && writer->isKindOf(kPclXlWriter) ? 13000 : 9000;
}

std::unique_ptr<GPropertyPage> buildBasicsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto basics = plainPage(page, context, hasHelp, kBasics);
    basics->addWrapper(new GCopiesWrapper(std::make_unique<GCopiesFeature>(context), kCopiesControls));
    basics->addWrapper(
        new GOrientationWrapper(std::make_unique<GOrientationFeature>(context), kOrientationControls));
    basics->addWrapper(new GAboutButtonWrapper(std::make_unique<GAboutFeature>(context), kAboutControls));
    basics->addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kBannerControls));
    basics->addWrapper(new GTipWrapper(std::make_unique<GTipFeature>(context, kFeatureTipLock, kFeatureTipReason),
                                       kBasicsTipControls, 1));
    return basics;
}

std::unique_ptr<GPropertyPage> buildPaperPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto paper = plainPage(page, context, hasHelp, kPaper);
    const auto tip = [context](DWORD lock, DWORD reason) {
        return std::make_unique<GTipFeature>(context, static_cast<int>(lock), static_cast<int>(reason));
    };
    paper->addWrapper(new GDiffFirstTabsWrapper(std::make_unique<GDiffFirstTabsFeature>(context), kPageTabControls));
    paper->addWrapper(new GPaperSizeWrapper(std::make_unique<GPaperSizeFeature>(context),
                                            std::make_unique<GCustomPaperFeature>(context), kPaperSizeControls));
    paper->addWrapper(new GTipWrapper(tip(privateid::kPaperSizeLock, privateid::kPaperSizeReason),
                                      kPaperSizeTipControls, 0));
    paper->addWrapper(new GCustomPaperButtonWrapper(std::make_unique<GCustomPaperFeature>(context),
                                                    kCustomPaperControls, hasHelp));
    paper->addWrapper(new GMediaTypeWrapper(std::make_unique<GMediaTypeFeature>(context), kMediaTypeControls));
    paper->addWrapper(new GPaperSourceWrapper(std::make_unique<GPaperSourceFeature>(context), kPaperSourceControls));
    paper->addWrapper(new GTipWrapper(tip(kFeatureTipLock, kFeatureTipReason), kCustomPaperTipControls, 1));
    paper->addWrapper(new GBannerWrapper(std::make_unique<GAboutFeature>(context), kBannerControls));
    paper->addWrapper(new GTipWrapper(tip(kFeatureTipLock, kFeatureTipReason), kPaperQuicksetTipControls, 1));
    return paper;
}

std::unique_ptr<GFinishingPage> buildFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp,
                                                   const MPersistent* writer) {
    return std::make_unique<GFinishingPage>(page, context, hasHelp, qualityDetailsDialog(writer));
}

std::unique_ptr<GPropertyPage> buildEffectsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    return plainPage(page, context, hasHelp, kEffects);
}

std::unique_ptr<GPropertyPage> buildConfigurePage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto configure = plainPage(page, context, hasHelp, kConfigure);
    configure->addWrapper(
        new GAllowManualDuplexWrapper(std::make_unique<GAllowManualDuplexFeature>(context), kManualDuplexControls));
    configure->addWrapper(
        new GAllowScalingWrapper(std::make_unique<GAllowScalingFeature>(context), kAllowScalingControls));
    configure->addWrapper(new GPrinterMemoryWrapper(std::make_unique<GPrinterMemoryFeature>(context), kMemoryControls));
    return configure;
}

std::unique_ptr<GPropertyPage> buildDebugPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    auto debug = plainPage(page, context, hasHelp, kDebug);
    debug->addWrapper(new GImageCompressionWrapper(std::make_unique<GImageCompressionFeature>(context),
                                                   kImageCompressionControls));
    return debug;
}

void buildConstraints(GUIContext*) {
    // The pages' rules join here, in the order they run, as their binders
    // join the pages.
}
