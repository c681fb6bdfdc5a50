#include "ui/pages/page_builders.h"

#include "framework/core/persistent.h"
#include "ui/sheet/resource_module.h"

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
    return plainPage(page, context, hasHelp, kBasics);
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
    return plainPage(page, context, hasHelp, kConfigure);
}

void buildConstraints(GUIContext*) {
    // The pages' rules join here, in the order they run, as their binders
    // join the pages.
}
