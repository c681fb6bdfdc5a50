// The owner-drawn strip of page tabs (All Pages, First Page, Other Pages)
// shown in a button control: at most five tabs, one selected, which sits
// 2 pixels taller and 4 wider than the others. The strip measures and
// paints itself in the stock GUI font; it borrows the dialog window.
#pragma once

#include "platform/user/window_messages.h"

#include <array>
#include <string>

class GTabStrip {
public:
    static constexpr int kMaxTabs = 5;
    /// No tab is narrower, so a short label still makes a tab to click.
    static constexpr SHORT kMinTabWidth = 42;

    GTabStrip() = default;

    /// Binds to the control of the dialog, drops every tab, selects tab 0
    /// and takes the control's client rectangle.
    void bind(HWND dialog, WORD controlId);
    /// Appends a tab; answers its index, or 4 when the strip was full and
    /// nothing was added.
    SHORT addTab(const std::u16string& label);
    /// Removes the tab; the ones behind it move down. Removing the selected
    /// tab selects tab 0. An index past the tabs does nothing.
    void removeTab(SHORT index);
    void setLabel(SHORT index, const std::u16string& label);
    SHORT count() const { return fCount; }
    SHORT selected() const { return fSelected; }
    /// Sets the selection; it neither checks the index nor repaints.
    void select(SHORT index) { fSelected = index; }
    /// Selects the tab under the cursor, if any; answers the selection.
    SHORT hitTest();
    /// One step toward the last (first) tab, without wrapping; repaints
    /// only when the selection moved. Answers the selection.
    SHORT selectNext();
    SHORT selectPrevious();

    /// The tab's rectangle in the control's client coordinates.
    void tabRect(SHORT index, RECT& out);
    /// The label's width plus four blanks, at least kMinTabWidth.
    SHORT measureTab(const std::u16string& label);
    void drawTab(HDC dc, SHORT index, int focus);
    void drawStrip(HDC dc, const RECT& item, int focus);
    /// The strip (isStrip) or the raised frame of the page under it.
    void drawItem(const DRAWITEMSTRUCT& item, int isStrip);

private:
    /// Height of "Ag" in the GUI font on the control's DC.
    LONG textHeight();

    HWND fWindow = nullptr;  // borrowed: the dialog
    RECT fArea{};
    WORD fControlId = 0;
    SHORT fCount = 0;
    SHORT fSelected = 0;
    std::array<std::u16string, kMaxTabs> fLabels;
    std::array<SHORT, kMaxTabs> fWidths{};
};
