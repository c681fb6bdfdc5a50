/*
 * Draws a small picture of the printed sheet in an owner-drawn button and turns clicks on it into
 * setting changes. showValue takes a snapshot of the settings into fValues and invalidates the
 * control; the next WM_DRAWITEM paints from that snapshot. Two coordinate systems share one DC:
 * sheet, staple, binder and focus frame use the layout's logical units, then ticks, binding bitmap
 * and size box use pixels. A drawing also records fPaperRect and fSizeBox, and the cursor and
 * click handling test against these, so hit tests reflect the last drawing and not the current
 * settings.
 */
#include "ui/pages/preview_wrapper.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/pages/preview_painter.h"
#include "ui/sheet/bitmap_drawing.h"
#include "ui/sheet/resource_module.h"

#include <algorithm>

namespace {

constexpr WORD kCursor = 11270;
constexpr WORD kLeftBinding = 11260;
constexpr WORD kTopBinding = 11261;
constexpr WORD kRightLeftBinding = 11262;
constexpr WORD kRightTopBinding = 11263;
constexpr WORD kRightBindingMask = 11264;
// One tick is three pixels (grey, white, black), so a step of 5 leaves a gap of two.
constexpr LONG kTickStep = 5;
// The focus margins are logical units, because the frame is drawn while the sheet's mapping is
// active; the box and bitmap sizes below are pixels.
constexpr LONG kFocusWidth = 15;
constexpr LONG kFocusHeight = 20;
// The padding is the total of both sides; the text starts at half of it.
constexpr LONG kBoxPadX = 8;
constexpr LONG kBoxPadY = 4;
constexpr LONG kBoxGap = 2;
constexpr LONG kBitmapInset = 2;

// The right and bottom edges are outside, as GDI fills rectangles. An empty rectangle therefore
// contains no point, which makes the cleared fPaperRect and fSizeBox miss every hit test.
bool inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool portrait(SHORT orientation) {
    return orientation == 0 || orientation == 180;
}

bool rightToLeft(SHORT order) {
    return order == 2 || order == 3;
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Device units from here on: the marks are measured in pixels.
void deviceUnits(HDC dc) {
    // MM_TEXT resets the scale but leaves the origins alone. The preview mapping puts logical (0,
    // 0) at the control's centre, so without the two origin calls pixel coordinates would be
    // shifted by that amount.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

}  // namespace

// The base is constructed first and takes the model, so fPreview is read back from it and not from
// the moved-out parameter. The cast holds because the constructor accepts only a GPreviewFeature.
GPreviewWrapper::GPreviewWrapper(std::unique_ptr<GPreviewFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fPreview(static_cast<GPreviewFeature*>(GWrapper::model())) {}

void GPreviewWrapper::initialize() {
    fCursor = LoadCursorW(resourceModule(), MAKEINTRESOURCEW(kCursor));
}

void GPreviewWrapper::showValue(int force) {
    if (!force && fGathered && !fPreview->changed())
        return;
    fValues = fPreview->gather();
    fGathered = true;
    // No background erase is asked for: draw fills the whole control with the button face itself,
    // and erasing first would only add flicker.
    if (const HWND control = GetDlgItem(window(), controlId(0)))
        InvalidateRect(control, nullptr, FALSE);
}

void GPreviewWrapper::onCommand() {
    click();
}

void GPreviewWrapper::showState() {
    setState(static_cast<SHORT>(fPreview->state()));
}

// Bit 0 of the access flags forbids changes. Both the click and the choice of cursor ask here, so
// the special cursor appears only where a click has an effect.
bool GPreviewWrapper::mayChange() {
    return (fPreview->accessFlags() & 1) == 0;
}

// Any failure gives (-1, -1), also when GetCursorPos worked but the conversion did not, so that
// screen coordinates are never taken for client ones.
POINT GPreviewWrapper::cursorInControl() {
    POINT point{-1, -1};
    const HWND control = GetDlgItem(window(), controlId(0));
    if (!control || !GetCursorPos(&point) || !ScreenToClient(control, &point))
        return {-1, -1};
    return point;
}

LRESULT GPreviewWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Only a full redraw is served; the focus frame follows itemState at that moment.
        if (item && item->CtlID == controlId(0) && (item->itemAction & ODA_DRAWENTIRE))
            draw(*item);
        return 0;
    }
    case WM_SETCURSOR: {
        const POINT at = cursorInControl();
        if (!inside(fPaperRect, at) && !inside(fSizeBox, at))
            return 0;
        SetCursor(mayChange() ? fCursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
        // A dialog procedure hands its real result over in DWL_MSGRESULT, and its own TRUE only
        // says the message was handled. Without both, the default handling would set the cursor
        // again.
        SetWindowLongPtrW(window(), DWL_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) != controlId(0) || HIWORD(wParam) != BN_CLICKED)
            return 0;
        return GWrapper::handleMessage(message, wParam, lParam);
    default: return GWrapper::handleMessage(message, wParam, lParam);
    }
}

// ---- clicks ----

void GPreviewWrapper::click() {
    // The size box is tested first because it can lie over the sheet. Any other click turns the
    // sheet, wherever the cursor is: 0 and 180 become 90, while 90 and 270 become 0. Clicking
    // therefore never leads back to 180 or 270.
    if (!mayChange())
        return;
    if (inside(fSizeBox, cursorInControl())) {
        fPreview->paperSizeModel().toggleUnits();
        return;
    }
    GOrientationFeature& orientation = fPreview->orientation();
    const SHORT now = orientation.value();
    orientation.setValue(portrait(now) ? 90 : 0);
    orientation.swapBinding();
}

// ---- drawing ----

void GPreviewWrapper::draw(const DRAWITEMSTRUCT& item) {
    // A paint can arrive before the first showValue; the layout needs gathered values.
    if (!fGathered)
        showValue(1);
    const RECT& control = item.rcItem;
    // Cleared before the layout is tried, so that when there is none, no stale area still reacts
    // to the cursor.
    fPaperRect = fSizeBox = RECT{0, 0, 0, 0};
    fillButtonFace(item.hDC, control);
    const auto layout = previewLayout(fValues, control.right - control.left, control.bottom - control.top);
    if (!layout)
        return;
    const int saved = SaveDC(item.hDC);
    setPreviewMapping(item.hDC, *layout, control);
    if (fValues.mirror)
        drawMirrored(item.hDC, *layout, control);
    else
        drawSheet(item.hDC, *layout, control);
    // The marks come after the mirroring and go straight onto the control's DC, so they are not
    // mirrored with the sheet. They rely on the preview mapping still being set.
    drawMarks(item.hDC, *layout, control, (item.itemState & ODS_FOCUS) != 0);
    RestoreDC(item.hDC, saved);
}

void GPreviewWrapper::drawSheet(HDC dc, const GPreviewLayout& layout, const RECT&) {
    paintPreviewSheet(dc, layout, fValues);
    fPaperRect = previewToDevice(dc, layout.sheet);
}

// Drawn off screen, turned there pixel by pixel, then copied.
void GPreviewWrapper::drawMirrored(HDC dc, const GPreviewLayout& layout, const RECT& control) {
    const LONG width = control.right - control.left;
    const LONG height = control.bottom - control.top;
    const HDC memory = CreateCompatibleDC(dc);
    // Made compatible with the control's DC and not with the memory DC: a new memory DC holds a
    // monochrome bitmap, and a canvas made from it would lose the colours.
    const HBITMAP canvas = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ old = SelectObject(memory, canvas);
    const RECT local{0, 0, width, height};
    fillButtonFace(memory, local);
    setPreviewMapping(memory, layout, local);
    paintPreviewSheet(memory, layout, fValues);
    // The sheet's pixels must be worked out before deviceUnits drops the mapping. The mapping is
    // centred on a rectangle starting at (0, 0), so this area is valid only on the canvas.
    const RECT area = previewToDevice(memory, layout.sheet);
    deviceUnits(memory);
    mirrorColumns(memory, area);
    // The copy needs pixel coordinates, but the control's mapping must be back afterwards for
    // fPaperRect below and for drawMarks.
    const int saved = SaveDC(dc);
    deviceUnits(dc);
    BitBlt(dc, control.left, control.top, width, height, memory, 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    fPaperRect = previewToDevice(dc, layout.sheet);
}

void GPreviewWrapper::mirrorColumns(HDC dc, const RECT& area) {
    for (LONG y = area.top; y < area.bottom; ++y) {
        // Pairs are swapped from the edges inwards. With left 10 and right 15, columns 10 and 14
        // change places, then 11 and 13; the middle column 12 stays.
        for (LONG left = area.left, right = area.right - 1; left < right; ++left, --right) {
            const COLORREF a = GetPixel(dc, left, y);
            const COLORREF b = GetPixel(dc, right, y);
            SetPixel(dc, left, y, b);
            SetPixel(dc, right, y, a);
        }
    }
}

void GPreviewWrapper::drawMarks(HDC dc, const GPreviewLayout& layout, const RECT& control, bool focused) {
    if (fValues.staple)
        drawStapleMark(dc, layout.sheet);
    drawAccessoryMark(dc, layout.sheet);
    if (fValues.binder)
        drawBinderMark(dc, layout.sheet);
    if (focused) {
        const RECT around{layout.sheet.left - kFocusWidth, layout.sheet.top - kFocusHeight,
                          layout.sheet.right + kFocusWidth, layout.sheet.bottom + kFocusHeight};
        DrawFocusRect(dc, &around);
    }
    // Taken while the logical mapping is still active; after deviceUnits the conversion would
    // return the numbers unchanged.
    const RECT sheet = previewToDevice(dc, layout.sheet);
    const int saved = SaveDC(dc);
    deviceUnits(dc);
    // A staple or binder replaces the ticks, but the binding bitmap below is drawn in either case.
    if (fValues.binding != 0 && !fValues.staple && !fValues.binder)
        drawDuplexTicks(dc, sheet);
    if (fValues.binding != 0)
        drawDuplexBitmap(dc, sheet);
    // Drawn last so that it covers the bitmap or ticks when it has to move up over the sheet.
    drawSizeBox(dc, sheet, control);
    RestoreDC(dc, saved);
}

// Grey, white and black ticks every five pixels along the bound edge.
void GPreviewWrapper::drawDuplexTicks(HDC dc, const RECT& sheet) {
    constexpr COLORREF kTick[] = {RGB(128, 128, 128), RGB(255, 255, 255), RGB(0, 0, 0)};
    // Binding 1 runs down a side edge, the right one for right-to-left orders; other values run
    // along the top. A tick that would pass the two-pixel margin is left out: with top 0 and
    // bottom 20, ticks start at 2, 7 and 12, but not at 17.
    if (fValues.binding == 1) {
        const LONG x = rightToLeft(fValues.order) ? sheet.right - 5 : sheet.left + 1;
        for (LONG y = sheet.top + 2; y + 3 <= sheet.bottom - 2; y += kTickStep)
            for (LONG i = 0; i < 3; ++i)
                fill(dc, {x, y + i, x + 4, y + i + 1}, kTick[i]);
        return;
    }
    const LONG y = sheet.top + 1;
    for (LONG x = sheet.left + 2; x + 3 <= sheet.right - 2; x += kTickStep)
        for (LONG i = 0; i < 3; ++i)
            fill(dc, {x + i, y, x + i + 1, y + 4}, kTick[i]);
}

void GPreviewWrapper::drawDuplexBitmap(HDC dc, const RECT& sheet) {
    const bool upright = portrait(fValues.orientation);
    WORD bitmap = fValues.binding == 1 ? kLeftBinding : kTopBinding;
    WORD mask = 0;
    bool leftCorner = false;
    // A booklet gets a dotted fold line across its middle, upright or level with the orientation,
    // and its value overrides binding and order in choosing the bitmap. Booklet 2 on a portrait
    // sheet takes kRightLeftBinding with the mask in the bottom left corner; another non-zero
    // value takes kLeftBinding, unmasked, at the bottom right.
    if (fValues.booklet != 0) {
        const HPEN pen = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
        const HGDIOBJ old = SelectObject(dc, pen);
        const LONG midX = (sheet.left + sheet.right) / 2;
        const LONG midY = (sheet.top + sheet.bottom) / 2;
        MoveToEx(dc, upright ? midX : sheet.left, upright ? sheet.top : midY, nullptr);
        LineTo(dc, upright ? midX : sheet.right, upright ? sheet.bottom : midY);
        SelectObject(dc, old);
        DeleteObject(pen);
        const bool right = fValues.booklet == 2;
        bitmap = right ? (upright ? kRightLeftBinding : kRightTopBinding) : (upright ? kLeftBinding : kTopBinding);
        mask = right ? kRightBindingMask : 0;
        leftCorner = right;
    } else if (rightToLeft(fValues.order)) {
        bitmap = fValues.binding == 1 ? kRightLeftBinding : kRightTopBinding;
        mask = kRightBindingMask;
        leftCorner = true;
    }
    RECT size{};
    bitmapSize(bitmap, size);
    // The bitmap is placed by its far edges, so its size is needed first: with sheet.right at 100
    // and a width of 16, x is 100 - 2 - 16 = 82.
    const LONG x = leftCorner ? sheet.left + kBitmapInset : sheet.right - kBitmapInset - size.right;
    drawMaskedBitmap(dc, bitmap, mask, {x, sheet.bottom - kBitmapInset - size.bottom});
}

void GPreviewWrapper::drawSizeBox(HDC dc, const RECT& sheet, const RECT& control) {
    const std::u16string& text = fValues.sizeText;
    if (text.empty())
        return;
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const LONG width = extent.cx + kBoxPadX;
    const LONG height = extent.cy + kBoxPadY;
    const LONG left = (sheet.left + sheet.right) / 2 - width / 2;
    // The box sits two pixels below the sheet if there is room, otherwise it slides up, but not
    // above the control. With the sheet ending at 90, the control at 100 and a height of 17,
    // min(92, 83) puts it at 83, over the sheet.
    const LONG top = std::max(control.top, std::min(sheet.bottom + kBoxGap, control.bottom - height));
    fSizeBox = {left, top, left + width, top + height};
    fill(dc, fSizeBox, GetSysColor(COLOR_INFOBK));
    const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &fSizeBox, black);
    DeleteObject(black);
    // Text mode, colour and alignment are not put back here; the RestoreDC in drawMarks does that.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutW(dc, left + kBoxPadX / 2, top + kBoxPadY / 2, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, oldFont);
}

// ---- staple and binder ----

void GPreviewWrapper::drawStapleMark(HDC dc, const RECT& sheet) {
    // At 600 dpi this is 600 * 19 / 25 = 456 logical units. Multiplying first keeps the integer
    // division from losing the fraction.
    drawCornerMark(dc, sheet, fValues.resolution * 19 / 25);
}

// Called on every drawing that has a layout, whatever the values say, unlike the staple and binder
// marks, with the logical mapping set.
void GPreviewWrapper::drawAccessoryMark(HDC, const RECT&) {}

void GPreviewWrapper::drawBinderMark(HDC dc, const RECT& sheet) {
    drawCornerMark(dc, sheet, fValues.resolution * 40 / 25);
}

// Two pixels thick, a fifth of an inch in from the corner. A turned sheet
// (2 and 6 pages per sheet) moves the portrait corner to the landscape
// one and back; 180 keeps the bottom right.
void GPreviewWrapper::drawCornerMark(HDC dc, const RECT& s, LONG length) {
    const LONG in = fValues.resolution * 5 / 25;
    SHORT place = fValues.orientation;
    // A booklet keeps the corner of its own orientation. Otherwise 90 and 270 both become 0 here,
    // so the bottom left corner is not used with 2 or 6 pages.
    if (fValues.booklet == 0 && (fValues.pages == 2 || fValues.pages == 6) && place != 180)
        place = place == 0 ? 90 : 0;
    // The start values are the case of orientation 0, a level line from the top left corner, and
    // the default branch keeps them.
    POINT from{s.left + in, s.top + in};
    POINT to{from.x + length, from.y};
    switch (place) {
    case 90:
        from = {s.right - in, s.top + in};
        to = {from.x, from.y + length};
        break;
    case 180:
        from = {s.right - in - length, s.bottom - in};
        to = {s.right - in, from.y};
        break;
    case 270:
        from = {s.left + in, s.bottom - in - length};
        to = {from.x, s.bottom - in};
        break;
    default: break;
    }
    // DPtoLP converts points and so includes the shifted origin; subtracting the converted zero
    // leaves a pure length. If a pixel covers 12 units, the pen is 24 wide. The minimum of 1
    // matters because GDI draws a width of 0 as one pixel under any mapping.
    POINT width{2, 0};
    POINT zero{0, 0};
    DPtoLP(dc, &width, 1);
    DPtoLP(dc, &zero, 1);
    const HPEN pen = CreatePen(PS_SOLID, std::max<LONG>(1, width.x - zero.x), RGB(0, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

GPreviewWrapper* makePreviewWrapper(GUIContext* context) {
    // Static, because the wrapper is given only the table's address and outlives this call.
    static constexpr GControlHelp kPreviewControls[] = {{1070, 901}, {0, 0}};
    return new GPreviewWrapper(std::make_unique<GPreviewFeature>(context), kPreviewControls);
}
