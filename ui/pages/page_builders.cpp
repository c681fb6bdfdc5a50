#include "ui/pages/page_builders.h"

#include "framework/core/persistent.h"
#include "ui/pages/about_box.h"
#include "ui/pages/configure_options.h"
#include "ui/pages/copies_wrapper.h"
#include "ui/pages/orientation_wrapper.h"
#include "ui/pages/quickset_wrapper.h"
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

constexpr GControlHelp kCopiesControls[] = {{1021, 101}, {1022, 101}, {1024, 101}, {1023, 101}, {0, 0}};
constexpr GControlHelp kOrientationControls[] = {{1031, 102}, {1032, 103}, {1033, 104}, {0, 0}};
constexpr GControlHelp kAboutControls[] = {{1050, 105}, {0, 0}};
constexpr GControlHelp kBannerControls[] = {{11525, kNoHelp}, {0, 0}};
constexpr GControlHelp kManualDuplexControls[] = {{7023, 628}, {0, 0}};
constexpr GControlHelp kMemoryControls[] = {{7066, 631}, {0, 0}};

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
    addQuicksetGroup(*basics, context, 1);
    return basics;
}

std::unique_ptr<GPropertyPage> buildPaperPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) {
    return plainPage(page, context, hasHelp, kPaper);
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
    configure->addWrapper(new GPrinterMemoryWrapper(std::make_unique<GPrinterMemoryFeature>(context), kMemoryControls));
    return configure;
}

void buildConstraints(GUIContext*) {
    // The pages' rules join here, in the order they run, as their binders
    // join the pages.
}
