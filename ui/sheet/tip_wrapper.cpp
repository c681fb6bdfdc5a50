/*
 * Decides when a tip button is visible and explains a lock when it is clicked. The feature derives
 * visibility from the lock level and a stored reason id; the wrapper passes that state on, paints
 * the button and loads the reason's text as a string resource. Both read the reason afresh each
 * time, so a rule's latest value counts.
 */
#include "ui/sheet/tip_wrapper.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/user/dialogs.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/bitmap_drawing.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <string>

namespace {

constexpr SHORT kDutyOff = 11902;
constexpr SHORT kFirstNotice = 5300;
constexpr SHORT kLastNotice = 5399;
constexpr WORD kTipCaption = 11901;
constexpr WORD kTipCursor = 11270;
constexpr WORD kPictures[2][2] = {{11280, 11281}, {11282, 11283}};

}  // namespace

GTipFeature::GTipFeature(GUIContext* context, const int& lockId, const int& reasonId)
    : GFeature(context), fLockId(lockId), fReasonId(reasonId) {}

// A lock without a reason would open an empty box, so its tip stays hidden.
int GTipFeature::state() {
    if (accessFlags() & 1)
        return kHidden;
    const SHORT why = reason();
    // A locked feature shows its tip for any reason but these two; an unlocked one only for ids
    // 5300 to 5399. Reason 6000 therefore shows while locked and hides otherwise, while 5350 shows
    // in both cases.
    if (lockLevel(fLockId) == kDisabled)
        return why == kDutyOff || why == 0 ? kHidden : kShown;
    return why >= kFirstNotice && why <= kLastNotice ? kShown : kHidden;
}

SHORT GTipFeature::reason() {
    int why = 0;
    if (context())
        context()->privateView().getValue(static_cast<DWORD>(fReasonId), &why);
    return static_cast<SHORT>(why);
}

// The parameter has been moved from by the time fTip is set, so the pointer comes from the base.
// Any style but 1 becomes 0, which keeps the index into kPictures in range.
GTipWrapper::GTipWrapper(std::unique_ptr<GTipFeature> model, const GControlHelp* table, SHORT style)
    : GWrapper(std::move(model), table), fTip(static_cast<GTipFeature*>(GWrapper::model())),
      fStyle(style == 1 ? 1 : 0) {}

void GTipWrapper::initialize() {
    fCursor = LoadCursorW(resourceModule(), MAKEINTRESOURCEW(kTipCursor));
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
}

LRESULT GTipWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM && wParam == controlId(0) && lParam) {
        draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
    }
    // A high word of 0 is the button's click notification.
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(0) && HIWORD(wParam) == 0) {
        showReason();
        return takeCursor();
    }
    return message == WM_SETCURSOR ? takeCursor() : 0;
}

void GTipWrapper::showState() {
    setState(static_cast<SHORT>(fTip->state()));
}

void GTipWrapper::draw(const DRAWITEMSTRUCT& item) {
    const WORD picture = kPictures[fStyle][(item.itemState & ODS_SELECTED) ? 1 : 0];
    drawBitmap(item.hwndItem, picture, 0, -1, 0);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

void GTipWrapper::showReason() {
    std::u16string text;
    std::u16string caption;
    loadString(static_cast<WORD>(fTip->reason()), text);
    loadString(kTipCaption, caption);
    messageBox(window(), text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

LRESULT GTipWrapper::takeCursor() {
    SetCursor(fCursor);
    // A dialog procedure hands its message result back through DWL_MSGRESULT; 1 for WM_SETCURSOR
    // stops further processing that could set another cursor.
    SetWindowLongPtrW(GetParent(GetDlgItem(window(), controlId(0))), DWL_MSGRESULT, 1);
    return 1;
}
