/*
 * Draws strings with EngTextOut and checks the pixels, taking FreeType's own rendering of the
 * glyph as the reference for placement. The fixture realizes one font object from the font file; a
 * test then lays out a string object with that font, draws it and deletes the string before the
 * fixture deletes the font. The remaining tests cover extra rectangles, clipping, and two calls
 * that must be refused without leaving a mark on the bitmap.
 */
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/platform/gdi/engine_bitmap.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <memory>

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr MIX kTextCopyPen = 0x0D0D;
constexpr LONG kEm = 24;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<BYTE> readFont(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The glyph of a character as FreeType renders it on its own: the
/// independent judge of where the engine puts glyph pixels.
struct ReferenceGlyph {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG rows = 0;
    std::vector<bool> ink;

    ReferenceGlyph(const std::vector<BYTE>& image, char16_t character) {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, image.data(), static_cast<FT_Long>(image.size()), 0, &face);
        // A width of 0 tells FreeType to use the height for both directions.
        FT_Set_Pixel_Sizes(face, 0, kEm);
        // Rendering in monochrome gives one bit per pixel, which the bit reading below depends on.
        FT_Load_Char(face, character, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_RENDER);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        left = face->glyph->bitmap_left;
        // FreeType measures the top upward from the baseline while surface rows run downward, so
        // the sign is turned: a glyph 17 pixels above the baseline starts at row -17.
        top = -face->glyph->bitmap_top;
        width = static_cast<LONG>(bitmap.width);
        rows = static_cast<LONG>(bitmap.rows);
        for (LONG y = 0; y < rows; ++y) {
            // The leftmost pixel is the highest bit of a byte: x = 10 is read from byte 1 after a
            // shift of 5. Source rows are pitch bytes apart, but ink is packed with exactly width
            // entries per row, as at() expects.
            for (LONG x = 0; x < width; ++x)
                ink.push_back((bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8) & 1) != 0);
        }
        // The bitmap belongs to the face's glyph slot, so its pixels have to be copied into ink
        // before this.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // Any coordinates may be asked for: outside the glyph's box the answer is false, and the range
    // tests come first so that ink is never indexed out of bounds.
    bool at(LONG x, LONG y) const {
        return x >= 0 && y >= 0 && x < width && y < rows && ink[static_cast<size_t>(y * width + x)];
    }
};

// The font object refers to the image bytes, so they are kept in a member that lives as long as
// fFont.
class EngTextOutTest : public testing::Test {
protected:
    void SetUp() override {
        fImage = readFont(kSans);
        FontRealization realization;
        realization.image = fImage;
        realization.emHeight = kEm;
        fFont = realizeFontObject(realization);
        // A fatal failure in SetUp keeps the test body from running, so tests can use fFont
        // without checking it.
        ASSERT_NE(fFont, nullptr);
    }
    void TearDown() override { deleteFontObject(fFont); }

    std::vector<BYTE> fImage;
    FONTOBJ* fFont = nullptr;
};

TEST_F(EngTextOutTest, GlyphsLandAtTheirPositionsOverTheOpaqueRectangle) {
    const ReferenceGlyph reference(fImage, u'R');
    for (const Depth& depth : kDepths) {
        // Glyph positions may come ready with the string or have to be enumerated from it; both
        // ways must give the same pixels.
        for (bool positionsGiven : {true, false}) {
            SCOPED_TRACE(testing::Message() << depth.format << " positions given " << positionsGiven);
            EngineBitmap bitmap(40, 40, depth.format);
            // Starting from black makes the opaque rectangle visible: white can only come from the
            // paper brush, and black outside the rectangle shows that nothing was painted there.
            bitmap.fill(depth.black);
            StringRealization layout;
            layout.text = u"R";
            layout.origin = POINTL{7, 30};
            layout.positionsGiven = positionsGiven;
            STROBJ* string = realizeStringObject(fFont, layout);
            ASSERT_NE(string, nullptr);
            EngineBrush ink(EngCreateSolidBrush(depth.black)), paper(EngCreateSolidBrush(depth.white));
            // Right and bottom are exclusive, so this covers columns and rows 2 to 37.
            RECTL opaque{2, 2, 38, 38};
            ASSERT_TRUE(EngTextOut(bitmap.surface(), string, fFont, nullptr, nullptr, &opaque, ink.get(), paper.get(),
                                   &layout.origin, kTextCopyPen));
            for (LONG y = 0; y < 40; ++y) {
                for (LONG x = 0; x < 40; ++x) {
                    const bool inOpaque = x >= 2 && x < 38 && y >= 2 && y < 38;
                    // Converts a surface pixel to the glyph's own box by taking off the text
                    // origin and then the box's offset from it. With left 2 and top -17, pixel (9,
                    // 13) is the glyph's (0, 0).
                    const bool ink = reference.at(x - 7 - reference.left, y - 30 - reference.top);
                    EXPECT_EQ(bitmap.pixel(x, y) == depth.black, ink || !inOpaque) << x << "," << y;
                }
            }
            deleteStringObject(string);
        }
    }
}

TEST_F(EngTextOutTest, ExtraRectanglesAndTheClipApplyToText) {
    EngineBitmap bitmap(40, 40, BMF_1BPP);
    bitmap.fill(1);
    StringRealization layout;
    layout.text = u"HH";
    layout.origin = POINTL{2, 30};
    STROBJ* string = realizeStringObject(fFont, layout);
    EngineBrush ink(EngCreateSolidBrush(0));
    // The list has no count; the all-zero rectangle ends it and must stay last. The first one
    // covers rows 32 and 33 across the full width.
    RECTL extra[] = {{0, 32, 40, 34}, {0, 0, 0, 0}};
    RegionClip clip({{0, 0, 20, 40}});
    ASSERT_TRUE(EngTextOut(bitmap.surface(), string, fFont, clip.get(), extra, nullptr, ink.get(), nullptr,
                           &layout.origin, kTextCopyPen));
    // Row 33 lies below the baseline at 30 and the letters have no descenders, so this black comes
    // from the extra rectangle.
    EXPECT_EQ(bitmap.pixel(5, 33), 0u);
    EXPECT_EQ(bitmap.pixel(25, 33), 1u);  // clipped
    // Counts black pixels right of the clip's edge at x = 20, whether they come from a letter or
    // from the extra rectangle.
    int inkRight = 0;
    for (LONG y = 0; y < 40; ++y) {
        for (LONG x = 20; x < 40; ++x)
            inkRight += bitmap.pixel(x, y) == 0;
    }
    EXPECT_EQ(inkRight, 0);
    deleteStringObject(string);
}

TEST_F(EngTextOutTest, AFontThatGivesNoGlyphsRefusesWithNothingDrawn) {
    EngineBitmap bitmap(20, 20, BMF_8BPP);
    // The background differs from the paper colour, so any 0xFF pixel afterwards would mean that
    // the opaque rectangle was painted before the glyphs were found to be unavailable.
    bitmap.fill(0x00);
    StringRealization layout;
    layout.text = u"AB";
    layout.origin = POINTL{2, 15};
    STROBJ* string = realizeStringObject(fFont, layout);
    // The fields are equal and only the address differs, so the refusal has to rest on which
    // object it is and not on its contents.
    FONTOBJ foreign = *fFont;  // a copy the engine did not make
    EngineBrush ink(EngCreateSolidBrush(0x00)), paper(EngCreateSolidBrush(0xFF));
    RECTL opaque{0, 0, 20, 20};
    EXPECT_FALSE(EngTextOut(bitmap.surface(), string, &foreign, nullptr, nullptr, &opaque, ink.get(), paper.get(),
                            nullptr, kTextCopyPen));
    EXPECT_EQ(bitmap.picture(0xFF).find('#'), std::string::npos);
    deleteStringObject(string);
}

TEST_F(EngTextOutTest, RefusesAStringWhoseEnumerationFails) {
    EngineBitmap bitmap(20, 20, BMF_1BPP);
    bitmap.fill(1);
    StringRealization layout;
    layout.text = u"A";
    // With positions given the engine would have no need to enumerate, and the failure set on the
    // next line would not come into play.
    layout.positionsGiven = false;
    layout.failEnumeration = true;
    STROBJ* string = realizeStringObject(fFont, layout);
    EngineBrush ink(EngCreateSolidBrush(0));
    EXPECT_FALSE(EngTextOut(bitmap.surface(), string, fFont, nullptr, nullptr, nullptr, ink.get(), nullptr, nullptr,
                            kTextCopyPen));
    EXPECT_EQ(bitmap.picture(0).find('#'), std::string::npos);
    deleteStringObject(string);
}

}  // namespace
