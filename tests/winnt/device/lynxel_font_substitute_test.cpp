// A printer font standing in for an engine font on the PCL XL writer,
// through the whole chain: a resident "DejaVu Sans" whose code table covers
// Latin-1 is selected by its name for the text it covers, and text it does
// not cover downloads the font.
#include "framework/settings/setting_ids.h"
#include "winnt/device/render_device_nt.h"

#include "fonts/font_records.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/configuration.h"
#include "pclxl/lynxel.h"
#include "pipeline/printer.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/fonts/engine_font.h"
#include "tests/pclxl/xl_font_reader.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/winnt/device/latin_code_table.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/winnt/device/text_object_deleters.h"
#include "winnt/ddi/ddi_functions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr WORD kDejaVuKey = 7;
constexpr LONG kWindowsLatin = 4;
// Padded with spaces to 16 characters. The stream must carry the padded name, while the short key
// map holds the plain one.
constexpr const char* kResidentName = "DejaVu Sans     ";

// Gives the device a PCL XL writer whose configuration knows one resident font, and an engine font
// of the same family. Whether the writer selects the resident font or downloads the engine font
// then depends only on the text printed.
class LynxelFontSubstitute : public RenderDeviceNTTest {
protected:
    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        ASSERT_TRUE(ready(fMain));
        auto* configuration = new GConfiguration(198);
        auto* lists = new GDeviceFontListComposite();
        auto* fonts = new GDeviceFontList(900);
        // The font is tied to its data by numbers: kDejaVuKey leads through the short key map to
        // its name, and kWindowsLatin through the long key map to its code table. Both maps have
        // to be set on the list that holds the font.
        fonts->addFont(GDeviceFontDescription("DejaVu Sans", kResidentName, kWindowsLatin, {kWindowsLatin}, 400, 0,
                                              0x20, 0, 1, 0, kDejaVuKey, 0));
        fonts->setShortKeyMap(keyMap(kDejaVuKey, "DejaVu Sans"));
        fonts->setLongKeyMap(keyMap(kWindowsLatin, latinCodeTable()));
        lists->add(fonts);
        configuration->add(lists);
        // The writer that was in place comes back from the call and is held by the fixture from
        // here on.
        fOldWriter = replaceWriter(device(), new GLynxel("PCLXL", nullptr, configuration,
                                                         setting::writerStage, 0, 6, 2));
        FontRealization realization;
        realization.image = dejaVuSans();
        // 12 points at 600 dpi are 100 pixels.
        realization.emHeight = 12 * 600 / 72;
        fFont.reset(realizeFontObject(realization));
        ASSERT_NE(fFont, nullptr);
    }

    /// Prints `text` (code page 1252) on one page and answers the PCL XL
    /// operators, read back.
    XLReadResult print(const std::u16string& text) {
        const DWORD job = startSpoolerJob();
        EXPECT_TRUE(device().startDoc(nullptr, job));
        EXPECT_TRUE(device().startPage(fMain.surfaceObject));
        StringRealization realization;
        realization.text = text;
        realization.origin = {300, 400};
        // Default placement means the glyphs follow one another by their own advance widths, so
        // the string needs no positions.
        realization.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
        realization.codePage = 1252;
        std::unique_ptr<STROBJ, StringDeleter> string(realizeStringObject(fFont.get(), realization));
        EXPECT_NE(string, nullptr);
        // 0x0D0D is R2_COPYPEN for both foreground and background: the brush simply paints over
        // the page.
        EXPECT_EQ(device().textOut(string.get(), fFont.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr,
                                   nullptr, 0x0D0D),
                  TRUE);
        EXPECT_TRUE(device().sendPage());
        EXPECT_TRUE(device().endDoc(0));
        const std::string bytes = endSpoolerJob(job);
        // The stream runs from its header line to the job language's escape.
        const size_t start = bytes.find(") ");
        // The search for the end begins at the stream's header, because the same escape can also
        // stand before it in the job.
        const size_t end = bytes.find("\x1B%-12345X", start == std::string::npos ? 0 : start);
        if (start == std::string::npos || end == std::string::npos) {
            // A missing stream is reported as a fault in the result, which the tests assert on
            // before they look at any operator.
            XLReadResult none;
            none.fault = "no PCL XL stream";
            return none;
        }
        return readXL(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                           bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    }

    GRenderDeviceNT& device() { return *fMain.device; }

    std::unique_ptr<MPersistent> fOldWriter;
    std::unique_ptr<FONTOBJ, FontDeleter> fFont;
    std::unique_ptr<BRUSHOBJ, BrushDeleter> fBlack{EngCreateSolidBrush(0)};
};

size_t substituteCountOf(const std::vector<XLOp>& ops, uint8_t code) {
    size_t n = 0;
    for (const XLOp& op : ops)
        n += op.code == code;
    return n;
}

}  // namespace

TEST_F(LynxelFontSubstitute, CoveredTextSelectsTheResidentFontByItsName) {
    // The é is U+00E9, which lies in the code table's range 0xA0 to 0xFF. The other characters lie
    // in 0x20 to 0x7E, so the whole text is covered.
    const XLReadResult read = print(u"Caf\u00E9 Latin");
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    // The resident name is passed in because the stream selects that font without ever defining
    // it.
    const XLFontTable table = readFontTable(read.ops, {kResidentName});
    EXPECT_EQ(table.fault, "");
    EXPECT_TRUE(table.defined.empty()) << "no download";
    std::vector<std::string> selected;
    std::vector<double> text;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kSetFont)
            selected.push_back(attrText(op, xlattr::kFontName));
        if (op.code == xlop::kText) {
            // Codes are gathered over all text operators, so the check does not depend on how the
            // writer splits the text.
            const std::vector<double> codes = attrArray(op, xlattr::kTextData);
            text.insert(text.end(), codes.begin(), codes.end());
        }
    }
    // Exactly one selection: the é does not switch to another font.
    EXPECT_EQ(selected, std::vector<std::string>{kResidentName});
    const std::string latin = "Caf\xE9 Latin";
    // Read as unsigned bytes, so that é compares as 233 and not as a negative char.
    EXPECT_EQ(text, std::vector<double>(reinterpret_cast<const uint8_t*>(latin.data()),
                                        reinterpret_cast<const uint8_t*>(latin.data()) + latin.size()));
}

TEST_F(LynxelFontSubstitute, AGreekLetterOutsideTheCodeTableDownloadsTheFont) {
    const XLReadResult read = print(u"Caf\u00E9 \u03B1");
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    const XLFontTable table = readFontTable(read.ops, {kResidentName});
    EXPECT_EQ(table.fault, "");
    ASSERT_EQ(table.defined.size(), 1u);
    // The second and third characters of the downloaded font's name.
    EXPECT_EQ(table.defined.front().substr(1, 2), "TT");
    EXPECT_GT(substituteCountOf(read.ops, xlop::kReadChar), 0u);  // characters
    // One text operator for everything: the covered letters are printed together with the Greek
    // one, not apart in the resident font.
    EXPECT_EQ(substituteCountOf(read.ops, xlop::kText), 1u);
}
