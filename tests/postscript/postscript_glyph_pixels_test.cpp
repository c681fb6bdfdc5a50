// The glyphs of each downloaded font kind as Ghostscript paints them at
// 600 dpi, against FreeType's rendering of the same glyph at the same size:
// the inked box agrees within a pixel at each edge. The simulated styles of
// a Type 42 face lean and thicken its glyphs as the engine's drawing does.

#include "graphics/transform_attribute.h"
#include "platform/gdi/font_objects.h"
#include "tests/fonts/freetype_face.h"
#include "tests/postscript/ps_text_fixture.h"
#include "tests/support/grey_page.h"

#include <algorithm>

namespace {

constexpr SHORT kEm = 300;

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

InkBox inkOf(const GreyPage& page) {
    InkBox box{page.width, page.height, -1, -1};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) < 128) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

/// The ink's box within the window [left, right) x [top, bottom).
InkBox inkIn(const GreyPage& page, int left, int top, int right, int bottom) {
    InkBox box{right, bottom, -1, -1};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (page.at(x, y) < 128) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

/// How far the left edge of the ink in `box` moves right for each pixel
/// it rises: the least-squares line through each row's first inked pixel.
double leanOf(const GreyPage& page, const InkBox& box) {
    double n = 0, sumY = 0, sumX = 0, sumYY = 0, sumXY = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (page.at(x, y) < 128) {
                const double up = -y;
                n += 1, sumY += up, sumX += x, sumYY += up * up, sumXY += up * x;
                break;
            }
    return (n * sumXY - sumY * sumX) / (n * sumYY - sumY * sumY);
}

/// The inked pixels of the row halfway down `box`.
int widthHalfway(const GreyPage& page, const InkBox& box) {
    int width = 0;
    for (int x = box.left; x <= box.right; ++x)
        width += page.at(x, (box.top + box.bottom) / 2) < 128 ? 1 : 0;
    return width;
}

/// The engine's bitmap of `c` in DejaVu Sans at the em height, with the
/// simulations `simulations`, as a page of its own.
GreyPage engineGlyph(char16_t c, FLONG simulations) {
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = kEm;
    realization.simulations = simulations;
    FONTOBJ* font = realizeFontObject(realization);
    const FreeTypeFace face(dejaVuSans());
    HGLYPH glyph = FT_Get_Char_Index(face.face(), c);
    void* data = nullptr;
    GreyPage page;
    if (font && FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, &data) == 1) {
        const GLYPHBITS& bits = *static_cast<GLYPHDATA*>(data)->gdf.pgb;
        page.width = bits.sizlBitmap.cx;
        page.height = bits.sizlBitmap.cy;
        const int rowBytes = (page.width + 7) / 8;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                page.pixels.push_back(bits.aj[y * rowBytes + x / 8] & (0x80 >> (x % 8)) ? 0 : 255);
    }
    deleteFontObject(font);
    return page;
}

class PSGlyphPixels : public PSTextTest {
protected:
    /// FreeType's rendering of `c` at the em height: its box, placed at
    /// the pen position (`x`, `y`).
    static InkBox freeTypeBox(char16_t c, int x, int y) {
        const FreeTypeFace face(dejaVuSans());
        FT_Set_Pixel_Sizes(face.face(), 0, kEm);
        FT_Load_Char(face.face(), c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING);
        const FT_GlyphSlot slot = face.face()->glyph;
        InkBox box;
        box.left = x + slot->bitmap_left;
        box.top = y - slot->bitmap_top;
        box.right = box.left + int(slot->bitmap.width) - 1;
        box.bottom = box.top + int(slot->bitmap.rows) - 1;
        return box;
    }

    /// The union of FreeType's boxes of `text`, each character `step`
    /// further right from (`x`, `y`).
    static InkBox freeTypeRunBox(std::u16string_view text, int x, int y, int step) {
        InkBox box{1 << 20, 1 << 20, -1, -1};
        for (size_t i = 0; i < text.size(); ++i) {
            const InkBox one = freeTypeBox(text[i], x + step * int(i), y);
            box.left = std::min(box.left, one.left), box.right = std::max(box.right, one.right);
            box.top = std::min(box.top, one.top), box.bottom = std::max(box.bottom, one.bottom);
        }
        return box;
    }

    void expectLikeFreeType(GFont& font, SHORT downloadKind, std::vector<WORD> codes, LONG codeType,
                            std::u16string_view shown = u"R") {
        constexpr SHORT kStep = 400;
        startTextJob({}, downloadKind);
        GTransformAttribute identity(0, GPoint{}, GScaleFactors{1.0f, 1.0f});
        ASSERT_EQ(fRig.fWriter->handleTransform(&identity), 0);
        ASSERT_EQ(print(run(font, codes, codeType, {600, 900}, kStep)), 0);
        std::string fault;
        const GreyPage page = renderGreyPage(finish(), 600, fault);
        ASSERT_EQ(fault, "");
        const InkBox ink = inkOf(page);
        // Under the identity transform device pixels are the page's.
        const InkBox wanted = freeTypeRunBox(shown, 600, 900, kStep);
        EXPECT_NEAR(ink.left, wanted.left, 1);
        EXPECT_NEAR(ink.right, wanted.right, 1);
        EXPECT_NEAR(ink.top, wanted.top, 1);
        EXPECT_NEAR(ink.bottom, wanted.bottom, 1);
    }
};

TEST_F(PSGlyphPixels, Type42GlyphsLieWhereFreeTypePutsThem) {
    fBudgetUnits = 640;
    expectLikeFreeType(dejaVu(kEm), 0, {u'R'}, kUnicodeCodes);
}

// Greek and Cyrillic codes go to sub-fonts of their own: in Type 42 by the
// code's high byte, in Type 1 by the numbers the code allocator gives.
TEST_F(PSGlyphPixels, AGreekRunInType42LiesWhereFreeTypePutsIt) {
    fBudgetUnits = 640;
    expectLikeFreeType(dejaVu(kEm), 0, unicode(u"Ωμέγα"), kUnicodeCodes, u"Ωμέγα");
}

TEST_F(PSGlyphPixels, ACyrillicRunInType42LiesWhereFreeTypePutsIt) {
    fBudgetUnits = 640;
    expectLikeFreeType(dejaVu(kEm), 0, unicode(u"Жук"), kUnicodeCodes, u"Жук");
}

TEST_F(PSGlyphPixels, AGreekRunInType1LiesWhereFreeTypePutsIt) {
    expectLikeFreeType(dejaVu(kEm), 2, unicode(u"Ωμέγα"), kUnicodeCodes, u"Ωμέγα");
}

TEST_F(PSGlyphPixels, ACyrillicRunInType1LiesWhereFreeTypePutsIt) {
    expectLikeFreeType(dejaVu(kEm), 2, unicode(u"Жук"), kUnicodeCodes, u"Жук");
}

TEST_F(PSGlyphPixels, Type1GlyphsLieWhereFreeTypePutsThem) {
    expectLikeFreeType(dejaVu(kEm), 2, {u'R'}, kUnicodeCodes);
}

// Glyph-index text shows glyphs by their numbers, the first 32 too (the
// digits and most punctuation of DejaVu Sans among them).
TEST_F(PSGlyphPixels, GlyphIndicesBelow32InType42LieWhereFreeTypePutsThem) {
    const FreeTypeFace face(dejaVuSans());
    std::vector<WORD> glyphs;
    for (const char16_t c : u"#%8")
        if (c)
            glyphs.push_back(WORD(FT_Get_Char_Index(face.face(), c)));
    ASSERT_LT(*std::max_element(glyphs.begin(), glyphs.end()), 32);
    fBudgetUnits = 640;
    expectLikeFreeType(dejaVu(kEm), 0, glyphs, kGlyphIndexCodes, u"#%8");
}

TEST_F(PSGlyphPixels, Type3GlyphsLieWhereFreeTypePutsThem) {
    const FreeTypeFace face(dejaVuSans());
    expectLikeFreeType(dejaVuBitmap(kEm), 2, {WORD(FT_Get_Char_Index(face.face(), u'R'))}, kGlyphIndexCodes);
}

// A Type 42 font sends the face's own upright glyphs, and they serve its
// simulated styles too: italic leans them through the font matrix, as the
// engine leans its own drawing (the writer's lean is somewhat steeper),
// bold shows them twice a few pixels apart, and the face's tables go once
// for all three.
TEST_F(PSGlyphPixels, SimulatedStylesOfAType42FaceLeanAndThickenItsOneDownload) {
    fBudgetUnits = 640;
    startTextJob({}, 0);
    GTransformAttribute identity(0, GPoint{}, GScaleFactors{1.0f, 1.0f});
    ASSERT_EQ(fRig.fWriter->handleTransform(&identity), 0);
    GTTFont& upright = dejaVu(kEm);
    GTTFont& italic = dejaVu(kEm, [](GFontCreationRecord& r) { r.rendering.renderedItalic = 1; });
    GTTFont& bold = dejaVu(kEm, [](GFontCreationRecord& r) { r.rendering.renderedWeight = 700; });
    ASSERT_EQ(print(run(upright, {u'l'}, kUnicodeCodes, {600, 900})), 0);
    ASSERT_EQ(print(run(italic, {u'l'}, kUnicodeCodes, {1600, 900})), 0);
    ASSERT_EQ(print(run(bold, {u'l'}, kUnicodeCodes, {2600, 900})), 0);
    const std::string job = finish();
    EXPECT_NE(job.find("/fontstring000 [<"), std::string::npos);
    EXPECT_EQ(job.find("/fontstring001 [<"), std::string::npos) << "one download of the face's tables";
    std::string fault;
    const GreyPage page = renderGreyPage(job, 600, fault);
    ASSERT_EQ(fault, "");
    const InkBox plain = inkIn(page, 400, 500, 1400, 1000);
    const InkBox leaning = inkIn(page, 1400, 500, 2400, 1000);
    const InkBox heavy = inkIn(page, 2400, 500, 3400, 1000);
    ASSERT_GT(plain.height(), 200);
    ASSERT_GT(leaning.height(), 200);
    ASSERT_GT(heavy.height(), 200);
    const GreyPage engineItalic = engineGlyph(u'l', FO_SIM_ITALIC);
    const double engineLean = leanOf(engineItalic, inkIn(engineItalic, 0, 0, engineItalic.width, engineItalic.height));
    EXPECT_NEAR(leanOf(page, plain), 0.0, 0.03);
    EXPECT_GT(engineLean, 0.15);
    EXPECT_NEAR(leanOf(page, leaning), engineLean, 0.12);
    EXPECT_NEAR(leanOf(page, heavy), 0.0, 0.03);
    // Shown again 8 pixels further right: 300 x 0.029909, truncated.
    EXPECT_NEAR(widthHalfway(page, heavy) - widthHalfway(page, plain), 8, 1);
}

}  // namespace
