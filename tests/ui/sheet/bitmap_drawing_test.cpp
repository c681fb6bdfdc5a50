/*
 * Draws a small known picture into a control of a test dialog and reads single pixels back from
 * the screen to see where it landed and which colours survived. The fixture paints the control in
 * a colour the picture does not contain, so an untouched pixel can be told from a drawn one. The
 * tests vary the last two arguments of drawBitmap, the placement and the kind of drawing, and then
 * give it resources that do not exist.
 */
#include "ui/sheet/bitmap_drawing.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "tests/support/resource_module_fixture.h"

namespace {

// The test page's picture (12 x 8): white around a red block from (3, 2) to
// (9, 6) with a white hole at (5, 3) that the white around it does not
// reach. Its mask shows the screen on the left half (x < 6).
constexpr WORD kBitmapPicture = 20;
constexpr WORD kMask = 21;
constexpr LONG kWidth = 12, kHeight = 8;
// Must differ from the picture's white and red, or a pixel left alone would look like a drawn one.
constexpr COLORREF kScreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class BitmapDrawing : public ResourceModuleTest {
protected:
    void SetUp() override {
        ResourceModuleTest::SetUp();
        makeArea();
    }

    /// A fresh test page whose picture area shows kScreen.
    void makeArea() {
        // A page from an earlier call goes first, so each placement is drawn on a clean area and
        // not over the last picture.
        if (fDialog)
            DestroyWindow(fDialog);
        fDialog = CreateDialogParamW(resourceModule(), MAKEINTRESOURCEW(500), nullptr, quietProc, 0);
        ASSERT_NE(fDialog, nullptr);
        fArea = GetDlgItem(fDialog, 110);
        ASSERT_TRUE(GetClientRect(fArea, &fClient));
        // What the screen shows before the picture is drawn.
        const HDC dc = GetDC(fArea);
        // Painted straight to the window's DC, so it lasts until something repaints the control;
        // drawing and reading follow at once.
        const HBRUSH brush = CreateSolidBrush(kScreen);
        FillRect(dc, &fClient, brush);
        DeleteObject(brush);
        ReleaseDC(fArea, dc);
    }

    COLORREF pixel(LONG x, LONG y) const {
        const HDC dc = GetDC(fArea);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(fArea, dc);
        return colour;
    }
    // The origin of a centred picture: a client area of 40 x 30 gives (14, 11).
    POINT centred() const { return {(fClient.right - kWidth) / 2, (fClient.bottom - kHeight) / 2}; }

    HWND fDialog = nullptr;
    HWND fArea = nullptr;
    RECT fClient{};
};

TEST_F(BitmapDrawing, SizeOfAPictureOrOfNothing) {
    // Starts with nines so that the zeros in left and top prove that bitmapSize writes those
    // fields as well.
    RECT size{9, 9, 9, 9};
    bitmapSize(kBitmapPicture, size);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, kWidth);
    EXPECT_EQ(size.bottom, kHeight);
    bitmapSize(99, size);
    EXPECT_EQ(size.right, 0);
    EXPECT_EQ(size.bottom, 0);
}

TEST_F(BitmapDrawing, PlacementPutsThePictureWhereItBelongs) {
    // With at least 15 x 11 pixels the centred origin is 1 or more on both axes, so the pixels
    // just before and just after the picture still lie inside the area.
    ASSERT_GT(fClient.right, kWidth + 2);
    ASSERT_GT(fClient.bottom, kHeight + 2);
    const POINT middle = centred();
    struct Case {
        int placement;
        POINT origin;
    };
    // Placement 1 keeps the left edge and centres vertically, 2 keeps the top edge and centres
    // horizontally; 3 and the unknown value -1 both use the corner.
    const Case cases[] = {
        {0, middle}, {1, {0, middle.y}}, {2, {middle.x, 0}}, {3, {0, 0}}, {-1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        makeArea();
        drawBitmap(fArea, kBitmapPicture, 0, c.placement, 0);
        const POINT o = c.origin;
        EXPECT_EQ(pixel(o.x, o.y), kWhite);
        EXPECT_EQ(pixel(o.x + 3, o.y + 2), kRed);
        // The last red pixel: the block ends before (9, 6), so it is (8, 5), which is 12 - 4 and 8
        // - 3.
        EXPECT_EQ(pixel(o.x + kWidth - 4, o.y + kHeight - 3), kRed);
        EXPECT_EQ(pixel(o.x + kWidth - 1, o.y + kHeight - 1), kWhite);
        EXPECT_EQ(pixel(o.x + kWidth, o.y + kHeight), kScreen) << "nothing beyond the picture";
        if (o.x > 0) {
            EXPECT_EQ(pixel(o.x - 1, o.y), kScreen);
        }
        if (o.y > 0) {
            EXPECT_EQ(pixel(o.x, o.y - 1), kScreen);
        }
    }
}

TEST_F(BitmapDrawing, ButtonFaceKindTurnsTheTopLeftRegionIntoTheFace) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // On a system whose button face is white the checks below could not tell a changed pixel from
    // an unchanged one.
    ASSERT_NE(face, kWhite);
    drawBitmap(fArea, kBitmapPicture, 0, 0, 1);
    const POINT o = centred();
    EXPECT_EQ(pixel(o.x, o.y), face);
    EXPECT_EQ(pixel(o.x + kWidth - 1, o.y + kHeight - 1), face);
    EXPECT_EQ(pixel(o.x + 3, o.y + 2), kRed);
    EXPECT_EQ(pixel(o.x + 5, o.y + 3), kWhite) << "white the top-left region does not reach stays";
    EXPECT_EQ(pixel(0, 0), face) << "the whole area is the face around the picture";
    EXPECT_EQ(pixel(fClient.right - 1, fClient.bottom - 1), face);
}

TEST_F(BitmapDrawing, TransparentKindKeepsTheScreenUnderMaskedPixels) {
    drawBitmap(fArea, kBitmapPicture, 0, 0, 2);
    const POINT o = centred();
    // Without a mask resource the white connected to the corner lets the screen through, while the
    // enclosed hole at (5, 3) stays white.
    EXPECT_EQ(pixel(o.x, o.y), kScreen);
    EXPECT_EQ(pixel(o.x + kWidth - 1, o.y + kHeight - 1), kScreen);
    EXPECT_EQ(pixel(o.x + 3, o.y + 2), kRed);
    EXPECT_EQ(pixel(o.x + 5, o.y + 3), kWhite);
    EXPECT_EQ(pixel(0, 0), kScreen);
}

TEST_F(BitmapDrawing, TransparentKindWithItsOwnMask) {
    drawBitmap(fArea, kBitmapPicture, kMask, 0, 2);
    const POINT o = centred();
    // The mask splits at x = 6: column 3 falls in its left half, columns 7 and 11 in the part that
    // is drawn.
    EXPECT_EQ(pixel(o.x + 3, o.y + 2), kScreen) << "red under the mask's white shows the screen";
    EXPECT_EQ(pixel(o.x + 7, o.y + 3), kRed);
    EXPECT_EQ(pixel(o.x + kWidth - 1, o.y), kWhite) << "white outside the mask is drawn";
}

TEST_F(BitmapDrawing, MissingPictureOrMaskDrawsNothing) {
    // Kind 1 with a missing picture must not even fill the area with the button face. The last row
    // has a good picture and a missing mask.
    for (const auto& [bitmap, mask, kind] : {std::tuple{99, 0, 0}, {99, 0, 1}, {99, 0, 2}, {kBitmapPicture, 98, 2}}) {
        SCOPED_TRACE(::testing::Message() << bitmap << " " << mask << " " << kind);
        drawBitmap(fArea, static_cast<WORD>(bitmap), static_cast<WORD>(mask), 0, kind);
        for (const POINT p : {POINT{0, 0}, centred(), POINT{fClient.right - 1, fClient.bottom - 1}})
            EXPECT_EQ(pixel(p.x, p.y), kScreen);
    }
    // A null window has no pixels to compare; returning normally is the whole check.
    drawBitmap(nullptr, kBitmapPicture, 0, 0, 0);
}

}  // namespace
