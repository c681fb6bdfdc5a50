#include "ui/pages/copies_wrapper.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/property_sheet.h"
#include "platform/user/window_calls.h"

#include <algorithm>

namespace {

enum Control { kEdit, kUpDown, kCopyLabel, kCopiesLabel };

}  // namespace

GCopiesFeature::GCopiesFeature(GUIContext* context)
    : GRangeFeature(context, setting::copiesAsked, setting::copiesRange) {}

int GCopiesFeature::state() {
    return lockLevel(setting::copiesLock);
}

GCopiesWrapper::GCopiesWrapper(std::unique_ptr<GCopiesFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fCopies(static_cast<GCopiesFeature*>(GWrapper::model())),
      fMaximum(fCopies->maximum()), fMinimum(fCopies->minimum()), fStep(fCopies->increment()) {}

void GCopiesWrapper::initialize() {
    SendDlgItemMessageW(window(), controlId(kUpDown), UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(fMaximum), static_cast<WORD>(fMinimum)));
    SendDlgItemMessageW(window(), controlId(kUpDown), UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(fCopies->rangeValue()), 0));
}

LRESULT GCopiesWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == controlId(kUpDown)) {
            if (header->code == UDN_DELTAPOS)
                stepBy(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta < 1 ? static_cast<SHORT>(-fStep) : fStep);
            return 1;
        }
        if (header->code == PSN_KILLACTIVE) {
            onCommand();
            return 1;
        }
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(kEdit) && HIWORD(wParam) == EN_KILLFOCUS) {
        onCommand();
        showValue(1);
        return 1;
    }
    if (message == WM_VSCROLL)
        SendDlgItemMessageW(window(), controlId(kEdit), EM_SETSEL, 0, 0);
    return 0;
}

void GCopiesWrapper::showValue(int force) {
    if (!force && !fCopies->changed())
        return;
    const SHORT copies = fCopies->value();
    BOOL typed = FALSE;
    const UINT shown = GetDlgItemInt(window(), controlId(kEdit), &typed, FALSE);
    if (!typed || shown != static_cast<UINT>(copies))
        SetDlgItemInt(window(), controlId(kEdit), static_cast<UINT>(copies), FALSE);
    showControl(kCopyLabel, copies == 1);
    showControl(kCopiesLabel, copies != 1);
}

void GCopiesWrapper::onCommand() {
    BOOL typed = FALSE;
    const UINT copies = GetDlgItemInt(window(), controlId(kEdit), &typed, FALSE);
    if (typed)
        fCopies->setValue(bounded(copies));
}

void GCopiesWrapper::showState() {
    setState(static_cast<SHORT>(fCopies->state()));
}

void GCopiesWrapper::stepBy(SHORT delta) {
    onCommand();
    fCopies->setValue(bounded(int64_t{fCopies->value()} + delta));
}

// A device without a copies range would bound every entry to 0..0; the
// typed number stands instead, at least one copy.
SHORT GCopiesWrapper::bounded(int64_t copies) const {
    if (fMaximum < fMinimum || (fMaximum == 0 && fMinimum == 0))
        return static_cast<SHORT>(std::clamp<int64_t>(copies, 1, 0x7FFF));
    return static_cast<SHORT>(std::clamp<int64_t>(copies, fMinimum, fMaximum));
}
