// Filled rectangles on the three printers as `host install` sets them up,
// played through `host play` and printed as the public references have
// them: Ghostscript runs the PostScript printer's job, the test-side
// painters paint the PCL XL and PCL 5e printers' streams. A rectangle drawn
// over part of earlier ones leaves each of their remaining pieces in its
// own colour, a booklet's page keeps its marks inside its own half of the
// sheet, cut where the two-up layout cuts them, and a page printed smaller
// or fitted to another paper keeps its marks inside its own printable area.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/probed_page.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Ghostscript and the PCL 5e painter print at this resolution; the PCL XL
// painter at the stream's own.
constexpr int kRectangleSheetDpi = 100;
constexpr int kDeviceDpi = 600;
constexpr double kPrintableOrigin = 100;  // device pixels from the paper's corner on every printer

const char* const kRectanglePrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

struct PrintedSheets {
    std::vector<GreyPage> sheets;
    std::string fault;
};

PrintedSheets printedRectangleSheets(const std::string& printer, const PlayedJob& played) {
    PrintedSheets printed;
    if (played.exitCode != 0) {
        printed.fault = "the play failed: " + played.errors;
        return printed;
    }
    if (printer == "Office Laser PS") {
        printed.sheets = renderGreyPages(postScriptOf(played.bytes), kRectangleSheetDpi, printed.fault);
    } else if (printer == "Office Laser XL") {
        const XLReadResult read = readXL(xlPart(played.bytes));
        XLPaintedPages painted = paintXLPages(read.ops);
        printed.fault = read.fault + painted.fault;
        printed.sheets = std::move(painted.pages);
    } else {
        printed.sheets = paintPcl5ePages(languagePart(played.bytes, "@PJL ENTER LANGUAGE=PCL\r\n"), kRectangleSheetDpi,
                                         printed.fault);
    }
    if (printed.fault.empty() && printed.sheets.empty())
        printed.fault = "no sheet printed";
    return printed;
}

class HostFilledRectangles : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    PrintedSheets print(const std::string& script, const std::string& printer) {
        return printedRectangleSheets(printer, playOnPrinter(fRoot.path(), script, printer));
    }

    TemporaryRoot fRoot;
};

// ---- overlapping rectangles ---------------------------------------------

enum class Level { kBlack, kGrey, kWhite };

const char* nameOf(Level level) {
    return level == Level::kBlack ? "black" : level == Level::kGrey ? "grey" : "white";
}

// Shadings print as patterns: a grey is judged by its average.
bool shows(Level level, double grey) {
    switch (level) {
    case Level::kBlack: return grey <= 40;
    case Level::kGrey: return grey >= 60 && grey <= 200;
    case Level::kWhite: return grey >= 215;
    }
    return false;
}

/// A point the job draws at, in device pixels from the printable origin,
/// and what must print there.
struct Sample {
    const char* what;
    double x;
    double y;
    Level level;
};

struct OverlapCase {
    const char* name;
    std::vector<std::string> rectangles;
    std::vector<Sample> samples;
};

// Each sample lies at the centre of a piece the later rectangles leave of
// an earlier one, or of a later one.
const OverlapCase kOverlapCases[] = {
    {"a black square with a white hole",
     {"rect 100 100 2100 2100 grey 0", "rect 600 600 1100 1100 grey 100"},
     {{"left of the hole", 350, 1350, Level::kBlack},
      {"right of the hole", 1600, 1350, Level::kBlack},
      {"above the hole", 1100, 350, Level::kBlack},
      {"below the hole", 850, 1600, Level::kBlack},
      {"the hole", 850, 850, Level::kWhite}}},
    {"a grey panel with a white and a black cell",
     {"rect 100 100 2100 1100 grey 50", "rect 400 400 800 800 grey 100", "rect 1200 400 1600 800 grey 0"},
     {{"the panel left of the cells", 250, 750, Level::kGrey},
      {"the panel between the cells", 1000, 750, Level::kGrey},
      {"the panel right of the cells", 1850, 750, Level::kGrey},
      {"the panel above the cells", 1100, 250, Level::kGrey},
      {"the panel below the white cell", 600, 950, Level::kGrey},
      {"the panel below the black cell", 1400, 950, Level::kGrey},
      {"the white cell", 600, 600, Level::kWhite},
      {"the black cell", 1400, 600, Level::kBlack}}},
    // The render device hands one brush to calls of one colour in a row.
    {"a grey panel with two black cells",
     {"rect 100 100 2100 1100 grey 50", "rect 400 400 800 800 grey 0", "rect 1200 400 1600 800 grey 0"},
     {{"the panel between the cells", 1000, 750, Level::kGrey},
      {"the panel right of the cells", 1850, 750, Level::kGrey},
      {"the panel below the first cell", 600, 950, Level::kGrey},
      {"the first cell", 600, 600, Level::kBlack},
      {"the second cell", 1400, 600, Level::kBlack}}},
};

std::string overlapScript(const OverlapCase& overlap) {
    std::string script = "document \"Overlap\"\npaper Letter\npage\n";
    for (const std::string& line : overlap.rectangles)
        script += line + "\n";
    return script;
}

/// The average grey of the sheet around a device pixel of Letter.
double greyAround(const GreyPage& sheet, double deviceX, double deviceY) {
    constexpr double kLetterWidth = 5100;
    const double scale = sheet.width / kLetterWidth;
    const int cx = static_cast<int>((deviceX + kPrintableOrigin) * scale);
    const int cy = static_cast<int>((deviceY + kPrintableOrigin) * scale);
    const int reach = std::max(2, static_cast<int>(20 * scale));
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, cy - reach); y <= std::min(sheet.height - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(sheet.width - 1, cx + reach); ++x, ++count)
            sum += sheet.at(x, y);
    return count ? sum / count : -1;
}

TEST_F(HostFilledRectangles, EveryPieceOfAnOverlappedRectanglePrintsInItsOwnColour) {
    for (const OverlapCase& overlap : kOverlapCases) {
        for (const char* printer : kRectanglePrinters) {
            SCOPED_TRACE(std::string(printer) + ", " + overlap.name);
            const PrintedSheets printed = print(overlapScript(overlap), printer);
            ASSERT_EQ(printed.fault, "");
            for (const Sample& sample : overlap.samples) {
                const double grey = greyAround(printed.sheets.front(), sample.x, sample.y);
                EXPECT_TRUE(shows(sample.level, grey))
                    << sample.what << ": grey " << grey << " where " << nameOf(sample.level) << " was drawn";
            }
        }
    }
}

// ---- booklet pages ------------------------------------------------------

struct RectangleInkBox {
    int left = 0;
    int top = 0;
    int right = 0;  // excluded
    int bottom = 0;
};

std::optional<RectangleInkBox> rectangleInkBox(const GreyPage& sheet) {
    std::optional<RectangleInkBox> box;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            if (sheet.at(x, y) >= 128)
                continue;
            if (!box)
                box = RectangleInkBox{x, y, x + 1, y + 1};
            box = RectangleInkBox{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x + 1),
                         std::max(box->bottom, y + 1)};
        }
    }
    return box;
}

// Page 2's bar runs past its paper's right edge (3496 on A5): the printable
// area ends it, as many pixels along for 600 down as that area reaches
// past x = 2500.
std::string barScript(const std::string& layout) {
    return "document \"Bar\"\npaper A5\n" + layout +
           "\npage\npage\nrect 2500 1000 6000 1600 grey 0\npage\npage\n";
}

/// The only ink of the job's sheets: the sheet it is on and its box.
struct SheetInk {
    const GreyPage* sheet = nullptr;
    RectangleInkBox box;
    std::string fault;
};

SheetInk onlyInk(const PrintedSheets& printed) {
    SheetInk ink;
    for (const GreyPage& sheet : printed.sheets) {
        const std::optional<RectangleInkBox> box = rectangleInkBox(sheet);
        if (!box)
            continue;
        if (ink.sheet)
            ink.fault = "ink on more than one sheet";
        ink.sheet = &sheet;
        ink.box = *box;
    }
    if (!ink.sheet)
        ink.fault = "no ink";
    return ink;
}

/// How far a bar `barHeight` device pixels high runs, in the page's device
/// pixels, however the layout scales it.
double barLength(const RectangleInkBox& box, double barHeight) {
    return barHeight * (box.right - box.left) / (box.bottom - box.top);
}

TEST_F(HostFilledRectangles, ABookletPageKeepsItsMarksInItsHalfAsTwoUpKeepsThemInItsCell) {
    for (const char* printer : kRectanglePrinters) {
        SCOPED_TRACE(printer);
        const PrintedSheets booklet = print(barScript("booklet"), printer);
        const PrintedSheets twoUp = print(barScript("nup 2"), printer);
        ASSERT_EQ(booklet.fault, "");
        ASSERT_EQ(twoUp.fault, "");
        const SheetInk bookletInk = onlyInk(booklet);
        const SheetInk twoUpInk = onlyInk(twoUp);
        ASSERT_EQ(bookletInk.fault, "");
        ASSERT_EQ(twoUpInk.fault, "");
        const int fold = bookletInk.sheet->width / 2;
        EXPECT_LE(bookletInk.box.right, fold) << "the bar crosses the fold, " << bookletInk.box.left << " to "
                                              << bookletInk.box.right << " of " << bookletInk.sheet->width;
        std::string probeFault;
        const std::optional<PrintableArea> area = probedArea(printer, "A5", "portrait", probeFault);
        ASSERT_TRUE(area) << probeFault;
        const double cutLength = area->width - 2500;
        const double twoUpLength = barLength(twoUpInk.box, 600);
        EXPECT_NEAR(twoUpLength, cutLength, cutLength * 0.03);
        EXPECT_NEAR(barLength(bookletInk.box, 600), twoUpLength, twoUpLength * 0.03);
    }
}

// ---- scaled pages -------------------------------------------------------

/// A page of Letter in `orientation`, laid out by `layout`, whose bar runs
/// from 900 pixels inside its printable area's right edge to 1600 past it,
/// 1200 pixels high; the engine's page ends it at that edge ("Office Laser",
/// Letter portrait at `scale 50`: `rect 3900 1000 6400 2200 grey 0`).
std::string pastTheEdgeScript(const std::string& orientation, const std::string& layout, double printableWidth) {
    const int edge = static_cast<int>(printableWidth);
    return "document \"Past the edge\"\npaper Letter\norientation " + orientation + "\n" + layout +
           "\nrender vector\npage\nrect " + std::to_string(edge - 900) + " 1000 " + std::to_string(edge + 1600) +
           " 2200 grey 0\n";
}

/// The PCL XL printer as `install --library` puts it on the user-mode
/// graphics library.
InstallRequest xlOnTheUserModeLibrary() {
    InstallRequest request = *modelInstallRequest("pclxl");
    request.library = kPdgr5Path;
    return request;
}

// A page printed at half size leaves the rest of its sheet blank, and one
// fitted to A5 across the page's height leaves slack beside it: a drawing
// running past the page's edge must end there, as the engine ends it, and
// not print on into the blank.
TEST_F(HostFilledRectangles, APageScaledAsVectorsKeepsItsMarksInsideItsPrintableArea) {
    const struct {
        const char* layout;
        const char* orientation;
    } layouts[] = {{"scale 50", "portrait"}, {"fit A5", "landscape"}};
    const auto expectCut = [this, &layouts](const std::string& printer) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(layout.layout);
            std::string probeFault;
            const std::optional<PrintableArea> area = probedArea(printer, "Letter", layout.orientation, probeFault);
            ASSERT_TRUE(area) << probeFault;
            const PrintedSheets printed =
                print(pastTheEdgeScript(layout.orientation, layout.layout, area->width), printer);
            ASSERT_EQ(printed.fault, "");
            const SheetInk ink = onlyInk(printed);
            ASSERT_EQ(ink.fault, "");
            EXPECT_NEAR(barLength(ink.box, 1200), 900, 900 * 0.03)
                << "the bar prints from " << ink.box.left << " to " << ink.box.right << " of " << ink.sheet->width;
        }
    };
    for (const char* printer : kRectanglePrinters) {
        SCOPED_TRACE(printer);
        expectCut(printer);
    }
    ASSERT_EQ(installPrinters({xlOnTheUserModeLibrary()}), "");
    SCOPED_TRACE("Office Laser XL on the user-mode library");
    expectCut("Office Laser XL");
}

}  // namespace
