// Marks on the three printers as `host install` sets them up, a table of
// jobs played through `host play`: rectangles at the four corners of the
// printable area, overlapping filled rectangles, lines 1 to 60 pixels wide,
// dashes, hatches, text turned from 0 to 270 degrees and an ellipse clipped
// to a region of two rectangles, on Letter, A4 and Executive paper (a job
// script names no paper of its own size), portrait and landscape, printed
// plain, at half and double size, fitted to A5, four up and as a booklet,
// drawn as vectors, with graphics in bands and all in bands. The PCL XL
// printer plays on both graphics libraries. Each printed sheet
// (Ghostscript's rendering of the PostScript printer's, the test-side
// painters' of the PCL 5e and PCL XL streams) is laid over the engine's own
// drawing of each mark (`host render`), carried where the
// layout puts the page from the printer's printable corner: every mark's
// ink must lie within 2 device pixels of the engine's, and no printed ink
// where the engine drew none.
//
// A covering set rather than every combination: each value of every axis,
// and every printer with every layout and every rendering, at least once.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_comparison.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPaperRounding = 6;    // pixels a printed sheet's size may differ from the paper's

enum class Printer { kPcl5e, kXlOnPdgr6, kXlOnPdgr5, kPostScript };
enum class SheetLayout { kPlain, kHalfSize, kDoubleSize, kFitA5, kFourUp, kBooklet };
enum class Rendering { kVector, kGraphics, kAll };

/// A paper by its script word, its size at 600 dpi in portrait, and where
/// the PCL 5 references start the logical page: 300-dpi dots in from the
/// paper's left edge in portrait and from its top edge (the page's left)
/// in landscape.
struct MarkPaper {
    const char* word;
    int width;
    int height;
    int pclPortraitOffset;
    int pclLandscapeOffset;
};

constexpr MarkPaper kMarkLetter{"Letter", 5100, 6600, 75, 60};
constexpr MarkPaper kA4{"A4", 4960, 7015, 71, 59};
constexpr MarkPaper kExecutive{"Executive", 4350, 6300, 75, 60};
constexpr MarkPaper kMarkA5{"A5", 3496, 4960, 71, 59};

/// A paper as a printer reports it in one orientation: its size and the
/// margins around its printable area, in device pixels.
struct Media {
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;

    int printableWidth() const { return width - left - right; }
    int printableHeight() const { return height - top - bottom; }
};

// The PCL XL and PostScript printers print from a sixth of an inch in on
// every side; the PCL 5e printer's printable area runs across its logical
// page, a sixth of an inch from the top and bottom.
Media mediaOf(Printer printer, const MarkPaper& paper, bool landscape) {
    constexpr int kSixth = 100;
    Media media{landscape ? paper.height : paper.width, landscape ? paper.width : paper.height,
                kSixth, kSixth, kSixth, kSixth};
    if (printer == Printer::kPcl5e)
        media.left = media.right = 2 * (landscape ? paper.pclLandscapeOffset : paper.pclPortraitOffset);
    return media;
}

struct MarkCase {
    std::string name;
    Printer printer;
    const MarkPaper* paper;
    bool landscape;
    SheetLayout layout;
    Rendering rendering;
};

std::ostream& operator<<(std::ostream& out, const MarkCase& markCase) { return out << markCase.name; }

const char* printerName(Printer printer) {
    switch (printer) {
    case Printer::kPcl5e: return "Office Laser";
    case Printer::kPostScript: return "Office Laser PS";
    default: return "Office Laser XL";
    }
}

size_t pagesPerSheet(SheetLayout layout) {
    return layout == SheetLayout::kFourUp || layout == SheetLayout::kBooklet ? 4 : 1;
}

// ---- where the layouts put a page ------------------------------------------

/// Where a page lands: its placement on its sheet, the sheet and the
/// sheet's media.
struct PagePlace {
    Placement placement;
    size_t sheet = 0;
    Media sheetMedia;
};

/// A grid of cells as the n-up layout chooses it for `count` pages of the
/// document's media: the rows and columns whose cells come nearest the
/// page's proportions, on the sheet turned when that fits better.
struct Grid {
    int rows = 0, columns = 0;
    bool landscapeSheet = false;
};

Grid gridOf(int count, const Media& document, bool landscape) {
    constexpr int kGap = 30;
    int rows = 1;
    while ((rows + 1) * (rows + 1) <= count)
        ++rows;
    const int a = rows, b = count / rows + (count % rows ? 1 : 0);
    const int w = document.printableWidth(), h = document.printableHeight();
    const int aspect = 1000 * document.width / document.height;
    const auto ratio = [](int x, int y, int c, int r) {
        return static_cast<int>(static_cast<long long>(x + (1 - c) * kGap) * r * 1000 /
                                (static_cast<long long>(y + (1 - r) * kGap) * c));
    };
    const int candidates[] = {ratio(w, h, a, b), ratio(w, h, b, a), ratio(h, w, a, b), ratio(h, w, b, a)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        best = std::abs(candidates[i] - aspect) < std::abs(candidates[best] - aspect) ? i : best;
    const bool exchanged = best == 0 || best == 2;
    const bool sheetLandscape = best < 2 ? landscape : best == 3;
    return {exchanged ? b : a, exchanged ? a : b, sheetLandscape};
}

/// The cell `index` of the grid on `sheet`, in placement order (right then
/// down), and the page placed in it: scaled to fit, centred, its
/// printable corner carried along.
Placement markCellPlacement(const Grid& grid, const Media& sheet, const Media& page, int index) {
    constexpr int kGap = 30;
    const int cellWidth = (sheet.width + kGap * (1 - grid.columns) - sheet.left - sheet.right) / grid.columns - 4;
    const int cellHeight = (sheet.height + kGap * (1 - grid.rows) - sheet.top - sheet.bottom) / grid.rows - 4;
    const int column = index % grid.columns, row = index / grid.columns;
    const double cellLeft = (kGap + cellWidth) * column + sheet.left + 2;
    const double cellTop = (kGap + cellHeight) * row + sheet.top + 2;
    const double scale = std::min(static_cast<double>(cellWidth) / page.width,
                                  static_cast<double>(cellHeight) / page.height);
    const double slackX = (cellWidth - scale * page.width) * 0.5, slackY = (cellHeight - scale * page.height) * 0.5;
    return {scale, cellLeft + std::trunc(slackX + scale * page.left), cellTop + std::trunc(slackY + scale * page.top)};
}

/// The page scaled to fit the target paper's printable area, starting at
/// its printable corner and centred along the free side by the smaller of
/// half the paper's slack and the printable slack.
Placement fittedPlacement(const Media& target, const Media& page) {
    const long long tw = target.printableWidth(), th = target.printableHeight();
    const long long pw = page.printableWidth(), ph = page.printableHeight();
    double scale = 0, left = 0, top = 0;
    const auto cut = [&scale](double v) { return std::trunc(scale * v); };
    if (tw * ph > th * pw) {
        scale = static_cast<double>(th) / static_cast<double>(ph);
        left = std::min((target.width - static_cast<int>(cut(page.width))) >> 1,
                        static_cast<int>(tw - static_cast<long long>(cut(static_cast<double>(pw))))) -
               cut(page.left) + target.left;
        top = target.top - cut(page.top);
    } else {
        scale = static_cast<double>(tw) / static_cast<double>(pw);
        left = target.left - cut(page.left);
        top = std::min((target.height - static_cast<int>(cut(page.height))) >> 1,
                       static_cast<int>(th - static_cast<long long>(cut(static_cast<double>(ph))))) -
              cut(page.top) + target.top;
    }
    return {scale, left + scale * page.left, top + scale * page.top};
}

// A booklet of four pages prints 4 | 1 on the first side and 2 | 3 on the
// second, two up on its sheet (Letter unless the job names another) turned.
PagePlace placeOf(const MarkCase& markCase, size_t page) {
    const Media media = mediaOf(markCase.printer, *markCase.paper, markCase.landscape);
    const Placement plain{1, static_cast<double>(media.left), static_cast<double>(media.top)};
    switch (markCase.layout) {
    case SheetLayout::kPlain: return {plain, page, media};
    case SheetLayout::kHalfSize: return {{0.5, plain.left, plain.top}, page, media};
    case SheetLayout::kDoubleSize: return {{2, plain.left, plain.top}, page, media};
    case SheetLayout::kFitA5: {
        const Media target = mediaOf(markCase.printer, kMarkA5, markCase.landscape);
        return {fittedPlacement(target, media), page, target};
    }
    case SheetLayout::kFourUp: {
        const Grid grid = gridOf(4, media, markCase.landscape);
        const Media sheet = mediaOf(markCase.printer, *markCase.paper, grid.landscapeSheet);
        return {markCellPlacement(grid, sheet, media, static_cast<int>(page % 4)), page / 4, sheet};
    }
    case SheetLayout::kBooklet: {
        const Grid grid = gridOf(2, mediaOf(markCase.printer, kMarkLetter, markCase.landscape), markCase.landscape);
        const Media sheet = mediaOf(markCase.printer, kMarkLetter, grid.landscapeSheet);
        static constexpr int kSide[] = {0, 1, 1, 0}, kCell[] = {1, 0, 1, 0};
        return {markCellPlacement(grid, sheet, media, kCell[page]), static_cast<size_t>(kSide[page]), sheet};
    }
    }
    return {plain, page, media};
}

// ---- the marks -------------------------------------------------------------

/// One mark: the script lines that draw it, judged together, and how far
/// past the printable area's right edge they reach (where nothing may
/// print).
struct Mark {
    std::string name;
    std::vector<std::string> lines;
    int pastRightEdge = 0;
};

std::string rect(int x0, int y0, int x1, int y1, const std::string& fill = "grey 0") {
    return "rect " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
           std::to_string(y1) + " " + fill;
}

std::string line(int x0, int y0, int x1, int y1, int width, const std::string& dashes = "") {
    return "line " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
           std::to_string(y1) + " width " + std::to_string(width) + dashes;
}

std::string turned(int x, int y, int angle) {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"Mark " + std::to_string(angle) +
           "\" font \"DejaVu Sans\" size 24 angle " + std::to_string(angle);
}

/// Every mark, laid out within 4000 pixels of the printable corner both
/// ways (the smallest printable side, Executive's, is longer), the corners
/// at the printable area's own; the overlapping rectangles come first on
/// their page, where the rectangle-reducing filter meets them.
std::vector<Mark> marksFor(const Media& page) {
    const int w = page.printableWidth(), h = page.printableHeight(), c = 80;
    return {
        {"square with a hole", {rect(100, 100, 2100, 2100), rect(600, 600, 1100, 1100, "grey 100")}},
        {"bar past the right edge", {rect(w - 600, h - 400, w + 1500, h - 250)}, 1500},
        {"bar half covered", {rect(2300, 200, 3500, 700), rect(2300, 200, 2900, 700, "grey 100")}},
        {"top left corner", {rect(0, 0, c, c)}},
        {"top right corner", {rect(w - c, 0, w, c)}},
        {"bottom left corner", {rect(0, h - c, c, h)}},
        {"bottom right corner", {rect(w - c, h - c, w, h)}},
        {"line width 1", {line(200, 2300, 2600, 2300, 1)}},
        {"line width 8", {line(200, 2400, 2600, 2500, 8)}},
        {"line width 30", {line(200, 2650, 2600, 2650, 30)}},
        {"line width 60", {line(200, 2800, 2600, 2950, 60)}},
        {"cosmetic dashes", {line(200, 3100, 2600, 3100, 1, " dash 3 1")}},
        {"wide dashes", {line(200, 3250, 2600, 3250, 8, " dash 60 30")}},
        {"cross hatch", {rect(200, 3400, 1200, 3950, "hatch cross")}},
        {"diagonal hatch", {"ellipse 1400 3400 2600 3950 hatch diagcross"}},
        {"text at 0", {turned(2800, 1100, 0)}},
        {"text at 30", {turned(2800, 3900, 30)}},
        {"text at 90", {turned(3100, 2400, 90)}},
        {"text at 180", {turned(3900, 2700, 180)}},
        {"text at 270", {turned(3400, 2900, 270)}},
        // Two rectangles make a region no one rectangle clips to.
        {"ellipse clipped to a region",
         {"clip region 3600 800 3800 1200 3700 1200 3990 1600", "ellipse 3550 750 4000 1650 grey 0", "clip none"}},
    };
}

/// The marks of each page: on one page all of them; on four, the corners
/// on each and the others shared out, in their order.
std::vector<std::vector<Mark>> pageMarks(const MarkCase& markCase) {
    const std::vector<Mark> marks = marksFor(mediaOf(markCase.printer, *markCase.paper, markCase.landscape));
    const size_t pages = pagesPerSheet(markCase.layout);
    std::vector<std::vector<Mark>> shared(pages);
    size_t next = 0;
    for (const Mark& mark : marks) {
        if (mark.name.ends_with("corner")) {
            for (std::vector<Mark>& page : shared)
                page.push_back(mark);
        } else {
            shared[next++ % pages].push_back(mark);
        }
    }
    return shared;
}

std::string markSetupOf(const MarkCase& markCase) {
    return std::string("paper ") + markCase.paper->word + "\norientation " +
           (markCase.landscape ? "landscape" : "portrait") + "\n";
}

std::string layoutLines(SheetLayout layout) {
    switch (layout) {
    case SheetLayout::kHalfSize: return "scale 50\n";
    case SheetLayout::kDoubleSize: return "scale 200\n";
    case SheetLayout::kFitA5: return "fit A5\n";
    case SheetLayout::kFourUp: return "nup 4\n";
    case SheetLayout::kBooklet: return "booklet\n";
    default: return "";
    }
}

const char* renderingWord(Rendering rendering) {
    return rendering == Rendering::kVector ? "vector" : rendering == Rendering::kGraphics ? "graphics" : "all";
}

std::string markScriptOf(const MarkCase& markCase, const std::vector<std::vector<Mark>>& pages) {
    std::string script = "document \"" + markCase.name + "\"\n" + markSetupOf(markCase) + layoutLines(markCase.layout) +
                         "render " + renderingWord(markCase.rendering) + "\n";
    for (const std::vector<Mark>& page : pages) {
        script += "page\n";
        for (const Mark& mark : page)
            for (const std::string& drawing : mark.lines)
                script += drawing + "\n";
    }
    return script;
}

// ---- the printed sheets ----------------------------------------------------

std::vector<GreyPage> printedMarkSheets(Printer printer, const std::string& job, std::string& findings) {
    std::string fault;
    if (printer == Printer::kPostScript) {
        std::vector<GreyPage> sheets = renderGreyPages(postScriptOf(job), kDpi, fault);
        findings += fault;
        return sheets;
    }
    if (printer == Printer::kPcl5e) {
        std::vector<GreyPage> sheets = paintPcl5ePages(languagePart(job, "@PJL ENTER LANGUAGE=PCL\r\n"), kDpi, fault);
        if (!fault.empty())
            findings += "the painter: " + fault + "\n";
        return sheets;
    }
    const XLReadResult read = readXL(xlPart(job));
    if (!read.fault.empty())
        findings += "the stream does not read: " + read.fault + "\n";
    XLPaintedPages painted = paintXLPages(read.ops);
    if (!painted.fault.empty())
        findings += "the painter: " + painted.fault + "\n";
    return std::move(painted.pages);
}

/// The sheet's ink within its printable area.
InkMap printableInkOf(const GreyPage& sheet, const Media& media) {
    InkMap kept(sheet.width, sheet.height);
    for (int y = media.top; y < std::min(sheet.height, media.height - media.bottom); ++y)
        for (int x = media.left; x < std::min(sheet.width, media.width - media.right); ++x)
            if (sheet.at(x, y) < kInk)
                kept.set(x, y);
    return kept;
}

/// The lines of a play's error stream that are not a page's report.
std::string faultLines(const std::string& errors) {
    std::istringstream in(errors);
    std::string faults;
    for (std::string text; std::getline(in, text);)
        if (!(text.starts_with("host play: page ") && text.ends_with(" sent")))
            faults += text + "\n";
    return faults;
}

class HostMarkTable : public ::testing::TestWithParam<MarkCase> {
protected:
    void SetUp() override { pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0}); }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

InstallRequest installRequestOf(Printer printer) {
    const char* model = printer == Printer::kPcl5e ? "pcl5e" : printer == Printer::kPostScript ? "postscript" : "pclxl";
    InstallRequest request = *modelInstallRequest(model);
    if (printer == Printer::kXlOnPdgr5)
        request.library = kPdgr5Path;
    return request;
}

TEST_P(HostMarkTable, PrintsEveryMarkWhereTheEngineDrawsIt) {
    const MarkCase& markCase = GetParam();
    ASSERT_EQ(installPrinters({installRequestOf(markCase.printer)}), "");
    const std::vector<std::vector<Mark>> pages = pageMarks(markCase);
    const PlayedJob played = playOnPrinter(fRoot.path(), markScriptOf(markCase, pages), printerName(markCase.printer));
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(faultLines(played.errors), "");
    std::string findings;
    const std::vector<GreyPage> sheets = printedMarkSheets(markCase.printer, played.bytes, findings);
    ASSERT_EQ(findings, "");

    // The engine draws each mark once, on a page of the job's paper.
    std::vector<std::string> drawings;
    std::map<std::string, size_t> drawingOf;
    for (const std::vector<Mark>& page : pages) {
        for (const Mark& mark : page) {
            if (drawingOf.emplace(mark.name, drawings.size()).second) {
                std::string lines;
                for (const std::string& drawing : mark.lines)
                    lines += (lines.empty() ? "" : "\n") + drawing;
                drawings.push_back(lines);
            }
        }
    }
    std::string engineFault;
    const std::vector<std::string> files =
        engineDrawings(fRoot.path(), drawings, kDpi, engineFault, markSetupOf(markCase));
    ASSERT_EQ(engineFault, "");
    ASSERT_EQ(files.size(), drawings.size());

    const Media pageMedia = mediaOf(markCase.printer, *markCase.paper, markCase.landscape);
    struct Placed {
        std::string name;
        size_t sheet;
        PlacedInk ink;
    };
    std::vector<Placed> placed;
    std::vector<InkMap> engineSheets;
    std::vector<Media> sheetMedia;
    for (size_t page = 0; page < pages.size(); ++page) {
        const PagePlace place = placeOf(markCase, page);
        while (engineSheets.size() <= place.sheet) {
            engineSheets.emplace_back(place.sheetMedia.width, place.sheetMedia.height);
            sheetMedia.push_back(place.sheetMedia);
        }
        const InkClip clip{InkBox{0, 0, pageMedia.printableWidth(), pageMedia.printableHeight()},
                           InkBox{place.sheetMedia.left, place.sheetMedia.top,
                            place.sheetMedia.width - place.sheetMedia.right,
                            place.sheetMedia.height - place.sheetMedia.bottom}};
        for (const Mark& mark : pages[page]) {
            std::optional<PlacedInk> ink =
                placedInk(fileText(files[drawingOf.at(mark.name)]), place.placement, engineSheets[place.sheet], clip);
            ASSERT_TRUE(ink.has_value()) << mark.name;
            placed.push_back({mark.name, place.sheet, std::move(*ink)});
            // The sheet must stay blank where the mark ran past its page.
            if (mark.pastRightEdge > 0 && !placed.back().ink.pixels.empty())
                placed.back().ink.right = std::min(
                    place.sheetMedia.width,
                    static_cast<int>(std::ceil(place.placement.left +
                                               place.placement.scale *
                                                   (pageMedia.printableWidth() + mark.pastRightEdge))));
        }
    }
    ASSERT_EQ(sheets.size(), engineSheets.size());
    std::vector<InkMap> printed;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // A paper's size in points or decipoints may round to a few pixels
        // more or less.
        ASSERT_NEAR(sheets[i].width, sheetMedia[i].width, kPaperRounding) << "sheet " << i + 1;
        ASSERT_NEAR(sheets[i].height, sheetMedia[i].height, kPaperRounding) << "sheet " << i + 1;
        printed.push_back(printableInkOf(sheets[i], sheetMedia[i]));
    }
    for (const Placed& mark : placed) {
        // A mark the layout puts wholly off its sheet has nothing to print.
        if (mark.ink.pixels.empty())
            continue;
        const Agreement agreement = agreementOf(mark.ink, engineSheets[mark.sheet], printed[mark.sheet], kReach);
        EXPECT_TRUE(agreement.engineInk > 0 && agreement.printedInk > 0 &&
                    agreement.engineInkPrinted >= kAgreement && agreement.printedInkDrawn >= kAgreement)
            << "sheet " << mark.sheet + 1 << ": " << mark.name << "\n  engine ink " << agreement.engineInk << " in ("
            << mark.ink.left << "," << mark.ink.top << ")-(" << mark.ink.right << "," << mark.ink.bottom
            << "), printed ink " << agreement.printedInk << " in (" << agreement.printedLeft << ","
            << agreement.printedTop << ")-(" << agreement.printedRight << "," << agreement.printedBottom
            << "): " << agreement.engineInkPrinted << " of the engine's ink printed, " << agreement.printedInkDrawn
            << " of the printed ink drawn";
    }
}

/// Every printer with every layout, the renderings, papers and
/// orientations turning through them so that each printer meets each
/// rendering and every value comes at least twice.
std::vector<MarkCase> markCases() {
    static constexpr Printer kPrinters[] = {Printer::kPcl5e, Printer::kXlOnPdgr6, Printer::kXlOnPdgr5,
                                            Printer::kPostScript};
    static constexpr const char* kPrinterNames[] = {"Pcl5e", "XlOnPdgr6", "XlOnPdgr5", "PostScript"};
    static constexpr SheetLayout kLayouts[] = {SheetLayout::kPlain,  SheetLayout::kHalfSize, SheetLayout::kDoubleSize,
                                               SheetLayout::kFitA5,  SheetLayout::kFourUp,   SheetLayout::kBooklet};
    static constexpr const char* kLayoutNames[] = {"Plain", "HalfSize", "DoubleSize", "FitA5", "FourUp", "Booklet"};
    static constexpr Rendering kRenderings[] = {Rendering::kVector, Rendering::kGraphics, Rendering::kAll};
    static constexpr const char* kRenderingNames[] = {"Vector", "Graphics", "All"};
    static constexpr const MarkPaper* kPapers[] = {&kMarkLetter, &kA4, &kExecutive};
    std::vector<MarkCase> cases;
    for (size_t p = 0; p < std::size(kPrinters); ++p) {
        for (size_t l = 0; l < std::size(kLayouts); ++l) {
            const size_t r = (p + l) % 3, paper = (p + 2 * l) % 3;
            // A booklet's pages stand upright on their turned sheet.
            const bool landscape = kLayouts[l] != SheetLayout::kBooklet && (p + l) % 2 == 1;
            cases.push_back({std::string(kPrinterNames[p]) + kLayoutNames[l] + kPapers[paper]->word +
                                 (landscape ? "Landscape" : "Portrait") + kRenderingNames[r],
                             kPrinters[p], kPapers[paper], landscape, kLayouts[l], kRenderings[r]});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostMarkTable, ::testing::ValuesIn(markCases()),
                         [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

}  // namespace
