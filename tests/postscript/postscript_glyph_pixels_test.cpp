// The glyphs of each downloaded font kind as Ghostscript paints them at
// 600 dpi, against FreeType's rendering of the same glyph at the same size:
// the inked box agrees within a pixel at each edge.

#include "graphics/transform_attribute.h"
#include "tests/fonts/freetype_face.h"
#include "tests/postscript/ps_text_fixture.h"
#include "tests/support/grey_page.h"

namespace {

constexpr SHORT kEm = 300;

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

InkBox inkOf(const GreyPage& page) {
    InkBox box{page.width, page.height, -1, -1};
    // A row at a time through a plain pointer: the test's own code is not
    // optimised, and a call a pixel over a whole page is most of a test.
    for (int y = 0; y < page.height; ++y) {
        const BYTE* row = page.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width);
        for (int x = 0; x < page.width; ++x)
            if (row[x] < 128) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    }
    return box;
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

}  // namespace
