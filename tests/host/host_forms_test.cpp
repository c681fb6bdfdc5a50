// Forms kept on the PostScript printer's disk, played through the host:
// Ghostscript runs the printed job with its RAM disk standing in for the
// printer's. A form with text and the page's text in the same face both
// print, and a form whose definition does not end well neither swallows
// the pages after it nor stays on the disk.

#include "tests/host/postscript_printer.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

namespace {

class HostForms : public PostScriptPrinterTest {
protected:
    /// The PostScript of `script` played on the PostScript printer, its
    /// disk on Ghostscript's RAM disk.
    std::string play(const std::string& script) {
        const PlayedJob played = playOnPostScript(script);
        fErrors = played.errors;
        return onRamDisk(postScriptOf(played.bytes));
    }

    std::string fErrors;
};

/// Dark pixels of a page rendered at 36 dpi inside a box given in the
/// printer's 600 dpi pixels.
int formInkIn(const GreyPage& page, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = top * 36 / 600; y < bottom * 36 / 600 && y < page.height; ++y)
        for (int x = left * 36 / 600; x < right * 36 / 600 && x < page.width; ++x)
            dark += page.at(x, y) < 128 ? 1 : 0;
    return dark;
}

// A letterhead whose text is in the face of the body text: the form's
// fonts were booked as the page's, so the page's text went to fonts that
// only ever lived inside the form, and Ghostscript failed on them.
TEST_F(HostForms, ALetterheadsTextAndTheBodyInTheSameFacePrintWhereverTheFormIsPlaced) {
    // The box holds the page also in the printer's pixels, where a
    // placement after the page's drawings runs.
    const std::string head = "document \"Letter\"\n"
                             "paper Letter\n"
                             "setting 702 1\n"
                             "page\n"
                             "form define Head 1 0 0 5100 6600\n"
                             "text 600 700 \"Letterhead\" font \"DejaVu Sans\" size 36\n"
                             "form end Head\n";
    const std::string place = "form place Head 1 0 0 1 0 0\n";
    const std::string body = "text 600 3000 \"Body text\" font \"DejaVu Sans\" size 36\n";
    struct Case {
        const char* name;
        std::string script;
        int pages;
    };
    const Case cases[] = {
        {"placed before the text", head + place + body, 1},
        {"placed after the text", head + body + place, 1},
        {"placed on the next page too", head + place + body + "page\n" + place + body, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string job = play(c.script);
        EXPECT_NE(fErrors.find("host play: form end Head: 1 \"Head\""), std::string::npos) << fErrors;
        const GhostscriptRun run = runGhostscript(job);
        EXPECT_EQ(run.fault(), "") << run.output;
        EXPECT_EQ(run.pages, c.pages);
        const GhostscriptRun text = runGhostscript(job, "txtwrite", {"-sOutputFile=-"});
        EXPECT_EQ(occurrences(text.output, "Letterhead"), static_cast<size_t>(c.pages)) << text.output;
        EXPECT_EQ(occurrences(text.output, "Body text"), static_cast<size_t>(c.pages)) << text.output;
        std::string fault;
        const GreyPage page = renderGreyPage(job, 36, fault);
        ASSERT_EQ(fault, "");
        EXPECT_GT(formInkIn(page, 600, 300, 3000, 800), 40) << "the letterhead";
        EXPECT_GT(formInkIn(page, 600, 2600, 3000, 3100), 40) << "the body";
        EXPECT_EQ(formInkIn(page, 600, 1200, 4000, 2400), 0) << "between them";
    }
}

// A definition that does not end well used to leave the printer storing
// the rest of the job into the form's file: no page after it printed.
TEST_F(HostForms, AFormThatDoesNotEndWellLeavesTheLaterPagesAndNoFile) {
    const std::string square = "rect 600 600 1800 1800 grey 0\n";
    const std::string start = "document \"Forms\"\npaper Letter\nsetting 702 1\npage\n" + square +
                              "form define Bad 1 0 0 144 72\n"
                              "postscript \"0 0 moveto 144 0 lineto 144 72 lineto closepath fill\"\n";
    // Run after the job, on the disk it leaves.
    const std::string check = "(%ram%ZQ_VDP1.0/Bad.ps) status {pop pop pop pop (Bad kept) =} {(Bad gone) =} ifelse\n"
                              "(%ram%ZQ_VDP1.0/Late.ps) status {pop pop pop pop (Late kept) =} {(Late gone) =} ifelse\n";
    // An abandoned job's trailer closes the procedure sets its setup opened,
    // as a finished job's does.
    struct Case {
        const char* name;
        std::string script;
        int pages;
        long dictionariesLeft;
    };
    const Case cases[] = {
        {"ended under another name", start + "form end Other\npage 2\n" + square, 3, 0},
        {"another definition before its end", start + "form define Good 1 0 0 144 72\npage\n", 2, 0},
        {"never ended on its page", start + "page 2\n" + square, 3, 0},
        {"never ended in the document", start + "page\n" + square + "atend form define Late 1 0 0 144 72\n", 2, 0},
        {"never ended in an abandoned document", start + "abort\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GhostscriptRun run = runGhostscript(play(c.script) + "\n" + check);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
        EXPECT_EQ(run.dictionariesAdded, c.dictionariesLeft) << run.output;
        EXPECT_EQ(run.pages, c.pages) << run.output;
        EXPECT_NE(run.output.find("Bad gone\nLate gone\n"), std::string::npos) << run.output;
    }
    play(cases[0].script);
    EXPECT_NE(fErrors.find("host play: form end Other: 0"), std::string::npos) << fErrors;
}

}  // namespace
