/*
 * Measures, selects and paints a row of page tabs inside an owner-drawn control, and the raised
 * page frame below it. Binding comes first, because measuring a label needs the control's DC.
 * Widths are measured when a label is set and cached; tab rectangles are summed from them on
 * demand, so hit testing and painting start from the same geometry. The selected index shapes
 * both. A strip paint draws the page edge first, then the tabs.
 */
#include "ui/sheet/tab_strip.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/bitmap_drawing.h"

#include <algorithm>

namespace {

SIZE textExtent(HDC dc, const std::u16string& text) {
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent;
}

/// A DC of the control with the GUI font selected, given back on leaving.
class GuiFontDC {
public:
    explicit GuiFontDC(HWND control) : fControl(control), fDC(GetDC(control)) {
        fOldFont = SelectObject(fDC, GetStockObject(DEFAULT_GUI_FONT));
    }
    // The old font goes back in before the DC is released. Copies are barred because two owners
    // would release one DC twice.
    ~GuiFontDC() {
        SelectObject(fDC, fOldFont);
        ReleaseDC(fControl, fDC);
    }
    GuiFontDC(const GuiFontDC&) = delete;
    GuiFontDC& operator=(const GuiFontDC&) = delete;
    HDC dc() const { return fDC; }

private:
    HWND fControl;
    HDC fDC;
    HGDIOBJ fOldFont;
};

// LineTo leaves out its end point, so a path stops one pixel short of its last point. The list
// must hold at least one point.
void line(HDC dc, std::initializer_list<POINT> points) {
    const POINT* first = points.begin();
    MoveToEx(dc, first->x, first->y, nullptr);
    for (const POINT* p = first + 1; p != points.end(); ++p)
        LineTo(dc, p->x, p->y);
}

/// The three pens of a raised edge, selected in turn and deleted together.
struct EdgePens {
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    // The stock black pen belongs to the system and is not deleted. The other two must no longer
    // be selected here, so users select the old pen back first.
    ~EdgePens() {
        DeleteObject(shadow);
        DeleteObject(highlight);
    }
};

}  // namespace

void GTabStrip::bind(HWND dialog, WORD controlId) {
    fWindow = dialog;
    fControlId = controlId;
    fCount = 0;
    fSelected = 0;
    GetClientRect(GetDlgItem(dialog, controlId), &fArea);
}

SHORT GTabStrip::addTab(const std::u16string& label) {
    if (fCount >= kMaxTabs)
        return kMaxTabs - 1;
    fLabels[static_cast<size_t>(fCount)] = label;
    fWidths[static_cast<size_t>(fCount)] = measureTab(label);
    return fCount++;
}

void GTabStrip::removeTab(SHORT index) {
    if (index < 0 || index >= fCount)
        return;
    // Labels and widths are parallel arrays and must shift together.
    for (SHORT i = index; i + 1 < fCount; ++i) {
        fLabels[static_cast<size_t>(i)] = fLabels[static_cast<size_t>(i) + 1];
        fWidths[static_cast<size_t>(i)] = fWidths[static_cast<size_t>(i) + 1];
    }
    --fCount;
    if (index == fSelected)
        fSelected = 0;
}

void GTabStrip::setLabel(SHORT index, const std::u16string& label) {
    if (index < 0 || index >= kMaxTabs)
        return;
    fLabels[static_cast<size_t>(index)] = label;
    fWidths[static_cast<size_t>(index)] = measureTab(label);
}

SHORT GTabStrip::hitTest() {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(GetDlgItem(fWindow, fControlId), &point);
    // The selected tab overlaps its neighbours by 2 pixels; there the lower index wins, because
    // the loop stops at the first hit. Nothing is invalidated here, unlike in the two stepping
    // methods.
    for (SHORT i = 0; i < fCount; ++i) {
        RECT tab{};
        tabRect(i, tab);
        if (point.x >= tab.left && point.x < tab.right && point.y >= tab.top && point.y < tab.bottom) {
            fSelected = i;
            break;
        }
    }
    return fSelected;
}

SHORT GTabStrip::selectNext() {
    if (fSelected < fCount - 1) {
        ++fSelected;
        InvalidateRect(GetDlgItem(fWindow, fControlId), nullptr, FALSE);
    }
    return fSelected;
}

SHORT GTabStrip::selectPrevious() {
    if (fSelected > 0) {
        --fSelected;
        InvalidateRect(GetDlgItem(fWindow, fControlId), nullptr, FALSE);
    }
    return fSelected;
}

LONG GTabStrip::textHeight() {
    const GuiFontDC font(GetDlgItem(fWindow, fControlId));
    return textExtent(font.dc(), u"Ag").cy;
}

void GTabStrip::tabRect(SHORT index, RECT& out) {
    const bool selected = index == fSelected;
    // With widths 50 and 60 and tab 0 selected, tab 0 spans 0 to 54 and tab 1 spans 52 to 112;
    // with tab 1 selected they span 2 to 52 and 50 to 114. A text height of 13 gives the bottom 13
    // * 3 / 2 + 2 = 21, whichever tab is asked for.
    LONG left = selected ? 0 : 2;
    for (SHORT i = 0; i < index && i < kMaxTabs; ++i)
        left += fWidths[static_cast<size_t>(i)];
    const LONG width = index >= 0 && index < kMaxTabs ? fWidths[static_cast<size_t>(index)] : 0;
    out = {left, selected ? 0 : 2, left + width + (selected ? 4 : 0), textHeight() * 3 / 2 + 2};
}

SHORT GTabStrip::measureTab(const std::u16string& label) {
    const GuiFontDC font(GetDlgItem(fWindow, fControlId));
    const LONG width = textExtent(font.dc(), label).cx + textExtent(font.dc(), u"    ").cx;
    // A 20 pixel label with 12 pixels of blanks gives 32 and is raised to 42; the upper bound
    // keeps the cast to SHORT from overflowing.
    return static_cast<SHORT>(std::clamp<LONG>(width, kMinTabWidth, 0x7FFF));
}

// A label wider than its tab loses characters from its end: tabs never wrap.
void GTabStrip::drawTab(HDC dc, SHORT index, int focus) {
    if (index < 0 || index >= fCount)
        return;
    const bool selected = index == fSelected;
    RECT r{};
    tabRect(index, r);
    r.right = std::min(r.right, fArea.right - (selected ? 0 : 2));
    fillButtonFace(dc, r);
    const EdgePens pens;
    const HGDIOBJ oldPen = SelectObject(dc, pens.shadow);
    line(dc, {{r.right - 2, r.top + 2}, {r.right - 2, r.bottom}});
    SelectObject(dc, pens.black);
    line(dc, {{r.right - 2, r.top + 1}, {r.right - 1, r.top + 2}, {r.right - 1, r.bottom}});
    SelectObject(dc, pens.highlight);
    line(dc, {{r.left, r.bottom - 1}, {r.left, r.top + 2}, {r.left + 2, r.top}, {r.right - 2, r.top}});
    // The selected tab goes without this bottom line, so that it looks open toward the page below
    // it.
    if (!selected)
        line(dc, {{r.left, r.bottom - 1}, {r.right, r.bottom - 1}});
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    std::u16string label = fLabels[static_cast<size_t>(index)];
    const LONG room = r.right - r.left - 6;
    while (!label.empty() && textExtent(dc, label).cx > room)
        label.pop_back();
    const LONG x = r.left + (r.right - r.left - textExtent(dc, label).cx) / 2;
    ExtTextOutW(dc, x, r.top + 3, 0, nullptr, label.c_str(), static_cast<UINT>(label.size()), nullptr);
    if (focus) {
        const RECT focusRect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
        DrawFocusRect(dc, &focusRect);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
}

void GTabStrip::drawStrip(HDC dc, const RECT& item, int focus) {
    const LONG w = item.right - item.left;
    const LONG h = item.bottom - item.top;
    RECT first{};
    tabRect(0, first);
    // Every tab has the same bottom, so tab 0 gives the row of the page's top edge whichever tab
    // is selected.
    const LONG y = first.bottom - 1;
    fillButtonFace(dc, RECT{0, 0, w, y + 1});
    const EdgePens pens;
    const HGDIOBJ oldPen = SelectObject(dc, pens.shadow);
    line(dc, {{w - 2, y + 1}, {w - 2, h}});
    SelectObject(dc, pens.black);
    line(dc, {{w - 1, y}, {w - 1, h}});
    SelectObject(dc, pens.highlight);
    line(dc, {{0, h}, {0, y}, {w - 1, y}});
    SelectObject(dc, oldPen);
    // The selected tab overlaps its neighbours, so it is painted after them to lie on top; it
    // alone can get the focus rectangle.
    for (SHORT i = 0; i < fCount; ++i)
        if (i != fSelected)
            drawTab(dc, i, 0);
    drawTab(dc, fSelected, focus);
}

void GTabStrip::drawItem(const DRAWITEMSTRUCT& item, int isStrip) {
    SetMapMode(item.hDC, MM_TEXT);
    if (isStrip) {
        drawStrip(item.hDC, item.rcItem, (item.itemState & ODS_FOCUS) ? 1 : 0);
        return;
    }
    const LONG w = item.rcItem.right - item.rcItem.left;
    const LONG h = item.rcItem.bottom - item.rcItem.top;
    const EdgePens pens;
    const HGDIOBJ oldPen = SelectObject(item.hDC, pens.shadow);
    line(item.hDC, {{w - 2, 0}, {w - 2, h - 2}, {0, h - 2}});
    SelectObject(item.hDC, pens.black);
    // The extra point paints the corner pixel (0, h - 1), which the line ending there leaves out.
    // The highlight path turns back to (0, 1) to paint (0, 0) in the same way.
    line(item.hDC, {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {1, h - 1}});
    SelectObject(item.hDC, pens.highlight);
    line(item.hDC, {{0, h - 2}, {0, 0}, {0, 1}});
    SelectObject(item.hDC, oldPen);
}
