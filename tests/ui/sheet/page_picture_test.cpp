/*
 * Paints the test page into pictures and compares them pixel by pixel as the tray group is hidden,
 * disabled or made read-only. The page must be open before paint() or trayGroup() is used, since
 * both work on its window. The group's rectangles tell the comparison which changes are allowed,
 * and everything outside them must stay the same.
 */
#include "platform/gdi/system_colors.h"
#include "platform/png/png_image.h"
#include "platform/user/painter.h"
#include "platform/user/window_calls.h"
#include "tests/support/kept_picture.h"
#include "tests/support/png_compare.h"
#include "tests/support/test_page.h"

#include <functional>

namespace {

// The page as a person sees it, before and after the tray group changes
// state: only the group's own controls may change, pixel for pixel.
class PagePicture : public TestPageTest {
protected:
    // Answers the picture as PNG bytes. EXPECT_NE does not end the function, so a missing picture
    // needs its own return before it is dereferenced.
    std::vector<BYTE> paint(const std::string& name) {
        const std::unique_ptr<RgbSurface> picture = paintWindow(fPage->window());
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return {};
        // Kept for a person to look at.
        writePng(*picture, keptPicturePath("test-page-" + name));
        return encodePng(*picture);
    }
    // Takes dialog units and answers pixels. The right and bottom edges are summed before the
    // mapping because MapDialogRect converts the coordinates of edges, not a width and height.
    RECT placed(LONG x, LONG y, LONG cx, LONG cy) const {
        RECT r{x, y, x + cx, y + cy};
        MapDialogRect(fPage->window(), &r);
        return r;
    }
    /// Where the tray group's combo box and label are.
    std::vector<RECT> trayGroup() const { return {placed(60, 28, 80, 14), placed(10, 30, 50, 10)}; }
};

TEST_F(PagePicture, StateChangesOnlyTheGroupsControls) {
    struct Case {
        const char* name;
        std::function<void(GWrapper&)> act;
        bool changes;
    };
    // State 2 hides the group, 1 disables it and 0 shows it. Hiding and then showing must bring
    // back the same pixels, so that case expects no change.
    const Case cases[] = {
        {"hidden", [](GWrapper& b) { b.setState(2); }, true},
        {"disabled", [](GWrapper& b) { b.setState(1); }, true},
        {"hidden-then-shown", [](GWrapper& b) {
             b.setState(2);
             b.setState(0);
         }, false},
        // The sheet becomes read-only; only the group attached afresh shows
        // it.
        {"read-only", [&](GWrapper& b) {
             fRecord->accessFlags = 1;
             b.attach(b.window());
             b.update(0);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before the page opens, so the first picture shows a writable sheet whichever case
        // ran before.
        fRecord->accessFlags = 0;
        ASSERT_NE(fPage->open(), nullptr);
        const std::vector<BYTE> before = paint(std::string(c.name) + "-before");
        c.act(fPage->binder(1));
        const std::vector<BYTE> after = paint(c.name);
        const std::vector<RECT> group = trayGroup();
        const PictureDifference difference = comparePngs(before, after, group);
        // The counts below mean something only if the two pictures could be compared at all.
        ASSERT_TRUE(difference.comparable);
        EXPECT_EQ(difference.outside, 0u) << difference.describe();
        EXPECT_EQ(difference.differing > 0, c.changes) << difference.describe();
        // The next case opens the page afresh, so no state carries over from this one.
        DestroyWindow(fPage->window());
    }
}

TEST_F(PagePicture, HiddenGroupLeavesTheFaceAndADisabledOneIsGreyed) {
    ASSERT_NE(fPage->open(), nullptr);
    const std::vector<BYTE> shown = paint("shown");
    fPage->binder(1).setState(1);
    const std::vector<BYTE> disabled = paint("disabled-only");
    fPage->binder(1).setState(2);
    const std::vector<BYTE> hidden = paint("hidden-only");
    const std::optional<RgbSurface> blank = decodePng(hidden);
    ASSERT_TRUE(blank);
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds blue in its high byte and red in its low one, the surface the reverse, so
    // the two are swapped: 0xC8D0D4 becomes 0xD4D0C8.
    const DWORD faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    size_t notFace = 0;
    for (const RECT& r : trayGroup()) {
        // Looks at no more than the top 20 pixel rows of each rectangle.
        const RECT combo{r.left, r.top, r.right, std::min(r.bottom, r.top + 20)};
        for (LONG y = combo.top; y < combo.bottom; ++y)
            for (LONG x = combo.left; x < combo.right; ++x)
                notFace += blank->at(x, y) != faceRgb;
    }
    EXPECT_EQ(notFace, 0u) << "a hidden group leaves the button face";
    // Compares the two pictures taken before the group was hidden.
    const PictureDifference greyed = comparePngs(shown, disabled, trayGroup());
    EXPECT_GT(greyed.differing, 0u);
    EXPECT_EQ(greyed.outside, 0u) << greyed.describe();
}

}  // namespace
