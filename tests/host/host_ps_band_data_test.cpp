// The data of a page drawn in bands on the PostScript printer, as `host
// install` sets it up and `host play` prints: each band's rows, read back
// by a reader of the job's own (hexadecimal, then run-length), are the
// engine's drawing of the page (`host render`); a band goes run-length
// unless that would make it longer; and Ghostscript prints the run-length
// job as it prints the same job with every band's rows sent plain. An
// application's image on a page drawn as commands goes the same way.
#include "host/render.h"

#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kBandDataLaserPS = "Office Laser PS";
constexpr long kBandDataPrintableWidth = 3296;  // A5 at 600 dpi without the printer's margins
constexpr long kBandRows = 1584;        // a band of that page: a third of it, in whole 16 rows

/// One image of the job, read from its header lines and data.
struct JobImage {
    long x = 0;  // where it stands (its move-to), in the page's pixels
    long y = 0;
    long depth = 0;
    long width = 0;
    long rows = 0;
    long compression = -1;
    std::vector<uint8_t> palette;  // the greys of its indices
    size_t dataHeader = 0;         // where its data header line starts in the job
    size_t dataEnd = 0;            // its closing '>'
    size_t dataCharacters = 0;     // hexadecimal digits sent
    std::vector<uint8_t> pixels;   // its rows, decoded
    std::string fault;

    size_t rowBytes() const { return static_cast<size_t>((width * depth + 7) / 8); }
};

/// The numbers on the line of `job` that ends at `end`, in order.
std::vector<long> numbersOfLine(const std::string& job, size_t end) {
    const size_t start = job.rfind("\r\n", end == 0 ? 0 : end - 1);
    std::istringstream line(job.substr(start == std::string::npos ? 0 : start + 2, end - (start + 2)));
    std::vector<long> numbers;
    for (std::string word; line >> word;) {
        char* rest = nullptr;
        const long value = std::strtol(word.c_str(), &rest, 10);
        if (*rest == '\0')
            numbers.push_back(value);
    }
    return numbers;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::vector<uint8_t> hexBytes(const std::string& text, std::string& fault) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == ' ')
            continue;
        const int digit = hexDigit(c);
        if (digit < 0) {
            fault = std::string("not a hexadecimal digit: ") + c;
            return bytes;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

/// The run-length decoding of the PostScript language: a length byte of
/// 0 to 127 copies the next length + 1 bytes, 129 to 255 repeats the next
/// byte 257 - length times, 128 ends the data.
std::vector<uint8_t> runLengthDecoded(const std::vector<uint8_t>& data, std::string& fault) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < data.size();) {
        const uint8_t length = data[at++];
        if (length == 128)
            break;
        if (length < 128) {
            if (at + length + 1 > data.size()) {
                fault = "a literal run past the data's end";
                break;
            }
            const auto from = data.begin() + static_cast<long>(at);
            out.insert(out.end(), from, from + length + 1);
            at += length + 1;
        } else {
            if (at >= data.size()) {
                fault = "a repeat without its byte";
                break;
            }
            out.insert(out.end(), 257 - length, data[at++]);
        }
    }
    return out;
}

/// Every image of `job` (not the pattern cells) with its data decoded.
std::vector<JobImage> jobImages(const std::string& job) {
    std::vector<JobImage> images;
    for (size_t header = job.find(" AQ\r\n"); header != std::string::npos; header = job.find(" AQ\r\n", header + 1)) {
        JobImage image;
        const std::vector<long> data = numbersOfLine(job, header + 3);
        const size_t imageLine = job.rfind(" AP\r\n", header);
        const size_t moveLine = job.rfind(" Q\r\n", imageLine);
        const size_t paletteLine = job.rfind(">AL\r\n", moveLine);
        const std::vector<long> sizes = numbersOfLine(job, imageLine + 3);
        const std::vector<long> place = numbersOfLine(job, moveLine + 2);
        if (data.size() != 4 || sizes.size() != 6 || place.size() != 2 || paletteLine == std::string::npos ||
            sizes[0] != 1) {
            image.fault = "an image without its header lines or its palette";
            images.push_back(image);
            continue;
        }
        image.x = place[0];
        image.y = place[1];
        image.depth = sizes[1];
        image.width = sizes[2];
        image.rows = data[1];
        image.compression = data[2];
        image.dataHeader = job.rfind("\r\n", header) + 2;
        const size_t paletteStart = job.rfind('<', paletteLine);
        image.palette = hexBytes(job.substr(paletteStart + 1, paletteLine - paletteStart - 1), image.fault);
        // The length line ends in a blank; the data follows the next line end.
        const size_t dataStart = job.find("\r\n", header + 5) + 2;
        image.dataEnd = job.find('>', dataStart);
        if (data[3] != 1 || image.dataEnd == std::string::npos) {
            image.fault = "not hexadecimal data";
            images.push_back(image);
            continue;
        }
        const std::string digits = job.substr(dataStart, image.dataEnd - dataStart);
        image.dataCharacters = digits.size() - 2 * static_cast<size_t>(std::count(digits.begin(), digits.end(), '\n'));
        image.pixels = hexBytes(digits, image.fault);
        if (image.compression == 1)
            image.pixels = runLengthDecoded(image.pixels, image.fault);
        images.push_back(image);
    }
    return images;
}

/// `job` with each run-length image's data sent plain, as decoded.
std::string withPlainData(std::string job, const std::vector<JobImage>& images) {
    for (auto image = images.rbegin(); image != images.rend(); ++image) {
        if (image->compression != 1)
            continue;
        std::string plain = "0 " + std::to_string(image->rows) + " 0 1 AQ\r\n" +
                            std::to_string(image->pixels.size()) + " l \r\n";
        for (const uint8_t byte : image->pixels) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            plain += digits;
        }
        job.replace(image->dataHeader, image->dataEnd - image->dataHeader, plain);
    }
    return job;
}

/// Ghostscript prints `job` as it prints the same job with every
/// run-length image's rows sent plain.
void expectPrintedAsWithPlainData(const std::string& job, const std::vector<JobImage>& images) {
    std::string fault, plainFault;
    const GreyPage printed = renderGreyPage(job, 50, fault);
    const GreyPage plain = renderGreyPage(withPlainData(job, images), 50, plainFault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(plainFault, "");
    EXPECT_GT(printed.width, 0);
    EXPECT_TRUE(printed.pixels == plain.pixels) << "Ghostscript reads the run-length rows as they were";
}

/// The rows of `image` that differ from the engine's drawing of the same
/// place, named, at most four.
std::string rowsUnlikeTheEngine(const JobImage& image, const GreyPage& engine) {
    std::string unlike;
    size_t named = 0;
    for (long row = 0; row < image.rows && named < 4; ++row) {
        const long y = image.y + row;
        for (long column = 0; column < image.width && y < engine.height; ++column) {
            const long x = image.x + column;
            const size_t at = static_cast<size_t>(row) * image.rowBytes() + static_cast<size_t>(column / 8);
            const uint8_t byte = image.pixels[at];
            const unsigned index = (byte >> (7 - column % 8)) & 1;
            const bool printed = index < image.palette.size() && image.palette[index] < 128;
            const bool drawn = x < engine.width && engine.at(static_cast<int>(x), static_cast<int>(y)) < 128;
            if (printed != drawn) {
                unlike += "row " + std::to_string(y) + " at " + std::to_string(x) + "; ";
                ++named;
                break;
            }
        }
    }
    return unlike;
}

/// A binary PBM of `width` x `height` pixels of noise, the same on every run.
void writeNoise(const std::filesystem::path& path, long width, long height) {
    std::string pixels(static_cast<size_t>((width + 7) / 8 * height), '\0');
    uint32_t state = 12345;
    for (char& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    std::ofstream(path, std::ios::binary) << "P4\n" << width << " " << height << "\n" << pixels;
}

class HostPSBandData : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(installModels({"postscript"}), ""); }

    /// The engine's own drawing of the script's first page at 600 dpi.
    GreyPage engineDrawing(const std::string& script) {
        const std::filesystem::path file = fRoot.path() / "engine.job";
        std::ofstream(file, std::ios::binary) << script;
        const std::filesystem::path pages = fRoot.path() / "engine";
        std::filesystem::create_directories(pages);
        const RenderRequest request{file.string(), pages.string(), 600, 1, std::nullopt};
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::vector<GreyPage> read = greyPagesOf(fileText(pages / "page-1.pbm"));
        return read.empty() ? GreyPage{} : std::move(read.front());
    }

    TemporaryRoot fRoot;
};

// An A5 page of black marks with its second band covered in noise: in
// bands the noise band goes plain, since run-length would lengthen it, and
// the others run-length at a small part of their size; drawn as one band,
// two thirds white, the page goes run-length whole.
TEST_F(HostPSBandData, EachBandGoesRunLengthUnlessThatLengthensItAndPrintsAsTheEngineDrawsIt) {
    writeNoise(fRoot.path() / "noise.pbm", kBandDataPrintableWidth, kBandRows);
    const std::string page = "page\nrect 300 300 1200 600 grey 0\nline 300 900 2100 1200 width 8\n"
                             "ellipse 1500 300 2100 700 grey 0\n"
                             "image 0 " + std::to_string(kBandRows) + " " + std::to_string(kBandDataPrintableWidth) + " " +
                             std::to_string(2 * kBandRows) + " noise.pbm\nrect 300 3500 3000 3600 grey 0\n";
    const std::string script = "document \"Bands\"\npaper A5\n";
    const GreyPage engine = engineDrawing(script + page);
    ASSERT_GT(engine.width, 0);
    struct Case {
        const char* render;
        std::vector<long> compression;  // of each band, top to bottom
        double largestShare;            // of the plain data a run-length band's data may take
    };
    const Case cases[] = {{"all", {1, 0, 1}, 0.1}, {"whole", {1}, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        // Each in a host process of its own, as a user plays it: the
        // user-interface library learns the rendering when it loads, once a
        // process, and in this one the library may still be loaded.
        const PlayedJob played =
            playInHostProcess(kHostPath, fRoot.path(), script + "render " + c.render + "\n" + page, kBandDataLaserPS);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        const std::vector<JobImage> images = jobImages(played.bytes);
        ASSERT_EQ(images.size(), c.compression.size());
        for (size_t band = 0; band < images.size(); ++band) {
            SCOPED_TRACE("band " + std::to_string(band + 1));
            const JobImage& image = images[band];
            ASSERT_EQ(image.fault, "");
            ASSERT_EQ(image.depth, 1);
            EXPECT_EQ(image.compression, c.compression[band]);
            ASSERT_EQ(image.pixels.size(), image.rowBytes() * static_cast<size_t>(image.rows));
            EXPECT_EQ(rowsUnlikeTheEngine(image, engine), "");
            if (image.compression == 1) {
                EXPECT_LT(static_cast<double>(image.dataCharacters), c.largestShare * 2 * image.pixels.size());
            }
        }
        expectPrintedAsWithPlainData(played.bytes, images);
    }
}

/// A binary PBM of `width` x `height` white pixels with a black line of
/// `period` rows every `period` rows, the same on every run.
void writeLines(const std::filesystem::path& path, long width, long height, long period) {
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    std::string pixels(rowBytes * static_cast<size_t>(height), '\0');
    for (long row = 0; row < height; ++row)
        if (row / period % 2)
            std::fill_n(pixels.begin() + static_cast<long>(rowBytes) * row, rowBytes, '\xFF');
    std::ofstream(path, std::ios::binary) << "P4\n" << width << " " << height << "\n" << pixels;
}

// An application's image on a page drawn as commands goes run-length too,
// in the 7-bit channel, where that is shorter: its rows are the engine's
// drawing, and Ghostscript prints it as it prints the same rows sent plain.
TEST_F(HostPSBandData, AVectorImageGoesRunLengthWhereThatIsShorterAndPrintsAsTheEngineDrawsIt) {
    constexpr long kRows = 800;
    writeLines(fRoot.path() / "lines.pbm", kBandDataPrintableWidth, kRows, 40);
    const std::string script = "document \"Image\"\npaper A5\nrender vector\npage\nimage 0 300 " +
                               std::to_string(kBandDataPrintableWidth) + " " + std::to_string(300 + kRows) + " lines.pbm\n";
    const GreyPage engine = engineDrawing(script);
    ASSERT_GT(engine.width, 0);
    const PlayedJob played = playInHostProcess(kHostPath, fRoot.path(), script, kBandDataLaserPS);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const std::vector<JobImage> images = jobImages(played.bytes);
    ASSERT_EQ(images.size(), 1u);
    const JobImage& image = images.front();
    ASSERT_EQ(image.fault, "");
    ASSERT_EQ(image.depth, 1);
    EXPECT_EQ(image.compression, 1);
    ASSERT_EQ(image.pixels.size(), image.rowBytes() * static_cast<size_t>(image.rows));
    EXPECT_EQ(rowsUnlikeTheEngine(image, engine), "");
    EXPECT_LT(static_cast<double>(image.dataCharacters), 0.1 * 2 * image.pixels.size());
    expectPrintedAsWithPlainData(played.bytes, images);
}

}  // namespace
