// Pictures finer than the printer's dots where a layout places them, played
// through `host play` on the three printers as `host install` sets them
// up: each goes at the printer's dots on the sheet, as a picture placed
// that small on a page of its own would, not at its own resolution for the
// printer to drop all but one pixel of each dot. Where such pictures print
// is judged with the other drawings on n-up sheets
// (host_drawing_placement_test.cpp).
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSide = 1200;

/// A grey picture of `kSide` pixels a side whose every pixel differs from
/// its neighbours, so that no encoding makes its rows short.
void writeGrain(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << kSide << ' ' << kSide << "\n255\n";
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
            out << static_cast<char>((x * 2654435761u ^ y * 40503u) >> 11);
}

class HostShrunkImages : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
        writeGrain(fRoot.path() / "grain.pgm");
    }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

// Sixteen up, each picture covers a sixteenth of its dots one up.
TEST_F(HostShrunkImages, SixteenPicturesSixteenUpSendAQuarterOfTheirBytesOneUpAtMost) {
    const std::string job = "document \"grain\"\npaper Letter\n";
    const std::string pages = "page 16\nimage 0 0 1200 1200 \"grain.pgm\"\n";
    for (const std::string printer : {"Office Laser", "Office Laser XL", "Office Laser PS"}) {
        SCOPED_TRACE(printer);
        const PlayedJob oneUp = playOnPrinter(fRoot.path(), job + pages, printer);
        ASSERT_EQ(oneUp.exitCode, 0) << oneUp.errors;
        const PlayedJob sixteenUp = playOnPrinter(fRoot.path(), job + "nup 16\n" + pages, printer);
        ASSERT_EQ(sixteenUp.exitCode, 0) << sixteenUp.errors;
        EXPECT_LE(sixteenUp.bytes.size(), oneUp.bytes.size() / 4)
            << "one up " << oneUp.bytes.size() << " bytes, sixteen up " << sixteenUp.bytes.size();
    }
}

}  // namespace
