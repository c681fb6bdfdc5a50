#include "ui/fontdimm/font_dimm_wrapper.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {


// Control indexes of the table.
constexpr int kGroup = 0;
constexpr int kBox = 1;
constexpr int kConfigure = 2;

int deviceValue(GUIContext* context, DWORD id) {
    int value = 0;
    if (context)
        context->deviceView().getValue(id, &value);
    return value;
}

}  // namespace

GFontDimmFeature::GFontDimmFeature(GUIContext* context) : GSettingFeature(context, setting::fontDimmsInstalled) {}

bool GFontDimmFeature::takesDimms() {
    return deviceValue(context(), setting::fontDimmsSupported) == 1;
}

bool GFontDimmFeature::isUsable() {
    return deviceValue(context(), setting::fontDimmControlsUsable) != 0;
}

GFontDimmWrapper::GFontDimmWrapper(std::unique_ptr<GFontDimmFeature> model, const GControlHelp* table,
                                   std::unique_ptr<GModalDialog> listDialog, std::unique_ptr<GModalDialog> heldDialog)
    : GWrapper(std::move(model), table), fDimm(static_cast<GFontDimmFeature*>(GWrapper::model())),
      fHeldDialog(std::move(heldDialog)), fListDialog(std::move(listDialog)) {}

void GFontDimmWrapper::initialize() {
    const bool takes = fDimm->takesDimms();
    fOpenOnFirstTick = takes && fDimm->value() == 0;
    showControl(kBox, takes);
    showControl(kGroup, takes);
    showControl(kConfigure, takes);
}

LRESULT GFontDimmWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    onCommand();
    if (message != WM_COMMAND)
        return 0;
    const WORD id = LOWORD(wParam);
    if (id == controlId(kBox) && HIWORD(wParam) == BN_CLICKED) {
        onBoxClicked();
    } else if (id == controlId(kConfigure) && HIWORD(wParam) == BN_CLICKED && fListDialog) {
        fListDialog->run(window(), 0);
    }
    return 1;
}

void GFontDimmWrapper::onBoxClicked() {
    const bool ticked = isChecked(kBox);
    enableControl(kConfigure, ticked);
    if (!ticked || !fOpenOnFirstTick)
        return;
    fOpenOnFirstTick = false;
    if (fListDialog)
        fListDialog->run(window(), 0);
    SetFocus(GetDlgItem(window(), controlId(kConfigure)));
}

void GFontDimmWrapper::onCommand() {
    const bool ticked = isChecked(kBox);
    const SHORT value = fDimm->takesDimms() && ticked ? 1 : 0;
    if (fDimm->value() != value)
        fDimm->setValue(value);
}

void GFontDimmWrapper::showValue(int force) {
    if (!force && !fDimm->changed())
        return;
    if (!fDimm->isUsable()) {
        for (int i = kGroup; i <= kConfigure; ++i)
            enableControl(i, 0);
        return;
    }
    if (!fDimm->takesDimms())
        return;
    setChecked(kBox, fDimm->value() == 1);
    enableControl(kConfigure, fDimm->value() == 1);
}

void GFontDimmWrapper::showState() {
    if (!fDimm->takesDimms()) {
        setState(GFeature::kHidden);
        return;
    }
    enableControl(kConfigure, fDimm->value() == 1 && fDimm->isUsable());
}
