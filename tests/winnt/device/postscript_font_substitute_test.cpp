// The PostScript model's standard fonts standing in for an engine font
// through the whole chain: a face of the family "Helvetica" prints Latin-1
// text in the printer's Helvetica, re-encoded for Windows Latin, and text
// with a character the code table leaves out downloads the face.
#include "tests/support/build_paths.h"
#include "winnt/device/render_device_nt.h"

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/fonts/engine_font.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/winnt/device/text_object_deleters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Prints short strings through a device set up from the PostScript model and inspects the job text
// that comes out. The fixture turns one string and one font into a complete spooled job. The test
// runs it with a face whose family name matches a printer font, then searches the program for the
// marks of a resident or a downloaded font. Ghostscript runs each program as an independent check.
class PostScriptFontSubstitute : public RenderDeviceNTTest {
protected:
    const char* modelFile() const override { return kPostscriptModelFile; }

    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no job starts on a device
        // that isn't ready.
        ASSERT_TRUE(ready(fMain));
    }

    /// Prints `text` (code page 1252) in `font` on one page; answers the
    /// job's bytes.
    std::string print(const std::u16string& text, FONTOBJ* font) {
        // The job brackets the document, and the document brackets the page. The bytes are
        // collected only after endDoc. The checks are EXPECT because ASSERT can't be used in a
        // function that returns a value.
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
        EXPECT_EQ(device().textOut(string.get(), font, nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                                   0x0D0D),
                  TRUE);
        EXPECT_TRUE(device().sendPage());
        EXPECT_TRUE(device().endDoc(0));
        return endSpoolerJob(job);
    }

    GRenderDeviceNT& device() { return *fMain.device; }

    std::unique_ptr<BRUSHOBJ, BrushDeleter> fBlack{EngCreateSolidBrush(0)};
};

TEST_F(PostScriptFontSubstitute, LatinTextPrintsInTheStandardFontAndOtherTextDownloads) {
    // The outlines stay DejaVu Sans; only the family name changes, and that name is what ties the
    // face to the printer's font.
    const std::vector<BYTE> image = renamed(dejaVuSans(), u"DejaVu Sans", u"Helvetica");
    const struct {
        const char* input;
        std::u16string text;
        bool resident;
    } cases[] = {
        {"Latin-1", u"Caf\u00E9 Latin", true},
        {"a Greek letter", u"Caf\u00E9 \u03B1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        FontRealization realization;
        realization.image = image;
        // Twelve points at 600 units to the inch: 7200 / 72 = 100. Multiplying first matters, as
        // 600 / 72 truncates to 8 and would give 96.
        realization.emHeight = 12 * 600 / 72;
        std::unique_ptr<FONTOBJ, FontDeleter> helvetica(realizeFontObject(realization));
        ASSERT_NE(helvetica, nullptr);
        const std::string program = postScriptOf(print(c.text, helvetica.get()));
        // Either mark counts as a download. Together with the next two checks, this rules out a
        // job that does both or neither.
        const bool downloaded = program.find("fontstring0") != std::string::npos ||
                                program.find("DefineNewType1Font\r\n") != std::string::npos;
        EXPECT_EQ(program.find("(Helvetica000) DF") != std::string::npos, c.resident);
        EXPECT_EQ(downloaded, !c.resident);
        EXPECT_EQ(runGhostscript(program).fault(), "");
        if (c.resident) {
            // The txtwrite device writes the page's text to standard output, so finding the
            // accented letter shows that the re-encoded font still maps its code to the right
            // character.
            const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
            EXPECT_NE(text.output.find("Caf\u00E9 Latin"), std::string::npos) << text.output;
        }
    }
}

}  // namespace
