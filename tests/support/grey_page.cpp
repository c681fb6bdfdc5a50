#include "tests/support/grey_page.h"

#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The next header field, past white space and "#" comment lines.
std::string pgmField(std::istringstream& in) {
    for (;;) {
        in >> std::ws;
        if (in.peek() != '#')
            break;
        std::string comment;
        std::getline(in, comment);
    }
    std::string field;
    in >> field;
    return field;
}

// The header: magic, width, height, the largest value (P5 only), one
// white-space byte; then the rows, a byte a pixel (P5) or a bit a pixel,
// 1 for black, each row whole bytes (P4). `in` is left after the picture.
bool readPicture(std::istringstream& in, const std::string& bytes, GreyPage& page) {
    const std::string magic = pgmField(in);
    const bool bits = magic == "P4";
    page.width = std::atoi(pgmField(in).c_str());
    page.height = std::atoi(pgmField(in).c_str());
    const int maxValue = bits ? 255 : std::atoi(pgmField(in).c_str());
    if (!in || (magic != "P5" && !bits) || maxValue != 255 || page.width <= 0 || page.height <= 0)
        return false;
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t width = static_cast<size_t>(page.width), height = static_cast<size_t>(page.height);
    const size_t rowBytes = bits ? (width + 7) / 8 : width;
    if (bytes.size() < start || (bytes.size() - start) / rowBytes < height)
        return false;
    const auto* rows = reinterpret_cast<const BYTE*>(bytes.data() + start);
    if (bits) {
        page.pixels.resize(width * height);
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x)
                page.pixels[y * width + x] = rows[y * rowBytes + x / 8] & (0x80 >> (x % 8)) ? 0 : 255;
    } else {
        page.pixels.assign(rows, rows + width * height);
    }
    in.seekg(static_cast<std::streamoff>(start + rowBytes * height));
    return true;
}

}  // namespace

std::vector<GreyPage> greyPagesOf(const std::string& bytes) {
    std::vector<GreyPage> pages;
    std::istringstream in(bytes);
    for (GreyPage page; in.peek() != std::char_traits<char>::eof() && readPicture(in, bytes, page);)
        pages.push_back(std::move(page));
    return pages;
}

std::vector<GreyPage> renderGreyPages(std::string_view job, int dpi, std::string& fault) {
    std::string path = (std::filesystem::path(::testing::TempDir()) / "pdpgm-XXXXXX").string();
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
        fault = "no temporary file for the page";
        return {};
    }
    ::close(descriptor);
    const GhostscriptRun run = runGhostscript(postScriptOf(job), "pgmraw",
                                              {"-r" + std::to_string(dpi), "-sOutputFile=" + path});
    fault = run.fault();
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    if (!fault.empty())
        return {};
    std::vector<GreyPage> pages = greyPagesOf(bytes);
    if (pages.empty())
        fault = "no page in Ghostscript's output: " + run.output;
    return pages;
}

GreyPage renderGreyPage(std::string_view job, int dpi, std::string& fault) {
    std::vector<GreyPage> pages = renderGreyPages(job, dpi, fault);
    return pages.empty() ? GreyPage{} : std::move(pages.front());
}

std::vector<std::string> pixelsOffTheirLevel(const GreyPage& page, const std::function<int(double, double)>& expected,
                                            int tolerance, size_t limit) {
    std::vector<std::string> off;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const int wanted = expected(cx, cy);
            // Sampled across the pixel and its neighbours: a sliver of a
            // shape (a star's tip) marks its pixels as edge pixels too.
            static constexpr double kOffsets[] = {-1.01, -0.5, 0.0, 0.5, 1.01};
            bool edge = false;
            for (const double dy : kOffsets)
                for (const double dx : kOffsets)
                    edge = edge || expected(cx + dx, cy + dy) != wanted;
            if (edge || std::abs(int{page.at(x, y)} - wanted) <= tolerance)
                continue;
            if (off.size() < limit)
                off.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(page.at(x, y)) +
                              "/" + std::to_string(wanted));
            else
                return off;
        }
    }
    return off;
}
