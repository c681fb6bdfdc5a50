/*
 * Tests the print preview on three levels: the pure colour rules, the page layout computed from a
 * set of preview values, and the control that draws the result. The colour and layout tests call
 * their functions directly. The control tests change settings on an opened page, refresh it, send
 * WM_DRAWITEM with a recording canvas, and then examine the canvas's pixels, the text it heard and
 * the rectangles the preview reports. Those rectangles are read after a draw, so a test draws
 * before it clicks or measures. The last test paints the whole page window and checks that a
 * setting changes nothing outside the expected areas.
 */
#include "framework/settings/value_attribute.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/png/png_image.h"
#include "platform/user/control_messages.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "tests/support/kept_picture.h"
#include "tests/support/library_page.h"
#include "tests/support/png_compare.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/preview_colours.h"
#include "ui/pages/preview_layout.h"
#include "ui/pages/preview_wrapper.h"
#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/resource_module.h"
#include "winnt/services/setting_values.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Both the Basics page and the Watermark Details dialog use this control ID, which lets draw()
// serve either window.
constexpr WORD kPreviewControl = 1070;

// ---- the colour tables ----

TEST(PreviewColours, InverseComesFirstAndSaverixHalvesTowardWhite) {
    struct Case {
        BYTE in;
        bool inverse;
        BYTE out;
    };
    // Halving rounds so that black becomes 128 and 254 already reaches 255. The last two rows fix
    // the order: 255 inverted is 0, which halves to 128, while halving first would leave 255 and
    // then invert it to 0.
    const Case cases[] = {{0, false, 128},  {1, false, 128},  {128, false, 192}, {254, false, 255},
                          {255, false, 255}, {255, true, 128}, {0, true, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        const COLORREF out = previewcolour::applyRules(RGB(c.in, c.in, c.in), c.inverse, true);
        EXPECT_EQ(out, RGB(c.out, c.out, c.out));
    }
    // With halving off, inversion works on each channel separately: 0, 128, 255 become 255, 127,
    // 0. With both rules off the colour passes through unchanged.
    EXPECT_EQ(previewcolour::applyRules(RGB(0, 128, 255), true, false), RGB(255, 127, 0));
    EXPECT_EQ(previewcolour::applyRules(RGB(10, 20, 30), false, false), RGB(10, 20, 30));
}

TEST(PreviewColours, ShadesAndColoursFollowTheirTables) {
    // The shades fall in steps of 32 from 224 down to 0, with pure white above them. The last row
    // is an ID outside the table, which falls back to 224.
    const std::pair<WORD, BYTE> shades[] = {{11089, 255}, {11090, 224}, {11091, 192}, {11092, 160}, {11093, 128},
                                            {11094, 96},  {11095, 64},  {11096, 32},  {11097, 0},   {1, 224}};
    for (const auto& [name, grey] : shades)
        EXPECT_EQ(previewcolour::shadeGrey(name), grey) << name;
    struct Case {
        WORD colour;
        BYTE level;
        bool grey;
        COLORREF expected;
    };
    // The level fills the channels that the colour leaves open, so 11083 at 128 is 255, 128, 128.
    // At level 255 the tint would vanish into white, and the expected value stops at 232 to keep
    // it visible. 11067 does become white, and the grey flag puts the level in all three channels
    // whatever the colour.
    const Case cases[] = {
        {11083, 128, false, RGB(255, 128, 128)}, {11084, 128, false, RGB(255, 255, 128)},
        {11085, 128, false, RGB(128, 255, 128)}, {11086, 128, false, RGB(128, 255, 255)},
        {11087, 128, false, RGB(128, 128, 255)}, {11088, 128, false, RGB(255, 128, 255)},
        {11083, 255, false, RGB(255, 232, 232)}, {11067, 255, false, RGB(255, 255, 255)},
        {11087, 96, true, RGB(96, 96, 96)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewcolour::watermarkColour(c.colour, c.level, c.grey), c.expected) << c.colour;
}

// ---- the layout ----

GPreviewValues letter(SHORT pages = 1, SHORT order = 0) {
    // Letter paper in dots at 600 per inch: 8.5 by 11 inches is 5100 by 6600. The sheet equals the
    // paper until a test turns it or makes a booklet, and the reference is the length that the
    // layout's scale is worked out from.
    GPreviewValues v;
    v.pages = pages;
    v.order = order;
    v.resolution = 600;
    v.paper = {5100, 6600};
    v.sheet = v.paper;
    v.reference = 10200;
    return v;
}

// The numbers read row by row from the top left.
std::vector<int> numbersInPlace(const GPreviewLayout& layout) {
    // Sorts a copy, so the layout keeps its own page order. Pages count as one row only when their
    // tops are exactly equal.
    std::vector<GPreviewPage> pages = layout.pages;
    std::ranges::sort(pages, [](const GPreviewPage& a, const GPreviewPage& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    std::vector<int> out;
    for (const GPreviewPage& page : pages)
        out.push_back(page.number);
    return out;
}

TEST(PreviewLayout, TheMappingLeavesFifteenPixelsAndSmallControlsDrawNothing) {
    // The control is 30 pixels wider than it is high, so the height must decide the side. 16 is
    // the smallest side that leaves a pixel after the margin.
    for (const LONG d : {16L, 17L, 100L, 157L, 400L}) {
        SCOPED_TRACE(d);
        const auto layout = previewLayout(letter(), d + 30, d);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->side, d);
        // The division drops its remainder and the added 1 makes up for it, so the scaled
        // reference stays under the side less 15. For a side of 100, 10200 / 85 is 120, the extent
        // is 12100, and 10200 dots take about 84.3 of the 85 pixels.
        EXPECT_EQ(layout->extent, d * (10200 / (d - 15) + 1));
        // The longest side fits in the control less the margin.
        EXPECT_LE(static_cast<double>(6600) * d / layout->extent, d - 15.0);
    }
    // At 15 the divisor in the scale would be zero and below that negative, so the layout must
    // come back empty before it divides.
    for (const LONG d : {15L, 1L, 0L, -20L})
        EXPECT_FALSE(previewLayout(letter(), 200, d)) << d;
    // A paper of no size gives no layout even though the control is large enough.
    GPreviewValues empty = letter();
    empty.paper = empty.sheet = {};
    EXPECT_FALSE(previewLayout(empty, 200, 200));
}

TEST(PreviewLayout, PagesAreNumberedInPageOrderOnTheirGrid) {
    struct Case {
        const char* what;
        SHORT pages;
        SHORT order;
        SHORT booklet;
        std::vector<int> numbers;
        bool wide;
    };
    // The order value works as two choices: 1 runs the numbers down the columns, 2 starts from the
    // right, and 3 does both. Four up with order 3 therefore reads 3, 1 in the top row and 4, 2
    // below. A booklet shows two pages although pages per sheet stays 1.
    const Case cases[] = {
        {"1 up", 1, 0, 0, {1}, false},
        {"2 up turns the sheet", 2, 0, 0, {1, 2}, true},
        {"4 up rows", 4, 0, 0, {1, 2, 3, 4}, false},
        {"4 up columns", 4, 1, 0, {1, 3, 2, 4}, false},
        {"4 up rows from the right", 4, 2, 0, {2, 1, 4, 3}, false},
        {"4 up columns from the right", 4, 3, 0, {3, 1, 4, 2}, false},
        {"6 up", 6, 0, 0, {1, 2, 3, 4, 5, 6}, true},
        {"9 up", 9, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"booklet left", 1, 0, 1, {1, 2}, true},
        {"booklet right", 1, 2, 2, {2, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPreviewValues v = letter(c.pages, c.order);
        // A booklet's sheet is given already turned while its paper stays upright, because two
        // upright pages stand side by side on it.
        v.booklet = c.booklet;
        if (c.booklet)
            v.sheet = {6600, 5100};
        const auto layout = previewLayout(v, 200, 200);
        ASSERT_TRUE(layout);
        EXPECT_EQ(numbersInPlace(*layout), c.numbers);
        const RECT& s = layout->sheet;
        EXPECT_EQ(s.right - s.left > s.bottom - s.top, c.wide);
        // Whatever the grid, no page may reach beyond the sheet it is printed on.
        for (const GPreviewPage& page : layout->pages) {
            EXPECT_GE(page.rect.left, s.left);
            EXPECT_LE(page.rect.right, s.right);
            EXPECT_GE(page.rect.top, s.top);
            EXPECT_LE(page.rect.bottom, s.bottom);
        }
    }
    // 6 up: two rows of three on the turned sheet; 9 up three by three.
    const auto six = previewLayout(letter(6), 200, 200);
    // The checks below index the pages by position: with order 0, entry 2 ends the first row and
    // entry 3 starts the second.
    ASSERT_TRUE(six);
    EXPECT_EQ(six->pages[2].rect.top, six->pages[0].rect.top);
    EXPECT_GT(six->pages[3].rect.top, six->pages[0].rect.top);
    // Landscape pages two up stand one above the other on an upright sheet.
    GPreviewValues wide = letter(2);
    wide.paper = wide.sheet = {6600, 5100};
    const auto two = previewLayout(wide, 200, 200);
    ASSERT_TRUE(two);
    EXPECT_GT(two->sheet.bottom - two->sheet.top, two->sheet.right - two->sheet.left);
    // Stops the test before the second page is indexed if the layout made fewer.
    ASSERT_EQ(two->pages.size(), 2u);
    EXPECT_GE(two->pages[1].rect.top, two->pages[0].rect.bottom);
}

TEST(PreviewLayout, AFirstPageWatermarkGoesOnPageOneOrTheBookletsSecondHalf) {
    // Order 1 moves the pages about the grid, which shows that the watermark follows the page
    // number and not the place on the sheet.
    GPreviewValues v = letter(4, 1);
    v.firstPageOnly = true;
    auto layout = previewLayout(v, 200, 200);
    ASSERT_TRUE(layout);
    for (const GPreviewPage& page : layout->pages)
        EXPECT_EQ(page.watermark, page.number == 1) << page.number;
    v = letter();
    v.firstPageOnly = true;
    v.booklet = 1;
    v.sheet = {6600, 5100};
    layout = previewLayout(v, 200, 200);
    ASSERT_TRUE(layout);
    // In a booklet the mark goes to the second entry, so the rule for page number 1 tested above
    // does not apply here.
    ASSERT_EQ(layout->pages.size(), 2u);
    EXPECT_FALSE(layout->pages[0].watermark);
    EXPECT_TRUE(layout->pages[1].watermark);
}

// ---- the binder on the Basics page ----

// Text a canvas heard of, with its font.
struct HeardText {
    // The text and font are held as copies, so they can be examined after the drawing call has
    // returned.
    std::u16string text;
    LOGFONTW font;
};

// Fixture for the control tests. It opens a page from the library, changes its settings, has the
// preview drawn on a canvas registered as a printer device, and offers helpers to count and locate
// pixels on it. Canvases stay alive until teardown so that a test can compare an earlier picture
// with a later one.
class Preview : public LibraryPageTest {
protected:
    void TearDown() override {
        // The DCs go before the device they were created on is unregistered, and both go before
        // the base class takes down the page.
        for (const HDC dc : fCanvases)
            DeleteDC(dc);
        unregisterPrinterDevice(u"preview-canvas");
        LibraryPageTest::TearDown();
    }

    HWND openBasics() { return open(buildBasicsPage); }
    GPreviewWrapper& preview() {
        // Looks the wrapper up through the page, so a page must be open before this is called.
        auto* found = dynamic_cast<GPreviewWrapper*>(fPage->findWrapper(item(kPreviewControl)));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    /// Sets the setting, adding it when the model lacks it.
    void set(DWORD id, SHORT value) {
        // Writes to the edited model without refreshing the page. A test either calls this before
        // it opens the page or follows it with updateAll(1).
        if (!settings::setValue(edited(), id, value))
            putItem(edited(), new GValueAttribute(value, id));
    }
    /// A change the user makes: recorded, then shown.
    void change(DWORD id, SHORT value) {
        // Goes through the settings view, unlike set(), so the change is noted there and
        // updateAll(0) is enough to show it.
        fContext->settingsView().setValue(id, value);
        fPage->updateAll(0);
    }
    RECT control() const {
        RECT r{};
        GetClientRect(item(kPreviewControl), &r);
        return r;
    }
    /// The picture drawn on a fresh canvas of the control's size (a DC
    /// whose depth is `bits`), as the control's WM_DRAWITEM would.
    HDC draw(int bits = 32, UINT state = 0, RECT area = {}, HWND owner = nullptr) {
        // With no owner given the open page gets the message. A dialog's preview needs its own
        // window passed in, since fPage still means the page behind it.
        owner = owner ? owner : fPage->window();
        if (area.right == 0)
            GetClientRect(GetDlgItem(owner, kPreviewControl), &area);
        // The device is registered anew for each picture because its size and depth can differ
        // from the last one.
        unregisterPrinterDevice(u"preview-canvas");
        PrinterDeviceDescription canvas;
        canvas.width = area.right;
        canvas.height = area.bottom;
        canvas.caps = {{BITSPIXEL, bits}};
        // Records each piece of text with the font in use, which lets the tests check wording,
        // angle and weight without recognising glyphs in the pixels.
        canvas.text = [this](HDC, POINT, const std::u16string& text, const LOGFONTW& font) {
            fHeard.push_back({text, font});
        };
        registerPrinterDevice(u"preview-canvas", canvas);
        const HDC dc = CreateDCW(nullptr, u"preview-canvas", nullptr, nullptr);
        fCanvases.push_back(dc);
        // Cleared before drawing, so the counts from heard() belong to this picture alone.
        fHeard.clear();
        const HWND control = GetDlgItem(owner, kPreviewControl);
        DRAWITEMSTRUCT drawing{ODT_BUTTON, kPreviewControl, 0, ODA_DRAWENTIRE, state, control, dc, area, 0};
        // SendMessageW returns after the message is handled, so the structure on the stack lives
        // long enough and the picture is finished when the DC is returned.
        SendMessageW(owner, WM_DRAWITEM, kPreviewControl, reinterpret_cast<LPARAM>(&drawing));
        return dc;
    }
    static DWORD pixel(HDC dc, LONG x, LONG y) { return dcSurface(dc)->at(x, y); }
    /// Pixels of the colour (0x00RRGGBB) inside the rectangle.
    static int count(HDC dc, const RECT& r, DWORD colour) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += pixel(dc, x, y) == colour ? 1 : 0;
        return n;
    }
    /// The bounds of the pixels of the colour inside the rectangle.
    static RECT bounds(HDC dc, const RECT& r, DWORD colour) {
        // Starts inside out, with left at the right edge and right at the left edge, so the first
        // match sets all four sides. If nothing matches, left stays greater than right, and
        // callers test for that. Right and bottom lie one past the last pixel.
        RECT out{r.right, r.bottom, r.left, r.top};
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (pixel(dc, x, y) == colour)
                    out = {std::min(out.left, x), std::min(out.top, y), std::max(out.right, x + 1),
                           std::max(out.bottom, y + 1)};
        return out;
    }
    // Drops the one-pixel border, so that the sheet's black outline is not taken for something
    // drawn on it.
    static RECT inner(const RECT& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }
    /// Logical units of the picture in pixels.
    double pixelsPerDot() {
        const RECT r = control();
        // Works out the layout again from the preview's present values and the control's size. A
        // side of 100 with an extent of 12100 gives about 0.0083 pixels to a dot; without a layout
        // the result is 0.
        const auto layout = previewLayout(preview().values(), r.right, r.bottom);
        return layout ? static_cast<double>(layout->side) / layout->extent : 0;
    }
    int heard(const std::u16string& text) const {
        return static_cast<int>(std::ranges::count_if(fHeard, [&](const HeardText& t) { return t.text == text; }));
    }
    void selectWatermark(const std::string& name, SHORT firstPageOnly) {
        // Selects through the list feature, as the record has to be found by name. An empty name
        // selects no watermark. The page is not refreshed here, so the caller does that.
        GWMListFeature list(fContext.get());
        list.beginEdit();
        list.selectByName(name);
        list.setEditState(0);  // nothing left being edited
        set(setting::watermarkMode, firstPageOnly);
    }
    /// Puts the cursor on the control's client point.
    void pointAt(POINT client) {
        // Converting the screen's origin gives the control's position with its sign reversed, so
        // subtracting it turns client into screen coordinates. For a control at 40, 60 the origin
        // becomes -40, -60, and client point 5, 5 becomes 45, 65.
        POINT origin{0, 0};
        ScreenToClient(item(kPreviewControl), &origin);
        SetCursorPos(client.x - origin.x, client.y - origin.y);
    }
    void click(POINT at) {
        // WM_COMMAND carries no position, so the cursor has to be on the point before the click is
        // sent.
        pointAt(at);
        SendMessageW(fPage->window(), WM_COMMAND, MAKEWPARAM(kPreviewControl, BN_CLICKED),
                     reinterpret_cast<LPARAM>(item(kPreviewControl)));
    }

    std::vector<HDC> fCanvases;
    std::vector<HeardText> fHeard;
};

constexpr DWORD kBlack = 0x000000;

// Surface pixels are 0x00RRGGBB.
DWORD asPixel(COLORREF colour) {
    // A COLORREF holds red in its lowest byte, a surface pixel in its third, so red and blue
    // change places: RGB(255, 255, 225) is 0x00E1FFFF and becomes 0x00FFFFE1.
    return (static_cast<DWORD>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}
constexpr DWORD kPreviewWhite = 0xFFFFFF;

TEST_F(Preview, LetterPortraitShowsATallSheetWithBarsAndEmblemAndNoNumbers) {
    set(setting::colorMode, 0);
    ASSERT_NE(openBasics(), nullptr);
    const HDC dc = draw();
    const RECT sheet = preview().paperRect();
    EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left);
    const RECT r = control();
    EXPECT_GE(sheet.left, r.left);
    EXPECT_LE(sheet.bottom, r.bottom);
    for (const DWORD colour : {0xFF0000u, 0xFFFF00u, 0x00FF00u, 0x0000FFu})
        EXPECT_GT(count(dc, inner(sheet), colour), 0) << std::hex << colour;
    EXPECT_GT(count(dc, inner(sheet), 0x808080), 0);
    // The sheet's rectangle includes its outline, so the leftmost column is black halfway down.
    EXPECT_EQ(pixel(dc, sheet.left, (sheet.top + sheet.bottom) / 2), kBlack);
    // Only the size box's text: no page numbers on a single page.
    ASSERT_EQ(fHeard.size(), 1u);
    EXPECT_EQ(fHeard[0].text, preview().values().sizeText);

    // Grey printing draws the bars and the emblem in its greys.
    change(setting::colorMode, 1);
    const HDC grey = draw();
    for (const DWORD colour : {0x757575u, 0xF3F3F3u, 0xCCCCCCu, 0x404040u})
        EXPECT_GT(count(grey, inner(sheet), colour), 0) << std::hex << colour;
    // The blue must be gone altogether; finding the greys alone would not show that the colours
    // were replaced.
    EXPECT_EQ(count(grey, inner(sheet), 0x0000FF), 0);
}

TEST_F(Preview, NUpPagesCarryNumbersAndBordersAndTwoUpTurnsTheSheet) {
    set(setting::pagesPerSheet, 2);
    ASSERT_NE(openBasics(), nullptr);
    draw();
    const RECT sheet = preview().paperRect();
    EXPECT_GT(sheet.right - sheet.left, sheet.bottom - sheet.top);
    EXPECT_EQ(heard(u"1"), 3);  // white twice, then blue
    EXPECT_EQ(heard(u"2"), 3);
    const auto number = std::ranges::find_if(fHeard, [](const HeardText& t) { return t.text == u"1"; });
    ASSERT_NE(number, fHeard.end());
    EXPECT_EQ(number->font.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(number->font.lfFaceName), u"Arial");

    change(setting::pagesPerSheet, 4);
    change(setting::nupBorders, 1);
    const HDC bordered = draw();
    for (const char16_t* n : {u"1", u"2", u"3", u"4"})
        EXPECT_EQ(heard(n), 3);
    // Each page's frame: black pixels inside the sheet's own border.
    EXPECT_GT(count(bordered, inner(preview().paperRect()), kBlack), 40);
}

TEST_F(Preview, TheWatermarkShowsAsItsRecordSays) {
    set(setting::pagesPerSheet, 4);
    ASSERT_NE(openBasics(), nullptr);
    // The first page only, so four pages must still give the text once.
    selectWatermark("Draft", 1);
    MPersistent* record = GWMListFeature(fContext.get()).findByName("Draft");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(settings::setValue(record, setting::watermarkAngleMode, 1));  // diagonal
    fPage->updateAll(1);
    draw();
    const std::u16string text = preview().values().watermark.text;
    ASSERT_FALSE(text.empty());
    // Fatal on purpose: the search below is dereferenced without a check of its own.
    ASSERT_EQ(heard(text), 1);
    const auto mark = std::ranges::find_if(fHeard, [&](const HeardText& t) { return t.text == text; });
    // Letter's diagonal: atan(11 / 8.5) is 52 degrees.
    EXPECT_EQ(mark->font.lfEscapement, 520);
    EXPECT_GT(mark->font.lfHeight, 0);

    ASSERT_TRUE(settings::setValue(record, setting::watermarkAngleMode, 2));
    // Mode 2 takes the angle from the record, so 30 degrees must arrive as 300. With the watermark
    // mode back at 0 all four pages carry the text.
    ASSERT_TRUE(settings::setValue(record, setting::watermarkAngle, 30));
    set(setting::watermarkMode, 0);
    fPage->updateAll(1);
    draw();
    EXPECT_EQ(heard(text), 4);
    for (const HeardText& t : fHeard) {
        if (t.text == text) {
            EXPECT_EQ(t.font.lfEscapement, 300);
        }
    }

    // On a palette display each page's box is inverted with the colour
    // before and after the text.
    const HDC palette = draw(8);
    const auto calls = dcCalls(palette);
    const auto inversions = std::ranges::count_if(
        calls, [](const std::string& c) { return c.starts_with("PatBlt") && c.ends_with(" 90"); });
    // Two inversions for each of the four pages.
    EXPECT_EQ(inversions, 8);

    // There are two ways to have no watermark: an empty name and the list's own entry for none.
    // Neither may leave the earlier text on the picture.
    for (const std::string& none : {std::string(), wmString(11060)}) {
        selectWatermark(none, 0);
        fPage->updateAll(1);
        draw();
        EXPECT_EQ(heard(text), 0) << none;
    }
}

// The Watermark Details dialog's preview shows the record being typed.
TEST_F(Preview, TheWatermarkDialogShowsTheMessageBeingTyped) {
    ASSERT_NE(open(buildEffectsPage), nullptr);
    // Stays -1 if the script never runs, which tells that failure apart from a preview that drew
    // without the text.
    int heardProof = -1;
    // Queued before the button is clicked, because the click below does not return until the
    // dialog has closed.
    queueDialogScript([&](HWND dialog) {
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Proof"));
        draw(32, 0, {}, dialog);
        heardProof = heard(u"Proof");
        // The dialog has to be closed by the script itself, or the click that opened it would
        // never return.
        clickControl(GetDlgItem(dialog, IDCANCEL));
    });
    ASSERT_TRUE(clickControl(item(6013)));
    EXPECT_EQ(heardProof, 1);
}

TEST_F(Preview, StapleAndBinderMarksSitInTheirCorners) {
    struct Case {
        SHORT orientation;
        SHORT pages;
        DWORD mark;
        bool top;
        bool left;
        bool horizontal;
        int length;
    };
    // Turning the page moves the mark to another corner and swaps its direction. Two up turns the
    // sheet once more, so the same orientation gives a different corner: at 0 the staple goes from
    // top left and horizontal to top right and upright.
    const Case cases[] = {
        {0, 1, setting::staple, true, true, true, 19},     {90, 1, setting::staple, true, false, false, 19},
        {180, 1, setting::staple, false, false, true, 19}, {270, 1, setting::staple, false, true, false, 19},
        {0, 2, setting::staple, true, false, false, 19},   {90, 2, setting::staple, true, true, true, 19},
        {180, 2, setting::staple, false, false, true, 19}, {0, 1, setting::binderChoice, true, true, true, 40},
    };
    ASSERT_NE(openBasics(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.pages) + " " + std::to_string(c.mark));
        set(setting::orientation, c.orientation);
        set(setting::pagesPerSheet, c.pages);
        set(setting::staple, c.mark == setting::staple);
        set(setting::binderChoice, c.mark == setting::binderChoice);
        fPage->updateAll(1);
        const HDC dc = draw();
        // The outline is left out because it is black too and would stretch the bounds to the
        // whole sheet.
        const RECT sheet = inner(preview().paperRect());
        const RECT mark = bounds(dc, sheet, kBlack);
        // An empty result from bounds() has left beyond right, so this fails when no mark was
        // drawn.
        ASSERT_LT(mark.left, mark.right);
        const LONG across = mark.right - mark.left;
        const LONG down = mark.bottom - mark.top;
        EXPECT_EQ(across > down, c.horizontal);
        // The length is in 25ths of an inch: at 600 dots per inch, 19 gives 456 dots and 40 gives
        // 960. Scaling to pixels rounds both ends, hence the tolerance of two pixels.
        const double expected = preview().values().resolution * c.length / 25 * pixelsPerDot();
        EXPECT_NEAR(std::max(across, down), expected, 2.0);
        EXPECT_EQ(mark.top < (sheet.top + sheet.bottom) / 2, c.top);
        EXPECT_EQ(mark.left < (sheet.left + sheet.right) / 2, c.left);
        EXPECT_GE(std::min(across, down), 2);
    }
}

TEST_F(Preview, DuplexTicksRunAlongTheBoundEdgeAndTheBitmapSitsByOrder) {
    set(setting::manualDuplexAllowed, 1);
    set(setting::duplex, 2);  // the long edge: left on a portrait sheet
    ASSERT_NE(openBasics(), nullptr);
    ASSERT_EQ(preview().values().binding, 1);
    HDC dc = draw();
    RECT sheet = preview().paperRect();
    // Ticks come every five pixels, starting four below the top edge and two in from the left. The
    // loop ends early enough to stay clear of the bottom corner.
    for (LONG y = sheet.top + 4; y + 5 < sheet.bottom - 2; y += 5)
        EXPECT_EQ(pixel(dc, sheet.left + 2, y), kBlack) << y;
    const LONG midY = (sheet.top + sheet.bottom) / 2;
    // These quarters are used again after the change to four up. That works because four up keeps
    // the sheet upright and in the same place.
    const RECT bottomLeft{sheet.left, midY, (sheet.left + sheet.right) / 2, sheet.bottom};
    const RECT bottomRight{(sheet.left + sheet.right) / 2, midY, sheet.right, sheet.bottom};
    constexpr DWORD kBitmapBar = 0x0040C0;
    EXPECT_GT(count(dc, bottomRight, kBitmapBar), 0);
    EXPECT_EQ(count(dc, bottomLeft, kBitmapBar), 0);

    set(setting::duplex, 1);  // the short edge: the top
    set(setting::pagesPerSheet, 4);
    set(setting::nupPageOrder, 2);
    fPage->updateAll(1);
    ASSERT_EQ(preview().values().binding, 2);
    dc = draw();
    sheet = preview().paperRect();
    for (LONG x = sheet.left + 4; x + 5 < sheet.right - 2; x += 5)
        EXPECT_EQ(pixel(dc, x, sheet.top + 2), kBlack) << x;
    // Order 2 starts from the right, and the bitmap moves to the opposite bottom corner from the
    // one it had with order 0.
    EXPECT_GT(count(dc, bottomLeft, kBitmapBar), 0);
    EXPECT_EQ(count(dc, bottomRight, kBitmapBar), 0);
}

TEST_F(Preview, TheSizeBoxShowsTheSizeTextInsideTheControl) {
    ASSERT_NE(openBasics(), nullptr);
    const HDC dc = draw();
    const RECT box = preview().sizeBox();
    const RECT sheet = preview().paperRect();
    const RECT r = control();
    EXPECT_GT(box.right, box.left);
    // In a control of normal height the box lies wholly below the sheet.
    EXPECT_GE(box.top, sheet.bottom);
    EXPECT_TRUE(box.left >= r.left && box.right <= r.right && box.top >= r.top && box.bottom <= r.bottom);
    EXPECT_EQ(pixel(dc, box.left + 1, box.top + 1), asPixel(GetSysColor(COLOR_INFOBK)));
    EXPECT_EQ(pixel(dc, box.left, box.top), kBlack);
    EXPECT_FALSE(preview().values().sizeText.empty());

    // A control too low for both: the box moves up to stay inside.
    const LONG lowHeight = (sheet.bottom - sheet.top) + 20;
    draw(32, 0, {0, 0, r.right, lowHeight});
    // An empty box would meet the limit below as well, so its height is checked first.
    EXPECT_GT(preview().sizeBox().bottom, preview().sizeBox().top);
    EXPECT_LE(preview().sizeBox().bottom, lowHeight);
}

TEST_F(Preview, TheMirrorSwapsTheSheetsColumnsAndOnlyItReadsPixels) {
    ASSERT_NE(openBasics(), nullptr);
    // Only the growth of this counter matters, so its value is noted before the first draw.
    const size_t before = pixelReadCount();
    const HDC plain = draw();
    EXPECT_EQ(pixelReadCount(), before);
    set(setting::mirrorPrint, 1);
    fPage->updateAll(1);
    const HDC mirrored = draw();
    EXPECT_GT(pixelReadCount(), before);
    const RECT sheet = preview().paperRect();
    LONG differing = 0;
    // The right edge is exclusive, hence the extra 1: on a sheet from 10 to 50, column 10 must
    // match column 49 of the plain picture.
    for (LONG y = sheet.top; y < sheet.bottom; ++y)
        for (LONG x = sheet.left; x < sheet.right; ++x)
            differing += pixel(mirrored, x, y) != pixel(plain, sheet.right - 1 - (x - sheet.left), y);
    EXPECT_EQ(differing, 0);
    // A black picture would equal its own mirror image, so one pixel within the sheet must be
    // something else.
    EXPECT_NE(pixel(mirrored, sheet.left + 3, sheet.top + 3), 0u);
}

TEST_F(Preview, ClicksTurnTheOrientationOrSwitchTheUnits) {
    set(setting::duplex, 1);
    ASSERT_NE(openBasics(), nullptr);
    draw();
    const RECT sheet = preview().paperRect();
    const POINT onSheet{(sheet.left + sheet.right) / 2, (sheet.top + sheet.bottom) / 2};
    click(onSheet);
    EXPECT_EQ(value(setting::orientation), 90);
    // Turning the sheet also switches the duplex edge from 1 to 2.
    EXPECT_EQ(value(setting::duplex), 2);

    // Drawn again because the turned sheet has other proportions, and the size box is read from
    // the new picture.
    draw();
    const RECT box = preview().sizeBox();
    const int units = value(setting::paperSizeUnit);
    click({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    EXPECT_NE(value(setting::paperSizeUnit), units);
    // A click on the box must not count as a click on the sheet too.
    EXPECT_EQ(value(setting::orientation), 90);

    pointAt(onSheet);
    // TRUE tells Windows that the cursor has been set; otherwise default handling could replace
    // it.
    EXPECT_EQ(SendMessageW(fPage->window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(item(kPreviewControl)), 0), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(resourceModule(), MAKEINTRESOURCEW(11270)));
}

TEST_F(Preview, AReadOnlySheetIgnoresClicksAndKeepsTheArrow) {
    // Set before the page is opened, so the page starts out read-only.
    fRecord->accessFlags = 1;
    ASSERT_NE(openBasics(), nullptr);
    draw();
    const RECT sheet = preview().paperRect();
    const POINT onSheet{(sheet.left + sheet.right) / 2, (sheet.top + sheet.bottom) / 2};
    click(onSheet);
    EXPECT_EQ(value(setting::orientation), 0);
    pointAt(onSheet);
    SendMessageW(fPage->window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(item(kPreviewControl)), 0);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
}

TEST_F(Preview, OnlyARelevantChangeGathersAndRepaints) {
    ASSERT_NE(openBasics(), nullptr);
    const int start = invalidationCount(item(kPreviewControl));
    // Nothing has changed since the page was opened, so a refresh alone must not cause a repaint.
    fPage->updateAll(0);
    EXPECT_EQ(invalidationCount(item(kPreviewControl)), start);
    // Copies: a setting the picture does not show.
    ASSERT_TRUE(typeText(item(1021), u"3"));
    leaveEdit(1021);
    // Makes sure the typed number reached the model. Without this the next check would pass even
    // if no setting had changed.
    ASSERT_EQ(value(setting::copiesAsked), 3);
    EXPECT_EQ(invalidationCount(item(kPreviewControl)), start);
    change(setting::pagesPerSheet, 4);
    EXPECT_EQ(invalidationCount(item(kPreviewControl)), start + 1);
    EXPECT_EQ(preview().values().pages, 4);
}

TEST_F(Preview, BadInputDrawsAPlainSheetOrNothingAndLeaksNothing) {
    ASSERT_NE(openBasics(), nullptr);
    // Counted once the page is open, so its own objects are part of the baseline and only what
    // drawing leaves behind would show.
    const size_t objects = gdiObjectCount();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        RECT area;
        bool sheet;
    };
    // Nothing is reset between cases, so each runs on top of the settings before it, and the last
    // one still has the papers without media. An empty area means the control's full size.
    const Case cases[] = {
        {"a control of 15 pixels", [] {}, {0, 0, 15, 200}, false},
        {"a paper without media", [&] { set(setting::paperSize, 999); }, {}, true},
        {"a target without media", [&] { set(setting::fitToPaper, 1); set(setting::fitPaperSize, 998); }, {},
         true},
        {"a booklet sheet without media",
         [&] { set(setting::booklet, 1); set(setting::bookletPaperSize, 997); }, {}, true},
        {"everything on", [&] {
             set(setting::mirrorPrint, 1); set(setting::staple, 1); set(setting::colorMode, 1);
             set(setting::saverix, 1); set(setting::negativePrint, 1);
             set(setting::manualDuplexAllowed, 1); set(setting::duplex, 1); set(setting::pagesPerSheet, 6);
         }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        fPage->updateAll(1);
        // The focus state is passed so that drawing with focus is also covered by the object
        // count.
        draw(32, ODS_FOCUS, c.area);
        // When nothing can be drawn the reported sheet is empty, as in the 15 pixel case, where
        // the margin uses up the whole width.
        EXPECT_EQ(preview().paperRect().right > preview().paperRect().left, c.sheet);
        EXPECT_EQ(gdiObjectCount(), objects);
    }
}

TEST_F(Preview, AWatermarkWithAnUnknownFaceOrNoSizeBreaksNothing) {
    ASSERT_NE(openBasics(), nullptr);
    selectWatermark("Draft", 0);
    MPersistent* record = GWMListFeature(fContext.get()).findByName("Draft");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(settings::setText(record, setting::watermarkFace, "No Such Face"));
    fPage->updateAll(1);
    draw();
    // A single page has no numbers, so the two longer texts are the watermark and the size text.
    // The watermark is therefore still drawn although its face is unknown.
    EXPECT_EQ(std::ranges::count_if(fHeard, [](const HeardText& t) { return t.text.size() > 1; }), 2);  // + size text
    ASSERT_TRUE(settings::setValue(record, setting::watermarkFontSize, 0));
    fPage->updateAll(1);
    const size_t objects = gdiObjectCount();
    draw();
    // With a font size of 0 the watermark is left out and only the size text remains.
    EXPECT_EQ(fHeard.size(), 1u);
    EXPECT_EQ(gdiObjectCount(), objects);
}

// ---- pictures a person looks at ----

class PreviewPicture : public Preview {
protected:
    std::vector<BYTE> paint(const std::string& name) {
        // Paints the whole page window, keeps a PNG for a person to look at, and returns the same
        // picture encoded for comparison.
        const std::unique_ptr<RgbSurface> picture = paintWindow(fPage->window());
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return {};
        writePng(*picture, keptPicturePath("preview-" + name));
        return encodePng(*picture);
    }
};

TEST_F(PreviewPicture, EachSettingChangesOnlyThePreview) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"4-up-borders-order-1", [&] {
             set(setting::pagesPerSheet, 4); set(setting::nupBorders, 1); set(setting::nupPageOrder, 1);
         }},
        {"landscape-2-up-watermark", [&] {
             set(setting::orientation, 90); set(setting::pagesPerSheet, 2); set(setting::colorMode, 1);
             selectWatermark("Draft", 0);
         }},
        {"booklet-duplex", [&] {
             set(setting::booklet, 1);
             set(setting::bookletPaperSize, 1);
             set(setting::manualDuplexAllowed, 1);
             set(setting::duplex, 2);
         }},
        {"saverix-inverse", [&] { set(setting::saverix, 1); set(setting::negativePrint, 1); }},
        {"mirror-staple", [&] { set(setting::mirrorPrint, 1); set(setting::staple, 1); }},
    };
    ASSERT_NE(openBasics(), nullptr);
    // Values as they stand after opening, with 0 for a setting the model lacks. They are written
    // back after each case, so a setting changed by a new case has to be in this list as well.
    std::vector<std::pair<DWORD, SHORT>> defaults;
    for (const DWORD id :
         {setting::pagesPerSheet, setting::nupBorders, setting::nupPageOrder, setting::orientation, setting::colorMode,
          setting::booklet, setting::bookletPaperSize, setting::duplex, setting::manualDuplexAllowed, setting::saverix,
          setting::negativePrint, setting::mirrorPrint, setting::staple, setting::watermarkMode})
        defaults.emplace_back(id, settings::valueOr(edited(), id, 0));
    // The picture that each case is compared with, so it has to be painted before any setting is
    // changed.
    const std::vector<BYTE> plain = paint("letter-1-up");
    // The preview, and the groups that show the same settings: the
    // orientation and the Quick Set they no longer match.
    std::vector<RECT> inside{{184, 7, 289, 112}, {7, 62, 155, 120}, {7, 125, 155, 173}};
    for (RECT& r : inside)
        MapDialogRect(fPage->window(), &r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        fPage->updateAll(1);
        const std::vector<BYTE> after = paint(c.name);
        const PictureDifference difference = comparePngs(plain, after, inside);
        // The counts below mean nothing if the two pictures could not be compared.
        ASSERT_TRUE(difference.comparable);
        EXPECT_EQ(difference.outside, 0u) << difference.describe();
        // Without this a setting that had no effect at all would pass.
        EXPECT_GT(difference.differing, 0u);
        for (const auto& [id, v] : defaults)
            set(id, v);
        // The chosen watermark is not among the saved settings, so it is cleared separately. The
        // next case's updateAll shows the restored state together with its own changes.
        selectWatermark("", 0);
    }
}

}  // namespace
