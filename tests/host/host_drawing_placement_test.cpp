// Drawings on the three printers as `host install` sets them up, a table of
// jobs played through `host play` as commands and in bands: a fill and
// wide, thin and curved strokes under a clip of several rectangles, those
// the clip hides altogether, and images on
// the pages of two-up and six-up sheets, which turn to landscape (finer
// pictures among them, which the writers shrink to the printer's dots). The
// PostScript printer's sheets, as Ghostscript renders them, and the PCL 5e
// and PCL XL printers', as the test-side painters print their streams, are
// laid over the engine's own drawing of each group of drawings (`host
// render`), placed where the layout puts its page at the probed printable
// corner: the ink must lie where the engine's lies, and none where the
// engine drew none.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_comparison.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {


struct DrawingPaper {
    const char* name;
    double width;  // portrait, device pixels at kDpi
    double height;
};

constexpr DrawingPaper kDrawingLetter{"Letter", kPaperWidth, kPaperHeight};
constexpr DrawingPaper kDrawingA5{"A5", 3496, 4961};

struct DrawingCase {
    std::string name;
    DrawingPaper paper = kDrawingLetter;
    std::string orientation = "portrait";
    /// Pages a sheet: 2 sets two side by side on a sheet turned across
    /// the page, 6 three by two.
    int pagesPerSheet = 1;
    /// Each page's groups of drawings; the engine draws each group on a page
    /// of its own.
    std::vector<std::vector<std::string>> pages;
    /// Played as commands ("vector") or in bands ("all").
    std::string render;
    /// The printers judged: a clip to a path (the PCL XL printer's clip of
    /// several rectangles) is beyond the test-side PCL XL painter.
    std::vector<std::string> printers{std::begin(kTablePrinters), std::end(kTablePrinters)};
};

std::ostream& operator<<(std::ostream& out, const DrawingCase& drawingCase) {
    return out << drawingCase.name << "_" << drawingCase.render;
}

std::string drawingSetupOf(const DrawingCase& drawingCase) {
    return std::string("paper ") + drawingCase.paper.name + "\norientation " + drawingCase.orientation + "\n";
}

std::string drawingScriptOf(const DrawingCase& drawingCase) {
    std::string script = "document \"" + drawingCase.name + "\"\n" + drawingSetupOf(drawingCase) +
                         (drawingCase.pagesPerSheet > 1 ? "nup " + std::to_string(drawingCase.pagesPerSheet) + "\n" : "") +
                         "render " + drawingCase.render + "\n";
    for (const std::vector<std::string>& page : drawingCase.pages) {
        script += "page\n";
        for (const std::string& group : page)
            script += group + "\n";
    }
    return script;
}

/// A page's paper in its orientation, or the sheet's: a two-up or six-up
/// sheet turns across the page.
std::pair<double, double> paperSize(const DrawingCase& drawingCase, bool sheet) {
    const bool across = (drawingCase.orientation == "landscape") != (sheet && drawingCase.pagesPerSheet > 1);
    return across ? std::pair{drawingCase.paper.height, drawingCase.paper.width}
                  : std::pair{drawingCase.paper.width, drawingCase.paper.height};
}

/// A 50 x 50 picture of black and white squares of 10 pixels, beside the
/// job: two colours print alike on every printer, and its edges are sharp.
void writeChequerboard(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n50 50\n255\n";
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            out << std::string(3, (x / 10 + y / 10) % 2 ? '\xFF' : '\0');
}

/// A 1200 x 1200 grey picture of black and white squares of 100 pixels,
/// beside the job: placed at its own size on a six-up sheet it has some
/// three pixels to each of the printer's dots, which the writers drop before
/// sending it.
void writeFineChequerboard(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n1200 1200\n255\n";
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            out << ((x / 100 + y / 100) % 2 ? '\xFF' : '\0');
}

/// Printed ink of a sheet with no engine ink within `reach`: ink where the
/// engine drew none.
size_t strayInk(const InkMap& printed, const InkMap& engine, int reach) {
    size_t strays = 0;
    for (int y = 0; y < printed.height(); ++y) {
        for (int x = 0; x < printed.width(); ++x) {
            if (!printed.at(x, y))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = x + dx >= 0 && y + dy >= 0 && x + dx < engine.width() && y + dy < engine.height() &&
                           engine.at(x + dx, y + dy);
            strays += !near;
        }
    }
    return strays;
}

/// One group of drawings: its page and the engine's drawing of it.
struct PageGroup {
    size_t page = 0;
    std::string drawings;
};

std::vector<PageGroup> groupsOf(const DrawingCase& drawingCase) {
    std::vector<PageGroup> groups;
    for (size_t page = 0; page < drawingCase.pages.size(); ++page)
        for (const std::string& group : drawingCase.pages[page])
            groups.push_back({page, group});
    return groups;
}

class HostDrawingPlacement : public ::testing::TestWithParam<DrawingCase> {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
        writeChequerboard(fRoot.path() / "chequers.ppm");
        writeFineChequerboard(fRoot.path() / "fine.pgm");
    }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

TEST_P(HostDrawingPlacement, PlaysOnEveryPrinterAndPrintsWhereTheEngineDraws) {
    const DrawingCase& drawingCase = GetParam();
    const std::vector<PageGroup> groups = groupsOf(drawingCase);
    std::vector<std::string> lines;
    for (const PageGroup& group : groups)
        lines.push_back(group.drawings);
    std::string engineFault;
    const std::vector<std::string> drawings =
        engineDrawings(fRoot.path(), lines, kDpi, engineFault, drawingSetupOf(drawingCase));
    ASSERT_EQ(engineFault, "");
    ASSERT_EQ(drawings.size(), groups.size());
    const auto perSheet = static_cast<size_t>(drawingCase.pagesPerSheet);
    const int columns = perSheet == 6 ? 3 : static_cast<int>(perSheet), rows = perSheet == 6 ? 2 : 1;
    const size_t sheetCount = (drawingCase.pages.size() + perSheet - 1) / perSheet;
    const auto [sheetWidth, sheetHeight] = paperSize(drawingCase, true);

    for (const std::string& printer : drawingCase.printers) {
        SCOPED_TRACE(printer);
        const PlayedJob played = playOnPrinter(fRoot.path(), drawingScriptOf(drawingCase), printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        EXPECT_EQ(playFaults(played.errors), "");
        std::string probeFault;
        const std::string sheetOrientation =
            perSheet > 1 ? (drawingCase.orientation == "portrait" ? "landscape" : "portrait") : drawingCase.orientation;
        const std::optional<PrintableArea> pageArea =
            probedArea(printer, drawingCase.paper.name, drawingCase.orientation, probeFault);
        const std::optional<PrintableArea> sheetArea =
            probedArea(printer, drawingCase.paper.name, sheetOrientation, probeFault);
        ASSERT_TRUE(pageArea && sheetArea) << probeFault;

        // Ghostscript's paper is whole points: up to a few pixels larger or
        // smaller.
        constexpr int kPaperSlack = 8;
        std::vector<InkMap> engineSheets(sheetCount, InkMap(static_cast<int>(sheetWidth) + kPaperSlack,
                                                            static_cast<int>(sheetHeight) + kPaperSlack));
        std::vector<std::pair<size_t, PlacedInk>> engineInk;
        for (size_t i = 0; i < groups.size(); ++i) {
            const size_t page = groups[i].page;
            const Placement placement =
                perSheet > 1 ? cellPlacement(page % perSheet, columns, rows, *sheetArea, *pageArea,
                                             paperSize(drawingCase, false))
                             : Placement{1, pageArea->left, pageArea->top};
            const InkClip clip{pageBox(*pageArea), std::nullopt};
            const std::optional<PlacedInk> ink =
                placedInk(fileText(drawings[i]), placement, engineSheets[page / perSheet], clip);
            ASSERT_TRUE(ink) << "the engine's page of " << groups[i].drawings << " does not read";
            engineInk.emplace_back(page / perSheet, inkWithin(*ink, sheetBox(*sheetArea)));
        }

        std::string findings;
        const std::vector<GreyPage> sheets = printedSheets(printer, played.bytes, findings);
        EXPECT_EQ(findings, "");
        ASSERT_EQ(sheets.size(), sheetCount);
        constexpr int kUnprintable = static_cast<int>(kMargin);
        const int reach = printerReach(printer);
        for (size_t sheet = 0; sheet < sheetCount; ++sheet) {
            ASSERT_NEAR(sheets[sheet].width, sheetWidth, kPaperSlack);
            ASSERT_NEAR(sheets[sheet].height, sheetHeight, kPaperSlack);
            const InkMap printed = inkOf(sheets[sheet], kUnprintable);
            EXPECT_EQ(strayInk(printed, engineSheets[sheet], reach), 0u) << "sheet " << sheet + 1;
            for (size_t i = 0; i < groups.size(); ++i) {
                const auto& [onSheet, ink] = engineInk[i];
                if (onSheet != sheet || ink.pixels.empty())
                    continue;
                const Agreement agreement = agreementOf(ink, engineSheets[sheet], printed, reach);
                EXPECT_TRUE(agreement.engineInkPrinted >= kAgreement && agreement.printedInkDrawn >= kAgreement)
                    << "page " << groups[i].page + 1 << ": " << groups[i].drawings << "\n  engine ink "
                    << agreement.engineInk << " in (" << ink.left << "," << ink.top << ")-(" << ink.right << ","
                    << ink.bottom << "), printed ink " << agreement.printedInk << ": " << agreement.engineInkPrinted
                    << " of the engine's ink printed, " << agreement.printedInkDrawn << " of the printed ink drawn";
            }
        }
    }
}

std::vector<DrawingCase> drawingCases() {
    const std::vector<std::string> clipJudges = {"Office Laser", "Office Laser PS"};
    const std::vector<DrawingCase> jobs = {
        // The writer of the PCL 5e printer cannot clip to a region: the
        // ellipse goes once for each of its rectangles.
        {"EllipseUnderAClipOfTwoRectangles",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 2000 600 2400 900 1998 1295 2693 1407\nellipse 2037 510 3226 1542 grey 0"}},
         "",
         clipJudges},
        {"PathUnderAClipOfThreeRectangles",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 500 500 1500 800 300 800 1700 1200 900 1200 1100 2000\npath\nmoveto 400 400\n"
           "lineto 1600 600\nlineto 1000 1900\nclose\ndraw fill grey 0"}},
         "",
         clipJudges},
        // Nothing of the ellipse is left to print: the job plays on.
        {"EllipseTheClipHidesAltogether",
         kDrawingA5,
         "landscape",
         1,
         {{"clip region 4327 1970 5338 2647 579 1234 1526 1967 430 2488 1402 3162\n"
           "ellipse 2012 480 2641 2187 grey 50"}},
         "",
         clipJudges},
        // Strokes go the way fills do: a wide or curved one once for each
        // rectangle it reaches, a thin straight one as the runs inside the
        // region; one the clip hides altogether has succeeded.
        {"WideAndThinLinesUnderAClipOfTwoRectangles",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 500 500 1500 1500 2500 500 3500 1500\nline 300 1000 4000 1000 width 16\n"
           "line 300 1200 4000 1300 width 1"}},
         "",
         clipJudges},
        {"CurvedStrokeUnderAClipOfThreeRectangles",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 500 500 1500 800 300 800 1700 1200 900 1200 1100 2000\npath\nmoveto 700 300\n"
           "curveto 800 1000 1200 1000 1000 2100\ndraw stroke 12 join miter cap square"}},
         "",
         clipJudges},
        {"StrokesTheClipHidesAltogether",
         kDrawingA5,
         "landscape",
         1,
         {{"clip region 4327 1970 5338 2647 579 1234 1526 1967\nline 2000 400 3000 600 width 20\n"
           "line 2000 700 3000 900 width 1\npath\nmoveto 2000 1000\ncurveto 2500 1100 2600 1300 3000 1400\n"
           "draw stroke 1"}},
         "",
         clipJudges},
        // Regions of overlapping rectangles: every printer left the overlap
        // blank, filled under the even-odd rule or once for each rectangle.
        {"RectangleUnderOverlappingSquares",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 500 500 1500 1500 1000 1000 2000 2000\nrect 400 400 2100 2100 grey 0"}},
         ""},
        {"PaintUnderOverlappingBars",
         kDrawingLetter,
         "portrait",
         1,
         {{"clip region 600 600 3000 2000 1800 1200 4000 3000\npaint grey 0"}},
         ""},
        // Two-up and six-up sheets turn to landscape: the lower image lies
        // past the sheet's printable height, not past its page's.
        {"ImagesOnATwoUpSheet",
         kDrawingLetter,
         "portrait",
         2,
         {{"image 600 600 2600 2600 \"chequers.ppm\"", "image 600 4000 2600 6000 \"chequers.ppm\""},
          {"rect 100 100 200 200 grey 0"}},
         ""},
        {"ImagesOnASixUpSheet",
         kDrawingLetter,
         "portrait",
         6,
         {{"image 600 4000 2600 6000 \"chequers.ppm\""}, {"image 2000 5000 4000 6300 \"chequers.ppm\""}},
         ""},
        // Finer than the printer's dots on the sheet: the PCL XL and
        // PostScript printers get it at their dots, as the PCL 5e printer
        // does, one of them cut where the page's printable area ends.
        {"FinePicturesOnASixUpSheet",
         kDrawingLetter,
         "portrait",
         6,
         {{"image 600 600 1800 1800 \"fine.pgm\"", "image 4000 5600 5200 6800 \"fine.pgm\""}},
         ""},
    };
    std::vector<DrawingCase> cases;
    for (const char* render : {"vector", "all"}) {
        for (DrawingCase drawingCase : jobs) {
            drawingCase.render = render;
            cases.push_back(drawingCase);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostDrawingPlacement, ::testing::ValuesIn(drawingCases()),
                         [](const ::testing::TestParamInfo<DrawingCase>& info) {
                             return info.param.name + "_" + (info.param.render == "all" ? "InBands" : "AsCommands");
                         });

// A pattern under overlapping squares on the PCL 5e printer inked 0.88 of
// the engine's dots: the overlap went blank under the even-odd rule. Each
// printer's pattern starts where its own language anchors it, so the dots
// are counted, not laid over the engine's.
TEST(HostOverlappingRegion, APatternFillsTheRegionAsTheEngineDoes) {
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    TemporaryRoot root;
    ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    const std::string drawing =
        "clip region 1000 1000 2000 2000 1500 1500 2500 2500\npaint pattern D3 23 7A 97 D9 D1 99 1A";
    std::string fault;
    const std::vector<std::string> engine = engineDrawings(root.path(), {drawing}, kDpi, fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(engine.size(), 1u);
    InkMap engineSheet(static_cast<int>(kPaperWidth), static_cast<int>(kPaperHeight));
    const std::optional<PlacedInk> engineInk = placedInk(fileText(engine[0]), Placement{}, engineSheet);
    ASSERT_TRUE(engineInk);
    ASSERT_GT(engineInk->pixels.size(), 500000u);
    for (const char* printer : kTablePrinters) {
        SCOPED_TRACE(printer);
        const PlayedJob played = playOnPrinter(
            root.path(), "document \"Pattern\"\npaper Letter\npage\n" + drawing + "\n", printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        std::string findings;
        const std::vector<GreyPage> sheets = printedSheets(printer, played.bytes, findings);
        EXPECT_EQ(findings, "");
        ASSERT_EQ(sheets.size(), 1u);
        const InkMap printed = inkOf(sheets[0], static_cast<int>(kMargin));
        size_t dots = 0;
        for (int y = 0; y < printed.height(); ++y)
            printed.forEachInk(y, 0, printed.width(), [&dots](int) { ++dots; });
        EXPECT_NEAR(static_cast<double>(dots) / static_cast<double>(engineInk->pixels.size()), 1.0, 0.01);
    }
    unpinClock();
}

// A run of text across a region of overlapping rectangles went out once
// for each rectangle, the characters in the overlap twice, which a pattern
// or a raster operation shows: the region is its union, whichever
// rectangles name it, and each printer gets the same bytes for each.
TEST(HostOverlappingRegion, TextUnderARegionPrintsAsUnderItsUnion) {
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    TemporaryRoot root;
    ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    const std::string text = "text 300 1200 \"MMMMMMMMMMMMMMMMMMMM\" font \"DejaVu Sans\" size 72\n";
    const char* regions[] = {"clip region 0 0 3000 2000 1000 0 4000 2000", "clip region 0 0 1000 2000 1000 0 4000 2000",
                             "clip region 0 0 4000 2000"};
    for (const char* printer : kTablePrinters) {
        SCOPED_TRACE(printer);
        std::vector<std::string> outputs;
        for (const char* region : regions) {
            const PlayedJob played =
                playOnPrinter(root.path(), std::string("document \"Run\"\npaper Letter\npage\n") + region + "\n" + text,
                              printer);
            ASSERT_EQ(played.exitCode, 0) << played.errors;
            outputs.push_back(played.bytes);
        }
        EXPECT_EQ(outputs[0].size(), outputs[2].size());
        EXPECT_TRUE(outputs[0] == outputs[2]) << "overlapping against one rectangle";
        EXPECT_TRUE(outputs[1] == outputs[2]) << "side by side against one rectangle";
    }
    unpinClock();
}

}  // namespace
