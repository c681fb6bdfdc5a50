// The library's own property-sheet pages: each builder makes the page
// object over its dialog template and help base and fills the page entry it
// is given; the binders of each page's control groups join here.
//
// Ownership: the page object belongs to the caller (the library's module
// keeps it in the entry's page record until UI_DESTROY); the entry and the
// context are borrowed and outlive it.
#pragma once

#include "ui/sheet/property_page.h"

#include <memory>

class MPersistent;

/// The Finishing page, which knows which quality-details dialog its writer
/// has.
class GFinishingPage : public GPropertyPage {
public:
    GFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp, WORD detailsDialog);
    WORD detailsDialog() const { return fDetailsDialog; }

private:
    WORD fDetailsDialog;
};

/// The quality-details dialog of the writer stage: 13000 for the PCL XL
/// writer, else 9000.
WORD qualityDetailsDialog(const MPersistent* writer);

std::unique_ptr<GPropertyPage> buildBasicsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp);
std::unique_ptr<GPropertyPage> buildPaperPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp);
/// `writer` is the printer stage's writer (`setting::writerStage`), or
/// null.
std::unique_ptr<GFinishingPage> buildFinishingPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp,
                                                   const MPersistent* writer);
std::unique_ptr<GPropertyPage> buildEffectsPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp);
std::unique_ptr<GPropertyPage> buildConfigurePage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp);
/// The Debug page: built, never shown by the sheets.
std::unique_ptr<GPropertyPage> buildDebugPage(PROPSHEETPAGEW* page, GUIContext* context, int hasHelp);

/// Adds the sixteen option-conflict rules to the context, in the order they
/// must run. `finishing` (borrowed, may be null) is the Finishing page whose
/// controls the pages-per-sheet rule lays out.
void buildConstraints(GUIContext* context, GPropertyPage* finishing);
