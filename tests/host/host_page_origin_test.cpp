// An application's mark at (x, y) lands at the physical offset GDIINFO
// reports plus (x, y), on every printer, paper and orientation: a black
// rectangle at the page's corner (`rect 0 0 50 100`), played through
// `host play` (as vectors and in bands), is found on the printed sheet
// where `host probe` says the printable area starts. The probe asks after
// the play, as the probe's own DEVMODE would otherwise set the rendering
// the user-interface library keeps for the process. The PostScript printer's sheet is Ghostscript's
// rendering; the PCL printers' are the test-side painters', which place
// their pages on the paper as the languages' public references do.
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/probed_page.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kOriginDpi = 600;
constexpr int kOriginReach = 2;  // device pixels the mark may lie from where it belongs
constexpr BYTE kOriginInk = 128;

struct OriginCase {
    const char* paper;
    const char* orientation;
};

std::ostream& operator<<(std::ostream& out, const OriginCase& originCase) {
    return out << originCase.paper << " " << originCase.orientation;
}

/// The first sheet a printer printed from its job, as wide as the page
/// reads in the job's orientation; none, with `fault` set, when it cannot
/// be had.
using SheetOf = std::optional<GreyPage> (*)(const std::string& job, std::string& fault);

std::optional<GreyPage> firstOf(std::vector<GreyPage> pages, std::string& fault) {
    if (pages.empty()) {
        fault += " no page";
        return std::nullopt;
    }
    return std::move(pages.front());
}

std::optional<GreyPage> pcl5eSheet(const std::string& job, std::string& fault) {
    return firstOf(paintPcl5ePages(languagePart(job, "@PJL ENTER LANGUAGE=PCL\r\n"), kOriginDpi, fault), fault);
}

std::optional<GreyPage> xlSheet(const std::string& job, std::string& fault) {
    const XLReadResult read = readXL(xlPart(job));
    XLPaintedPages painted = paintXLPages(read.ops);
    fault += read.fault + painted.fault;
    return firstOf(std::move(painted.pages), fault);
}

std::optional<GreyPage> postScriptSheet(const std::string& job, std::string& fault) {
    return firstOf(renderGreyPages(postScriptOf(job), kOriginDpi, fault), fault);
}

struct OriginPrinter {
    const char* name;
    SheetOf sheet;
    /// The renderings whose sheets can be had: the PCL 5e painter refuses
    /// GL/2 drawings, so that printer's mark is judged in bands.
    std::vector<const char*> renders;
    /// The sheet of a landscape page can be had: the PCL XL painter takes
    /// portrait pages only.
    bool landscapeSheet;
};

const OriginPrinter kOriginPrinters[] = {
    {"Office Laser", pcl5eSheet, {"all"}, true},
    {"Office Laser XL", xlSheet, {"vector", "all"}, false},
    {"Office Laser PS", postScriptSheet, {"vector", "all"}, true},
};

/// The box of a sheet's ink: left, top, right and bottom, the last two
/// excluded; none on a white sheet.
std::optional<std::array<int, 4>> originInkBox(const GreyPage& sheet) {
    std::array<int, 4> box{sheet.width, sheet.height, 0, 0};
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (sheet.at(x, y) < kOriginInk)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    if (box[2] == 0)
        return std::nullopt;
    return box;
}

/// A portrait sheet of a landscape page turned as the page reads: the
/// paper's left edge is the page's bottom.
GreyPage turnedToLandscape(const GreyPage& sheet) {
    GreyPage turned{sheet.height, sheet.width, std::vector<BYTE>(sheet.pixels.size())};
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x)
            turned.pixels[static_cast<size_t>(y) * static_cast<size_t>(turned.width) + static_cast<size_t>(x)] =
                sheet.at(turned.height - 1 - y, x);
    return turned;
}

class HostPageOrigin : public ::testing::TestWithParam<OriginCase> {
protected:
    void SetUp() override { EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), ""); }

    TemporaryRoot fRoot;
};

TEST_P(HostPageOrigin, TheMarkAtThePagesCornerLandsAtTheReportedPhysicalOffset) {
    const OriginCase& originCase = GetParam();
    const bool landscape = std::string(originCase.orientation) == "landscape";
    for (const OriginPrinter& printer : kOriginPrinters) {
        if (landscape && !printer.landscapeSheet)
            continue;
        for (const std::string render : printer.renders) {
            SCOPED_TRACE(std::string(printer.name) + ", render " + render);
            const std::string script = std::string("document \"origin\"\npaper ") + originCase.paper +
                                       "\norientation " + originCase.orientation + "\nrender " + render +
                                       "\npage\nrect 0 0 50 100 grey 0\n";
            const PlayedJob played = playOnPrinter(fRoot.path(), script, printer.name);
            ASSERT_EQ(played.exitCode, 0) << played.errors;
            std::string fault;
            const std::optional<PrintableArea> area =
                probedArea(printer.name, originCase.paper, originCase.orientation, fault);
            ASSERT_TRUE(area.has_value()) << fault;
            std::optional<GreyPage> sheet = printer.sheet(played.bytes, fault);
            ASSERT_TRUE(sheet.has_value()) << fault;
            EXPECT_EQ(fault, "");
            if (landscape && sheet->width < sheet->height)
                sheet = turnedToLandscape(*sheet);
            const std::optional<std::array<int, 4>> box = originInkBox(*sheet);
            ASSERT_TRUE(box.has_value()) << "no mark";
            const auto [left, top, right, bottom] = *box;
            EXPECT_NEAR(left, area->left, kOriginReach);
            EXPECT_NEAR(top, area->top, kOriginReach);
            EXPECT_NEAR(right, area->left + 50, kOriginReach);
            EXPECT_NEAR(bottom, area->top + 100, kOriginReach);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Papers, HostPageOrigin,
                         ::testing::Values(OriginCase{"Letter", "portrait"}, OriginCase{"A4", "portrait"},
                                           OriginCase{"Letter", "landscape"}, OriginCase{"A4", "landscape"}));

}  // namespace
