#include "ui/pages/duplex_instructions.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/bitmap_drawing.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr GControlHelp kPictureControls[] = {{GDuplexPicturesBinder::kPathPicture, kNoHelp},
                                             {GDuplexPicturesBinder::kStackPicture, kNoHelp},
                                             {GDuplexPicturesBinder::kReinsertPicture, kNoHelp},
                                             {IDOK, kNoHelp},
                                             {0, 0}};

}  // namespace

int GPaperPathFeature::straightPath() {
    int value = 0;
    context()->settingsView().getValue(setting::straightPaperPath, &value);
    return value;
}

GDuplexPicturesBinder::GDuplexPicturesBinder(GUIContext* context)
    : GWrapper(std::make_unique<GPaperPathFeature>(context), kPictureControls) {
    fPath = static_cast<GPaperPathFeature*>(model());
}

WORD GDuplexPicturesBinder::bitmapFor(UINT controlId) {
    switch (controlId) {
    case kPathPicture: return fPath->straightPath() ? kStraightPathBitmap : kCurvedPathBitmap;
    case kStackPicture: return kStackBitmap;
    case kReinsertPicture: return kReinsertBitmap;
    default: return 0;
    }
}

LRESULT GDuplexPicturesBinder::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (message != WM_DRAWITEM || !item || item->itemAction != ODA_DRAWENTIRE)
        return GWrapper::handleMessage(message, wParam, lParam);
    if (const WORD bitmap = bitmapFor(item->CtlID))
        drawBitmap(item->hwndItem, bitmap, bitmap, static_cast<int>(BitmapPlacement::centred),
                   static_cast<int>(BitmapKind::transparent));
    return 0;
}

GDuplexInstructionsDialog::GDuplexInstructionsDialog(GUIContext* context) : GModalDialog(kDialogId, context, 0, 0) {
    addWrapper(new GDuplexPicturesBinder(context));
}

int showDuplexInstructions(GUIContext& context) {
    int manual = 0, allowed = 0;
    context.settingsView().getValue(setting::duplex, &manual);
    context.settingsView().getValue(setting::manualDuplexAllowed, &allowed);
    if (manual == 0 || allowed == 0)
        return 1;
    HWND parent = GetFocus();
    if (!parent)
        parent = GetTopWindow(nullptr);
    context.enter(parent);
    GDuplexInstructionsDialog dialog(&context);
    dialog.run(parent, 1);
    context.leave();
    return 1;
}
