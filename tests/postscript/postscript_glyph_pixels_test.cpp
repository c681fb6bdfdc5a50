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
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) < 128) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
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

    void expectLikeFreeType(GFont& font, SHORT downloadKind, std::vector<WORD> codes, LONG codeType) {
        startTextJob({}, downloadKind);
        GTransformAttribute identity(0, GPoint{}, GScaleFactors{1.0f, 1.0f});
        ASSERT_EQ(fRig.fWriter->handleTransform(&identity), 0);
        ASSERT_EQ(print(run(font, codes, codeType, {600, 900})), 0);
        std::string fault;
        const GreyPage page = renderGreyPage(finish(), 600, fault);
        ASSERT_EQ(fault, "");
        const InkBox ink = inkOf(page);
        // Under the identity transform device pixels are the page's.
        const InkBox wanted = freeTypeBox(u'R', 600, 900);
        EXPECT_NEAR(ink.left, wanted.left, 1);
        EXPECT_NEAR(ink.right, wanted.right, 1);
        EXPECT_NEAR(ink.top, wanted.top, 1);
        EXPECT_NEAR(ink.bottom, wanted.bottom, 1);
    }
};

TEST_F(PSGlyphPixels, Type42GlyphsLieWhereFreeTypePutsThem) {
    expectLikeFreeType(dejaVu(kEm), 0, {u'R'}, kUnicodeCodes);
}

TEST_F(PSGlyphPixels, Type1GlyphsLieWhereFreeTypePutsThem) {
    expectLikeFreeType(dejaVu(kEm), 2, {u'R'}, kUnicodeCodes);
}

TEST_F(PSGlyphPixels, Type3GlyphsLieWhereFreeTypePutsThem) {
    const FreeTypeFace face(dejaVuSans());
    expectLikeFreeType(dejaVuBitmap(kEm), 2, {WORD(FT_Get_Char_Index(face.face(), u'R'))}, kGlyphIndexCodes);
}

}  // namespace
