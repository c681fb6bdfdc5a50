// Hatch brushes drawn as vectors on the printers as `host install` sets
// them up, the PCL XL printer on both graphics libraries, each of the six
// styles filling a rectangle of a page printed at half its size. Each
// printed sheet (the test-side painters' of the PCL 5e and PCL XL streams,
// Ghostscript's of the PostScript) is laid over the engine's own drawing
// (`host render`), placed where the half-size page lands from the printable
// corner `host probe` reports: every style's lines print as thick as the
// engine's and on its lines, laid from the brush origin at the page's
// corner and shrunk with the page.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/probed_page.h"
#include "tests/host/sheet_comparison.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {


constexpr const char* kPcl5e = "Office Laser";
constexpr const char* kHatchKernelXL = "Office Laser XL";
constexpr const char* kHatchPostScript = "Office Laser PS";

const char* const kStyles[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};

/// The page's rectangle that style `index` fills: left, top, right, bottom.
std::vector<int> hatchBoxOf(size_t index) {
    const int left = 200 + 500 * static_cast<int>(index);
    return {left, 200, left + 400, 500};
}

/// The script line that fills style `index`'s rectangle.
std::string hatchLine(size_t index) {
    const std::vector<int> box = hatchBoxOf(index);
    return "rect " + std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
           std::to_string(box[3]) + " hatch " + kStyles[index];
}

std::vector<GreyPage> printedHatchSheets(const std::string& printer, const std::string& job, std::string& findings) {
    if (printer == kHatchPostScript)
        return renderGreyPages(postScriptOf(job), kDpi, findings);
    if (printer == kPcl5e)
        return paintPcl5ePages(languagePart(job, "@PJL ENTER LANGUAGE=PCL\r\n"), kDpi, findings);
    const XLReadResult read = readXL(xlPart(job));
    XLPaintedPages painted = paintXLPages(read.ops);
    findings += read.fault + painted.fault;
    return std::move(painted.pages);
}

class HostVectorHatches : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installPrinters({*modelInstallRequest("pcl5e"), *modelInstallRequest("pclxl"),
                                   *modelInstallRequest("postscript"), userModeXLRequest()}),
                  "");
    }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

TEST_F(HostVectorHatches, EveryStyleOfAPageAtHalfSizePrintsOnTheEnginesLines) {
    std::string script = "document \"hatches\"\npaper Letter\nscale 50\nrender vector\npage\n";
    std::string hatches;
    for (size_t i = 0; i < std::size(kStyles); ++i) {
        script += hatchLine(i) + "\n";
        hatches += (i ? "\n" : "") + hatchLine(i);
    }
    std::string engineFault;
    const std::vector<std::string> files = engineDrawings(fRoot.path(), {hatches}, kDpi, engineFault);
    ASSERT_EQ(engineFault, "");
    ASSERT_EQ(files.size(), 1u);

    for (const char* printer : {kPcl5e, kHatchKernelXL, kUserModeXL, kHatchPostScript}) {
        SCOPED_TRACE(printer);
        std::string probeFault;
        const std::optional<PrintableArea> area = probedArea(printer, "Letter", "portrait", probeFault);
        ASSERT_TRUE(area.has_value()) << probeFault;
        const Placement placement{0.5, area->left, area->top};
        InkMap engineSheet(static_cast<int>(kPaperWidth), static_cast<int>(kPaperHeight));
        const std::optional<PlacedInk> ink = placedInk(fileText(files[0]), placement, engineSheet);
        ASSERT_TRUE(ink.has_value());

        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        std::string findings;
        const std::vector<GreyPage> sheets = printedHatchSheets(printer, played.bytes, findings);
        ASSERT_EQ(findings, "");
        ASSERT_EQ(sheets.size(), 1u);
        const InkMap printed = inkOf(sheets[0]);
        for (size_t i = 0; i < std::size(kStyles); ++i) {
            const std::vector<int> box = hatchBoxOf(i);
            const auto onSheet = [&placement](double page, double corner) {
                return static_cast<int>(corner + placement.scale * page);
            };
            const PlacedInk style =
                inkWithin(*ink, InkBox{onSheet(box[0], placement.left), onSheet(box[1], placement.top),
                                       onSheet(box[2], placement.left) + 1, onSheet(box[3], placement.top) + 1});
            const Agreement agreement = agreementOf(style, engineSheet, printed, kReach);
            EXPECT_TRUE(agreement.engineInk > 0 && agreement.engineInkPrinted >= kAgreement &&
                        agreement.printedInkDrawn >= kAgreement)
                << kStyles[i] << ": engine ink " << agreement.engineInk << ", printed ink " << agreement.printedInk
                << ": " << agreement.engineInkPrinted << " of the engine's ink printed, "
                << agreement.printedInkDrawn << " of the printed ink drawn";
        }
    }
}

}  // namespace
