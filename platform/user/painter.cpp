/*
 * Draws a window and its visible children into an RgbSurface, picking the drawing by class, style
 * and state. paintWindow paints into the top window's surface and copies the window's part out;
 * redrawOwnerDrawn repaints one owner-drawn control there and copies nothing. paintInto lays the
 * background and orders the children, and paintChild draws one control or returns to paintInto for
 * a nested dialog. The drawing functions use coordinates that start at the control's corner, on a
 * DC that an AreaDc opens for it. Owner-drawn controls go to their parent as WM_DRAWITEM, so other
 * code runs in the middle of a painting.
 */
#include "platform/user/painter.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/control_messages.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"

#include <algorithm>
#include <memory>

namespace {

// These are values of the style's type field and not flags: drawStatic masks with SS_TYPEMASK and
// compares the whole field.
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
// The offsets in drawCheckMark and the radio ring's points in drawButton are written for a side of
// 13 and have to change with it.
constexpr LONG kBoxSide = 13;
/// The width of a vertical scroll bar, as the platform's metrics give it.
constexpr LONG kScrollBarBreadth = 17;

// A DC on part of a surface, deleted with the object.
class AreaDc {
public:
    AreaDc(std::shared_ptr<RgbSurface> surface, RECT area, HFONT font) : fDc(createSurfaceDC(std::move(surface), area)) {
        // A control with no font of its own falls back to the stock GUI font.
        SelectObject(fDc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
        // Text goes over fills already painted, such as a highlight, and must not cover them with
        // a background colour.
        SetBkMode(fDc, TRANSPARENT);
    }
    ~AreaDc() { DeleteDC(fDc); }
    AreaDc(const AreaDc&) = delete;
    AreaDc& operator=(const AreaDc&) = delete;
    HDC dc() const { return fDc; }

private:
    HDC fDc;
};

// FillRect and FrameRect accept a system colour index plus one in place of a brush handle; the
// added one keeps index 0 from being a null handle. No brush is created, so there is none to
// delete.
HBRUSH systemBrush(int index) {
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

void fill(HDC dc, RECT rect, int colour) {
    FillRect(dc, &rect, systemBrush(colour));
}

void frame(HDC dc, RECT rect, int colour) {
    FrameRect(dc, &rect, systemBrush(colour));
}

// The text without its mnemonic marks ("&File" shows "File", "&&" one '&').
std::u16string shownText(const std::u16string& text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // A mark takes the character after it as it is, so "A&&B" becomes "A&B". An '&' at the
        // very end has nothing to mark and is shown.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

enum class Align { left, centre, right };

// Draws one line, centred vertically and clipped to the box. The size is measured without the
// mnemonic marks; measuring the raw text would shift centred and right-aligned captions. Disabled
// text is grey whatever colour was asked for.
void drawText(HDC dc, const std::u16string& text, RECT box, Align align, bool enabled, int colour = COLOR_BTNTEXT) {
    const std::u16string shown = shownText(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    LONG x = box.left;
    // In a box from 0 to 100, a text 40 wide starts at 30 when centred and at 60 when aligned
    // right. One 120 wide starts at -10 or -20, and the clip cuts its beginning.
    if (align == Align::centre)
        x = box.left + (box.right - box.left - extent.cx) / 2;
    else if (align == Align::right)
        x = box.right - extent.cx;
    const LONG y = box.top + (box.bottom - box.top - extent.cy) / 2;
    SetTextColor(dc, GetSysColor(enabled ? colour : COLOR_GRAYTEXT));
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
}

void drawCheckMark(HDC dc, RECT box, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, 2, colour);
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
    LineTo(dc, box.left + 5, box.top + 9);
    LineTo(dc, box.left + 10, box.top + 3);
    // The old pen goes back first, because a pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawButton(const Window& button, HDC dc, RECT r) {
    const DWORD type = button.style & BS_TYPEMASK;
    const bool enabled = button.enabled;
    // The top of the box that centres it in the height: a control 21 high gives 4.
    const LONG middle = (r.bottom - kBoxSide) / 2;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        const RECT box{0, middle, kBoxSide, middle + kBoxSide};
        fill(dc, box, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
        frame(dc, box, COLOR_BTNSHADOW);
        // The third state shows as a shaded square of 7 by 7 pixels, 3 in from each side of the
        // box.
        if (button.check == BST_CHECKED)
            drawCheckMark(dc, box, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        else if (button.check == BST_INDETERMINATE)
            fill(dc, {box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, COLOR_BTNSHADOW);
        drawText(dc, button.text, {kBoxSide + 4, 0, r.right, r.bottom}, Align::left, enabled);
        return;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const POINT ring[] = {{4, middle}, {9, middle}, {12, middle + 3}, {12, middle + 9}, {9, middle + 12},
                              {4, middle + 12}, {1, middle + 9}, {1, middle + 3}};
        // Polygon and Rectangle fill with the brush selected at the time, so it is chosen before
        // the ring and again before the dot.
        SelectObject(dc, GetStockObject(enabled ? WHITE_BRUSH : LTGRAY_BRUSH));
        Polygon(dc, ring, 8);
        if (button.check == BST_CHECKED) {
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Rectangle(dc, 4, middle + 4, 9, middle + 9);
        }
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        drawText(dc, button.text, {kBoxSide + 4, 0, r.right, r.bottom}, Align::left, enabled);
        return;
    }
    case BS_GROUPBOX:
        // The frame starts 6 pixels down so that its top line runs behind the caption.
        frame(dc, {0, 6, r.right, r.bottom}, COLOR_BTNSHADOW);
        {
            SIZE extent{};
            const std::u16string shown = shownText(button.text);
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
            // Clears the line behind the caption with 2 pixels to spare on each side: a caption 50
            // wide, drawn at 8, clears 6 to 60. This has to come after the frame and before the
            // text.
            fill(dc, {6, 0, std::min(r.right, 10 + extent.cx), extent.cy}, COLOR_BTNFACE);
            drawText(dc, button.text, {8, 0, r.right, extent.cy}, Align::left, enabled);
        }
        return;
    default:
        fill(dc, r, COLOR_BTNFACE);
        frame(dc, r, type == BS_DEFPUSHBUTTON ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
        drawText(dc, button.text, r, Align::centre, enabled);
        return;
    }
}

// At least 1, because drawListScrollBar divides by the height and the row loops need it to move
// down.
LONG itemHeight(HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return std::max<LONG>(metrics.tmHeight, 1);
}

/// What a scroll bar shows: its direction, range, page and position.
struct ScrollState {
    bool vertical;
    int rangeMin;
    // Inclusive: a list of 20 items runs from 0 to 19.
    int rangeMax;
    UINT page;
    int position;
};

// Works along the bar's length and turns to x or y when it builds the thumb's rectangle. One
// breadth stays free at each end, and the thumb moves in the track between them.
void drawBar(HDC dc, RECT r, const ScrollState& bar) {
    fill(dc, r, COLOR_SCROLLBAR);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    const LONG length = bar.vertical ? height : width;
    const LONG breadth = bar.vertical ? width : height;
    // The floors of 1 here and below keep an empty or reversed range from giving a zero divisor,
    // and a tiny bar from giving a negative track.
    const LONG span = std::max(1, bar.rangeMax - bar.rangeMin + 1);
    const LONG page = static_cast<LONG>(bar.page);
    const LONG track = std::max<LONG>(1, length - 2 * breadth);
    // The thumb takes the page's share of the track, but at least 8 pixels; without a page it is
    // as long as the bar is broad. A bar 134 long and 17 broad has a track of 100, so 20 units
    // with a page of 10 give 100 * 10 / 20 = 50.
    const LONG thumb = page ? std::max<LONG>(8, track * page / span) : breadth;
    // The last position is the one showing the final page, so the divisor is the range less the
    // page. In the same bar, position 5 gives 17 + 50 * 5 / 10 = 42, and position 10 gives 67,
    // where the thumb ends at 117, one breadth before the end.
    const LONG at = breadth + (track - thumb) * (bar.position - bar.rangeMin) / std::max<LONG>(1, span - std::max<LONG>(1, page));
    const RECT box = bar.vertical ? RECT{r.left, r.top + at, r.right, r.top + at + thumb}
                                  : RECT{r.left + at, r.top, r.left + at + thumb, r.bottom};
    fill(dc, box, COLOR_BTNFACE);
    frame(dc, box, COLOR_BTNSHADOW);
    frame(dc, r, COLOR_BTNSHADOW);
}

void drawScrollBar(const Window& bar, HDC dc, RECT r) {
    drawBar(dc, r, {(bar.style & SBS_VERT) != 0, bar.rangeMin, bar.rangeMax, bar.page, bar.position});
}

/// The scroll bar a list box with WS_VSCROLL shows at its right edge when
/// it holds more items than fit (the first item at the top); answers the
/// right edge left for the items.
LONG drawListScrollBar(const Window& list, HDC dc, RECT r, LONG row) {
    // The 2 stands for the frame's top and bottom lines. A list 102 high with rows of 16 shows 100
    // / 16 = 6 whole items, so the bar appears with the seventh.
    const LONG shown = std::max<LONG>(1, (r.bottom - r.top - 2) / row);
    if (!(list.style & WS_VSCROLL) || static_cast<LONG>(list.items.size()) <= shown)
        return r.right;
    const LONG left = std::max<LONG>(0, r.right - kScrollBarBreadth);
    drawBar(dc, {left, r.top, r.right, r.bottom},
            {true, 0, static_cast<int>(list.items.size()) - 1, static_cast<UINT>(shown), 0});
    return left;
}

// Also draws the open list of a combo box, where r.top lies below the field; rows are therefore
// counted from r.top and not from 0.
void drawList(const Window& list, HDC dc, RECT r) {
    fill(dc, r, list.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    frame(dc, r, COLOR_BTNSHADOW);
    const LONG row = itemHeight(dc);
    const LONG right = drawListScrollBar(list, dc, r, row);
    // A row is drawn when its top lies inside the list, even if its bottom does not.
    for (size_t i = 0; i < list.items.size() && r.top + 1 + static_cast<LONG>(i) * row < r.bottom; ++i) {
        const LONG top = r.top + 1 + static_cast<LONG>(i) * row;
        const RECT line{1, top, right - 1, top + row};
        const bool selected = isItemSelected(list, i);
        if (selected)
            fill(dc, line, COLOR_HIGHLIGHT);
        drawText(dc, list.items[i], {line.left + 2, line.top, line.right, line.bottom}, Align::left, list.enabled,
                 selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    }
}

/// A drop-down combo box's closed field: framed, with the button and its
/// arrow at the right; answers the part left of the button.
RECT drawComboField(const Window& combo, HDC dc, RECT r) {
    // The field is one text row plus 6 pixels, or the control's height where that is less, and the
    // button is a square of that height. With a row of 14 in a control 100 wide, the field is 20
    // high and the button runs from 80 to 100.
    const LONG height = std::min(r.bottom, itemHeight(dc) + 6);
    const RECT field{0, 0, r.right, height};
    fill(dc, field, combo.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    frame(dc, field, COLOR_BTNSHADOW);
    const RECT button{std::max<LONG>(0, r.right - height), 0, r.right, height};
    fill(dc, {button.left + 1, 1, button.right - 1, height - 1}, COLOR_BTNFACE);
    const LONG cx = (button.left + button.right) / 2, cy = height / 2;
    const POINT arrow[] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
    SelectObject(dc, GetStockObject(combo.enabled ? BLACK_BRUSH : GRAY_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    // The stock pen and brush go back because the DC is used further: drawOwnerDrawnCombo hands it
    // to the owner next.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    return {0, 0, button.left, height};
}

void drawCombo(const Window& combo, HDC dc, RECT r) {
    const RECT field = drawComboField(combo, dc, r);
    drawText(dc, combo.text, {3, 0, field.right, field.bottom}, Align::left, combo.enabled, COLOR_WINDOWTEXT);
    if (combo.dropped)
        drawList(combo, dc, {0, field.bottom, r.right, r.bottom});
}

void drawUpDown(const Window& upDown, HDC dc, RECT r) {
    const bool horizontal = upDown.style & UDS_HORZ;
    // An odd pixel goes to the second half: a height of 21 splits into 10 and 11.
    const RECT first = horizontal ? RECT{0, 0, r.right / 2, r.bottom} : RECT{0, 0, r.right, r.bottom / 2};
    const RECT second = horizontal ? RECT{r.right / 2, 0, r.right, r.bottom} : RECT{0, r.bottom / 2, r.right, r.bottom};
    for (const RECT& half : {first, second}) {
        fill(dc, half, COLOR_BTNFACE);
        frame(dc, half, COLOR_BTNSHADOW);
    }
    SelectObject(dc, GetStockObject(upDown.enabled ? BLACK_BRUSH : GRAY_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    const LONG cx = r.right / 2, q = r.bottom / 4;
    const POINT up[] = {{cx - 3, q + 2}, {cx + 4, q + 2}, {cx, q - 2}};
    const POINT down[] = {{cx - 3, 3 * q - 1}, {cx + 4, 3 * q - 1}, {cx, 3 * q + 3}};
    Polygon(dc, up, 3);
    Polygon(dc, down, 3);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// Measures the text as drawText shows it, without the marks, so that wrapping agrees with the
// drawing.
LONG textWidth(HDC dc, const std::u16string& text) {
    const std::u16string shown = shownText(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    return extent.cx;
}

// The text broken into lines at its line breaks and, where a line is wider
// than `width`, between words; a single word wider than the line stays
// whole (and is cut when drawn).
std::vector<std::u16string> wrappedLines(HDC dc, const std::u16string& text, LONG width) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The `<=` lets an empty text, or the part after a final line break, give one empty line.
    // After the last paragraph `start` is text.size() + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string paragraph = text.substr(start, end - start);
        // Lines may end in "\r\n"; the '\r' would otherwise be measured and drawn.
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.pop_back();
        std::u16string line;
        size_t at = 0;
        // Words join the line while it fits: with room for "one two" but not for "one two six",
        // the text gives "one two" and "six". The test for an empty line keeps a word that is too
        // wide from pushing an empty line before it.
        while (at < paragraph.size()) {
            size_t next = paragraph.find(u' ', at);
            if (next == std::u16string::npos)
                next = paragraph.size();
            const std::u16string word = paragraph.substr(at, next - at);
            const std::u16string joined = line.empty() ? word : line + u' ' + word;
            if (!line.empty() && textWidth(dc, joined) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
            // Steps over one space. A second space in a row gives an empty word, which keeps the
            // gap inside a line, but spaces that begin a paragraph are dropped.
            at = next + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The bitmap a picture static names by its text ("#5" or "5").
HBITMAP namedBitmap(const Window& label) {
    std::u16string_view name = label.text;
    if (name.starts_with(u'#'))
        name.remove_prefix(1);
    unsigned id = 0;
    for (const char16_t c : name) {
        // Testing `id` before the multiplication keeps a long row of digits from overflowing: it
        // is at most 65535 there, so the result is at most 655359.
        if (c < u'0' || c > u'9' || id > 0xFFFF)
            return nullptr;
        id = id * 10 + static_cast<unsigned>(c - u'0');
    }
    // Refuses an empty name, a lone "#", and a number that its last digit took past 65535, such as
    // "65536", which the cast to WORD would cut to 0.
    if (name.empty() || id > 0xFFFF)
        return nullptr;
    return LoadBitmapW(label.instance, MAKEINTRESOURCEW(static_cast<WORD>(id)));
}

// An image set on the control wins over one named by its text. Just the bitmap loaded here is
// deleted at the end; the control's own image is left alone.
void drawPicture(const Window& label, HDC dc) {
    const HBITMAP loaded = label.image ? nullptr : namedBitmap(label);
    const HGDIOBJ bitmap = label.image ? label.image : loaded;
    BITMAP size{};
    if (bitmap && GetObjectW(bitmap, sizeof size, &size)) {
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
        // The bitmap leaves the memory DC first, since it cannot be deleted while it is selected
        // there.
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (loaded)
        DeleteObject(loaded);
}

void drawStatic(const Window& label, HDC dc, RECT r) {
    const DWORD kind = label.style & SS_TYPEMASK;
    if (kind == SS_BITMAP) {
        drawPicture(label, dc);
        return;
    }
    const Align align = kind == SS_CENTER ? Align::centre : kind == SS_RIGHT ? Align::right : Align::left;
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"X", 1, &extent);
    const LONG lineHeight = std::max<LONG>(1, extent.cy);
    // SS_LEFTNOWORDWRAP keeps the whole text as one line; the other kinds wrap at the control's
    // width.
    const std::vector<std::u16string> lines =
        kind == SS_LEFTNOWORDWRAP ? std::vector<std::u16string>{label.text} : wrappedLines(dc, label.text, r.right);
    for (size_t i = 0; i < lines.size() && static_cast<LONG>(i) * lineHeight < r.bottom; ++i) {
        const LONG top = static_cast<LONG>(i) * lineHeight;
        drawText(dc, lines[i], {0, top, r.right, std::min(r.bottom, top + lineHeight)}, align, label.enabled);
    }
}

UINT ownerDrawType(ControlClass kind) {
    switch (kind) {
    case ControlClass::listBox: return ODT_LISTBOX;
    case ControlClass::comboBox: return ODT_COMBOBOX;
    case ControlClass::staticText: return ODT_STATIC;
    default: return ODT_BUTTON;
    }
}

// The message is sent and not posted, so the owner's handler has returned before `draw` goes out
// of scope and the caller closes the DC.
void sendDrawItem(const Window& control, HDC dc, UINT itemID, RECT item, std::uintptr_t data, UINT state) {
    DRAWITEMSTRUCT draw{ownerDrawType(control.kind), control.id, itemID, ODA_DRAWENTIRE, state, control.handle, dc, item, data};
    SendMessageW(control.parent, WM_DRAWITEM, control.id, reinterpret_cast<LPARAM>(&draw));
}

/// Has the owner draw the items of a list in rows from the area's top.
void drawOwnerDrawnRows(const Window& list, HDC dc, RECT area, UINT state) {
    const LONG row = itemHeight(dc);
    for (size_t i = 0; i < list.items.size() && area.top + static_cast<LONG>(i) * row < area.bottom; ++i) {
        const UINT selected = isItemSelected(list, i) ? ODS_SELECTED : 0;
        const LONG top = area.top + static_cast<LONG>(i) * row;
        sendDrawItem(list, dc, static_cast<UINT>(i), {area.left, top, area.right, top + row},
                     static_cast<std::uintptr_t>(list.itemData[i]), state | selected);
    }
}

/// A drop-down combo box shows its field with the current item in it (the
/// whole field highlighted while it has the focus), and its list below
/// only while dropped.
void drawOwnerDrawnCombo(const Window& combo, HDC dc, RECT r, UINT state) {
    const RECT field = drawComboField(combo, dc, r);
    // An index past the items counts as no choice. The owner then gets item -1 with data 0, and
    // its handler has to expect that.
    const bool chosen = combo.selection >= 0 && static_cast<size_t>(combo.selection) < combo.items.size();
    const UINT focus = state & ODS_FOCUS ? ODS_SELECTED : 0;
    sendDrawItem(combo, dc, chosen ? static_cast<UINT>(combo.selection) : static_cast<UINT>(-1),
                 {2, 2, field.right, field.bottom - 2},
                 chosen ? static_cast<std::uintptr_t>(combo.itemData[static_cast<size_t>(combo.selection)]) : 0,
                 state | focus | ODS_COMBOBOXEDIT);
    if (!combo.dropped)
        return;
    const RECT list{0, field.bottom, r.right, r.bottom};
    fill(dc, list, COLOR_WINDOW);
    frame(dc, list, COLOR_BTNSHADOW);
    // Just the disabled flag passes on to the rows; focus was already shown in the field.
    drawOwnerDrawnRows(combo, dc, {1, list.top + 1, r.right - 1, r.bottom - 1}, state & ODS_DISABLED);
}

// Gathers the state flags, then splits the work: list and combo boxes go item by item, other
// controls as a single item 0 that covers the whole rectangle.
void drawOwnerDrawn(const Window& control, HDC dc, RECT r) {
    UINT state = control.enabled ? 0 : ODS_DISABLED;
    if (control.check == BST_CHECKED)
        state |= ODS_CHECKED;
    if (GetFocus() == control.handle)
        state |= ODS_FOCUS;
    switch (control.kind) {
    case ControlClass::listBox:
        drawOwnerDrawnRows(control, dc, {0, 0, drawListScrollBar(control, dc, r, itemHeight(dc)), r.bottom}, state);
        return;
    case ControlClass::comboBox:
        // CBS_DROPDOWNLIST contains the CBS_DROPDOWN bit, so this takes both drop-down kinds. A
        // simple combo box fills its whole rectangle with rows.
        if (control.style & CBS_DROPDOWN) {
            drawOwnerDrawnCombo(control, dc, r, state);
            return;
        }
        drawOwnerDrawnRows(control, dc, r, state);
        return;
    default: sendDrawItem(control, dc, 0, r, 0, state); return;
    }
}

void paintInto(const WindowPtr& window, const std::shared_ptr<RgbSurface>& surface, POINT origin);

// `origin` is the parent's corner on the surface, and the control's rect is relative to the
// parent: with an origin of 7,31 a control at 10,20 begins at 17,51.
void paintChild(const WindowPtr& control, const std::shared_ptr<RgbSurface>& surface, POINT origin) {
    const RECT area{origin.x + control->rect.left, origin.y + control->rect.top, origin.x + control->rect.right,
                    origin.y + control->rect.bottom};
    if (control->kind == ControlClass::dialog) {
        paintInto(control, surface, {area.left, area.top});
        return;
    }
    AreaDc dc(surface, area, control->font);
    const RECT r{0, 0, area.right - area.left, area.bottom - area.top};
    // Tested before the class, so the owner's drawing replaces the built-in one entirely.
    if (isOwnerDrawn(*control)) {
        drawOwnerDrawn(*control, dc.dc(), r);
        return;
    }
    switch (control->kind) {
    case ControlClass::button: drawButton(*control, dc.dc(), r); break;
    case ControlClass::edit:
        fill(dc.dc(), r, control->enabled ? COLOR_WINDOW : COLOR_BTNFACE);
        frame(dc.dc(), r, COLOR_BTNSHADOW);
        drawText(dc.dc(), control->text, {3, 0, r.right - 2, r.bottom}, Align::left, control->enabled, COLOR_WINDOWTEXT);
        break;
    case ControlClass::staticText: drawStatic(*control, dc.dc(), r); break;
    case ControlClass::listBox: drawList(*control, dc.dc(), r); break;
    case ControlClass::comboBox: drawCombo(*control, dc.dc(), r); break;
    case ControlClass::scrollBar: drawScrollBar(*control, dc.dc(), r); break;
    case ControlClass::upDown: drawUpDown(*control, dc.dc(), r); break;
    case ControlClass::dialog: break;
    }
}

// Does not look at the window's own visible flag, just at its children's, so a hidden window can
// still be painted when asked for directly.
void paintInto(const WindowPtr& window, const std::shared_ptr<RgbSurface>& surface, POINT origin) {
    {
        AreaDc dc(surface, {origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                            origin.y + window->rect.bottom - window->rect.top},
                  window->font);
        fill(dc.dc(), {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top}, COLOR_BTNFACE);
    }
    // A dropped combo box's list lies over the controls below it.
    std::vector<WindowPtr> shown;
    // The controls are collected first, so the painting loop does not walk `children` while an
    // owner's WM_DRAWITEM handler may be changing it.
    for (HWND child : window->children)
        if (const WindowPtr control = findWindowObject(child); control && control->visible)
            shown.push_back(control);
    // Stable, so the controls keep their order apart from the dropped ones moving to the end.
    std::stable_partition(shown.begin(), shown.end(), [](const WindowPtr& control) { return !control->dropped; });
    for (const WindowPtr& control : shown)
        paintChild(control, surface, origin);
}

}  // namespace

std::unique_ptr<RgbSurface> paintWindow(HWND window) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return nullptr;
    // The painting goes into the top window's own surface, so that what an
    // owner draws through GetDC while it is asked to draw lands in the
    // same picture.
    const WindowArea area = windowArea(window);
    paintInto(object, area.surface, {area.rect.left, area.rect.top});
    // Cuts the window to the surface: one from -5 to 95 on a surface 80 wide gives 0 to 80. A
    // window wholly outside gives an empty or reversed range, so nothing is copied, and the floor
    // of 1 keeps the picture's size valid.
    const RECT r{std::max<LONG>(area.rect.left, 0), std::max<LONG>(area.rect.top, 0),
                 std::min(area.rect.right, area.surface->width), std::min(area.rect.bottom, area.surface->height)};
    auto picture = std::make_unique<RgbSurface>(std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            picture->at(x - r.left, y - r.top) = area.surface->at(x, y);
    return picture;
}

// Draws straight into the top window's surface without repainting the background first. An unknown
// window, or one that is not owner-drawn, is left alone.
void redrawOwnerDrawn(HWND control) {
    const WindowPtr object = findWindowObject(control);
    if (!object || !isOwnerDrawn(*object))
        return;
    const WindowArea area = windowArea(control);
    AreaDc dc(area.surface, area.rect, object->font);
    drawOwnerDrawn(*object, dc.dc(), {0, 0, area.rect.right - area.rect.left, area.rect.bottom - area.rect.top});
}
