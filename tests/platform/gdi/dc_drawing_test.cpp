/*
 * Draws into small canvases through GDI calls and compares the pixels that result, singly or as
 * rows of text in which # stands for black and a dot for white. A test prepares the device
 * context, makes the call and reads the surface back. The later tests turn to the context itself:
 * saved state, mapping, refused handles and a printer device that reports to callbacks. Brushes,
 * pens and fonts that a test creates and selects are swapped out of the context before they are
 * deleted, as GDI requires.
 */
#include "platform/gdi/dc_drawing.h"

#include "platform/gdi/dc_text.h"
#include "platform/gdi/system_colors.h"
#include "tests/platform/gdi/gdi_canvas.h"

#include <gtest/gtest.h>

namespace {

using Picture = std::vector<std::string>;

TEST(DcDrawing, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    GdiCanvas canvas(6, 5);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(canvas.dc(), red);
    // Right and bottom are exclusive: the outline covers columns and rows 1 to 4, which leaves 2
    // by 2 pixels for the brush.
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 5, 5));
    // The surface holds red in the high byte, 0xFF0000, whereas a COLORREF such as RGB(255, 0, 0)
    // holds it in the low one.
    const DWORD k = 0x000000, r = 0xFF0000, w = 0xFFFFFF;
    const DWORD expected[5][6] = {
        {w, w, w, w, w, w}, {w, k, k, k, k, w}, {w, k, r, r, k, w}, {w, k, r, r, k, w}, {w, k, k, k, k, w}};
    for (LONG y = 0; y < 5; ++y)
        for (LONG x = 0; x < 6; ++x)
            EXPECT_EQ(canvas.at(x, y), expected[y][x]) << x << "," << y;
    // Puts a stock brush back first, since a brush still selected into a context must not be
    // deleted.
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(DcDrawing, LineToLeavesItsEndPointAndMovesThere) {
    GdiCanvas canvas(6, 3);
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    ASSERT_TRUE(LineTo(canvas.dc(), 4, 1));
    EXPECT_EQ(canvas.picture(), (Picture{"......", "####..", "......"}));
    POINT position{};
    // MoveToEx hands back the position it replaces, which is how the test learns where LineTo
    // stopped.
    MoveToEx(canvas.dc(), 0, 0, &position);
    EXPECT_EQ(position.x, 4);
    EXPECT_EQ(position.y, 1);
}

TEST(DcDrawing, FocusRectangleDrawnTwiceLeavesNothing) {
    GdiCanvas canvas(8, 6);
    const RECT rect{1, 1, 7, 5};
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &rect));
    // Without this check the test would also pass if neither call drew anything.
    EXPECT_NE(canvas.picture(), Picture(6, "........"));
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &rect));
    EXPECT_EQ(canvas.picture(), Picture(6, "........"));
}

// Each operation over every combination of a black or white source and
// destination pixel (the 2 x 2 patterns) and a black or white brush,
// against the operation's formula.
TEST(DcDrawing, RasterOperationsFollowTheirFormulas) {
    struct Case {
        const char* name;
        DWORD rop;
        // The formulas work on 24-bit pixels, so the inverted source is masked to clear the top
        // byte that ~ would set.
        DWORD (*formula)(DWORD p, DWORD s, DWORD d);
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s & 0xFFFFFF; }},
    };
    // The source varies by column and the destination by row, so four pixels hold the four
    // combinations. With two brushes and six operations that makes 48 comparisons.
    const DWORD source[2][2] = {{0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF}};
    const DWORD destination[2][2] = {{0x000000, 0x000000}, {0xFFFFFF, 0xFFFFFF}};
    for (const Case& c : cases) {
        for (const COLORREF brush : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
            SCOPED_TRACE(std::string(c.name) + (brush ? " white brush" : " black brush"));
            GdiCanvas from(2, 2), to(2, 2);
            for (LONG y = 0; y < 2; ++y)
                for (LONG x = 0; x < 2; ++x) {
                    // Written to the surface directly, so the setup does not depend on the drawing
                    // calls being tested.
                    from.surface().at(x, y) = source[y][x];
                    to.surface().at(x, y) = destination[y][x];
                }
            const HBRUSH pattern = CreateSolidBrush(brush);
            SelectObject(to.dc(), pattern);
            ASSERT_TRUE(BitBlt(to.dc(), 0, 0, 2, 2, from.dc(), 0, 0, c.rop));
            for (LONG y = 0; y < 2; ++y)
                for (LONG x = 0; x < 2; ++x)
                    EXPECT_EQ(to.at(x, y), c.formula(brush ? 0xFFFFFF : 0, source[y][x], destination[y][x])) << x << "," << y;
            SelectObject(to.dc(), GetStockObject(WHITE_BRUSH));
            DeleteObject(pattern);
        }
    }
}

TEST(DcDrawing, MonochromeSourceDrawsInTheTextAndBackgroundColours) {
    GdiCanvas mask(2, 1, 1), to(2, 1);
    // Sets one mask pixel to 0 and leaves the other white. Copied to a colour surface, the 0 takes
    // the text colour and the white one the background colour of the destination context.
    mask.surface().at(0, 0) = 0;
    SetTextColor(to.dc(), RGB(255, 0, 0));
    SetBkColor(to.dc(), RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(to.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(to.at(0, 0), 0xFF0000u);
    EXPECT_EQ(to.at(1, 0), 0x0000FFu);
    // Colour into monochrome: the source's background colour becomes white.
    GdiCanvas colour(2, 1), mono(2, 1, 1);
    colour.surface().at(0, 0) = 0x808000;
    // In this direction the background colour of the source context decides: the pixel 0x808000
    // equals it and turns white, while the untouched white pixel differs from it and turns black.
    SetBkColor(colour.dc(), RGB(128, 128, 0));
    mono.surface().at(1, 0) = 0;
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mono.at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mono.at(1, 0), 0u);
}

TEST(DcDrawing, NothingLandsOutsideTheClip) {
    GdiCanvas canvas(6, 4);
    // Leaves columns 2 and 3 of rows 1 and 2. The fill, the line and the single pixel that follow
    // all reach beyond that, and just the fill has a part inside.
    ASSERT_EQ(IntersectClipRect(canvas.dc(), 2, 1, 4, 3), SIMPLEREGION);
    const RECT all{0, 0, 6, 4};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 6, 0);
    SetPixel(canvas.dc(), 0, 3, RGB(0, 0, 0));
    EXPECT_EQ(canvas.picture(), (Picture{"......", "..##..", "..##..", "......"}));
    // Reading follows the clip as well: a pixel outside it has no colour to report.
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), CLR_INVALID);
}

TEST(DcDrawing, FillsAndBlitsOffTheSurfaceDoNothing) {
    GdiCanvas canvas(4, 4), other(4, 4);
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // In turn: beyond the top left corner, starting just past the right edge, far below, and with
    // no width.
    const RECT cases[] = {{-10, -10, -5, -5}, {4, 0, 9, 4}, {0, 100000, 4, 200000}, {2, 2, 2, 4}};
    for (const RECT& rect : cases)
        FillRect(canvas.dc(), &rect, black);
    EXPECT_TRUE(BitBlt(canvas.dc(), 4, 4, 10, 10, other.dc(), 0, 0, BLACKNESS));
    // Here the source lies outside its surface. Inverting white pixels would give black ones, so
    // the picture at the end shows that nothing was copied. The call still succeeds, like the
    // other blits here.
    EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 4, 4, other.dc(), 50, 50, NOTSRCCOPY));
    EXPECT_TRUE(BitBlt(canvas.dc(), -100, -100, 50, 50, other.dc(), 0, 0, BLACKNESS));
    EXPECT_EQ(SetPixel(canvas.dc(), -1, 2, RGB(0, 0, 0)), CLR_INVALID);
    // The fill succeeds but paints white on white; a start point outside the surface fails.
    EXPECT_TRUE(ExtFloodFill(canvas.dc(), 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_FALSE(ExtFloodFill(canvas.dc(), 9, 9, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(canvas.picture(), Picture(4, "...."));
}

TEST(DcDrawing, ExtremeCoordinatesDrawOnlyWhatReachesTheSurface) {
    GdiCanvas canvas(4, 3);
    const HPEN wide = CreatePen(PS_SOLID, INT32_MAX, RGB(0, 0, 0));
    MoveToEx(canvas.dc(), INT32_MIN, 1, nullptr);
    // The distance between the two ends is 4294967295, more than a signed 32-bit number holds, so
    // a length computed in int would overflow. The visible part is the whole of row 1.
    LineTo(canvas.dc(), INT32_MAX, 1);
    EXPECT_EQ(canvas.picture(), (Picture{"....", "####", "...."}));
    SelectObject(canvas.dc(), wide);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // Left edge plus width exceeds the int range. BLACKNESS reads no source, which is why a null
    // source context is accepted.
    EXPECT_TRUE(BitBlt(canvas.dc(), INT32_MAX - 1, 0, INT32_MAX, INT32_MAX, nullptr, 0, 0, BLACKNESS));
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 1, 1, nullptr);
    // With a window extent of 1, a coordinate is multiplied by the full viewport extent: INT32_MAX
    // times INT32_MAX needs 64 bits. From the second shape onwards the pixels are not compared;
    // these calls have to return without overflowing.
    SetViewportExtEx(canvas.dc(), INT32_MAX, INT32_MIN + 1, nullptr);
    SetPixel(canvas.dc(), INT32_MAX, INT32_MAX, RGB(0, 0, 0));
    POINT point{INT32_MIN, INT32_MAX};
    EXPECT_TRUE(LPtoDP(canvas.dc(), &point, 1));
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

TEST(DcDrawing, FloodFillStopsAtTheBorderColour) {
    GdiCanvas canvas(5, 5);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    // The null brush leaves the inside white, so the black outline is the single border the fill
    // can meet.
    Rectangle(canvas.dc(), 0, 0, 5, 5);
    const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    SelectObject(canvas.dc(), grey);
    ASSERT_TRUE(ExtFloodFill(canvas.dc(), 2, 2, RGB(0, 0, 0), FLOODFILLBORDER));
    EXPECT_EQ(canvas.at(2, 2), 0x808080u);
    // A corner far from the start point shows that the fill spread, and the outline pixel checked
    // next shows that it stopped.
    EXPECT_EQ(canvas.at(1, 3), 0x808080u);
    EXPECT_EQ(canvas.at(0, 0), 0u);
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(grey);
}

TEST(DcDrawing, PolygonFillsItsInside) {
    GdiCanvas canvas(6, 6);
    // Without a pen the pixels come from the fill alone, which leaves out column 5 and row 5.
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    ASSERT_TRUE(Polygon(canvas.dc(), square, 4));
    EXPECT_EQ(canvas.picture(), (Picture{"......", ".####.", ".####.", ".####.", ".####.", "......"}));
}

TEST(DcDrawing, SystemColourIndexPlusOneFillsWithThatColour) {
    GdiCanvas canvas(2, 2);
    const RECT all{0, 0, 2, 2};
    // FillRect takes a system colour index plus one in place of a brush handle. The one is added
    // so that index 0 does not look like a null handle.
    FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(canvas.at(1, 1), 0xF0F0F0u);
}

TEST(DeviceContext, RestoreDCBringsBackTheSavedState) {
    GdiCanvas canvas(4, 4);
    const int level = SaveDC(canvas.dc());
    ASSERT_EQ(level, 1);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetViewportOrgEx(canvas.dc(), 2, 2, nullptr);
    IntersectClipRect(canvas.dc(), 0, 0, 1, 1);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    // -1 means the state saved last.
    ASSERT_TRUE(RestoreDC(canvas.dc(), -1));
    EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    // One line tests several settings at once: a shifted origin would move it to another row, the
    // narrow clip would cut it to less than four pixels, and the null pen would draw nothing.
    LineTo(canvas.dc(), 4, 0);
    EXPECT_EQ(canvas.picture()[0], "####");
    // The restore used up the one saved state, so neither the absolute level 1 nor the relative -1
    // finds another.
    EXPECT_FALSE(RestoreDC(canvas.dc(), 1));
    EXPECT_FALSE(RestoreDC(canvas.dc(), -1));
}

TEST(DeviceContext, IsotropicMappingKeepsTheSmallerScaleAndRoundTrips) {
    GdiCanvas canvas(4, 4);
    SetMapMode(canvas.dc(), MM_ISOTROPIC);
    SetWindowExtEx(canvas.dc(), 1000, 1000, nullptr);
    // The scales asked for are 200 / 1000 = 0.2 and -400 / 1000 = -0.4. The smaller size wins, so
    // y becomes -0.2 and the point 1000, 1000 lands at 10 + 200 = 210 and 300 - 200 = 100.
    SetViewportExtEx(canvas.dc(), 200, -400, nullptr);
    SetViewportOrgEx(canvas.dc(), 10, 300, nullptr);
    // The coordinates are multiples of 5, so a scale of 0.2 gives whole device units and the way
    // back is exact: 35, 75 becomes 17, 285 and returns unchanged.
    POINT points[] = {{0, 0}, {1000, 1000}, {-250, 500}, {35, 75}};
    const POINT logical[] = {{0, 0}, {1000, 1000}, {-250, 500}, {35, 75}};
    ASSERT_TRUE(LPtoDP(canvas.dc(), points, 4));
    EXPECT_EQ(points[1].x, 210);
    EXPECT_EQ(points[1].y, 100);  // y scale is -0.2, the x scale with y's sign
    ASSERT_TRUE(DPtoLP(canvas.dc(), points, 4));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].x, logical[i].x) << i;
        EXPECT_EQ(points[i].y, logical[i].y) << i;
    }
}

TEST(DeviceContext, NullDeletedAndUnknownHandlesAreRefused) {
    const HDC deleted = CreateCompatibleDC(nullptr);
    DeleteDC(deleted);
    const HDC unknown = reinterpret_cast<HDC>(std::uintptr_t{0x7777});
    const HBRUSH gone = CreateSolidBrush(0);
    DeleteObject(gone);
    const RECT rect{0, 0, 1, 1};
    POINT point{0, 0};
    // Three ways for a handle to be bad: null, deleted, and a number that was not handed out. Each
    // call has to report its own failure value.
    for (const HDC dc : {HDC{}, deleted, unknown}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(dc));
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(SaveDC(dc), 0);
        EXPECT_FALSE(RestoreDC(dc, 1));
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
        EXPECT_FALSE(LineTo(dc, 1, 1));
        EXPECT_EQ(FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_FALSE(LPtoDP(dc, &point, 1));
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
        EXPECT_EQ(ExtEscape(dc, 1, 0, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
    }
    // A valid context, so that the refusals below come from the object handle alone.
    GdiCanvas canvas(2, 2);
    for (const HGDIOBJ object : {HGDIOBJ{}, static_cast<HGDIOBJ>(gone), reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x9999})}) {
        EXPECT_EQ(SelectObject(canvas.dc(), object), nullptr);
        EXPECT_FALSE(DeleteObject(object));
        EXPECT_EQ(FillRect(canvas.dc(), &rect, static_cast<HBRUSH>(object)), 0);
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    // Deleting a stock object reports success without removing it, as the lookup on the next line
    // confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_NE(findGdiObject(GetStockObject(BLACK_PEN)), std::nullopt);
}

TEST(DeviceContext, PrinterDcHasItsCreatorsSizeCapsAndEscapes) {
    // The callbacks capture these locals by reference, so the device must be unregistered before
    // the function returns.
    int escapes = 0;
    std::vector<std::string> texts;
    registerPrinterDevice(u"Test Printer", {40, 30, {{LOGPIXELSX, 600}},
                                            [&](HDC, int escape, int, const char*, int, char*) {
                                                ++escapes;
                                                return escape == 4122 ? 7 : 0;
                                            },
                                            [&](HDC, POINT at, const std::u16string& text, const LOGFONTW& font) {
                                                texts.push_back(std::to_string(at.x) + " " + std::to_string(at.y) +
                                                                " " + std::to_string(text.size()) + " " +
                                                                std::to_string(font.lfEscapement));
                                            }});
    const HDC dc = CreateDCW(u"pdgr5", u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 40);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 30);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    // This capability is not in the registered list, so the value does not come from there.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(ExtEscape(dc, 4122, 0, nullptr, 0, nullptr), 7);
    EXPECT_EQ(escapes, 1);
    Rectangle(dc, 1, 2, 3, 4);
    // The context keeps a log of calls in order. The capability queries made above do not appear
    // in it.
    EXPECT_EQ(dcCalls(dc), (std::vector<std::string>{"CreateDCW pdgr5", "ExtEscape 4122", "Rectangle 1 2 3 4"}));
    LOGFONTW turned{};
    turned.lfHeight = -20;
    // Escapement counts in tenths of a degree, so 450 is a text line turned by 45 degrees.
    turned.lfEscapement = 450;
    // Six characters, so the terminating zero is copied with the name.
    std::copy_n(u"Arial", 6, turned.lfFaceName);
    const HFONT font = CreateFontIndirectW(&turned);
    const HGDIOBJ previous = SelectObject(dc, font);
    ASSERT_TRUE(TextOutW(dc, 5, 6, u"Mark", 4));
    SelectObject(dc, previous);
    DeleteObject(font);
    // Position 5, 6, four characters and the escapement, joined by spaces in the callback.
    EXPECT_EQ(texts, std::vector<std::string>{"5 6 4 450"}) << "the creator hears of text with its font";
    DeleteDC(dc);
    unregisterPrinterDevice(u"Test Printer");
    EXPECT_EQ(CreateDCW(u"pdgr5", u"Test Printer", nullptr, nullptr), nullptr);
    GdiCanvas memory(2, 2);
    // A memory context has no creator to answer the escape, so the same number that gave 7 above
    // gives 0.
    EXPECT_EQ(ExtEscape(memory.dc(), 4122, 0, nullptr, 0, nullptr), 0);
}

}  // namespace
