// PostScript font bookkeeping: the character numbering, download numbers
// and names, the table of sub-fonts, font removal and Type 3 bitmap fonts,
// with Ghostscript running what the writer sends.

#include "fonts/download_face.h"
#include "postscript/ps_char_code_allocator.h"
#include "tests/postscript/ps_text_fixture.h"
#include "tests/support/ghostscript_runner.h"

#include <sstream>

namespace {

TEST(PSCharCodeAllocator, CodesAboveTheFirstPageSkipTheLowBytesOfEachPage) {
    GPSCharCodeAllocator allocator;
    EXPECT_EQ(allocator.mapCode(65), 65);
    EXPECT_EQ(allocator.mapCode(0x0141), 289);
    EXPECT_EQ(allocator.mapCode(0x0141), 289) << "a code keeps its number";
    WORD last = 0;
    for (WORD code = 0x0142; code < 0x0142 + 223; ++code)
        last = allocator.mapCode(code);
    EXPECT_EQ(last, 545) << "the 224th code";
    EXPECT_EQ(allocator.mapCode(255), 255);
}

TEST(PSCharCodeAllocator, ARunOutSequenceAnswersZeroAndKeepsTheCodesGiven) {
    GPSCharCodeAllocator allocator;
    WORD code = 0x100;
    WORD answer = 1;
    for (; answer != 0 && code != 0xFFFF; ++code)
        answer = allocator.mapCode(code);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(allocator.mapCode(0x100), 289);
    allocator.reset();
    EXPECT_EQ(allocator.mapCode(0x2000), 289);
}

TEST(PSFontNumber, IsTheNumberAtTheHeadOfTheDownloadName) {
    const struct {
        const char* name;
        LONG number;
    } cases[] = {{"12TTDejaVu Sans", 12}, {"-3BMCourier", -3}, {"TT", 0}, {"", 0}, {"007BM", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GPostScript::fontNumber(RWCString(c.name)), c.number) << c.name;
}

TEST(PSSubFontTable, MarksNumbersPast511AndClearsAFontsRow) {
    GPostScript writer;
    writer.markSubFontDefined(1, 2);
    writer.markSubFontDefined(600, 255);
    EXPECT_EQ(writer.isSubFontDefined(1, 2), 1);
    EXPECT_EQ(writer.isSubFontDefined(600, 255), 1) << "a large number is marked, so its glyphs stay";
    EXPECT_EQ(writer.isSubFontDefined(1, 3), 0);
    EXPECT_EQ(writer.isSubFontDefined(-1, 0), 0);
    EXPECT_EQ(writer.isSubFontDefined(1, 256), 0);
    writer.clearFont(1);
    EXPECT_EQ(writer.isSubFontDefined(1, 2), 0);
    EXPECT_EQ(writer.isSubFontDefined(600, 255), 1);
}

class PSFontsTest : public PSTextTest {};

// Removal takes each defined sub-font out of the font directory and out of
// the dictionary that named it (a bitmap font's glyphs as well), for every
// kind, starts the glyph cache again and forgets the font's bits; a font
// with nothing defined sends nothing.
TEST_F(PSFontsTest, RemovingAFontUndefinesEachDefinedSubFontAndClearsItsBits) {
    startTextJob();
    GPostScript& writer = *fRig.fWriter;
    writer.markSubFontDefined(5, 0);
    writer.markSubFontDefined(5, 2);
    writer.removeFontDefinitions(5, GDownloadedFont::kBitmapGlyphs);
    EXPECT_EQ(take(),
              "/F005000 pdRmF /DDL005000 pdRmF /ddl005000 pdUndef /ddp005000 pdUndef %Font Delete \r\n\r\n"
              "/F005002 pdRmF /DDL005002 pdRmF /ddl005002 pdUndef /ddp005002 pdUndef %Font Delete \r\n\r\n"
              "pdRmC\r\n\r\n");
    EXPECT_EQ(writer.isSubFontDefined(5, 0) + writer.isSubFontDefined(5, 2), 0);
    writer.markSubFontDefined(6, 1);
    writer.removeFontDefinitions(6, GPSDownloadedFont::kType42);
    writer.markSubFontDefined(7, 3);
    writer.removeFontDefinitions(7, GDownloadedFont::kTrueTypeData);
    writer.removeFontDefinitions(8, GDownloadedFont::kBitmapGlyphs);
    EXPECT_EQ(take(), "/F006001 pdRmF /DDL006001 pdRmF %Font Delete \r\n\r\npdRmC\r\n\r\n"
                      "/F007003 pdRmF /DDL007003 pdRmF %Font Delete \r\n\r\npdRmC\r\n\r\n");
}

// Every kind names its base fonts font number first: a Type 1 font's
// second sub-font and a whole face sent as Type 42 are two fonts to the
// printer, glyphs still reach the Type 1 font after the face came, and
// taking the face away leaves it. The face takes the first number no text
// font of the job holds, and a later text font passes over it.
TEST_F(PSFontsTest, Type1AndType42FontsOfOneJobKeepTheirOwnNames) {
    fBudgetUnits = 640;  // room for the face beside the text's fonts
    startTextJob({}, 2);  // text fonts go as Type 1
    GTTFont& text = dejaVu(100);
    ASSERT_EQ(print(run(text, unicode(u"Łódź"))), 0);  // font 0, sub-fonts 0 and 1
    ASSERT_EQ(fRig.send(new GDownloadFace(handleOn(dejaVu(90, [](GFontCreationRecord&) {}, 1)), kUnicodeCodes)), 0);
    ASSERT_EQ(print(run(text, unicode(u"Ąę"), kUnicodeCodes, {600, 900})), 0);
    ASSERT_EQ(print(run(dejaVu(80, [](GFontCreationRecord&) {}, 2), unicode(u"Next"), kUnicodeCodes, {600, 1200})), 0);
    const std::string sent = take();
    EXPECT_NE(sent.find("1 0 initFont"), std::string::npos) << "the face is font 1";
    EXPECT_NE(sent.find("/F002000 DF"), std::string::npos) << "the next text font is font 2";
    fRig.fWriter->removeFontDefinitions(1, GPSDownloadedFont::kType42);
    ASSERT_EQ(print(run(text, unicode(u"Ćś"), kUnicodeCodes, {600, 1500})), 0);
    ASSERT_EQ(fRig.passThrough("FontDirectory /DDL000001 known not {(%%[Type 1 font gone]%%) =} if\n"
                               "FontDirectory /DDL001000 known {(%%[Type 42 font left]%%) =} if\n"),
              0);
    const GhostscriptRun gs = runGhostscript(postScriptOf(finish()));
    EXPECT_EQ(gs.fault(), "") << gs.output.substr(0, 2000);
    for (const char* message : {"Type 1 font gone", "Type 42 font left"})
        EXPECT_EQ(gs.output.find(message), std::string::npos) << message;
}

// A Type 3 font removed at document end leaves neither its fonts nor its
// glyph dictionary behind.
TEST_F(PSFontsTest, ARemovedType3FontLeavesNothingInThePrinter) {
    startTextJob();
    ASSERT_EQ(print(run(dejaVuBitmap(60), unicode(u"AŁ"))), 0);
    const std::string check = "FontDirectory {pop (%%[Font: ) print =only (]%%) =} forall\n"
                              "/ddl000001 where {pop (%%[Glyphs left]%%) =} if\n";
    const GhostscriptRun gs = runGhostscript(postScriptOf(finish()) + check);
    EXPECT_EQ(gs.fault(), "");
    for (const char* left : {"%%[Font: F0", "%%[Font: DDL0", "Glyphs left"})
        EXPECT_EQ(gs.output.find(left), std::string::npos) << left << "\n" << gs.output;
}

TEST_F(PSFontsTest, Type3GlyphsGoOnceEachAsRowsOfTheirInkedWidth) {
    startTextJob();
    GBitmapFont& font = dejaVuBitmap(100);
    ASSERT_EQ(print(run(font, unicode(u"-A-"))), 0);
    const std::string text = take();
    EXPECT_NE(text.find("DefineNewFont /F000000 /DDL000000 t3mF \r\n"), std::string::npos) << text.substr(0, 300);
    // Each AddImg line is followed by its rows: (width + 7) / 8 bytes each.
    int glyphs = 0;
    const std::string tail = "] AddImg\r\n";
    for (size_t end = text.find(tail); end != std::string::npos; end = text.find(tail, end + 1)) {
        ++glyphs;
        std::istringstream values(text.substr(text.rfind('[', end) + 1, end - text.rfind('[', end) - 1));
        std::vector<int> array;
        for (int value = 0; values >> value;)
            array.push_back(value);
        ASSERT_EQ(array.size(), 9u);
        const int width = array[6], height = array[7];
        size_t at = end + tail.size();
        for (int row = 0; row < height; ++row) {
            const size_t rowEnd = text.find("\r\n", at);
            EXPECT_EQ(rowEnd - at, static_cast<size_t>((width + 7) / 8 * 2)) << "row " << row;
            at = rowEnd + 2;
        }
        EXPECT_EQ(text.substr(at, 2), "\r\n");
    }
    EXPECT_EQ(glyphs, 2) << "the hyphen goes once";
    EXPECT_NE(text.find("[  100  0  0 -100  0 0 ]  0  /F000000 DF "), std::string::npos);
    ASSERT_EQ(print(run(font, unicode(u"A-"))), 0);
    EXPECT_EQ(take().find("AddImg"), std::string::npos) << "nothing sent twice";
}

TEST_F(PSFontsTest, ACodeAboveTheFirstPageGoesToItsAllocatedSubFont) {
    startTextJob();
    GBitmapFont& font = dejaVuBitmap(60);
    ASSERT_EQ(print(run(font, unicode(u"Ł"))), 0);
    const std::string text = take();
    EXPECT_NE(text.find("0 1 60 60 DefineNewFont /F000001 /DDL000001 t3mF"), std::string::npos) << text;
    EXPECT_NE(text.find("[0 33 "), std::string::npos) << "289 is code 33 of sub-font 1";
    EXPECT_NE(text.find("/F000001 DF"), std::string::npos);
}

TEST_F(PSFontsTest, AnEmptyGlyphSendsAnAddImgLineWithoutRows) {
    startTextJob();
    GBitmapFont& font = dejaVuBitmap(60);
    ASSERT_EQ(print(run(font, {3}, kGlyphIndexCodes)), 0);  // the space
    const std::string text = take();
    EXPECT_NE(text.find(" 0 0 0] AddImg \r\n\r\n"), std::string::npos) << text;
}

TEST_F(PSFontsTest, Type3TextRunsInGhostscriptAndReadsBack) {
    startTextJob();
    GBitmapFont& font = dejaVuBitmap(100);
    ASSERT_EQ(print(run(font, unicode(u"Hello"), kUnicodeCodes, {600, 600}, 64)), 0);
    const std::string job = finish();
    EXPECT_NE(job.find("/FontType 3"), std::string::npos);
    const GhostscriptRun gs = runGhostscript(postScriptOf(job));
    EXPECT_EQ(gs.fault(), "") << gs.output;
}

}  // namespace
