/*
 * Opens printer property pages on a test context, paints them into PNGs, and checks the off-screen
 * picture that pages of one context share through a registry record. Opening a page raises the
 * record's user count, painting fills its device context when the picture code changes, and
 * closing the last page releases the handles. The fixture turns these effects into numbers: flood
 * fills logged on the device context, pixels at known offsets, and live GDI counts. Those counts
 * must be read before the first page opens, since the leak checks compare against them.
 */
#include "tests/support/build_paths.h"
#include "ui/pages/printer_picture_wrapper.h"

#include "framework/settings/setting_ids.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/png/png_image.h"
#include "platform/user/painter.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/library_page.h"
#include "tests/support/png_compare.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/resource_module.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

constexpr int kPicture = 2021;
// Width and height must equal the bitmap's own size, because pictureCorner centres with them and
// the sampled pixels are offsets from that corner.
constexpr LONG kBitmapWidth = 160;
constexpr LONG kBitmapHeight = 150;

/// A second page of the same sheet, beside the fixture's.
struct SecondPage {
    // The page's dialog is reached through pointers to these two members, so a SecondPage must
    // stay where it is while its window exists.
    PROPSHEETPAGEW sheetPage{};
    GHostPageRecord host{};
    std::unique_ptr<GPropertyPage> page;

    HWND open(const PageBuilder& build, GUIContext* context) {
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = reinterpret_cast<LPARAM>(&host);
        // The builder fills in the template, instance and dialog procedure that the next call
        // reads, so it has to run first.
        page = build(&sheetPage, context, 1);
        // A property sheet passes the PROPSHEETPAGEW as the creation parameter; doing the same
        // here lets the dialog procedure start as it would in a real sheet.
        return CreateDialogParamW(sheetPage.hInstance, sheetPage.pszTemplate, nullptr, sheetPage.pfnDlgProc,
                                  reinterpret_cast<LPARAM>(&sheetPage));
    }
    void close() {
        // The window is destroyed while its page object still exists. A page that was never built,
        // or whose window has already gone, is just dropped.
        if (page && IsWindow(page->window()))
            DestroyWindow(page->window());
        page.reset();
    }
};

class PrinterPictureWrapper : public LibraryPageTest {
protected:
    // Looked up by type on each call, so the tests can still read the record after the last page
    // has closed and its handles are null.
    GPrinterPictureRecord* record() const { return fContext->registry().find<GPrinterPictureRecord>(); }
    // Counts over the whole call log of the current device context. The number therefore grows: 4
    // after one drawing, 8 after a second on the same context.
    size_t fills() const {
        const std::vector<std::string> calls = dcCalls(record()->dc);
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                                 [](const std::string& c) { return c.starts_with("ExtFloodFill"); }));
    }
    std::vector<BYTE> paint(HWND page) {
        const std::unique_ptr<RgbSurface> picture = paintWindow(page);
        EXPECT_NE(picture, nullptr);
        return picture ? encodePng(*picture) : std::vector<BYTE>{};
    }
    /// The control's rectangle in the page's pixels.
    static RECT controlRect(HWND page) {
        RECT control{};
        RECT window{};
        GetWindowRect(GetDlgItem(page, kPicture), &control);
        GetWindowRect(page, &window);
        return {control.left - window.left, control.top - window.top, control.right - window.left,
                control.bottom - window.top};
    }
    /// The picture's top-left corner in the page's pixels: centred in the
    /// control.
    static POINT pictureCorner(HWND page) {
        const RECT r = controlRect(page);
        // Half the spare room goes on each side: a control 200 wide leaves 40 pixels, so the
        // picture starts 20 in from the left edge.
        return {r.left + (r.right - r.left - kBitmapWidth) / 2, r.top + (r.bottom - r.top - kBitmapHeight) / 2};
    }
    static DWORD faceRgb() {
        const DWORD face = GetSysColor(COLOR_BTNFACE);
        // A COLORREF keeps red in the low byte, while the decoded surface has it in the high one.
        // The outer bytes swap and green stays: 0x332211 becomes 0x112233.
        return ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    }
    ~PrinterPictureWrapper() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!fResourceCopy.empty())
            std::filesystem::remove_all(fResourceCopy, ignored);
    }
    /// The library's resources again, without bitmap 2200, from a folder
    /// of the test's own.
    void useResourcesWithoutPicture() {
        const std::filesystem::path from = std::filesystem::path(kUiResourceFile).parent_path();
        // mkdtemp writes the unique name over the X's in place, so the path has to be a mutable
        // string and is read back from it afterwards.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "pdui-without-printer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no folder under " << ::testing::TempDir();
        fResourceCopy = pattern;
        const std::filesystem::path& to = fResourceCopy;
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.path().extension() == ".png" && entry.path().filename() != "printer.png")
                std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        // The script is copied without its line for 2200. The trailing space in the prefix keeps
        // longer numbers such as 22001 from matching.
        std::ifstream in(kUiResourceFile);
        std::ofstream out(to / "pdui5.rc");
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("bitmap 2200 "))
                out << line << "\n";
        // Closing flushes the script to disk before the loader reads it.
        out.close();
        freeResourceModule();
        ASSERT_TRUE(loadResourceModule(widenText((to / "pdui5.rc").string(), CP_UTF8)));
    }

    std::filesystem::path fResourceCopy;
};

TEST_F(PrinterPictureWrapper, PaperThenConfigureShareOneOffScreenPicture) {
    const size_t dcsBefore = deviceContextCount();
    const size_t objectsBefore = gdiObjectCount();
    ASSERT_NE(open(buildPaperPage), nullptr);
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->users, 1);
    EXPECT_EQ(deviceContextCount(), dcsBefore + 1);
    paint(fPage->window());
    EXPECT_EQ(fills(), 4u) << "the background is found at the four points";

    SecondPage configure;
    ASSERT_NE(configure.open(buildConfigurePage, fContext.get()), nullptr);
    EXPECT_EQ(record()->users, 2);
    EXPECT_EQ(deviceContextCount(), dcsBefore + 1) << "no second device context";
    const std::optional<RgbSurface> configured = decodePng(paint(configure.page->window()));
    ASSERT_TRUE(configured);
    EXPECT_EQ(fills(), 4u) << "the same picture code draws nothing again";
    // One sample lies where the flood fill must have let the button face through, the other on the
    // printer itself, so both an unfilled and an overfilled picture fail.
    const POINT corner = pictureCorner(configure.page->window());
    EXPECT_EQ(configured->at(corner.x + 117, corner.y + 26), faceRgb()) << "a hole in the printer";
    EXPECT_EQ(configured->at(corner.x + 80, corner.y + 60), 0xC8C8C8u) << "the printer's body";

    // An envelope feeder is another picture code: the picture is made again.
    fContext->settingsView().setValue(setting::envelopeFeederInstalled, 1);
    // The page takes up the new setting here. The next paint adds four fills to the earlier four,
    // which also shows that the device context was kept.
    fPage->updateAll(1);
    paint(fPage->window());
    EXPECT_EQ(fills(), 8u);
    EXPECT_EQ(record()->lastCode, 0x11);

    fPage->updateAll(1);
    paint(fPage->window());
    EXPECT_EQ(fills(), 8u) << "a repaint only copies";

    // With two users, closing one must leave the handles alive for the other; they go when the
    // count reaches 0.
    configure.close();
    EXPECT_EQ(record()->users, 1);
    EXPECT_NE(record()->dc, nullptr);
    DestroyWindow(fPage->window());
    fPage.reset();
    EXPECT_EQ(record()->users, 0);
    EXPECT_EQ(record()->dc, nullptr);
    EXPECT_EQ(deviceContextCount(), dcsBefore);
    EXPECT_EQ(gdiObjectCount(), objectsBefore) << "no GDI object left behind";
}

TEST_F(PrinterPictureWrapper, UndoingEveryChangeKeepsThePicturesHandles) {
    const size_t objectsBefore = gdiObjectCount();
    const size_t dcsBefore = deviceContextCount();
    ASSERT_NE(open(buildPaperPage), nullptr);
    paint(fPage->window());
    const HDC dc = record()->dc;
    const HBITMAP bitmap = record()->bitmap;
    // Reverting must not remake the picture: the handles are compared by value, then painted with
    // once more.
    fContext->revertAll();
    EXPECT_EQ(record()->dc, dc);
    EXPECT_EQ(record()->bitmap, bitmap);
    paint(fPage->window());
    DestroyWindow(fPage->window());
    fPage.reset();
    EXPECT_EQ(deviceContextCount(), dcsBefore);
    EXPECT_EQ(gdiObjectCount(), objectsBefore);
}

TEST_F(PrinterPictureWrapper, APageOpenedAfterTheLastBinderEndedDrawsThePictureAgain) {
    ASSERT_NE(open(buildConfigurePage), nullptr);
    const std::vector<BYTE> first = paint(fPage->window());
    DestroyWindow(fPage->window());
    fPage.reset();
    // The null handle proves that the second painting cannot reuse the first picture, so equal
    // PNGs mean it was drawn again identically.
    EXPECT_EQ(record()->dc, nullptr);
    ASSERT_NE(open(buildConfigurePage), nullptr);
    const PictureDifference difference = comparePngs(first, paint(fPage->window()));
    ASSERT_TRUE(difference.comparable);
    EXPECT_EQ(difference.differing, 0u) << difference.describe();
}

TEST_F(PrinterPictureWrapper, ClicksNeverSelectATrayOnEitherPage) {
    for (const PageBuilder& build : {PageBuilder(buildPaperPage), PageBuilder(buildConfigurePage)}) {
        ASSERT_NE(open(build), nullptr);
        const HWND control = item(kPicture);
        RECT r{};
        GetWindowRect(control, &r);
        const int tray = value(setting::paperSource);
        const HCURSOR partCursor = LoadCursorW(resourceModule(), MAKEINTRESOURCEW(11270));
        // Screen coordinates, as SetCursorPos expects. A step of 9 pixels covers the control in a
        // grid without visiting every pixel.
        for (LONG y = r.top; y < r.bottom; y += 9)
            for (LONG x = r.left; x < r.right; x += 9) {
                SetCursorPos(x, y);
                SendMessageW(fPage->window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(control), 0);
                // Notification code 0 is the click code of static and button controls, so this is
                // what the page would receive for a real click.
                SendMessageW(fPage->window(), WM_COMMAND, MAKEWPARAM(kPicture, 0), reinterpret_cast<LPARAM>(control));
                ASSERT_NE(GetCursor(), partCursor) << x << " " << y;
            }
        EXPECT_EQ(value(setting::paperSource), tray);
        DestroyWindow(fPage->window());
    }
}

// Without bitmap 2200 the control stays the button face, and only the
// control tells the two pages apart.
TEST_F(PrinterPictureWrapper, AMissingPictureDrawsNothingAndLeaksNothing) {
    ASSERT_NE(open(buildPaperPage), nullptr);
    const std::vector<BYTE> withPicture = paint(fPage->window());
    // Taken while the first page is still open, because the comparison further down needs it after
    // that window has gone.
    const RECT control = controlRect(fPage->window());
    DestroyWindow(fPage->window());
    fPage.reset();

    useResourcesWithoutPicture();
    // Counted after the resource swap, so that objects freed or made by the swap do not disturb
    // the leak check.
    const size_t objectsBefore = gdiObjectCount();
    const size_t dcsBefore = deviceContextCount();
    ASSERT_NE(open(buildPaperPage), nullptr);
    const std::vector<BYTE> without = paint(fPage->window());
    // The second paint repeats the failed bitmap load, so a handle lost per attempt would show in
    // the final counts.
    paint(fPage->window());
    EXPECT_EQ(record()->bitmap, nullptr);

    const std::optional<RgbSurface> plain = decodePng(without);
    ASSERT_TRUE(plain);
    for (LONG y = control.top; y < control.bottom; ++y)
        for (LONG x = control.left; x < control.right; ++x)
            ASSERT_EQ(plain->at(x, y), faceRgb()) << x << " " << y;
    const PictureDifference difference = comparePngs(without, withPicture, std::span(&control, 1));
    ASSERT_TRUE(difference.comparable);
    // The picture covers 160 x 150 = 24000 pixels, so 1000 is a low bar that still rules out stray
    // differences.
    EXPECT_GT(difference.differing, 1000u);
    EXPECT_EQ(difference.outside, 0u) << difference.describe();

    DestroyWindow(fPage->window());
    fPage.reset();
    EXPECT_EQ(deviceContextCount(), dcsBefore);
    EXPECT_EQ(gdiObjectCount(), objectsBefore);
}

}  // namespace
