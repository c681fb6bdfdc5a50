// The PCL XL printer as the host sets it up and plays jobs on it: the job
// file's PCL XL part is read back by the test-side reader and its images
// decoded, so what a user's printer receives is judged.
#include "host/install.h"

#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// CompressMode values of the PCL XL reference.
constexpr uint8_t kJpegCompression = 2;
constexpr uint8_t kDeltaRowCompression = 3;

/// A smooth colour picture as a binary PPM: no sharp steps, so the writer
/// takes it for a photograph.
void writeSmoothPicture(const std::filesystem::path& file, int width, int height) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out << static_cast<char>(128 + 100 * std::sin(x / 40.0)) << static_cast<char>(y * 255 / height)
                << static_cast<char>(60 + (x + y) / 6);
}

class LynxelPlayed : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        writeSmoothPicture(fRoot.path() / "smooth.ppm", 400, 300);
    }
    void TearDown() override { unpinClock(); }

    void install(const std::string& printer, const std::string& port) {
        std::optional<InstallRequest> request = modelInstallRequest("pclxl");
        ASSERT_TRUE(request.has_value());
        request->printer = printer;
        request->port = port;
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
    }

    /// The images of the job `script` played on `printer`.
    std::vector<XLImage> imagesOf(const std::string& script, const std::string& printer) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        const XLReadResult read = readXL(xlPart(played.bytes));
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        EXPECT_EQ(checkNesting(read.ops), "");
        return decodeXLImages(read.ops);
    }

    TemporaryRoot fRoot;
};

// The render device tells the writer in the job's settings whether the
// port talks back; on such a port a colour photograph goes as JPEG, on a
// file port delta-row compressed.
TEST_F(LynxelPlayed, AColourPhotographGoesAsJpegOnlyToABidirectionalPort) {
    install("Office Laser XL USB", "USB001");
    install("Office Laser XL File", "FILE:");
    const std::string script = "document \"Photograph\"\nsetting 296 0\npage\nimage 300 300 700 600 smooth.ppm\n";
    const struct {
        const char* printer;
        uint8_t compression;
    } cases[] = {{"Office Laser XL USB", kJpegCompression}, {"Office Laser XL File", kDeltaRowCompression}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        const std::vector<XLImage> images = imagesOf(script, c.printer);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].fault, "");
        ASSERT_FALSE(images[0].blocks.empty());
        for (const XLImageBlock& block : images[0].blocks)
            EXPECT_EQ(block.compressMode, c.compression);
    }
}

}  // namespace
