/*
 * Keeps an edit and a scroll bar on one scaling percentage. Scroll messages, the edit losing the
 * focus and notifications from elsewhere lead to a new value, which bounded() limits before the
 * feature stores it. showValue() then carries the stored value back into both controls, or the
 * percentage computed by fitPercentage() while fitting is on. The range is read when the wrapper
 * is constructed, and initialize() hands it to the bar.
 */
#include "ui/pages/scaling_wrapper.h"

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr SHORT kFull = 100;

enum ScalingWrapperControl { kScalingWrapperEdit, kScalingWrapperLabel, kBar };

std::atomic<GScalingWrapper::ScrollBarHook> gScrollBarHook{nullptr};

// `out` starts at 0, so a setting the view does not fill in reads as 0, which the callers take as
// switched off.
int scalingWrapperValueOf(const GSettingsView& view, DWORD id) {
    int out = 0;
    view.getValue(id, &out);
    return out;
}

}  // namespace

GScalingFeature::GScalingFeature(GUIContext* context)
    : GRangeFeature(context, setting::scalingPercent, setting::scalingRange) {}

int GScalingFeature::state() {
    return lockLevel(static_cast<int>(setting::scalingLock));
}

// showValue() may switch between the stored scaling and the fitted percentage, so the settings
// that turn fitting on and name the target paper count as changes too.
int GScalingFeature::changed() {
    const GSettingsView view = context()->settingsView();
    return view.changed(setting::scalingPercent) || view.changed(setting::fitToPaper) ||
                   view.changed(setting::scaleToFit) || view.changed(setting::fitPaperSize)
               ? 1
               : 0;
}

// A paper the device cannot name would divide by a size of 0: the document
// is then shown at its full size.
SHORT GScalingFeature::fitPercentage() {
    const GSettingsView view = context()->settingsView();
    if (scalingWrapperValueOf(view, setting::scaleToFit) != 1)
        return kFull;
    const auto orientation = static_cast<SHORT>(scalingWrapperValueOf(view, setting::orientation));
    const SHORT resolution = context()->squareResolution();
    const GSettingsView device = context()->deviceView();
    // Both papers are looked up with the same orientation and resolution; otherwise their sizes
    // could not be compared side by side.
    const auto document =
        device.mediaFor(static_cast<SHORT>(scalingWrapperValueOf(view, setting::paperSize)), orientation, resolution);
    const auto target =
        device.mediaFor(static_cast<SHORT>(scalingWrapperValueOf(view, setting::fitPaperSize)), orientation, resolution);
    if (!document || !target)
        return kFull;
    const SHORT documentWidth = document->size().x;
    const SHORT documentHeight = document->size().y;
    if (documentWidth <= 0 || documentHeight <= 0)
        return kFull;
    // The product is formed in 32 bits, since a side of 2000 times 100 would not fit a SHORT. A
    // document of 2000 by 3000 on a target of 1500 by 2000 gives 66 by height and 75 by width,
    // each rounded down.
    const int32_t byHeight = static_cast<SHORT>(int32_t{target->size().y} * 100 / documentHeight);
    const int32_t byWidth = static_cast<SHORT>(int32_t{target->size().x} * 100 / documentWidth);
    // The smaller ratio wins, 66 in that case: at 75 the height would come to 2250 and run over
    // the target's 2000.
    return static_cast<SHORT>(std::min(byHeight, byWidth));
}

void GScalingWrapper::setScrollBarHook(ScrollBarHook hook) {
    gScrollBarHook = hook;
}

// fPage is computed from fStep, so fStep has to stay declared before it in the class. A step of 1
// gives a page of 10.
GScalingWrapper::GScalingWrapper(std::unique_ptr<GScalingFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fScaling(static_cast<GScalingFeature*>(GWrapper::model())),
      fMaximum(fScaling->maximum()), fMinimum(fScaling->minimum()), fStep(fScaling->increment()),
      fPage(static_cast<SHORT>(10 * fStep)) {}

void GScalingWrapper::initialize() {
    // The page field is unsigned, so a negative page is raised to 0 here and cannot turn into a
    // huge one.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS, fMinimum, fMaximum,
                    static_cast<UINT>(std::max<SHORT>(fPage, 0)), fScaling->rangeValue(), fScaling->rangeValue()};
    SendDlgItemMessageW(window(), controlId(kBar), SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    const HWND bar = GetDlgItem(window(), controlId(kBar));
    // The hook is loaded once into a local, so the pointer tested is also the one called, even if
    // setScrollBarHook() runs in between.
    if (const ScrollBarHook hook = gScrollBarHook.load(); hook && bar)
        hook(bar);
}

LRESULT GScalingWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The edit's own notifications are ignored. One from anywhere else first takes over the
        // number still standing in the edit, which may not have lost the focus yet.
        if (header && header->idFrom == controlId(kScalingWrapperEdit))
            return 0;
        onCommand();
        return 1;
    }
    if (message == WM_COMMAND) {
        // A typed number counts only when the edit loses the focus, so half-typed numbers are not
        // bounded. The forced showValue() then displays what was stored: with a range of 25 to
        // 400, a typed 5 becomes 25.
        if (LOWORD(wParam) != controlId(kScalingWrapperEdit) || HIWORD(wParam) != EN_KILLFOCUS)
            return 0;
        onCommand();
        showValue(1);
        return 1;
    }
    if (message == WM_HSCROLL) {
        scroll(LOWORD(wParam), HIWORD(wParam));
        return 1;
    }
    return 0;
}

// Steps start from the stored scaling, not from the number in the edit. A code not listed here
// keeps the value, which is still bounded and shown again.
void GScalingWrapper::scroll(UINT code, WORD thumb) {
    SendDlgItemMessageW(window(), controlId(kScalingWrapperEdit), EM_SETSEL, 0, 0);
    SHORT value = fScaling->value();
    switch (code) {
    case SB_LINELEFT: value = static_cast<SHORT>(value - fStep); break;
    case SB_LINERIGHT: value = static_cast<SHORT>(value + fStep); break;
    case SB_PAGELEFT: value = static_cast<SHORT>(value - fPage); break;
    case SB_PAGERIGHT: value = static_cast<SHORT>(value + fPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = static_cast<SHORT>(thumb); break;
    default: break;
    }
    // Only moves that can end at the thumb's last stop are snapped. If the left arrow were
    // included, a step from 400 to 399 would jump straight back to 400.
    if (code == SB_PAGERIGHT || code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        snapToMaximum(value);
    fScaling->setValue(bounded(value));
    showValue(1);
}

// With a maximum of 400 and a page of 10, the limit is 390. Windows stops the thumb at 391, which
// becomes 400, while 390 itself stays as it is.
void GScalingWrapper::snapToMaximum(SHORT& value) {
    if (value > fMaximum - fPage)
        value = fMaximum;
}

void GScalingWrapper::showValue(int force) {
    if (!force && !fScaling->changed())
        return;
    int fitOn = 0;
    fScaling->context()->settingsView().getValue(setting::fitToPaper, &fitOn);
    const SHORT value = fitOn == 1 ? fScaling->fitPercentage() : fScaling->value();
    BOOL typed = FALSE;
    const UINT shown = GetDlgItemInt(window(), controlId(kScalingWrapperEdit), &typed, FALSE);
    // The edit is rewritten only when its number differs or cannot be read, since setting the text
    // again would disturb the caret while the user is typing.
    if (!typed || shown != static_cast<UINT>(static_cast<WORD>(value)))
        SetDlgItemInt(window(), controlId(kScalingWrapperEdit), static_cast<WORD>(value), FALSE);
    SendDlgItemMessageW(window(), controlId(kBar), SBM_SETPOS, static_cast<WPARAM>(value),
                        fScaling->state() == 0 ? TRUE : FALSE);
}

void GScalingWrapper::onCommand() {
    // A disabled edit is not read, so the number it displays is not stored as the scaling.
    if (!IsWindowEnabled(GetDlgItem(window(), controlId(kScalingWrapperEdit))))
        return;
    BOOL typed = FALSE;
    const UINT number = GetDlgItemInt(window(), controlId(kScalingWrapperEdit), &typed, FALSE);
    if (typed)
        fScaling->setValue(bounded(static_cast<SHORT>(static_cast<WORD>(number))));
}

void GScalingWrapper::showState() {
    setState(static_cast<SHORT>(fScaling->state()));
}

// A device without a scaling range would bound every value to 0: the value
// stands as typed instead, at least 1 %.
SHORT GScalingWrapper::bounded(int value) const {
    if (fMaximum <= 0 || fMaximum < fMinimum)
        return static_cast<SHORT>(std::max(value, 1));
    return static_cast<SHORT>(std::clamp(value, static_cast<int>(fMinimum), static_cast<int>(fMaximum)));
}
