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

}  // namespace

// The P5 header: magic, width, height, largest value, one white-space byte.
GreyPage readGreyPage(std::string_view pgm) {
    GreyPage page;
    const std::string bytes(pgm);
    std::istringstream in(bytes);
    const std::string magic = pgmField(in);
    page.width = std::atoi(pgmField(in).c_str());
    page.height = std::atoi(pgmField(in).c_str());
    const int maxValue = std::atoi(pgmField(in).c_str());
    if (!in || magic != "P5" || maxValue != 255 || page.width <= 0 || page.height <= 0)
        return GreyPage{};
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t size = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
    if (bytes.size() < start + size)
        return GreyPage{};
    page.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return page;
}

GreyPage renderGreyPage(std::string_view job, int dpi, std::string& fault) {
    GreyPage page;
    std::string path = (std::filesystem::path(::testing::TempDir()) / "pdpgm-XXXXXX").string();
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
        fault = "no temporary file for the page";
        return page;
    }
    ::close(descriptor);
    const GhostscriptRun run = runGhostscript(postScriptOf(job), "pgmraw",
                                              {"-r" + std::to_string(dpi), "-sOutputFile=" + path});
    fault = run.fault();
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    if (!fault.empty())
        return page;
    page = readGreyPage(bytes);
    if (page.pixels.empty())
        fault = "no page in Ghostscript's output: " + run.output;
    return page;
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
