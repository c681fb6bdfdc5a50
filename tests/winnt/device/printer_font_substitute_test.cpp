// A printer font standing in for an engine font through the whole chain: a
// resident "DejaVu Sans" whose code table covers Latin-1 takes the text it
// covers, and text it does not cover is downloaded; the model's own printer
// fonts do the same for engine fonts of their families.
#include "winnt/device/render_device_nt.h"

#include "fonts/font_records.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/configuration.h"
#include "pipeline/pdl.h"
#include "pipeline/printer.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/fonts/engine_font.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_soft_font_reader.h"
#include "tests/fonts/freetype_face.h"
#include "tests/winnt/device/latin_code_table.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/winnt/device/text_object_deleters.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/fonts/font_record_nt.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

constexpr WORD kPrinterDejaVuKey = 7;
constexpr LONG kPrinterWindowsLatin = 4;

class PrinterFontSubstitute : public RenderDeviceNTTest {
protected:
    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        ASSERT_TRUE(ready(fMain));
        GDeviceFontListComposite* lists = boundFontLists();
        ASSERT_NE(lists, nullptr);
        auto* fonts = new GDeviceFontList(900);
        fonts->addFont(GDeviceFontDescription("DejaVu Sans", "\x1B(s1p#HEIGHTv0s0b4200T", kPrinterWindowsLatin,
                                              {kPrinterWindowsLatin}, 400, 0, 0x20, 0, 1, 0, kPrinterDejaVuKey, 0));
        fonts->setShortKeyMap(keyMap(kPrinterDejaVuKey, "DejaVu Sans"));
        fonts->setLongKeyMap(keyMap(kPrinterWindowsLatin, latinCodeTable()));
        lists->add(fonts);
        FontRealization realization;
        realization.image = dejaVuSans();
        realization.emHeight = 12 * 600 / 72;
        fFont.reset(realizeFontObject(realization));
        ASSERT_NE(fFont, nullptr);
    }

    /// Prints `text` (code page 1252) in `font`, the fixture's own when
    /// none is given, on one page and answers the page's PCL, read back.
    PclReadResult print(const std::u16string& text, FONTOBJ* font = nullptr) {
        if (!font)
            font = fFont.get();
        const DWORD job = startSpoolerJob();
        EXPECT_TRUE(device().startDoc(nullptr, job));
        EXPECT_TRUE(device().startPage(fMain.surfaceObject));
        StringRealization realization;
        realization.text = text;
        realization.origin = {300, 400};
        realization.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
        realization.codePage = 1252;
        std::unique_ptr<STROBJ, StringDeleter> string(realizeStringObject(font, realization));
        EXPECT_NE(string, nullptr);
        EXPECT_EQ(device().textOut(string.get(), font, nullptr, nullptr, nullptr, fBlack.get(), nullptr,
                                   nullptr, 0x0D0D),
                  TRUE);
        EXPECT_TRUE(device().sendPage());
        EXPECT_TRUE(device().endDoc(0));
        const std::string bytes = endSpoolerJob(job);
        const size_t start = bytes.find("\x1B" "E");
        const size_t end = bytes.rfind("\x1B%-12345X@PJL EOJ");
        if (start == std::string::npos || end == std::string::npos || end < start) {
            PclReadResult none;
            none.ok = false;
            none.error = "no PCL job";
            return none;
        }
        return readPcl5e(std::string_view(bytes).substr(start, end - start));
    }

    GRenderDeviceNT& device() { return *fMain.device; }
    /// The printer-font lists of the configuration the writer works from.
    GDeviceFontListComposite* boundFontLists() {
        auto* writer = dynamic_cast<GPdl*>(static_cast<GPrinter*>(device().printerPeripheral())->writerStage());
        return writer ? writer->deviceFonts() : nullptr;
    }

    std::unique_ptr<FONTOBJ, FontDeleter> fFont;
    std::unique_ptr<BRUSHOBJ, BrushDeleter> fBlack{EngCreateSolidBrush(0)};
};

/// The printable bytes of a page, in order.
std::string printedText(const PclReadResult& pcl) {
    std::string text;
    for (const PclToken& token : pcl.tokens)
        if (token.kind == PclToken::Kind::Byte && token.byte >= 0x20)
            text.push_back(static_cast<char>(token.byte));
    return text;
}

}  // namespace

TEST_F(PrinterFontSubstitute, CoveredTextSelectsTheResidentFontWithoutADownload) {
    const PclReadResult pcl = print(u"Caf\u00E9 Latin");
    ASSERT_TRUE(pcl.ok) << pcl.error;
    const auto symbolSets = pcl.escapes('(', 0, 'U');
    ASSERT_EQ(symbolSets.size(), 1u) << pcl.summary();
    EXPECT_EQ(symbolSets[0]->value, "19");
    EXPECT_TRUE(pcl.escapes(')', 's', 'W').empty()) << "no font header";
    EXPECT_TRUE(pcl.escapes('(', 's', 'W').empty()) << "no character";
    // The resident font's own selection, at 12 points.
    const auto typefaces = pcl.escapes('(', 's', 'T');
    ASSERT_EQ(typefaces.size(), 1u);
    EXPECT_EQ(typefaces[0]->value, "4200");
    const auto heights = pcl.escapes('(', 's', 'V');
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ(heights[0]->value, "12.00");
    EXPECT_EQ(printedText(pcl), "Caf\xE9 Latin");
    const GFontRecordNT* record = fontRecordOf(fFont.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->substituteTableKnown, 1);
    EXPECT_EQ(record->substituteTable.size(), 12u);
}

TEST_F(PrinterFontSubstitute, AGreekLetterOutsideTheCodeTableDownloadsTheFont) {
    const PclReadResult pcl = print(u"Caf\u00E9 \u03B1");
    ASSERT_TRUE(pcl.ok) << pcl.error;
    EXPECT_TRUE(pcl.escapes('(', 0, 'U').empty()) << pcl.summary();
    EXPECT_EQ(pcl.escapes(')', 's', 'W').size(), 1u) << "one font header";
    EXPECT_FALSE(pcl.escapes('(', 's', 'W').empty()) << "characters";
}

TEST_F(PrinterFontSubstitute, ADamagedCodeTableCoversNothing) {
    GDeviceFontListComposite* lists = boundFontLists();
    std::string table = latinCodeTable();
    table[2] = 40;  // twice the segments, past the table's length
    auto* fonts = new GDeviceFontList(901);
    fonts->addFont(GDeviceFontDescription("DejaVu Sans", "\x1B(s1p#HEIGHTv0s0b4201T", kPrinterWindowsLatin,
                                          {kPrinterWindowsLatin}, 400, 0, 0x20, 0, 1, 0, kPrinterDejaVuKey, 0));
    fonts->setLongKeyMap(keyMap(kPrinterWindowsLatin, table));
    // The damaged list goes first, so its font is the one that matches.
    lists->clear();
    lists->add(fonts);
    const PclReadResult pcl = print(u"Latin");
    ASSERT_TRUE(pcl.ok) << pcl.error;
    EXPECT_TRUE(pcl.escapes('(', 0, 'U').empty()) << pcl.summary();
    EXPECT_EQ(pcl.escapes(')', 's', 'W').size(), 1u);
    const GFontRecordNT* record = fontRecordOf(fFont.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->substituteTableKnown, 1);
    EXPECT_TRUE(record->substituteTable.empty());
}

// Text the printer font does not cover goes out as the font's own outlines:
// each character once, as FreeType's glyph for it.
TEST_F(PrinterFontSubstitute, UncoveredTextArrivesAsTheFontsOwnOutlinesOnceEach) {
    const std::u16string mixed = u"Hello \u039A\u03B1\u03BB\u03B7 \u043C\u0438\u0440";
    const std::vector<BYTE> image = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    FreeTypeFace judge(image);
    ASSERT_NE(judge.face(), nullptr);
    const PclReadResult pcl = print(mixed);
    ASSERT_TRUE(pcl.ok) << pcl.error;
    EXPECT_TRUE(pcl.escapes('(', 0, 'U').empty());
    const PclSoftFonts fonts = readSoftFonts(pcl);
    ASSERT_TRUE(fonts.ok) << fonts.error;
    ASSERT_EQ(fonts.fonts.size(), 1u);
    std::set<unsigned> codes;
    std::set<unsigned> glyphs;
    for (const auto& [code, character] : fonts.fonts.begin()->second.characters) {
        EXPECT_EQ(character.format, 15);
        // 0xFFFF carries glyphs without a code: the missing glyph, parts
        // of composites.
        EXPECT_TRUE(code == 0xFFFF || codes.insert(code).second) << "code " << code << " sent twice";
        if (code != 0xFFFF)
            glyphs.insert(character.glyph);
    }
    std::set<unsigned> wanted;
    for (const char16_t c : mixed)
        wanted.insert(FT_Get_Char_Index(judge.face(), c));
    EXPECT_EQ(glyphs, wanted);
}

// The model's printer fonts give their code table: a face of the family
// "Univers" prints Latin-1 text in the printer's Univers, selected by its
// attributes, and sends no font; text with a character the table leaves out
// (a curly quote of code page 1252, a Greek letter) sends the face as a
// soft font.
TEST_F(PrinterFontSubstitute, TextInAModelPrinterFontsFamilyPrintsInThatFontWhereItsCodeTableCoversIt) {
    const std::vector<BYTE> image = renamed(dejaVuSans(), u"DejaVu Sans", u"Univers");
    const struct {
        const char* input;
        std::u16string text;
        bool resident;
    } cases[] = {
        {"Latin-1", u"Caf\u00E9 Latin", true},
        {"a curly quote", u"\u201CCaf\u00E9\u201D", false},
        {"a Greek letter", u"Caf\u00E9 \u03B1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        FontRealization realization;
        realization.image = image;
        realization.emHeight = 12 * 600 / 72;
        std::unique_ptr<FONTOBJ, FontDeleter> univers(realizeFontObject(realization));
        ASSERT_NE(univers, nullptr);
        const PclReadResult pcl = print(c.text, univers.get());
        ASSERT_TRUE(pcl.ok) << pcl.error;
        const auto symbolSets = pcl.escapes('(', 0, 'U');
        const auto typefaces = pcl.escapes('(', 's', 'T');
        if (!c.resident) {
            EXPECT_TRUE(symbolSets.empty()) << pcl.summary();
            EXPECT_EQ(pcl.escapes(')', 's', 'W').size(), 1u) << "one font header";
            EXPECT_FALSE(pcl.escapes('(', 's', 'W').empty()) << "characters";
            continue;
        }
        ASSERT_EQ(symbolSets.size(), 1u) << pcl.summary();
        EXPECT_EQ(symbolSets[0]->value, "19");
        ASSERT_EQ(typefaces.size(), 1u);
        EXPECT_EQ(typefaces[0]->value, "4148");
        const auto heights = pcl.escapes('(', 's', 'V');
        ASSERT_EQ(heights.size(), 1u);
        EXPECT_EQ(heights[0]->value, "12.00");
        EXPECT_TRUE(pcl.escapes(')', 's', 'W').empty()) << "no font header";
        EXPECT_TRUE(pcl.escapes('(', 's', 'W').empty()) << "no character";
        EXPECT_EQ(printedText(pcl), "Caf\xE9 Latin");
    }
}
