// Dashed lines drawn as vectors on the PCL 5e printer, played through
// `host play` on "Office Laser" as `host install` sets it up: three lines
// one after the other with the same wide dashed pen and two with the same
// cosmetic one, none a whole number of patterns long, on a page printed
// plain and at half size. The engine starts every line with a dash; the
// printer carries what a line leaves of its pattern on to the next unless
// told otherwise, so each line's dashes must print where the engine draws
// them (`host render`), within 2 device pixels, as the test-side PCL 5e
// painter places them.
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/probed_page.h"
#include "tests/host/sheet_comparison.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {


const std::vector<std::string> kLines = {
    "line 200 300 1210 300 width 8 dash 60 30",  "line 200 400 1210 400 width 8 dash 60 30",
    "line 200 500 1210 500 width 8 dash 60 30",  "line 200 600 1250 600 width 1 dash 3 1",
    "line 200 700 1250 700 width 1 dash 3 1",
};

class HostPcl5eDashes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(installModels({"pcl5e"}), ""); }

    TemporaryRoot fRoot;
};

TEST_F(HostPcl5eDashes, EachLineOfAPenStartsItsDashesWhereTheEngineDoes) {
    std::string fault;
    const std::optional<PrintableArea> area = probedArea("Office Laser", "Letter", "portrait", fault);
    ASSERT_TRUE(area.has_value()) << fault;
    const std::vector<std::string> drawings = engineDrawings(fRoot.path(), kLines, kDpi, fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(drawings.size(), kLines.size());
    for (const Layout layout : {Layout::kPlain, Layout::kHalfSize}) {
        const bool half = layout == Layout::kHalfSize;
        SCOPED_TRACE(half ? "scale 50" : "plain");
        std::string script = std::string("document \"dashes\"\npaper Letter\n") + (half ? "scale 50\n" : "") +
                             "render vector\npage\n";
        for (const std::string& line : kLines)
            script += line + "\n";
        const PlayedJob played = playOnPrinter(fRoot.path(), script, "Office Laser");
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        std::vector<GreyPage> sheets =
            paintPcl5ePages(languagePart(played.bytes, "@PJL ENTER LANGUAGE=PCL\r\n"), kDpi, fault);
        ASSERT_EQ(fault, "");
        ASSERT_EQ(sheets.size(), 1u);
        const InkMap printed = inkOf(sheets.front());
        InkMap engine(printed.width(), printed.height());
        const Placement placement = placementOf(layout, 0, *area).first;
        std::vector<PlacedInk> placed;
        for (const std::string& file : drawings) {
            const std::optional<PlacedInk> ink = placedInk(fileText(file), placement, engine);
            ASSERT_TRUE(ink.has_value());
            placed.push_back(*ink);
        }
        for (size_t i = 0; i < placed.size(); ++i) {
            const Agreement agreement = agreementOf(placed[i], engine, printed, kReach);
            EXPECT_TRUE(agreement.engineInkPrinted >= kAgreement && agreement.printedInkDrawn >= kAgreement)
                << kLines[i] << ": " << agreement.engineInkPrinted << " of the engine's ink printed, "
                << agreement.printedInkDrawn << " of the printed ink drawn";
        }
    }
}

}  // namespace
