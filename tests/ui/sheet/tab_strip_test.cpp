/*
 * Checks a tab strip bound to a control of an open page: adding, removing and stepping through
 * tabs, their rectangles, hit testing and drawing. The strip takes its window from bind, so SetUp
 * has to open the page first. Repaints are observed through the control's invalidation count, and
 * clicks are imitated by placing the pointer and calling hitTest.
 */
#include "ui/sheet/tab_strip.h"

#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"

#include <string>

namespace {

// The strip drawn in the Basics page's owner-drawn preview button.
class TabStripTest : public LibraryPageTest {
protected:
    void SetUp() override {
        LibraryPageTest::SetUp();
        ASSERT_NE(open(buildBasicsPage), nullptr);
        fStrip.bind(fPage->window(), kControl);
    }
    RECT tab(SHORT index) {
        RECT r{};
        fStrip.tabRect(index, r);
        return r;
    }
    /// Puts the mouse pointer over a point of the control.
    void pointAt(LONG x, LONG y) {
        // Converting the screen's origin gives the control's position with its sign reversed, so
        // subtracting it turns client into screen coordinates. For a control at (100, 50), origin
        // is (-100, -50) and the point (3, 3) becomes (103, 53).
        POINT origin{0, 0};
        ScreenToClient(item(kControl), &origin);
        SetCursorPos(x - origin.x, y - origin.y);
    }

    static constexpr WORD kControl = 1070;
    GTabStrip fStrip;
};

TEST_F(TabStripTest, HoldsAtMostFiveTabs) {
    for (SHORT i = 0; i < 5; ++i)
        EXPECT_EQ(fStrip.addTab(u"Tab " + std::u16string(1, static_cast<char16_t>(u'0' + i))), i);
    const RECT last = tab(4);
    // A full strip answers the index of its last tab, not an error, so only count() shows that
    // nothing was added.
    EXPECT_EQ(fStrip.addTab(u"Sixth"), 4);
    EXPECT_EQ(fStrip.count(), 5);
    const RECT after = tab(4);
    EXPECT_EQ(after.right - after.left, last.right - last.left) << "the fifth tab is untouched";
}

TEST_F(TabStripTest, RemovingTheSelectedTabSelectsTheFirst) {
    for (const char16_t* label : {u"All Pages", u"First Page", u"Other Pages"})
        fStrip.addTab(label);
    fStrip.select(2);
    fStrip.removeTab(1);
    EXPECT_EQ(fStrip.selected(), 2) << "another tab's removal keeps the selection";
    fStrip.select(1);
    fStrip.removeTab(1);
    EXPECT_EQ(fStrip.selected(), 0);
    EXPECT_EQ(fStrip.count(), 1);
    fStrip.removeTab(0);
    // The strip is already empty, and the count must not fall below 0.
    fStrip.removeTab(0);
    EXPECT_EQ(fStrip.count(), 0);
}

TEST_F(TabStripTest, StepsStopAtEitherEndWithoutRepainting) {
    fStrip.addTab(u"All Pages");
    fStrip.addTab(u"Other Pages");
    // Opening the page and adding tabs may already have invalidated the control, so only the
    // difference from this count matters.
    const int paints = invalidationCount(item(kControl));
    EXPECT_EQ(fStrip.selectPrevious(), 0);
    EXPECT_EQ(invalidationCount(item(kControl)), paints);
    EXPECT_EQ(fStrip.selectNext(), 1);
    EXPECT_EQ(invalidationCount(item(kControl)), paints + 1);
    EXPECT_EQ(fStrip.selectNext(), 1);
    EXPECT_EQ(invalidationCount(item(kControl)), paints + 1);
}

TEST_F(TabStripTest, SelectedTabStandsOutAndShortLabelsKeepAWidth) {
    fStrip.addTab(u"A");
    fStrip.addTab(u"B");
    const RECT selected = tab(0);
    const RECT other = tab(1);
    EXPECT_EQ(selected.left, 0);
    // 42 is the least width, and the selected tab grows by 2 on each side. It spans 0 to 46 while
    // its neighbour starts at 44, so the two overlap by 2.
    EXPECT_EQ(selected.right - selected.left, 42 + 4);
    EXPECT_EQ(other.left, 2 + 42);
    EXPECT_EQ(other.right - other.left, 42);
    EXPECT_EQ(other.top - selected.top, 2);
    EXPECT_EQ(selected.bottom, other.bottom);
    EXPECT_GT(selected.bottom, 2);
}

TEST_F(TabStripTest, ClickSelectsTheTabUnderThePointer) {
    fStrip.addTab(u"All Pages");
    fStrip.addTab(u"Other Pages");
    const RECT second = tab(1);
    pointAt(second.left + 3, second.top + 3);
    EXPECT_EQ(fStrip.hitTest(), 1);
    // This point is 50 pixels past the last tab. The answer is still 1 because the first hitTest
    // also selected that tab.
    pointAt(second.right + 50, second.top + 3);
    EXPECT_EQ(fStrip.hitTest(), 1) << "outside every tab the selection stays";
}

TEST_F(TabStripTest, LongLabelsAndEmptyStripsDrawWithoutFault) {
    for (const int tabs : {0, 1, 5}) {
        SCOPED_TRACE(tabs);
        fStrip.bind(fPage->window(), kControl);
        for (int i = 0; i < tabs; ++i)
            fStrip.addTab(std::u16string(300, u'W'));
        const HWND control = item(kControl);
        DRAWITEMSTRUCT draw{};
        draw.hwndItem = control;
        draw.hDC = GetDC(control);
        GetClientRect(control, &draw.rcItem);
        // The focus state is set so that the focus drawing runs too, even with no tabs.
        draw.itemState = ODS_FOCUS;
        fStrip.drawItem(draw, 1);
        fStrip.drawItem(draw, 0);
        ReleaseDC(control, draw.hDC);
    }
}

}  // namespace
