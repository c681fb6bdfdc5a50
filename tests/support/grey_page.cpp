/*
 * Turns a PostScript job into grey pixels and compares them with a raster described by a function.
 * Ghostscript writes the job's pages one after another into a temporary file, which is read back
 * whole and cut into pages by their Netpbm headers. Bitmaps are widened to a byte per pixel, so
 * the comparison deals with one pixel format. A failure travels in the caller's `fault` string,
 * and the page list is then empty.
 */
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
    // Loops because several comment lines may follow one another. The white space behind the field
    // stays unread, which readPage relies on.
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

// One page at `at`: the header (magic, width, height, for P5 the largest
// value, one white-space byte), then its rows; `at` moves past it.
bool readPage(std::string_view bytes, size_t& at, GreyPage& page) {
    // Only the first 256 bytes are copied for parsing, as a page may be very large; the header
    // with its comments has to fit in them.
    std::istringstream in{std::string(bytes.substr(at, 256))};
    const std::string magic = pgmField(in);
    const bool bitmap = magic == "P4";
    page.width = std::atoi(pgmField(in).c_str());
    page.height = std::atoi(pgmField(in).c_str());
    // A P4 header has no largest value, so reading one would eat into the pixel data; 255 lets it
    // pass the shared test below.
    const int maxValue = bitmap ? 255 : std::atoi(pgmField(in).c_str());
    if (!in || (magic != "P5" && !bitmap) || maxValue != 255 || page.width <= 0 || page.height <= 0)
        return false;
    // Takes exactly one byte. Skipping white space here would also swallow first pixels with
    // values such as 10 or 32.
    in.get();
    const size_t start = at + static_cast<size_t>(in.tellg());
    const size_t width = static_cast<size_t>(page.width);
    // Bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes a row.
    const size_t rowBytes = bitmap ? (width + 7) / 8 : width;
    const size_t size = rowBytes * static_cast<size_t>(page.height);
    // A page cut short is refused with `at` unmoved, which ends the loop in greyPagesOf.
    if (bytes.size() < start + size)
        return false;
    const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(start);
    if (!bitmap) {
        page.pixels.assign(data, data + static_cast<std::ptrdiff_t>(size));
    } else {
        page.pixels.resize(width * static_cast<size_t>(page.height));
        for (size_t i = 0; i < page.pixels.size(); ++i) {
            const size_t column = i % width;
            // With a width of 10, pixel 13 is row 1, column 3: byte 1 * 2 + 0 = 2, and there bit 7
            // - 3 = 4, as the leftmost pixel is the highest bit. A set bit is black.
            const auto byte = static_cast<BYTE>(data[static_cast<std::ptrdiff_t>(i / width * rowBytes + column / 8)]);
            page.pixels[i] = (byte >> (7 - column % 8)) & 1 ? 0 : 255;
        }
    }
    at = start + size;
    return true;
}

}  // namespace

std::vector<GreyPage> greyPagesOf(std::string_view bytes) {
    std::vector<GreyPage> pages;
    size_t at = 0;
    // `page` is used again after being moved from, which works because a successful readPage sets
    // its size and every pixel anew.
    for (GreyPage page; at < bytes.size() && readPage(bytes, at, page);)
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
    // Overwrites whatever the caller's string held, so it is empty after a good run.
    fault = run.fault();
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Removed after a failed run too; the bytes are in memory by now.
    std::filesystem::remove(path);
    std::vector<GreyPage> pages = fault.empty() ? greyPagesOf(bytes) : std::vector<GreyPage>{};
    // A run can end without an error and still give no readable page, which would otherwise look
    // like success with nothing to compare.
    if (fault.empty() && pages.empty())
        fault = "no page in Ghostscript's output: " + run.output;
    return pages;
}

GreyPage renderGreyPage(std::string_view job, int dpi, std::string& fault) {
    std::vector<GreyPage> pages = renderGreyPages(job, dpi, fault);
    // Later pages are dropped without a fault.
    return pages.empty() ? GreyPage{} : std::move(pages.front());
}

std::vector<std::string> pixelsOffTheirLevel(const GreyPage& page, const std::function<int(double, double)>& expected,
                                            int tolerance, size_t limit) {
    std::vector<std::string> off;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // The function is asked at pixel centres, so pixel 3 is sampled at 3.5.
            const double cx = x + 0.5, cy = y + 0.5;
            const int wanted = expected(cx, cy);
            // Sampled across the pixel and its neighbours: a sliver of a
            // shape (a star's tip) marks its pixels as edge pixels too.
            static constexpr double kOffsets[] = {-1.01, -0.5, 0.0, 0.5, 1.01};
            // One differing sample among the 25 is enough to excuse the pixel. The outermost
            // offsets reach just past the neighbours' centres: from 3.5 they go to 2.49 and 4.51.
            bool edge = false;
            for (const double dy : kOffsets)
                for (const double dx : kOffsets)
                    edge = edge || expected(cx + dx, cy + dy) != wanted;
            // With a tolerance of 2 and 128 wanted, 126 to 130 pass.
            if (edge || std::abs(int{page.at(x, y)} - wanted) <= tolerance)
                continue;
            // Once the list is full, the next pixel that is off ends the scan, so a wholly wrong
            // page does not cost 25 samples for each of its pixels.
            if (off.size() < limit)
                off.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(page.at(x, y)) +
                              "/" + std::to_string(wanted));
            else
                return off;
        }
    }
    return off;
}
