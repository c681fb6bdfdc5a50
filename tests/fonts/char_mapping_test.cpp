// Character codes to glyphs on built fonts: the choice of `cmap` subtable,
// the code brought into its encoding, the format 2 and format 4 lookups
// (FreeType judges them), vertical forms, and tables whose counts and
// offsets point outside.
#include "fonts/code_types.h"
#include "fonts/tt_font_file.h"
#include "framework/services/byte_cursor.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/sfnt_builder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Tables = std::map<std::string, std::vector<BYTE>>;
using sfnt::Segment;

Tables fontWith(const std::vector<sfnt::Subtable>& subtables, unsigned firstChar = 0x20, unsigned lastChar = 0x7E) {
    Tables tables = sfnt::basicTables(std::vector<std::vector<BYTE>>(12, sfnt::kSquare));
    tables["cmap"] = sfnt::cmap(subtables);
    tables["OS/2"] = sfnt::os2(firstChar, lastChar);
    return tables;
}

class CharMapping : public ::testing::Test {
protected:
    void SetUp() override { delete GUnicodeConverter::instance(); }
    void TearDown() override { delete GUnicodeConverter::instance(); }

    FontTestFactory& fFactory = FontTestFactory::make();
};

struct MappingCase {
    const char* name;
    Tables tables;
    WORD code;
    int codeType;
    WORD glyph;
    DWORD majorVersion = 5;
};

std::vector<MappingCase> mappingCases() {
    const auto symbolPage = sfnt::format4({{0xF020, 0xF07E, 2 - 0xF041, {}}});
    const auto big5 = sfnt::format2(0x20, {}, 0xA4, 0x40, {7, 8});       // 0xA440 and 0xA441
    const auto prc = sfnt::format2(0x20, {}, 0xD2, 0xBB, {9});           // 0xD2BB
    const auto letterA = [](int glyph) { return sfnt::format4({{0x41, 0x41, glyph - 0x41, {}}}); };
    const auto wideSymbol = sfnt::format4({{0x41, 0x41, 4 - 0x41, {}}, {0x0041 + 0x100, 0x0141, 0, {}}});
    return {
        {"symbol page 0xF020 maps 0x41 through 0xF041", fontWith({{3, 0, symbolPage}}, 0xF020, 0xF0FF), 0x41,
         kSymbolCodes, 2},
        {"Unicode subtable with page 0xF000 takes kind 4 unconverted", fontWith({{3, 1, symbolPage}}, 0xF020, 0xF0FF),
         0x41, 4, 2},
        {"Unicode text through a Big5 subtable", fontWith({{3, 4, big5}}), 0x4E00, kUnicodeCodes, 7},
        {"Unicode text through a PRC subtable", fontWith({{3, 3, prc}}), 0x4E00, kUnicodeCodes, 9},
        {"encodings 1 and 2: Shift-JIS takes 2", fontWith({{3, 1, letterA(1)}, {3, 2, letterA(2)}}), 0x41,
         kShiftJisCodes, 2},
        {"encodings 1 and 2: PRC takes 1", fontWith({{3, 1, letterA(1)}, {3, 2, letterA(2)}}), 0x41,
         kSimplifiedChineseCodes, 1},
        {"encoding 10 alone serves other kinds", fontWith({{3, 10, letterA(3)}}), 0x41, 4, 3},
        {"encoding 10 alone gives Unicode text nothing", fontWith({{3, 10, letterA(3)}}), 0x41, kUnicodeCodes, 0},
        {"only platform 3 counts", fontWith({{0, 3, letterA(1)}, {1, 0, letterA(1)}}), 0x41, kUnicodeCodes, 0},
        {"symbol font up to 0x100 keeps symbol codes on NT 4", fontWith({{3, 0, wideSymbol}}, 0x20, 0x141), 0x41,
         kSymbolCodes, 4, 4},
        {"symbol font up to 0x100 converts symbol codes later", fontWith({{3, 0, wideSymbol}}, 0x20, 0x141), 0x41,
         kSymbolCodes, 0, 5},
        {"0xFFFF in the last segment with delta 1", fontWith({{3, 1, letterA(1)}}), 0xFFFF, kUnicodeCodes, 0},
        {"a format other than 2 and 4", fontWith({{3, 1, sfnt::Bytes().u16(6).u16(10).u16(0).u16(0x41).u16(0).data}}),
         0x41, kUnicodeCodes, 0},
    };
}

TEST_F(CharMapping, BringsCodesIntoTheChosenSubtablesEncoding) {
    for (const MappingCase& c : mappingCases()) {
        SCOPED_TRACE(c.name);
        fFactory.fPinnedVersion = GOSVersion{2, c.majorVersion << 16, 1381};
        ImageFontReader reader(sfnt::buildFont(c.tables));
        EXPECT_EQ(reader.charToGlyph(nullptr, 0, c.code, DWORD(c.codeType)), c.glyph);
    }
}

// A glyph once mapped is kept: asked again it reads nothing of the font, and
// the kept map answers it without the reader's lock. Kept apart by code type
// and by vertical text; nothing is kept while the font cannot be read.
TEST_F(CharMapping, KeepsEachMappedGlyphAndReadsTheFontForItOnce) {
    const Tables tables = fontWith({{3, 1, sfnt::format4({{0x41, 0x5A, 5 - 0x41, {}}})}});
    ImageFontReader reader(sfnt::buildFont(tables));
    EXPECT_EQ(reader.characterMap(kUnicodeCodes, 0), nullptr);
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 0x42, kUnicodeCodes), 6);
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 0x20, kUnicodeCodes), 0);
    const int reads = reader.fRawReads;
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 0x42, kUnicodeCodes), 6);
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 0x20, kUnicodeCodes), 0);
    EXPECT_EQ(reader.fRawReads, reads);
    const GCharacterMap* map = reader.characterMap(kUnicodeCodes, 0);
    ASSERT_NE(map, nullptr);
    WORD glyph = 0xFFFF;
    EXPECT_TRUE(map->find(0x20, glyph));
    EXPECT_EQ(glyph, 0);
    EXPECT_TRUE(map->find(0x42, glyph));
    EXPECT_EQ(glyph, 6);
    EXPECT_FALSE(map->find(0x43, glyph));
    EXPECT_FALSE(map->find(0x4342, glyph));
    EXPECT_EQ(reader.characterMap(kUnicodeCodes, 1), nullptr);
    EXPECT_EQ(reader.characterMap(4, 0), nullptr);

    Tables unreadable = tables;
    unreadable.erase("cmap");
    ImageFontReader later(sfnt::buildFont(unreadable));
    EXPECT_EQ(later.charToGlyph(nullptr, 0, 0x42, kUnicodeCodes), 0);
    ASSERT_TRUE(later.setImage(std::make_shared<const std::vector<BYTE>>(sfnt::buildFont(tables))));
    EXPECT_EQ(later.charToGlyph(nullptr, 0, 0x42, kUnicodeCodes), 6);
}

// Font objects on several threads share one reader: the glyphs they map
// and find kept agree with one thread's.
TEST_F(CharMapping, ThreadsSharingAReaderMapAlike) {
    const Tables tables = fontWith({{3, 1, sfnt::format4({{0x20, 0x7E, 3 - 0x20, {}}})}});
    GTTFontFile file(nullptr, new ImageFontReader(sfnt::buildFont(tables)));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&file, &wrong, t] {
            for (int round = 0; round < 20; ++round) {
                for (WORD code = 0x20; code <= 0x7E; ++code)
                    wrong[t] += file.charToGlyph(nullptr, 0, code, kUnicodeCodes) != code - 0x20 + 3 ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(CharMapping, GlyphIndicesBelowTheCountNeedNoCmap) {
    Tables tables = fontWith({{3, 1, sfnt::format4({{0x41, 0x4A, 1 - 0x41, {}}})}});
    tables.erase("cmap");
    ImageFontReader reader(sfnt::buildFont(tables));
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 11, kGlyphIndexCodes), 11);
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 12, kGlyphIndexCodes), 0);  // a code: no cmap
    tables.erase("maxp");
    EXPECT_EQ(ImageFontReader(sfnt::buildFont(tables)).charToGlyph(nullptr, 0, 500, kGlyphIndexCodes), 500);
}

TEST_F(CharMapping, PrefersEncodingsInTheOrderOfEachKindsRow) {
    EXPECT_EQ(std::vector<WORD>(GTTFontFileReader::cmapPreference(17).begin(),
                                GTTFontFileReader::cmapPreference(17).end()),
              (std::vector<WORD>{2, 1}));
    const std::vector<BYTE> table = sfnt::cmap({{3, 1, sfnt::format4({})}, {3, 5, sfnt::format4({})},
                                                {3, 10, sfnt::format4({})}, {3, 6, sfnt::format4({})}});
    struct Case {
        int codeType;
        WORD encoding;
    };
    for (const Case c : {Case{20, 5}, Case{21, 5}, Case{22, 6}, Case{16, 1}, Case{3, 1}, Case{23, 1}}) {
        ImageFontReader reader;
        GCmapEntry entry;
        reader.findCmapEntry(table, DWORD(c.codeType), entry);
        ASSERT_TRUE(entry.found);
        EXPECT_EQ(entry.encoding, c.encoding) << c.codeType;
        EXPECT_EQ(entry.format, 4);
        EXPECT_EQ(entry.platform, 3);
    }
}

TEST_F(CharMapping, Format4LookupsAgreeWithFreeType) {
    // Enough segments for the bisection, with deltas, glyph arrays holding a
    // zero, and a segment wrapping past 0xFFFF.
    std::vector<Segment> segments = {{0x20, 0x20, 1 - 0x20, {}}, {0x41, 0x45, 0, {2, 3, 0, 5, 6}},
                                     {0x100, 0x1FF, 3, {}},      {0x400, 0x402, 100, {7, 8, 9}},
                                     {0x1000, 0x1010, 5, {}},    {0x3000, 0x3001, 0, {10, 11}},
                                     {0x4E00, 0x4E7F, 9, {}},    {0xA000, 0xA003, -0xA000 + 1, {}},
                                     {0xE000, 0xE0FF, 0x2000, {}}, {0xFF00, 0xFF05, 7, {1, 2, 3, 4, 5, 6}}};
    const std::vector<BYTE> image = sfnt::buildFont(fontWith({{3, 1, sfnt::format4(segments)}}));
    FreeTypeFace judge(image);
    ASSERT_NE(judge.face(), nullptr);
    ASSERT_TRUE(judge.selectCharmap(3, 1));
    ImageFontReader reader(image);
    for (DWORD code = 0; code <= 0xFFFF; ++code) {
        // FreeType answers 0 for a glyph the font does not have.
        const WORD glyph = reader.charToGlyph(nullptr, 0, WORD(code), kUnicodeCodes);
        ASSERT_EQ(glyph < judge.face()->num_glyphs ? glyph : 0, FT_Get_Char_Index(judge.face(), code))
            << std::hex << code;
    }
}

TEST_F(CharMapping, Format2LookupsAgreeWithFreeType) {
    std::vector<unsigned> singles;
    for (unsigned c = 0x20; c < 0x7F; ++c)
        singles.push_back(c % 11);
    const std::vector<unsigned> doubles = {1, 2, 0, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<BYTE> image = sfnt::buildFont(fontWith({{3, 4, sfnt::format2(0x20, singles, 0xA4, 0x40, doubles)}}));
    FreeTypeFace judge(image);
    ASSERT_NE(judge.face(), nullptr);
    ASSERT_TRUE(judge.selectCharmap(3, 4));
    ImageFontReader reader(image);
    auto check = [&](DWORD code) {
        ASSERT_EQ(reader.charToGlyph(nullptr, 0, WORD(code), kTraditionalChineseCodes),
                  FT_Get_Char_Index(judge.face(), code))
            << std::hex << code;
    };
    for (DWORD code = 0; code < 0x100; ++code)
        if (code != 0xA4)
            check(code);
    for (DWORD code = 0xA400; code <= 0xA4FF; ++code)
        check(code);
    // A two-byte code whose first byte leads no sub-header is looked up by
    // that byte alone, where FreeType finds nothing.
    EXPECT_EQ(reader.charToGlyph(nullptr, 0, 0x4142, kTraditionalChineseCodes), 0x41 % 11);
}

TEST_F(CharMapping, NeverReadsOutsideADamagedCmap) {
    const std::vector<BYTE> good = sfnt::cmap({{3, 1, sfnt::format4({{0x41, 0x45, 0, {2, 3, 4, 5, 6}}})}});
    struct Damage {
        const char* name;
        size_t at;
        std::vector<BYTE> bytes;
    };
    const Damage damages[] = {
        {"numTables past the table", 2, {0x7F, 0xFF}},
        {"subtable offset past the table", 8, {0x00, 0x00, 0xFF, 0xF0}},
        {"subtable offset wrapping", 8, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"segment arrays past the table", 12 + 6, {0x7F, 0xFE}},
        {"idRangeOffset past the table", 12 + 28, {0x7F, 0xF0}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<BYTE> table = good;
        std::copy(d.bytes.begin(), d.bytes.end(), table.begin() + d.at);
        Tables tables = fontWith({});
        tables["cmap"] = table;
        ImageFontReader damaged(sfnt::buildFont(tables));
        for (WORD code : {0x41, 0x42, 0x45, 0x46, 0xFFFF})
            EXPECT_EQ(damaged.charToGlyph(nullptr, 0, code, kUnicodeCodes), 0) << code;
    }
    EXPECT_EQ(GTTFontFileReader::lookupFormat4(GByteCursor(), 0x41), 0);
    EXPECT_EQ(GTTFontFileReader::lookupFormat2(GByteCursor(), 0x41), 0);
}

std::vector<BYTE> mortWith(std::vector<std::pair<unsigned, unsigned>> pairs) {
    sfnt::Bytes t;
    t.u32(0x00010000).u32(1).u32(1).u32(0).u16(3).u16(1);
    t.u16(3).u16(0).u32(1).u32(0xFFFFFFFF).u16(3).u16(1).u32(0).u32(0xFFFFFFFE);
    t.u16(8).zeros(10).u16(0).u16(0x8004).u32(1).u16(6).u16(4).u16(unsigned(pairs.size())).zeros(6);
    for (auto [from, to] : pairs)
        t.u16(from).u16(to);
    return t.data;
}

TEST_F(CharMapping, TakesVerticalFormsFromOneExactMortLayout) {
    const std::vector<BYTE> mort = mortWith({{4, 8}, {5, 9}});
    ASSERT_EQ(mort.size(), 84u);
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(mort, 5), 9);
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(mort, 6), 6);
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(std::span(mort).first(83), 5), 5);  // pairs cut
    const std::vector<BYTE> none = mortWith({});
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(none, 5), 5);
    std::vector<BYTE> shortest = mortWith({{5, 9}});
    shortest[69] = 0;  // no pairs
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(std::span(shortest).first(77), 5), 5);
    EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(std::span(none).first(76), 5), 5);
    for (size_t at : {0u, 19u, 31u, 43u, 50u, 67u}) {
        std::vector<BYTE> changed = mort;
        changed[at] ^= 0x01;
        EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(changed, 5), 5) << at;
    }
    for (size_t at : {12u, 56u, 70u}) {  // bytes the layout leaves open
        std::vector<BYTE> changed = mort;
        changed[at] ^= 0x01;
        EXPECT_EQ(GTTFontFileReader::verticalFormFromMort(changed, 5), 9) << at;
    }
}

std::vector<BYTE> coverage1(std::vector<unsigned> glyphs) {
    sfnt::Bytes t;
    t.u16(1).u16(unsigned(glyphs.size()));
    for (unsigned g : glyphs)
        t.u16(g);
    return t.data;
}

std::vector<BYTE> coverage2(unsigned start, unsigned end, unsigned startIndex) {
    return sfnt::Bytes().u16(2).u16(1).u16(start).u16(end).u16(startIndex).data;
}

/// A GSUB whose `vert` feature runs one single-substitution lookup.
std::vector<BYTE> gsubWith(const std::vector<BYTE>& subtable, unsigned lookupType = 1, const char* tag = "vert") {
    sfnt::Bytes t;
    t.u32(0x00010000).u16(0).u16(10).u16(24);
    t.u16(1);
    for (int i = 0; i < 4; ++i)
        t.u8(BYTE(tag[i]));
    t.u16(8).u16(0).u16(1).u16(0);                // feature list, one feature of lookup 0
    t.u16(1).u16(4).u16(lookupType).u16(0).u16(1).u16(8);  // lookup list, one lookup of one subtable
    return t.append(subtable).data;
}

TEST_F(CharMapping, TakesVerticalFormsFromTheVertFeatureOfGsub) {
    const auto format1 = [](const std::vector<BYTE>& coverage) {
        return sfnt::Bytes().u16(1).u16(6).u16(100).append(coverage).data;
    };
    const auto format2 = [](const std::vector<BYTE>& coverage) {
        return sfnt::Bytes().u16(2).u16(12).u16(3).u16(20).u16(21).u16(22).append(coverage).data;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> gsub;
        WORD glyph;
        WORD expected;
    };
    const Case cases[] = {
        {"delta, glyph coverage", gsubWith(format1(coverage1({5, 7}))), 7, 107},
        {"delta, uncovered", gsubWith(format1(coverage1({5, 7}))), 6, 6},
        {"delta, range coverage", gsubWith(format1(coverage2(10, 12, 0))), 12, 112},
        {"array, glyph coverage", gsubWith(format2(coverage1({5, 7, 9}))), 9, 22},
        {"array, range coverage", gsubWith(format2(coverage2(30, 31, 1))), 31, 22},
        {"array index past the array", gsubWith(format2(coverage2(30, 35, 1))), 35, 35},
        {"another lookup type", gsubWith(format1(coverage1({5})), 2), 5, 5},
        {"no vert feature", gsubWith(format1(coverage1({5})), 1, "liga"), 5, 5},
        {"unknown coverage format", gsubWith(format1(sfnt::Bytes().u16(3).u16(1).u16(5).data)), 5, 5},
        {"unknown substitution format", gsubWith(sfnt::Bytes().u16(3).u16(6).u16(1).append(coverage1({5})).data), 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GTTFontFileReader::verticalFormFromGsub(c.gsub, c.glyph), c.expected);
        for (size_t cut = 0; cut < c.gsub.size(); ++cut)
            GTTFontFileReader::verticalFormFromGsub(std::span(c.gsub).first(cut), c.glyph);
    }
    std::vector<BYTE> odd = gsubWith(format1(coverage1({5})));
    odd[1] = 0x00, odd[2] = 0x10;  // version 0x1000
    EXPECT_EQ(GTTFontFileReader::verticalFormFromGsub(odd, 5), 105);
    odd[3] = 0x01;
    EXPECT_EQ(GTTFontFileReader::verticalFormFromGsub(odd, 5), 5);
}

TEST_F(CharMapping, VerticalTextPrefersMortToGsub) {
    Tables tables = fontWith({{3, 1, sfnt::format4({{0x41, 0x45, 1 - 0x41, {}}})}});
    tables["GSUB"] = gsubWith(sfnt::Bytes().u16(1).u16(6).u16(3).append(coverage1({1})).data);
    ImageFontReader gsubOnly(sfnt::buildFont(tables));
    EXPECT_EQ(gsubOnly.charToGlyph(nullptr, 1, 0x41, kUnicodeCodes), 4);
    EXPECT_EQ(gsubOnly.charToGlyph(nullptr, 0, 0x41, kUnicodeCodes), 1);
    tables["mort"] = mortWith({{1, 2}});
    ImageFontReader both(sfnt::buildFont(tables));
    EXPECT_EQ(both.charToGlyph(nullptr, 1, 0x41, kUnicodeCodes), 2);
    tables["mort"] = mortWith({{1, 2}});
    tables["mort"].resize(76);
    EXPECT_EQ(ImageFontReader(sfnt::buildFont(tables)).charToGlyph(nullptr, 1, 0x41, kUnicodeCodes), 1);
}

}  // namespace
