// Compares the pages two job files print on one printer, pixel for pixel,
// at 600 dpi: the printers' pages as printedPages has them (Ghostscript for
// the PostScript printer, the test-side painters for the PCL 5e and PCL XL
// printers). scripts/compare_outputs.sh runs it on the files two builds of
// the driver printed for one job.
//
//   compare_printed_pages PRINTER FIRST [SECOND]
//
// Prints a line for each page that differs ("page 3: 120 pixels differ",
// or both sizes when they differ), the page counts when they differ, and
// what a file does not paint exactly; the last line is "pages N", the pages
// compared. With FIRST alone it paints that file, to count its pages and
// to prove it paints. Exit status 0 when the pages are the same, 1 when they
// differ or a file does not paint exactly, 2 when a file does not read.

#include "tests/support/printed_pages.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 600;
constexpr const char* kPrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

std::optional<std::string> fileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The pages of the job file at `path`; false, with the reason printed,
/// when it does not paint exactly.
bool paint(const std::string& printer, const std::string& job, const char* path, std::vector<GreyPage>& pages) {
    PrintedPages printed = printedPages(printer, job, kDpi);
    pages = std::move(printed.pages);
    if (printed.faults.empty())
        return true;
    std::cout << path << " does not paint exactly: " << printed.faults
              << (printed.faults.back() == '\n' ? "" : "\n");
    return false;
}

size_t differingPixels(const GreyPage& first, const GreyPage& second) {
    size_t count = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i)
        count += first.pixels[i] != second.pixels[i] ? 1 : 0;
    return count;
}

std::string sizeOf(const GreyPage& page) {
    return std::to_string(page.width) + "x" + std::to_string(page.height);
}

/// Prints each page that differs; answers whether all are the same.
bool samePages(const std::vector<GreyPage>& first, const std::vector<GreyPage>& second) {
    bool same = first.size() == second.size();
    if (!same)
        std::cout << first.size() << " pages against " << second.size() << "\n";
    for (size_t page = 0; page < first.size() && page < second.size(); ++page) {
        const GreyPage& a = first[page];
        const GreyPage& b = second[page];
        if (a.width != b.width || a.height != b.height) {
            std::cout << "page " << page + 1 << ": " << sizeOf(a) << " pixels against " << sizeOf(b) << "\n";
            same = false;
        } else if (const size_t differing = differingPixels(a, b)) {
            std::cout << "page " << page + 1 << ": " << differing << " pixels differ\n";
            same = false;
        }
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: compare_printed_pages PRINTER FIRST [SECOND]\n";
        return 2;
    }
    const std::string printer = argv[1];
    if (std::find(std::begin(kPrinters), std::end(kPrinters), printer) == std::end(kPrinters)) {
        std::cerr << "compare_printed_pages: no printer \"" << printer << "\"\n";
        return 2;
    }
    std::vector<std::optional<std::string>> jobs;
    for (int file = 2; file < argc; ++file) {
        jobs.push_back(fileBytes(argv[file]));
        if (!jobs.back()) {
            std::cerr << "compare_printed_pages: " << argv[file] << " does not read\n";
            return 2;
        }
    }
    std::vector<GreyPage> first, second;
    bool exact = paint(printer, *jobs[0], argv[2], first);
    if (jobs.size() == 1) {
        std::cout << "pages " << first.size() << "\n";
        return exact ? 0 : 1;
    }
    exact = paint(printer, *jobs[1], argv[3], second) && exact;
    const bool same = samePages(first, second);
    std::cout << "pages " << std::min(first.size(), second.size()) << "\n";
    return exact && same ? 0 : 1;
}
