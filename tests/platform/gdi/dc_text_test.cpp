/*
 * Checks how device contexts measure and draw text. The measuring tests open the DejaVu files
 * through FreeType directly, add up the rounded advances and expect GetTextExtentPoint32W to give
 * the same numbers. Most drawing tests put text on a GdiCanvas and reduce its surface to the box
 * of non-white pixels, so they rely on the canvas starting out white. A test that makes a font
 * selects it, uses it, then selects the stock system font before deleting it, because a GDI object
 * must not be deleted while a DC still holds it.
 */
#include "platform/gdi/dc_text.h"

#include "platform/gdi/dc_drawing.h"
#include "tests/platform/gdi/gdi_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// FT_New_Face on this path is asserted, so a machine without the DejaVu fonts fails the test and
// does not skip it.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A negative height asks for that em size in pixels, a positive one for a cell height, and 0 for
// the default size. Escapement is in tenths of a degree. The name is copied without a length
// check, so it must be shorter than LF_FACESIZE; the zeroed struct supplies its terminator. The
// caller must delete the font.
HFONT makeFont(LONG height, LONG escapement = 0, const char16_t* face = u"Arial") {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfEscapement = escapement;
    font.lfWeight = FW_NORMAL;
    std::copy_n(face, std::char_traits<char16_t>::length(face), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// The bounds of every pixel that is not white.
RECT ink(const RgbSurface& surface) {
    // Starts inside out, so the first inked pixel sets all four sides: a lone pixel at (3, 5)
    // gives {3, 5, 4, 6}, right and bottom exclusive. With no ink the box stays inverted and its
    // width is negative, which fails the size checks below.
    RECT r{surface.width, surface.height, 0, 0};
    for (LONG y = 0; y < surface.height; ++y)
        for (LONG x = 0; x < surface.width; ++x)
            if (surface.at(x, y) != 0xFFFFFF)
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
}

TEST(DcText, ExtentOfArialIsFreeTypesDejaVuSans) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
    // Matches the lfHeight of -20 below, since a negative height means the em size.
    FT_Set_Pixel_Sizes(face, 0, 20);
    LONG width = 0;
    for (const char c : {'H', 'g'}) {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT);
        // Advances are in 64ths of a pixel, and adding 32 before the shift rounds to the nearest
        // pixel. Rounding is done per glyph: two advances of 666 give 10 + 10 = 20, while rounding
        // their sum would give 21.
        width += (face->glyph->advance.x + 32) >> 6;
    }
    // FreeType's descender is negative below the baseline, so it is negated first; the two parts
    // are then rounded separately, like the advances.
    const LONG height = ((face->size->metrics.ascender + 32) >> 6) + ((-face->size->metrics.descender + 32) >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    GdiCanvas canvas(4, 4);
    const HFONT font = makeFont(-20);
    SelectObject(canvas.dc(), font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), u"Hg", 2, &size));
    EXPECT_EQ(size.cx, width);
    EXPECT_EQ(size.cy, height);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Each face, weight and slant measures as FreeType measures the DejaVu file
// it stands for.
TEST(DcText, FacesMapToTheirDejaVuFiles) {
    struct Case {
        const char16_t* face;
        LONG weight;
        BYTE italic;
        const char* file;
    };
    // The last row expects a name that is not known to fall back to the plain sans file.
    const Case cases[] = {
        {u"Arial", FW_NORMAL, 0, "DejaVuSans.ttf"},
        {u"MS Shell Dlg", FW_BOLD, 0, "DejaVuSans-Bold.ttf"},
        {u"Arial", FW_NORMAL, 1, "DejaVuSans-Oblique.ttf"},
        {u"Courier New", FW_NORMAL, 0, "DejaVuSansMono.ttf"},
        {u"Courier New", FW_BOLD, 1, "DejaVuSansMono-BoldOblique.ttf"},
        {u"Times New Roman", FW_NORMAL, 0, "DejaVuSerif.ttf"},
        {u"Times New Roman", FW_BOLD, 1, "DejaVuSerif-BoldItalic.ttf"},
        {u"Unknown Face", FW_NORMAL, 0, "DejaVuSans.ttf"},
    };
    const std::u16string text = u"WiHgl";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, (std::string("/usr/share/fonts/truetype/dejavu/") + c.file).c_str(), 0, &face), 0);
        FT_Set_Pixel_Sizes(face, 0, 30);
        LONG width = 0;
        for (const char16_t ch : text) {
            FT_Load_Char(face, ch, FT_LOAD_DEFAULT);
            width += (face->glyph->advance.x + 32) >> 6;
        }
        FT_Done_Face(face);
        // Filled in by hand because makeFont has no parameter for weight or slant.
        LOGFONTW logfont{};
        logfont.lfHeight = -30;
        logfont.lfWeight = c.weight;
        logfont.lfItalic = c.italic;
        std::copy_n(c.face, std::char_traits<char16_t>::length(c.face), logfont.lfFaceName);
        const HFONT font = CreateFontIndirectW(&logfont);
        GdiCanvas canvas(2, 2);
        SelectObject(canvas.dc(), font);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &size));
        EXPECT_EQ(size.cx, width);
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    FT_Done_FreeType(library);
}

TEST(DcText, EscapementTurnsTheInk) {
    // 900 tenths of a degree is a quarter turn, so the row of letters should become taller than it
    // is wide. Starting at the middle of the surface leaves room for it to run in either
    // direction.
    for (const LONG escapement : {0, 900}) {
        SCOPED_TRACE(escapement);
        GdiCanvas canvas(200, 200);
        const HFONT font = makeFont(-20, escapement);
        SelectObject(canvas.dc(), font);
        // Without a background box, only the glyphs themselves count as ink.
        SetBkMode(canvas.dc(), TRANSPARENT);
        ASSERT_TRUE(TextOutW(canvas.dc(), 100, 100, u"HHHHHH", 6));
        const RECT r = ink(canvas.surface());
        const LONG width = r.right - r.left, height = r.bottom - r.top;
        if (escapement == 0)
            EXPECT_GT(width, height);
        else
            EXPECT_GT(height, width);
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(DcText, MissingGlyphDrawsTheNotdefBox) {
    GdiCanvas canvas(60, 40);
    const HFONT font = makeFont(-20);
    SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // A code point from Unicode's private use area, for which the font is expected to have no
    // glyph.
    const WCHAR privateUse[] = {0xE123};
    ASSERT_TRUE(TextOutW(canvas.dc(), 5, 5, privateUse, 1));
    const RECT r = ink(canvas.surface());
    // The limits ask for something box-sized, not a blank or a dot. If nothing were drawn, the
    // inverted box would give -60 and -40 here.
    EXPECT_GT(r.right - r.left, 3);
    EXPECT_GT(r.bottom - r.top, 8);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(DcText, ExtremeHeightsAreMeasuredWithoutOverflow) {
    // INT32_MIN is the hard one: its negation does not fit in 32 bits, so turning it into an em
    // size must not simply flip the sign. Only success is checked, because the resulting sizes are
    // not the point.
    for (const LONG height : {INT32_MIN, INT32_MAX, 0, -1}) {
        SCOPED_TRACE(height);
        GdiCanvas canvas(8, 8);
        const HFONT font = makeFont(height);
        SelectObject(canvas.dc(), font);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc(), u"W", 1, &size));
        EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, u"W", 1));
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(DcText, TextIsCutToTheClipRectangle) {
    GdiCanvas canvas(80, 40);
    const HFONT font = makeFont(-24);
    SelectObject(canvas.dc(), font);
    const RECT clip{0, 0, 10, 40};
    ASSERT_TRUE(ExtTextOutW(canvas.dc(), 2, 2, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr));
    const RECT r = ink(canvas.surface());
    // The first check proves the cut, as four letters of this size reach far beyond column 10. The
    // second proves that something was drawn at all, since an empty surface would give a right
    // edge of 0.
    EXPECT_LE(r.right, 10);
    EXPECT_GT(r.right, 2);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Each thread draws on its own DC; the objects, the DC table and the
// shared FreeType faces are shared between them.
TEST(DcText, ThreadsDrawOnTheirOwnDcsAtOnce) {
    // No result is checked, so trouble shows only as a crash, a hang or a report from a race
    // detector.
    const auto work = [] {
        for (int round = 0; round < 20; ++round) {
            GdiCanvas canvas(40, 20);
            // Heights cycle through -12, -13 and -14, so both threads keep asking for the same few
            // sizes.
            const HFONT font = makeFont(-12 - round % 3);
            const HBRUSH brush = CreateSolidBrush(RGB(round, 0, 0));
            SelectObject(canvas.dc(), font);
            SelectObject(canvas.dc(), brush);
            Rectangle(canvas.dc(), 0, 0, 10, 10);
            TextOutW(canvas.dc(), 2, 2, u"Hg", 2);
            SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
            SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
            DeleteObject(font);
            DeleteObject(brush);
        }
    };
    std::thread first(work), second(work);
    // Both threads must be joined before they go out of scope, as destroying a joinable
    // std::thread ends the program.
    first.join();
    second.join();
}

TEST(DcText, FontFamiliesAreEnumeratedUntilTheCallbackStops) {
    GdiCanvas canvas(2, 2);
    std::vector<std::u16string> names;
    // The lambda captures nothing, so that it converts to a plain callback pointer; the vector
    // travels through the LPARAM instead. Returning 1 asks for the next family, and the last value
    // returned becomes the result of the whole call.
    const auto collect = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(font->lfFaceName);
        return 1;
    };
    EXPECT_EQ(EnumFontFamiliesW(canvas.dc(), nullptr, collect, reinterpret_cast<LPARAM>(&names)), 1);
    // Compares the order as well as the names.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Arial", u"Courier New", u"MS Shell Dlg", u"Times New Roman"}));
    int calls = 0;
    const auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) {
        ++*reinterpret_cast<int*>(data);
        return 0;
    };
    // The callback's 0 ends the enumeration and comes back as the result.
    EXPECT_EQ(EnumFontFamiliesW(canvas.dc(), u"Courier New", stop, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
}

}  // namespace
