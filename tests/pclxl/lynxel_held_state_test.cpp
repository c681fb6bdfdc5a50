// What the PCL XL printer is told of the drawing state, on the printer
// `host install` sets up, jobs played through the host and their streams
// read back by the test-side reader and painted by the test-side painter:
// a part of the state goes once while the printer holds it, and again
// after whatever may leave the printer holding something else.
#include "host/install.h"

#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Operators and attributes of the PCL XL reference.
constexpr uint8_t kBeginPage = 0x43;
constexpr uint8_t kVendorUnique = 0x46;
constexpr uint8_t kSetBrushSource = 0x63;
constexpr uint8_t kSetClipRectangle = 0x68;
constexpr uint8_t kSetClipToPage = 0x69;
constexpr uint8_t kSetColorSpace = 0x6A;
constexpr uint8_t kSetLineCap = 0x71;
constexpr uint8_t kSetPenSource = 0x79;
constexpr uint8_t kSetPenWidth = 0x7A;
constexpr uint8_t kSetROP = 0x7B;
constexpr uint8_t kPaintPath = 0x86;
constexpr uint8_t kEndImage = 0xB2;
constexpr uint8_t kPassThrough = 0xBF;
constexpr uint8_t kVUExtension = 0x91;
// The printable area's corner, where a script's coordinates start, in the
// page's pixels at 600 dpi.
constexpr int kOrigin = 100;

size_t heldStateCountOf(const std::vector<XLOp>& ops, uint8_t code) {
    return static_cast<size_t>(std::count_if(ops.begin(), ops.end(), [code](const XLOp& op) { return op.code == code; }));
}

/// The vendor operators of `extension` among `ops`.
size_t vendorCount(const std::vector<XLOp>& ops, double extension) {
    return static_cast<size_t>(std::count_if(ops.begin(), ops.end(), [extension](const XLOp& op) {
        return op.code == kVendorUnique && std::any_of(op.attributes.begin(), op.attributes.end(), [&](const XLAttr& a) {
                   return a.id == kVUExtension && a.value.elements == std::vector<double>{extension};
               });
    }));
}

/// The operators of the first page, from its BeginPage on.
std::vector<XLOp> fromFirstPage(const std::vector<XLOp>& ops) {
    const auto begin = std::find_if(ops.begin(), ops.end(), [](const XLOp& op) { return op.code == kBeginPage; });
    return {begin, ops.end()};
}

/// The grey a painted page shows at (x, y), the page's own pixels.
int greyAt(const GreyPage& page, int x, int y) {
    return page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)];
}

class LynxelHeldState : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        std::optional<InstallRequest> request = modelInstallRequest("pclxl");
        ASSERT_TRUE(request.has_value());
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
    }
    void TearDown() override { unpinClock(); }

    /// The operators of `script` played on the printer.
    std::vector<XLOp> play(const std::string& script) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, "Office Laser XL");
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        const XLReadResult read = readXL(xlPart(played.bytes));
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        EXPECT_EQ(checkNesting(read.ops), "");
        return read.ops;
    }

    TemporaryRoot fRoot;
};

// Forty rectangles in one grey, then forty lines of one width: the printer
// hears the grey, the colour space, the width, the line ends, the raster
// operation and the two colour controls once, and prints every rectangle in
// that grey.
TEST_F(LynxelHeldState, APageOfDrawingsInOneGreyNamesTheGreyOnce) {
    std::string script = "document \"One grey\"\npage\n";
    for (int i = 0; i < 40; ++i) {
        const std::string top = std::to_string(300 + 100 * i), bottom = std::to_string(360 + 100 * i);
        script += "rect 300 " + top + " 900 " + bottom + " grey 50\n";
    }
    for (int i = 0; i < 40; ++i) {
        const std::string top = std::to_string(300 + 100 * i), bottom = std::to_string(360 + 100 * i);
        script += "line 1200 " + top + " 2400 " + bottom + " width 4\n";
    }
    const std::vector<XLOp> all = play(script);
    const std::vector<XLOp> page = fromFirstPage(all);
    EXPECT_EQ(heldStateCountOf(page, kPaintPath), 80u);
    EXPECT_EQ(heldStateCountOf(page, kSetBrushSource), 2u) << "the grey, then no brush for the lines";
    EXPECT_EQ(heldStateCountOf(page, kSetPenSource), 2u) << "no pen for the rectangles, then black";
    EXPECT_EQ(heldStateCountOf(page, kSetColorSpace), 1u);
    EXPECT_EQ(heldStateCountOf(page, kSetPenWidth), 1u);
    EXPECT_EQ(heldStateCountOf(page, kSetLineCap), 1u);
    EXPECT_EQ(heldStateCountOf(page, kSetROP), 1u);
    EXPECT_EQ(vendorCount(page, 0x7A711001), 1u) << "the colour map";
    EXPECT_EQ(vendorCount(page, 0x7A711002), 1u) << "the halftone";

    const XLPaintedPages painted = paintXLPages(all);
    ASSERT_EQ(painted.fault, "");
    ASSERT_EQ(painted.pages.size(), 1u);
    const int first = greyAt(painted.pages[0], kOrigin + 500, kOrigin + 330);
    EXPECT_GT(first, 40);
    EXPECT_LT(first, 215);
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(greyAt(painted.pages[0], kOrigin + 500, kOrigin + 330 + 100 * i), first) << "rectangle " << i + 1;
}

// A rectangle, something that may leave the printer holding another state,
// and a second rectangle in the same grey: what the printer may no longer
// hold goes again after it, what it still holds does not, and the second
// rectangle prints as the first does.
TEST_F(LynxelHeldState, ThePartsGoAgainAfterWhatMayChangeWhatThePrinterHolds) {
    const struct {
        const char* what;
        std::string between;
        uint8_t marker;  // the last operator of the event
        size_t brushes;  // SetBrushSource after it
        size_t pageClips;
        size_t paints;
        bool painted;  // the painter follows the whole stream
    } cases[] = {
        {"a page start", "page\n", kBeginPage, 1, 1, 1, true},
        {"pass-through bytes", "xldata 85\n", kPassThrough, 1, 1, 1, false},
        {"an image", "image 1500 1500 1700 1600 logo.pbm\n", kEndImage, 1, 1, 1, true},
        {"a clip of its own, the grey unchanged",
         "clip rect 300 300 1050 1050\nrect 1000 1000 1100 1100 grey 50\nclip none\n", kSetClipRectangle, 0, 1, 2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = "document \"Held\"\npage\nrect 300 300 900 600 grey 50\n" + c.between +
                                   "rect 300 900 900 1200 grey 50\n";
        const std::vector<XLOp> all = play(script);
        const auto marker = std::find_if(all.rbegin(), all.rend(), [&](const XLOp& op) { return op.code == c.marker; });
        ASSERT_NE(marker, all.rend());
        const std::vector<XLOp> after(marker.base(), all.end());
        EXPECT_EQ(heldStateCountOf(after, kSetBrushSource), c.brushes);
        EXPECT_EQ(heldStateCountOf(after, kSetClipToPage), c.pageClips);
        EXPECT_EQ(heldStateCountOf(after, kPaintPath), c.paints);
        if (!c.painted)
            continue;
        const XLPaintedPages painted = paintXLPages(all);
        ASSERT_EQ(painted.fault, "");
        ASSERT_FALSE(painted.pages.empty());
        const int first = greyAt(painted.pages.front(), kOrigin + 500, kOrigin + 450);
        EXPECT_LT(first, 215);
        EXPECT_EQ(greyAt(painted.pages.back(), kOrigin + 500, kOrigin + 1050), first);
    }
}

}  // namespace
