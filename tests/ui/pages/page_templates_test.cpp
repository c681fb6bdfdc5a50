// The library's dialog templates give the pictures the pages draw their
// room: the preview its 105 by 105 square on every tab and in the
// Watermark Details dialog, the printer picture its whole bitmap, and
// neither shares a pixel with another control.
#include "platform/gdi/gdi_types.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "tests/support/resource_module_fixture.h"
#include "ui/sheet/bitmap_drawing.h"

namespace {

constexpr int kPreview = 1070;
constexpr int kPrinterPicture = 2021;
constexpr WORD kPrinterBitmap = 2200;

INT_PTR showTemplateAsIs(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

/// The window's rectangle in its parent's client pixels.
RECT placeOf(HWND window) {
    WINDOWPLACEMENT placement{};
    GetWindowPlacement(window, &placement);
    return placement.rcNormalPosition;
}

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class PageTemplates : public ResourceModuleTest {
protected:
    std::string resourceFile() const override { return libraryResources(); }

    /// Expects control `id` of the dialog inside its client area, at
    /// least `least` pixels wide and high, and apart from every other
    /// control (hidden ones too: a later state may show them). Answers
    /// its size.
    static SIZE expectAlone(WORD dialogId, int id, SIZE least) {
        const HWND dialog = CreateDialogParamW(resourceModule(), MAKEINTRESOURCEW(dialogId), nullptr, showTemplateAsIs, 0);
        EXPECT_NE(dialog, nullptr);
        const HWND control = GetDlgItem(dialog, id);
        EXPECT_NE(control, nullptr);
        if (!control) {
            DestroyWindow(dialog);
            return {};
        }
        const RECT place = placeOf(control);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_GE(place.left, client.left);
        EXPECT_GE(place.top, client.top);
        EXPECT_LE(place.right, client.right);
        EXPECT_LE(place.bottom, client.bottom);
        EXPECT_GE(place.right - place.left, least.cx);
        EXPECT_GE(place.bottom - place.top, least.cy);
        for (HWND other = GetTopWindow(dialog); other; other = GetWindow(other, GW_HWNDNEXT))
            EXPECT_TRUE(other == control || !overlap(place, placeOf(other))) << "control " << GetDlgCtrlID(other);
        DestroyWindow(dialog);
        return {place.right - place.left, place.bottom - place.top};
    }
};

TEST_F(PageTemplates, ThePreviewIsASquareOf105DialogUnitsOnEveryTabAndInTheWatermarkDialog) {
    for (const WORD dialogId : {1000, 2000, 3000, 6000, 5000}) {
        SCOPED_TRACE(dialogId);
        const HWND probe = CreateDialogParamW(resourceModule(), MAKEINTRESOURCEW(dialogId), nullptr, showTemplateAsIs, 0);
        ASSERT_NE(probe, nullptr);
        RECT square{0, 0, 105, 105};
        MapDialogRect(probe, &square);
        DestroyWindow(probe);
        // Each edge is mapped to pixels on its own, so the size may round
        // one pixel either way.
        const SIZE size = expectAlone(dialogId, kPreview, {0, 0});
        EXPECT_NEAR(size.cx, square.right, 1);
        EXPECT_NEAR(size.cy, square.bottom, 1);
    }
}

TEST_F(PageTemplates, ThePrinterPictureHoldsItsWholeBitmapOnThePaperAndConfigurePages) {
    RECT bitmap{};
    bitmapSize(kPrinterBitmap, bitmap);
    ASSERT_GT(bitmap.right, 0);
    for (const WORD dialogId : {2000, 7000}) {
        SCOPED_TRACE(dialogId);
        expectAlone(dialogId, kPrinterPicture, {bitmap.right, bitmap.bottom});
    }
}

}  // namespace
