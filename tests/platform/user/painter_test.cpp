/*
 * Paints a dialog into a picture with paintWindow and checks the result pixel by pixel. The
 * fixture creates a fresh dialog for each test, and its procedure draws the owner-drawn controls
 * and notes the requests in globals that SetUp clears. Tests name an area in dialog units, turn it
 * into pixels and count the colours in it. A picture is a snapshot, so a change to a control shows
 * only in one painted afterwards.
 */
#include "platform/user/painter.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "tests/platform/user/ui_fixture.h"

#include <vector>

namespace {

// Surface colours read 0xRRGGBB, while RGB() puts red in the low byte: RGB(255, 0, 0) is 0x0000FF
// as a number but appears in the picture as kRed. Greys are the same either way.
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kFace = 0xF0F0F0;

// Counts the draw requests for button 70 only.
int gDrawItems = 0;
/// What the owner of combo box 30 was asked to draw, in order.
std::vector<DRAWITEMSTRUCT> gComboItems;

// Serves three controls in different ways: 70 is filled red through the DC that comes with the
// message, 71 blue through a DC of its own, and requests for 30 are only recorded.
INT_PTR ownerDrawingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == 71) {
            // Drawn through the control's own DC, as a bitmap binder does.
            const HWND control = GetDlgItem(dialog, 71);
            const HDC dc = GetDC(control);
            // The control's DC has its origin at the control's corner, so this oversized rectangle
            // covers all of it and the DC cuts off the rest.
            const RECT all{0, 0, 500, 500};
            const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(dc, &all, blue);
            DeleteObject(blue);
            ReleaseDC(control, dc);
        }
        // The structure is copied because lParam points to it only while the message is being
        // handled.
        if (draw->CtlID == 30)
            gComboItems.push_back(*draw);
        if (draw->CtlID == 70) {
            ++gDrawItems;
            // Deliberately larger than the item: the DC's clip keeps it in.
            const RECT all{-50, -50, 500, 500};
            const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(draw->hDC, &all, red);
            DeleteObject(red);
        }
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class Painter : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Cleared before the dialog is created, so that no request from an earlier test is
        // counted.
        gDrawItems = 0;
        gComboItems.clear();
        fDialog = CreateDialogParamW(fModule, MAKEINTRESOURCEW(100), nullptr, ownerDrawingProc, 0);
        ASSERT_NE(fDialog, nullptr);
    }
    // Takes a corner and a size in dialog units and lets the dialog scale them, so expectations
    // follow its font. For example, (10, 120, 40, 14) becomes the corners (10, 120) and (50, 134)
    // before mapping.
    RECT pixels(LONG x, LONG y, LONG cx, LONG cy) const {
        RECT r{x, y, x + cx, y + cy};
        MapDialogRect(fDialog, &r);
        return r;
    }
    /// Where the picture static shows the resource's swatch, which holds
    /// one pixel of each primary colour.
    RECT swatch() const { return pixels(190, 30, 8, 8); }
    // Counts the pixels that have the colour when equal is true, and those that differ from it
    // when false. With kFace and false, 0 therefore means an empty area. The right and bottom
    // edges are not included.
    static int count(const RgbSurface& s, RECT r, DWORD colour, bool equal) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += (s.at(x, y) == colour) == equal;
        return n;
    }
    HWND fDialog = nullptr;
};

TEST_F(Painter, CheckMarkShowsOnlyWhenChecked) {
    const RECT box = pixels(10, 10, 80, 12);
    // Only a strip at the left end of the control is examined, from 2 up to 11 pixels in.
    const RECT markArea{box.left + 2, box.top, box.left + 11, box.bottom};
    const auto dark = [&](const RgbSurface& s) {
        int n = 0;
        for (LONG y = markArea.top; y < markArea.bottom; ++y)
            for (LONG x = markArea.left; x < markArea.right; ++x)
                n += (s.at(x, y) & 0xFF) < 0x40;
        return n;
    };
    const auto unchecked = paintWindow(fDialog);
    ASSERT_TRUE(unchecked);
    CheckDlgButton(fDialog, 10, BST_CHECKED);
    const auto checked = paintWindow(fDialog);
    // The zero before checking is what makes the second count meaningful: the dark pixels can only
    // come from the mark.
    EXPECT_EQ(dark(*unchecked), 0);
    EXPECT_GT(dark(*checked), 6);
}

TEST_F(Painter, HiddenControlLeavesTheFaceAndShownOneDraws) {
    const auto picture = paintWindow(fDialog);
    ASSERT_TRUE(picture);
    const RECT hidden = pixels(10, 84, 60, 10);
    EXPECT_EQ(count(*picture, hidden, kFace, false), 0);
    const RECT label = pixels(10, 70, 60, 10);
    EXPECT_GT(count(*picture, label, kFace, false), 5);
    // The label has just been seen to draw, so an empty area in the next picture is due to hiding
    // it.
    ShowWindow(GetDlgItem(fDialog, 60), SW_HIDE);
    EXPECT_EQ(count(*paintWindow(fDialog), label, kFace, false), 0);
}

TEST_F(Painter, OwnerDrawingLandsInTheControlsRectangleOnly) {
    const auto picture = paintWindow(fDialog);
    ASSERT_TRUE(picture);
    EXPECT_EQ(gDrawItems, 1);
    const RECT item = pixels(10, 120, 40, 14);
    const LONG area = (item.right - item.left) * (item.bottom - item.top);
    EXPECT_EQ(count(*picture, item, kRed, true), area);
    // The red pixels of the whole picture, less those of the swatch, must equal the button's area.
    // The fill ran from -50 to 500, so anything that escaped the clip would raise this count.
    EXPECT_EQ(count(*picture, {0, 0, picture->width, picture->height}, kRed, true) - count(*picture, swatch(), kRed, true),
              area);
}

TEST_F(Painter, DrawingThroughTheControlsOwnDcShowsInThePicture) {
    const auto picture = paintWindow(fDialog);
    ASSERT_TRUE(picture);
    const RECT item = pixels(60, 120, 30, 14);
    const LONG area = (item.right - item.left) * (item.bottom - item.top);
    // Blue must fill the control although it was not drawn through the message's DC.
    EXPECT_EQ(count(*picture, item, 0x0000FF, true), area);
    EXPECT_EQ(count(*picture, {0, 0, picture->width, picture->height}, 0x0000FF, true) -
                  count(*picture, swatch(), 0x0000FF, true),
              area);
}

TEST_F(Painter, ClickingAnOwnerDrawnButtonHasItDrawnBeforeTheClick) {
    EXPECT_TRUE(clickControl(GetDlgItem(fDialog, 70)));
    // This test paints no picture, so the one request does not come from paintWindow.
    EXPECT_EQ(gDrawItems, 1);
}

// An owner-drawn drop-down list closed: its owner draws the current item
// once, in the field left of the button; dropped, each item in a row below
// the field as well, the current one selected.
TEST_F(Painter, AnOwnerDrawnComboDrawsItsCurrentItemInItsFieldAndItsListOnlyWhileDropped) {
    const HWND combo = GetDlgItem(fDialog, 30);
    SetWindowLongPtrW(combo, GWL_STYLE, 0x50210013);
    for (const WCHAR* name : {u"One", u"Two", u"Three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // A value of its own on item 1 shows that the request carries the data of the item it names.
    SendMessageW(combo, CB_SETITEMDATA, 1, 22);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(paintWindow(fDialog));
    ASSERT_EQ(gComboItems.size(), 1u);
    const DRAWITEMSTRUCT field = gComboItems[0];
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, 22u);
    // Only these two bits are compared: the closed field must be marked as the edit part and not
    // as selected.
    EXPECT_EQ(field.itemState & (ODS_COMBOBOXEDIT | ODS_SELECTED), ODS_COMBOBOXEDIT);
    const RECT whole = pixels(100, 30, 80, 60);
    EXPECT_GT(field.rcItem.top, 0);
    // Item rectangles count from the control's own corner, so they are compared with its height
    // and width, not with its place in the dialog.
    EXPECT_LT(field.rcItem.bottom, (whole.bottom - whole.top) / 3) << "the field only";
    EXPECT_LT(field.rcItem.right, whole.right - whole.left - 8) << "left of the button";

    gComboItems.clear();
    EXPECT_EQ(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    ASSERT_TRUE(paintWindow(fDialog));
    // One request for the field comes first, then one for each of the three items, so row i is at
    // index i + 1.
    ASSERT_EQ(gComboItems.size(), 4u);
    EXPECT_EQ(gComboItems[0].itemState & ODS_COMBOBOXEDIT, ODS_COMBOBOXEDIT);
    for (UINT i = 0; i < 3; ++i) {
        const DRAWITEMSTRUCT& row = gComboItems[i + 1];
        EXPECT_EQ(row.itemID, i);
        EXPECT_EQ(row.itemState & ODS_COMBOBOXEDIT, 0u);
        EXPECT_EQ((row.itemState & ODS_SELECTED) != 0, i == 1);
        // A row may start exactly where the field ends, but not above that.
        EXPECT_GE(row.rcItem.top, field.rcItem.bottom);
    }
}

TEST_F(Painter, PictureStaticShowsItsBitmapOrTheImageSetOnIt) {
    const RECT picture = pixels(190, 30, 8, 8);
    const auto named = paintWindow(fDialog);
    // The resource's 4 x 3 swatch at the control's corner: red, green, blue, white.
    EXPECT_EQ(named->at(picture.left, picture.top), 0xFF0000u);
    EXPECT_EQ(named->at(picture.left + 2, picture.top), 0x0000FFu);
    EXPECT_EQ(named->at(picture.left + 3, picture.top + 2), 0x808000u);
    // Column 4 is the first one past the 4-pixel-wide swatch; the face there shows that the bitmap
    // is neither stretched nor repeated.
    EXPECT_EQ(named->at(picture.left + 4, picture.top), kFace);
    const HBITMAP green = CreateBitmap(2, 2, 1, 32, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, green);
    // CreateBitmap without bits leaves the contents undefined, so the bitmap is filled with black,
    // the 0 expected below.
    PatBlt(dc, 0, 0, 2, 2, BLACKNESS);
    // Taken out of the DC before the control gets it, since a bitmap can be selected into only one
    // DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The answer is the image set earlier by message; the resource's bitmap, though showing, is
    // answered as 0.
    EXPECT_EQ(SendDlgItemMessageW(fDialog, 91, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(green)), 0);
    const auto set = paintWindow(fDialog);
    EXPECT_EQ(set->at(picture.left + 1, picture.top + 1), 0u);
    // Column 2 lies just outside the new 2 x 2 image and showed blue before, so the old swatch
    // must be gone.
    EXPECT_EQ(set->at(picture.left + 2, picture.top), kFace);
    // The control lets go of the bitmap before it is deleted, so it is not left with a dead
    // handle.
    SendDlgItemMessageW(fDialog, 91, STM_SETIMAGE, IMAGE_BITMAP, 0);
    DeleteObject(green);
}

TEST_F(Painter, LongStaticTextWrapsOntoMoreLines) {
    const RECT label = pixels(100, 104, 80, 30);
    // Counts pixel rows that hold at least one dark pixel, which measures the height of the text
    // whatever its width.
    const auto rowsWithInk = [&](const RgbSurface& s) {
        int rows = 0;
        for (LONG y = label.top; y < label.bottom; ++y) {
            bool ink = false;
            for (LONG x = label.left; x < label.right; ++x)
                ink = ink || (s.at(x, y) & 0xFF) < 0x60;
            rows += ink;
        }
        return rows;
    };
    const int wrapped = rowsWithInk(*paintWindow(fDialog));
    SetWindowLongPtrW(GetDlgItem(fDialog, 62), GWL_STYLE, 0x5000000C);
    const int single = rowsWithInk(*paintWindow(fDialog));
    EXPECT_GT(single, 5);
    // The text is the same in both pictures, so the additional rows must come from wrapping.
    EXPECT_GT(wrapped, single + 5);
}

TEST_F(Painter, DisabledTextIsGrey) {
    const RECT disabled = pixels(190, 10, 60, 10);
    const auto picture = paintWindow(fDialog);
    int grey = 0, black = 0;
    for (LONG y = disabled.top; y < disabled.bottom; ++y)
        for (LONG x = disabled.left; x < disabled.right; ++x) {
            grey += picture->at(x, y) == 0x6D6D6D;
            black += picture->at(x, y) == 0;
        }
    EXPECT_GT(grey, 0);
    // Grey alone would not be enough: black pixels would mean that the text was also drawn in the
    // normal colour.
    EXPECT_EQ(black, 0);
}

// A list box with a vertical scroll bar style shows the bar only when it
// holds more items than fit: 31 names in a box of about 4 rows.
TEST_F(Painter, AListBoxWithMoreItemsThanItShowsDrawsItsScrollBar) {
    const RECT list = pixels(100, 50, 80, 40);
    // Samples the middle of the bar only, away from its ends and the box's right edge.
    const RECT barArea{list.right - 12, list.top + 20, list.right - 4, list.bottom - 20};
    const HWND box = GetDlgItem(fDialog, 40);
    const auto addItems = [&](int count) {
        for (int i = 0; i < count; ++i)
            SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Name"));
    };
    addItems(2);
    EXPECT_EQ(count(*paintWindow(fDialog), barArea, RGB(200, 200, 200), true), 0) << "all items show";
    // Adds to the two already there, which makes 31.
    addItems(29);
    EXPECT_GT(count(*paintWindow(fDialog), barArea, RGB(200, 200, 200), true), 0) << "the track shows";
}

// A modal dialog is a top window of its own: its picture is the whole
// dialog even when its owner is smaller.
TEST_F(Painter, AModalDialogIsPaintedWholeOverASmallerOwner) {
    const HWND owner = CreateDialogParamW(fModule, MAKEINTRESOURCEW(110), nullptr, ownerDrawingProc, 0);
    ASSERT_NE(owner, nullptr);
    LONG width = 0, height = 0, pictureWidth = 0, pictureHeight = 0;
    // The dialog exists only while the script runs, so sizes are kept in locals and compared after
    // the call.
    queueDialogScript([&](HWND dialog) {
        RECT client{};
        GetClientRect(dialog, &client);
        width = client.right;
        height = client.bottom;
        const auto picture = paintWindow(dialog);
        pictureWidth = picture->width;
        pictureHeight = picture->height;
        EXPECT_EQ(GetParent(dialog), owner) << "owned by it";
        EXPECT_EQ(GetDlgItem(owner, 100), nullptr) << "none of its children";
        EndDialog(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), owner, ownerDrawingProc, 0), IDOK);
    // The dialog must be wider than 200 dialog units, so a picture cut to a smaller width would
    // fail the next check.
    EXPECT_GT(width, pixels(0, 0, 200, 80).right);
    EXPECT_EQ(pictureWidth, width);
    EXPECT_EQ(pictureHeight, height);
    DestroyWindow(owner);
}

}  // namespace
