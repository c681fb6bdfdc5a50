/*
 * Runs the watermark dialog over the selected record and settles the edit when it closes; also
 * paints the header picture of the Effects tab. beginEdit makes the copy the dialog works on, so
 * it must come before run().
 */
#include "ui/pages/wm_edit_button_wrapper.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/bitmap_drawing.h"

namespace {

constexpr WORD kHeaderBitmap = 11253;
constexpr WORD kHeaderMask = 11254;

// In these states the copy holds something the list lacks; in 0 and 3 there is nothing to commit.
bool isPending(SHORT state) {
    return state == 1 || state == 2 || state == 4;
}

}  // namespace

GWMEditButtonWrapper::GWMEditButtonWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table,
                                           std::unique_ptr<GModalDialog> details)
    : GWrapper(std::move(model), table), fList(static_cast<GWMListFeature*>(GWrapper::model())),
      fDetails(std::move(details)) {}

void GWMEditButtonWrapper::onCommand() {
    fList->beginEdit();
    // Read after beginEdit, which may reset a selection whose record is gone.
    const std::string remembered = fList->selectedName();
    const INT_PTR result = fDetails ? fDetails->run(window(), 0) : 0;
    if (result == IDOK) {
        if (isPending(fList->editState()))
            fList->commitCurrent();
        return;
    }
    // The record may have been deleted inside the dialog. Commits and deletions made there stay;
    // only the selection goes back.
    if (fList->findByName(remembered))
        fList->selectByName(remembered);
    fList->setEditState(remembered.empty() ? 0 : 3);
}

void GWMEditButtonWrapper::showState() {
    setState(0);
    if (fList->lockLevel(static_cast<int>(setting::permissionLock)) != 0)
        enableAll(0);
}

GEffectsHeaderWrapper::GEffectsHeaderWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table) {}

LRESULT GEffectsHeaderWrapper::handleMessage(UINT message, WPARAM, LPARAM lParam) {
    // lParam points to this structure only for WM_DRAWITEM, so the message is tested before the
    // item is read.
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (message == WM_DRAWITEM && item && item->CtlID == controlId(0) && (item->itemAction & ODA_DRAWENTIRE))
        drawBitmap(item->hwndItem, kHeaderBitmap, kHeaderMask, static_cast<int>(BitmapPlacement::leftCentred),
                   static_cast<int>(BitmapKind::transparent));
    return 0;
}
