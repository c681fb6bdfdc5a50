#include "ui/fontdimm/font_dimm_dialogs.h"

#include "ui/fontdimm/add_font_dimm_wrapper.h"
#include "ui/fontdimm/font_dimm_list_wrapper.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/ui_session.h"

namespace {

constexpr GControlHelp kErrorControls[] = {{7303, kNoHelp}, {7306, kNoHelp}, {7309, kNoHelp}, {1, kNoHelp}, {0, 0}};
constexpr GControlHelp kAddControls[] = {{7204, 626}, {7205, 624}, {7201, 625}, {1, kNoHelp}, {0, 0}};
constexpr GControlHelp kListControls[] = {{7105, 620}, {7106, 623}, {7109, 621}, {7107, 622},
                                          {7110, 619}, {1, kNoHelp}, {2, kNoHelp}, {0, 0}};
constexpr GControlHelp kFontDimmControls[] = {{7071, kNoHelp}, {7047, 614}, {7048, 615}, {0, 0}};

constexpr WORD kErrorDialog = 7300;
constexpr WORD kAddDialog = 7200;
constexpr WORD kListDialog = 7100;
constexpr WORD kListHelpBase = 616;

}  // namespace

std::unique_ptr<GFontDimmWrapper> makeFontDimmWrapper(GUIContext* context, GPrinterInstance* instance) {
    if (!instance && context)
        instance = context->printerUIObject();
    auto errors = std::make_unique<GModalDialog>(kErrorDialog, context, 0, 0);
    auto* errorList = new GDimmErrorsWrapper(std::make_unique<GFeature>(context), kErrorControls);
    errors->addWrapper(errorList);

    auto add = std::make_unique<GModalDialog>(kAddDialog, context, 0, 0);
    auto* adder = new GAddFontDimmWrapper(std::make_unique<GAddFontDimmFeature>(context, instance), kAddControls,
                                          std::move(errors));
    add->addWrapper(adder);
    errorList->setAddModel(adder->addModel());

    auto list = std::make_unique<GModalDialog>(kListDialog, context, 1, kListHelpBase);
    GModalDialog* addDialog = add.get();
    list->addWrapper(new GFontDimmListWrapper(std::make_unique<GFontDimmListFeature>(context, instance),
                                              kListControls, addDialog));
    // The list dialog's binder holds the add dialog; the page binder keeps
    // it alive beside the list dialog.
    return std::make_unique<GFontDimmWrapper>(std::make_unique<GFontDimmFeature>(context), kFontDimmControls,
                                              std::move(list), std::move(add));
}
