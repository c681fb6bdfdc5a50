// Type 42 fonts: the sfnts strings of built fonts whose glyph data has
// chosen sizes, DejaVu Sans's offset table and checksums against the font
// file's own directory, composite glyphs, fonts too large for Type 42, and
// text that Ghostscript runs and reads back.

#include "fonts/download_face.h"
#include "tests/fonts/sfnt_builder.h"
#include "tests/postscript/ps_text_fixture.h"
#include "tests/support/ghostscript_runner.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bytes = std::vector<BYTE>;

DWORD be32(const Bytes& data, size_t at) {
    return DWORD(data.at(at)) << 24 | DWORD(data.at(at + 1)) << 16 | DWORD(data.at(at + 2)) << 8 | data.at(at + 3);
}

/// A font whose glyph 1 fills the glyph data to `glyfLength` bytes (32-bit
/// offsets, so the length may be odd), glyph 2 a composite of glyph 1 and
/// glyph 3 a composite of glyph 2; codes 0x41 to 0x43 show glyphs 1 to 3.
Bytes fontWithGlyf(size_t glyfLength) {
    std::vector<Bytes> glyphs = {sfnt::simpleGlyph({{0, 0}, {100, 0}, {0, 100}}),
                                 sfnt::simpleGlyph({{0, 0}, {500, 0}, {500, 500}, {0, 500}}),
                                 sfnt::compositeGlyph({1}), sfnt::compositeGlyph({2})};
    size_t others = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        others += i == 1 ? 0 : glyphs[i].size();
    glyphs[1].resize(glyfLength - others);
    auto tables = sfnt::basicTables(glyphs, 1);
    sfnt::Bytes glyf, loca;
    for (const Bytes& glyph : glyphs) {
        loca.u32(DWORD(glyf.size()));
        glyf.append(glyph);
    }
    loca.u32(DWORD(glyf.size()));
    tables["glyf"] = glyf.data;
    tables["loca"] = loca.data;
    return sfnt::buildFont(tables);
}

/// The bytes of the first sfnts string of `/fontstringNNNSSS`.
Bytes firstString(const std::string& text, const std::string& name) {
    const size_t open = text.find("/" + name + " [<\r\n");
    if (open == std::string::npos)
        return {};
    const size_t from = open + name.size() + 6;
    const size_t close = text.find('>', from);
    Bytes bytes;
    int high = -1;
    for (size_t i = from; i < close; ++i) {
        const char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(BYTE(high << 4 | v));
            high = -1;
        }
    }
    return bytes;
}

size_t type42Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

/// Font memory enough for DejaVu Sans to go as Type 42.
class PSType42Test : public PSTextTest {
protected:
    PSType42Test() { fBudgetUnits = 640; }
};

TEST_F(PSType42Test, GlyphDataUpTo65534BytesIsOneStringAndLongerDataGoesInPieces) {
    const Bytes small = fontWithGlyf(65534), large = fontWithGlyf(65535);
    startTextJob({}, 0);
    ASSERT_EQ(print(run(trueTypeFrom(small, "Small"), {0x41})), 0);
    const std::string one = take();
    EXPECT_NE(one.find("> 65534 string] def\r\n\r\n"), std::string::npos) << one.substr(0, 400);
    ASSERT_EQ(print(run(trueTypeFrom(large, "Large"), {0x41})), 0);
    const std::string two = take();
    const size_t pieces = two.find("> ");
    ASSERT_NE(pieces, std::string::npos);
    std::istringstream strings(two.substr(pieces + 2, two.find("] def", pieces) - pieces - 2));
    std::vector<long> lengths;
    long length = 0;
    std::string word;
    while (strings >> length >> word)
        lengths.push_back(length);
    ASSERT_EQ(lengths.size(), 2u) << two.substr(pieces, 60);
    EXPECT_EQ(lengths[0] % 2 + lengths[1] % 2, 0) << "an odd piece is padded to an even length";
    EXPECT_GE(lengths[0] + lengths[1], 65535);
    EXPECT_NE(two.find("fontstring001 1 get<"), std::string::npos);
}

TEST_F(PSType42Test, NestedCompositesSendEveryComponentOnce) {
    const Bytes image = fontWithGlyf(400);
    startTextJob({}, 0);
    ASSERT_EQ(print(run(trueTypeFrom(image, "Built"), {0x43})), 0);
    const std::string text = take();
    size_t lines = 0;
    for (size_t at = text.find("putinterval"); at != std::string::npos; at = text.find("putinterval", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << "glyph 3, its component 2 and that one's component 1";
    EXPECT_NE(text.find("t42CSB 3 t42BBC\r\n/G65 1 /G66 2 /G67 3 \r\n"), std::string::npos)
        << "codes below 32 have no entry";
}

TEST_F(PSType42Test, DejaVuSansSendsItsTablesWithTheFontFilesChecksums) {
    startTextJob({}, 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Type 42"))), 0);
    const std::string text = take();
    const Bytes first = firstString(text, "fontstring000");
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 12), (Bytes{0, 1, 0, 0, 0, 9, 0, 0x80, 0, 3, 0, 0x10}));
    EXPECT_EQ(first.size(), 52348u);
    const Bytes& file = dejaVuSans();
    std::map<DWORD, DWORD> fileSums;
    for (size_t i = 0; i < (size_t(file[4]) << 8 | file[5]); ++i)
        fileSums[be32(file, 12 + 16 * i)] = be32(file, 12 + 16 * i + 4);
    for (size_t i = 0; i < 9; ++i) {
        const DWORD tag = be32(first, 12 + 16 * i);
        if (tag != 0x68656164) {  // head's sum leaves out its own adjustment field in the file
            EXPECT_EQ(be32(first, 12 + 16 * i + 4), fileSums[tag]) << std::hex << tag;
        }
    }
}

TEST_F(PSType42Test, DejaVuTextRunsInGhostscriptAndReadsBack) {
    startTextJob({}, 0);
    GTTFont& font = dejaVu(100);
    ASSERT_EQ(print(run(font, unicode(u"Forty two"), kUnicodeCodes, {600, 600}, 60)), 0);
    ASSERT_EQ(print(run(font, unicode(u"Καλημέρα"), kUnicodeCodes, {600, 900}, 60)), 0);
    const std::string job = finish();
    EXPECT_NE(job.find("Type42DictBegin"), std::string::npos);
    const std::string program = postScriptOf(job);
    const GhostscriptRun gs = runGhostscript(program);
    EXPECT_EQ(gs.fault(), "") << gs.output;
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_NE(text.output.find("Forty two"), std::string::npos) << text.output;
}

// One face at three sizes is one download: the sizes travel in the font
// matrix, so the later sizes send nothing but their selection and show.
TEST_F(PSType42Test, OneFaceAtThreeSizesSendsItsTablesOnce) {
    startTextJob({}, 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Three"))), 0);
    const std::string first = take();
    ASSERT_EQ(print(run(dejaVu(108), unicode(u"Three"), kUnicodeCodes, {600, 900})), 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Three"), kUnicodeCodes, {600, 1200})), 0);
    const std::string later = take();
    EXPECT_GT(first.size(), 100000u);
    EXPECT_LT(later.size(), 600u) << later;
    EXPECT_NE(later.find("[  108  0  0 -108  0 0 ]  0  /F000000 DF "), std::string::npos) << later;
    const std::string job = finish();
    EXPECT_EQ(type42Occurrences(job, "/fontstring000 [<"), 1u);
    const std::string program = postScriptOf(job);
    EXPECT_EQ(runGhostscript(program).fault(), "");
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_EQ(type42Occurrences(text.output, "Three"), 3u) << text.output;
}

// Latin, Greek and Cyrillic codes fall in sub-fonts 0, 3 and 4, whose
// dictionaries share the font's one set of strings.
TEST_F(PSType42Test, TheSubFontsOfAFontShareItsStrings) {
    startTextJob({}, 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Ωmega Жук"))), 0);
    const std::string job = finish();
    EXPECT_EQ(type42Occurrences(job, "/fontstring000 [<"), 1u);
    EXPECT_EQ(type42Occurrences(job, "initFont\r\n25 dict begin"), 3u);
    EXPECT_EQ(type42Occurrences(job, "Type42DictBegin fontstring000 def"), 3u);
    EXPECT_EQ(runGhostscript(postScriptOf(job)).fault(), "");
}

// Document end releases every download: each sub-font leaves the font
// directory and the dictionary, and the shared strings go, so nothing of
// the font is left for the printer to hold.
TEST_F(PSType42Test, ARemovedFontLeavesNothingInThePrinter) {
    startTextJob({}, 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Ωmega Жук"))), 0);
    const std::string job = finish();
    EXPECT_NE(job.find("/F000003 pdRmF /DDL000003 pdRmF %Font Delete \r\n"), std::string::npos);
    EXPECT_NE(job.find("/fontstring000 pdUndef\r\n"), std::string::npos);
    const std::string check = "FontDirectory {pop (%%[Font: ) print =only (]%%) =} forall\n"
                              "/fontstring000 where {pop (%%[Strings left]%%) =} if\n"
                              "/F000000 where {pop (%%[Font name left]%%) =} if\n";
    const GhostscriptRun gs = runGhostscript(postScriptOf(job) + check);
    EXPECT_EQ(gs.fault(), "");
    for (const char* left : {"%%[Font: F0", "%%[Font: DDL0", "Strings left", "Font name left"})
        EXPECT_EQ(gs.output.find(left), std::string::npos) << left << "\n" << gs.output;
}

// A whole face asked for after text of the font fills the strings the
// text defined empty, in place; later text then sends no glyph data.
TEST_F(PSType42Test, AWholeFaceAfterTextFillsTheSharedStrings) {
    startTextJob({}, 0);
    GTTFont& font = dejaVu(100);
    ASSERT_EQ(print(run(font, unicode(u"Ab"))), 0);
    take();
    ASSERT_EQ(fRig.send(new GDownloadFace(handleOn(font), kUnicodeCodes)), 0);
    const std::string filled = take();
    EXPECT_EQ(filled.find("/fontstring000 [<"), std::string::npos);
    EXPECT_GE(type42Occurrences(filled, "> 0 exch putinterval \r\n"), 9u) << "every piece of DejaVu's glyph data";
    ASSERT_EQ(print(run(font, unicode(u"Zeta Ζήτα"), kUnicodeCodes, {600, 900})), 0);
    EXPECT_EQ(take().find("putinterval"), std::string::npos);
    const std::string program = postScriptOf(finish());
    EXPECT_EQ(runGhostscript(program).fault(), "");
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_NE(text.output.find("Zeta"), std::string::npos) << text.output;
}

TEST_F(PSType42Test, AFontWhoseTablesOverflowAType42StringGoesAsType1) {
    const std::filesystem::path droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    if (!std::filesystem::exists(droid))
        GTEST_SKIP() << "fonts-droid-fallback is not installed";
    std::ifstream in(droid, std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    startTextJob({}, 0);
    ASSERT_EQ(print(run(trueTypeFrom(image, "Droid Sans Fallback"), unicode(u"AB"))), 0);
    const std::string job = finish();
    EXPECT_EQ(job.find("/fontstring0"), std::string::npos);
    EXPECT_NE(job.find("DefineNewType1Font\r\n"), std::string::npos);
    EXPECT_EQ(runGhostscript(postScriptOf(job)).fault(), "");
}

}  // namespace

namespace {

// At 1 MB of font memory (the writer's own, where the printer names none)
// DejaVu Sans's tables (some 600 KB) would push every other font out: it
// goes as Type 1, which holds only the glyphs printed.
TEST_F(PSTextTest, TablesTakingMoreThanAQuarterOfTheFontMemoryGoAsType1) {
    startTextJob({}, 0);
    ASSERT_EQ(print(run(dejaVu(100), unicode(u"Type 1"))), 0);
    const std::string job = finish();
    EXPECT_EQ(job.find("/fontstring0"), std::string::npos);
    EXPECT_NE(job.find("DefineNewType1Font\r\n"), std::string::npos);
}

}  // namespace
