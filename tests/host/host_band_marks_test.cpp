// Marks of scaled pages drawn in bands, a table of jobs played through
// `host play` on the printers as `host install` sets them up: the PCL XL
// printer on its kernel-mode library (which leaves the scaling of each
// call to its band surface) and, as a second printer with a driver of its
// own, on the user-mode library; the PostScript printer where a case names
// it. Each sheet, as the test-side PCL XL painter prints its band images
// or Ghostscript its PostScript, is laid over the engine's own drawing of
// each of the page's drawings (`host render`), placed where the layout
// puts the page: turned text, wide and dashed lines and hatches each print
// where and as large as the engine draws them, within 2 device pixels.
#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_comparison.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kMarksKernelXL = "Office Laser XL";
constexpr const char* kMarksPostScript = "Office Laser PS";


struct MarksCase {
    std::string name;
    /// Script lines before the first page: the layout and the rendering.
    std::string settings;
    /// Where the layout puts each page on its sheet.
    Placement (*placement)(size_t page);
    std::vector<std::vector<std::string>> pages;
    std::vector<const char*> printers;
};

void PrintTo(const MarksCase& marksCase, std::ostream* out) {
    *out << marksCase.name;
}

// The PCL XL and PostScript printers leave the same margin on every side
// of their Letter paper, the only one these cases print on.
constexpr PrintableArea kLetterArea{kMargin, kMargin, kPaperWidth - 2 * kMargin, kPaperHeight - 2 * kMargin};

Placement plain(size_t page) {
    return placementOf(Layout::kPlain, page, kLetterArea).first;
}
Placement halfSize(size_t page) {
    return placementOf(Layout::kHalfSize, page, kLetterArea).first;
}
Placement fourUp(size_t page) {
    return placementOf(Layout::kFourUp, page, kLetterArea).first;
}
// At twice the size the page keeps its printable corner and its drawings
// come twice as far from it.
Placement doubleSize(size_t) {
    return {2, kMargin, kMargin};
}

size_t sheetOf(const MarksCase& marksCase, size_t page) {
    return marksCase.placement == fourUp ? page / 4 : page;
}

std::string marksScriptOf(const MarksCase& marksCase) {
    std::string script = "document \"" + marksCase.name + "\"\npaper Letter\n" + marksCase.settings;
    for (const std::vector<std::string>& page : marksCase.pages) {
        script += "page\n";
        for (const std::string& line : page)
            script += line + "\n";
    }
    return script;
}

/// The page's printable area as the layout places it on the sheet: the
/// engine draws past it, the printer does not.
InkBox placedPageBox(const Placement& placement) {
    return {static_cast<int>(std::floor(placement.left)), static_cast<int>(std::floor(placement.top)),
            static_cast<int>(std::ceil(placement.left + placement.scale * kLetterArea.width)),
            static_cast<int>(std::ceil(placement.top + placement.scale * kLetterArea.height))};
}

std::vector<GreyPage> xlMarksSheets(const std::string& job, std::string& findings) {
    const XLReadResult read = readXL(xlPart(job));
    if (!read.fault.empty())
        findings += "the stream does not read: " + read.fault + "\n";
    XLPaintedPages painted = paintXLPages(read.ops);
    findings += painted.fault;
    return std::move(painted.pages);
}

std::vector<GreyPage> postScriptMarksSheets(const std::string& job, std::string& findings) {
    std::string fault;
    std::vector<GreyPage> sheets = renderGreyPages(postScriptOf(job), kDpi, fault);
    findings += fault;
    return sheets;
}

class HostBandMarks : public ::testing::TestWithParam<MarksCase> {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(
            installPrinters({*modelInstallRequest("pclxl"), *modelInstallRequest("postscript"), userModeXLRequest()}),
            "");
        // The PCL XL library's spooling filters keep their pages in the
        // spooler's directory, which the host does not make yet.
        std::filesystem::create_directories(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers"));
    }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

TEST_P(HostBandMarks, PrintsEachMarkWhereAndAsLargeAsTheEngineDrawsIt) {
    const MarksCase& marksCase = GetParam();
    struct Drawing {
        size_t page = 0;
        std::string line;
    };
    std::vector<Drawing> drawings;
    std::vector<std::string> lines;
    for (size_t page = 0; page < marksCase.pages.size(); ++page) {
        for (const std::string& line : marksCase.pages[page]) {
            drawings.push_back({page, line});
            lines.push_back(line);
        }
    }
    std::string engineFault;
    const std::vector<std::string> files = engineDrawings(fRoot.path(), lines, kDpi, engineFault);
    EXPECT_EQ(engineFault, "");
    ASSERT_EQ(files.size(), drawings.size());
    const size_t sheetCount = sheetOf(marksCase, marksCase.pages.size() - 1) + 1;
    std::vector<InkMap> engineSheets(sheetCount, InkMap(static_cast<int>(kPaperWidth), static_cast<int>(kPaperHeight)));
    std::vector<PlacedInk> inks;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const Placement placement = marksCase.placement(drawings[i].page);
        const std::optional<PlacedInk> ink =
            placedInk(fileText(files[i]), placement, engineSheets[sheetOf(marksCase, drawings[i].page)]);
        ASSERT_TRUE(ink.has_value()) << files[i];
        inks.push_back(inkWithin(*ink, placedPageBox(placement)));
    }
    const std::string script = marksScriptOf(marksCase);
    for (const char* printer : marksCase.printers) {
        SCOPED_TRACE(printer);
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        std::string findings;
        const std::vector<GreyPage> sheets = printer == std::string(kMarksPostScript) ? postScriptMarksSheets(played.bytes, findings)
                                                                                 : xlMarksSheets(played.bytes, findings);
        EXPECT_EQ(findings, "");
        ASSERT_EQ(sheets.size(), sheetCount);
        constexpr int kUnprintable = static_cast<int>(kMargin);
        std::vector<InkMap> printed;
        for (const GreyPage& sheet : sheets)
            printed.push_back(inkOf(sheet, kUnprintable));
        for (size_t i = 0; i < drawings.size(); ++i) {
            const size_t sheet = sheetOf(marksCase, drawings[i].page);
            const PlacedInk ink = inkWithin(inks[i], sheetBox(kLetterArea));
            const Agreement agreement = agreementOf(ink, engineSheets[sheet], printed[sheet], kReach);
            EXPECT_TRUE(agreement.engineInk > 0 && agreement.engineInkPrinted >= kAgreement &&
                        agreement.printedInkDrawn >= kAgreement)
                << "page " << drawings[i].page + 1 << ": " << drawings[i].line << "\n  engine ink "
                << agreement.engineInk << " in (" << ink.left << "," << ink.top << ")-(" << ink.right << ","
                << ink.bottom << "), printed ink " << agreement.printedInk << " in (" << agreement.printedLeft << ","
                << agreement.printedTop << ")-(" << agreement.printedRight << "," << agreement.printedBottom
                << "): " << agreement.engineInkPrinted << " of the engine's ink printed, "
                << agreement.printedInkDrawn << " of the printed ink drawn";
        }
    }
}

std::string marksText(int x, int y, const std::string& words, int points, int angle) {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + words + "\" font \"DejaVu Sans\" size " +
           std::to_string(points) + " angle " + std::to_string(angle);
}

/// The sample job's drawings that a scaled banded page lost or misdrew:
/// its wide and long lines, its turned text.
const std::vector<std::string> kSampleLines{"line 300 900 2100 1200 width 8",
                                            "line 300 800 2100 800 width 1 dash 3 1",
                                            "ellipse 1500 300 2100 700 hatch cross"};
const std::vector<std::string> kSampleText{
    "text 2300 3000 \"Turned a quarter\" font \"DejaVu Sans\" size 14 angle 90",
    "text 2000 1600 \"This line runs over the right edge of the page\" font \"DejaVu Sans\" size 18"};
/// A wide pen's dashes, lengths on the page that shrink with it: at half
/// size each is 10.5 pixels, and dashes of whole pixels drift from the
/// page's along the line.
const std::vector<std::string> kWideDashes{"line 300 1000 2100 1000 width 8 dash 21 21"};

// Both libraries scale each call of a scaled page themselves, the
// user-mode one answering the engine's per-band question with the page's
// own resolution: the engine would draw a band below it with its text
// hinted at the smaller size.
std::vector<MarksCase> marksCases() {
    const std::vector<std::string> turned{marksText(1200, 1200, "Turned", 36, 90), marksText(2400, 1200, "Turned", 36, 45),
                                          marksText(3600, 1600, "Turned", 36, 180), marksText(1200, 3600, "Turned", 36, 270)};
    return {
        {"SampleFourUp", "nup 4\nrender all\n", fourUp, {kSampleLines, kSampleText, kSampleLines, kSampleText},
         {kMarksKernelXL}},
        {"SampleHalfSize", "scale 50\nrender all\n", halfSize, {kSampleLines, kSampleText}, {kMarksKernelXL}},
        {"TurnedTextFourUp", "nup 4\nrender all\n", fourUp, {turned}, {kMarksKernelXL, kUserModeXL}},
        // The background box of text at 180 degrees reaches as far below
        // the baseline as the glyphs do, on every printer: the bands below
        // the first band's end (2128 rows) get the string too.
        {"TurnedTextAcrossABand", "render all\n", plain, {{marksText(3600, 1790, "Turned", 72, 180)}},
         {kMarksKernelXL, kUserModeXL, kMarksPostScript}},
        {"TurnedText", "render all\n", plain, {turned}, {kMarksKernelXL}},
        // The vector page's pens draw their widths and dashes as the engine
        // and the bands do.
        {"SampleLinesHalfSizeAsVectors", "scale 50\nrender vector\n", halfSize,
         {{kSampleLines[0], kSampleLines[1]}}, {kMarksPostScript}},
        // The user-mode library's bands of a page scaled down: hatches and
        // dashes shrink with the page (turned text above).
        {"SampleLinesHalfSizeUserMode", "scale 50\nrender all\n", halfSize, {kSampleLines, kWideDashes}, {kUserModeXL}},
        {"SampleLinesFourUpUserMode", "nup 4\nrender all\n", fourUp, {kSampleLines}, {kUserModeXL}},
        {"WideLineDoubleSize", "scale 200\nrender all\n", doubleSize,
         {{"line 300 900 2100 1200 width 30", "line 300 800 2100 800 width 1 dash 3 1"}}, {kMarksKernelXL, kUserModeXL}},
    };
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostBandMarks, ::testing::ValuesIn(marksCases()),
                         [](const testing::TestParamInfo<MarksCase>& info) { return info.param.name; });

}  // namespace
