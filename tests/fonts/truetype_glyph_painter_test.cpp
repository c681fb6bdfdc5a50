// The test-side TrueType glyph painter against FreeType's own rendering of
// DejaVu glyphs, simple and composite, upright, turned and slanted; and
// composites of the forms DejaVu does not use (a 2x2 scale, points
// matched) against the same glyphs painted whole.
#include "tests/support/truetype_glyph_painter.h"

#include "tests/fonts/freetype_face.h"
#include "tests/fonts/glyf_decoder.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace {

constexpr int kSide = 240;  // the test page's width and height in pixels

GreyPage blankPage() {
    return {kSide, kSide, std::vector<BYTE>(kSide * kSide, 255)};
}

/// `pixelsPerEm` with the font's units a em, the glyph turned `degrees`
/// counterclockwise and slanted by `shear`, its origin at (80, 160).
GlyphToDevice glyphToDevice(double pixelsPerEm, unsigned unitsPerEm, double degrees, double shear) {
    const double s = pixelsPerEm / unitsPerEm, turn = degrees * std::numbers::pi / 180;
    const double cosine = std::cos(turn), sine = std::sin(turn);
    return {s * cosine, -s * sine, s * (shear * cosine - sine), -s * (shear * sine + cosine), 80, 160};
}

/// FreeType's coverage of each pixel, 0 to 255, of the glyph as it loads
/// it (components placed) carried by `toDevice`.
std::vector<BYTE> freeTypeCoverage(FT_Face face, unsigned glyph, const GlyphToDevice& m) {
    std::vector<BYTE> coverage(kSide * kSide, 0);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return {};
    FT_Outline& outline = face->glyph->outline;
    // In 26.6 pixels with y up from the page's bottom edge.
    const auto fixed = [](double value) { return static_cast<FT_Fixed>(std::lround(value * 64 * 65536)); };
    FT_Matrix matrix{fixed(m.a), fixed(m.c), fixed(-m.b), fixed(-m.d)};
    FT_Outline_Transform(&outline, &matrix);
    FT_Outline_Translate(&outline, std::lround(m.e * 64), std::lround((kSide - m.f) * 64));
    FT_Bitmap bitmap{};
    bitmap.rows = kSide;
    bitmap.width = kSide;
    bitmap.pitch = kSide;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(face->glyph->library, &outline, &bitmap) != 0)
        return {};
    return coverage;
}

/// The pixels where the painted page and FreeType's coverage disagree: ink
/// where FreeType covers less than a quarter, or none where it covers more
/// than three quarters.
std::vector<std::string> disagreements(const GreyPage& page, const std::vector<BYTE>& coverage) {
    std::vector<std::string> off;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const BYTE covered = coverage[static_cast<size_t>(y * kSide + x)];
            const bool ink = page.at(x, y) == 0;
            if ((ink && covered < 64) || (!ink && covered > 192))
                off.push_back(std::to_string(x) + "," + std::to_string(y) + (ink ? " ink" : " blank") +
                              " at coverage " + std::to_string(covered));
        }
    }
    return off;
}

size_t inkOf(const GreyPage& page) {
    return static_cast<size_t>(std::count(page.pixels.begin(), page.pixels.end(), BYTE{0}));
}

struct GlyphCase {
    const char* name;
    size_t font;  // in dejaVuFonts()
    char32_t code;
    double degrees;
    double shear;
};

std::ostream& operator<<(std::ostream& out, const GlyphCase& glyphCase) {
    return out << glyphCase.name;
}

class TrueTypeGlyphPainter : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(TrueTypeGlyphPainter, FillsWhatFreeTypeCovers) {
    const GlyphCase& glyphCase = GetParam();
    const std::vector<BYTE> image = readFile(dejaVuFonts().at(glyphCase.font));
    ASSERT_FALSE(image.empty()) << "fonts-dejavu-core is missing: run scripts/setup.sh";
    FreeTypeFace face(image);
    ASSERT_TRUE(face.face() && face.selectCharmap(3, 1));
    const unsigned glyph = FT_Get_Char_Index(face.face(), glyphCase.code);
    ASSERT_NE(glyph, 0u);
    const GlyphToDevice toDevice = glyphToDevice(120, face.face()->units_per_EM, glyphCase.degrees, glyphCase.shear);
    GreyPage page = blankPage();
    std::deque<std::vector<BYTE>> components;  // each stays where it is while the painter reads it
    const auto componentData = [&](unsigned component) {
        return std::span<const uint8_t>(components.emplace_back(face.glyphData(component)));
    };
    ASSERT_TRUE(paintTrueTypeGlyph(face.glyphData(glyph), componentData, toDevice, page));
    const std::vector<BYTE> coverage = freeTypeCoverage(face.face(), glyph, toDevice);
    ASSERT_EQ(coverage.size(), page.pixels.size());
    EXPECT_GT(inkOf(page), 500u);
    const std::vector<std::string> off = disagreements(page, coverage);
    EXPECT_TRUE(off.empty()) << off.size() << " pixels, the first " << off.front();
}

INSTANTIATE_TEST_SUITE_P(
    DejaVu, TrueTypeGlyphPainter,
    ::testing::Values(GlyphCase{"SansGUpright", 0, U'g', 0, 0}, GlyphCase{"SansAtSlanted", 0, U'@', 0, 0.2126},
                      GlyphCase{"SerifETurned", 4, U'\u00E9', 30, 0}, GlyphCase{"SerifAAcuteUpright", 4, U'\u00C1', 0, 0},
                      GlyphCase{"MonoKappaTurned", 2, U'\u03BA', 236, 0},
                      GlyphCase{"BoldCyrillicKaSlanted", 1, U'\u043A', 90, 0.2126}),
    [](const testing::TestParamInfo<GlyphCase>& info) { return info.param.name; });

/// One component of a composite: its flags (word-sized arguments are
/// 0x0001, x and y values 0x0002), glyph, two arguments and its scale in
/// 2.14 fixed point.
struct ComponentBytes {
    uint16_t flags = 0;
    unsigned glyph = 0;
    int arg1 = 0, arg2 = 0;
    std::vector<double> scale;
};

std::vector<BYTE> compositeOf(const std::vector<ComponentBytes>& components) {
    std::vector<BYTE> data = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto word = [&data](int value) {
        data.push_back(static_cast<BYTE>(static_cast<unsigned>(value) >> 8));
        data.push_back(static_cast<BYTE>(value));
    };
    for (size_t i = 0; i < components.size(); ++i) {
        const ComponentBytes& component = components[i];
        word(component.flags | (i + 1 < components.size() ? 0x0020 : 0) | 0x0001);
        word(static_cast<int>(component.glyph));
        word(component.arg1);
        word(component.arg2);
        for (const double value : component.scale)
            word(static_cast<int>(std::lround(value * 16384)));
    }
    return data;
}

GlyphToDevice compose(const GlyphToDevice& m, double a, double b, double c, double d, double e, double f) {
    return {m.a * a + m.c * b, m.b * a + m.d * b, m.a * c + m.c * d, m.b * c + m.d * d, m.a * e + m.c * f + m.e,
            m.b * e + m.d * f + m.f};
}

size_t pixelsApart(const GreyPage& one, const GreyPage& other) {
    size_t apart = 0;
    for (size_t i = 0; i < one.pixels.size(); ++i)
        apart += one.pixels[i] != other.pixels[i] ? 1 : 0;
    return apart;
}

class DejaVuSansR : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fFace.face() && fFace.selectCharmap(3, 1));
        fGlyph = FT_Get_Char_Index(fFace.face(), U'R');
        fData = fFace.glyphData(fGlyph);
        ASSERT_FALSE(fData.empty());
    }

    std::span<const uint8_t> componentData(unsigned component) const {
        return component == fGlyph ? std::span<const uint8_t>(fData) : std::span<const uint8_t>();
    }

    const std::vector<BYTE> fImage = readFile(dejaVuFonts().at(0));
    FreeTypeFace fFace{fImage};
    unsigned fGlyph = 0;
    std::vector<BYTE> fData;
    const GlyphToDevice fToDevice = glyphToDevice(100, 2048, 0, 0);
};

TEST_F(DejaVuSansR, PlacesComponentsByTheirScaleAndByMatchedPoints) {
    const auto data = [this](unsigned component) { return componentData(component); };
    const DecodedGlyph r = decodeGlyph(fData);
    ASSERT_GT(r.points.size(), 3u);
    const double matchX = r.points[3].first - r.points[0].first, matchY = r.points[3].second - r.points[0].second;
    struct Composite {
        const char* name;
        std::vector<ComponentBytes> components;
        std::vector<GlyphToDevice> whole;  // the glyph painted whole by each
    };
    const std::vector<Composite> composites = {
        {"a quarter turn", {{0x0082, fGlyph, 300, -200, {0, 1, -1, 0}}}, {compose(fToDevice, 0, 1, -1, 0, 300, -200)}},
        {"x and y scales", {{0x0042, fGlyph, -100, 0, {0.5, 1.25}}}, {compose(fToDevice, 0.5, 0, 0, 1.25, -100, 0)}},
        {"one scale, offset scaled", {{0x080A, fGlyph, 100, 100, {0.75}}},
         {compose(fToDevice, 0.75, 0, 0, 0.75, 75, 75)}},
        {"the second's point 0 on the first's point 3",
         {{0x0002, fGlyph, 0, 0, {}}, {0x0000, fGlyph, 3, 0, {}}},
         {fToDevice, compose(fToDevice, 1, 0, 0, 1, matchX, matchY)}},
    };
    for (const Composite& composite : composites) {
        GreyPage painted = blankPage(), whole = blankPage();
        ASSERT_TRUE(paintTrueTypeGlyph(compositeOf(composite.components), data, fToDevice, painted)) << composite.name;
        for (const GlyphToDevice& toDevice : composite.whole)
            ASSERT_TRUE(paintTrueTypeGlyph(fData, data, toDevice, whole)) << composite.name;
        EXPECT_GT(inkOf(whole), 500u) << composite.name;
        EXPECT_LE(pixelsApart(painted, whole), 2u) << composite.name;
    }
}

TEST_F(DejaVuSansR, RefusesDataThatDoesNotReadAndComponentsWithoutEnd) {
    const auto data = [this](unsigned component) { return componentData(component); };
    std::vector<BYTE> cut = fData;
    cut.resize(cut.size() / 2);
    const std::vector<BYTE> itself = compositeOf({{0x0002, 7, 0, 0, {}}});
    const auto nested = [&itself](unsigned) { return std::span<const uint8_t>(itself); };
    GreyPage page = blankPage();
    EXPECT_FALSE(paintTrueTypeGlyph(cut, data, fToDevice, page)) << "cut short";
    EXPECT_FALSE(paintTrueTypeGlyph(itself, nested, fToDevice, page)) << "a component that is itself";
    EXPECT_FALSE(paintTrueTypeGlyph(compositeOf({{0x0000, fGlyph, 1, 0, {}}}), data, fToDevice, page))
        << "a point matched against nothing placed";
    EXPECT_EQ(inkOf(page), 0u);
    EXPECT_TRUE(paintTrueTypeGlyph({}, data, fToDevice, page)) << "a glyph without contours";
}

}  // namespace
