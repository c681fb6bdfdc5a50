// Writes the page benchmark's three seeded pages into a folder, each as a
// host job script and as the same drawing in PostScript:
//   write_pages DIR [PAGES]
// gives text.job, vectors.job, image.job (with image.pgm beside it) and
// text.ps, vectors.ps, image.ps, each of PAGES equal pages (1 when left out);
// DIR is made when missing.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/pages/benchmark_pages.h"
#include "bench/pages/job_script_writer.h"
#include "bench/pages/pgm_file.h"
#include "bench/pages/postscript_writer.h"

namespace {

constexpr int kMaxPages = 9999;  // the most equal pages a job script's page line takes

bool writePage(const std::string& folder, const std::string& name, const pages::PageDrawing& page, int pageCount) {
    for (const pages::Picture& picture : page.pictures) {
        if (!pages::writePgm(folder + "/" + picture.file, picture)) {
            std::cerr << "write_pages: cannot write " << folder << '/' << picture.file << '\n';
            return false;
        }
    }
    std::ofstream job(folder + "/" + name + ".job");
    pages::writeJobScript(job, name, page, pageCount);
    std::ofstream postScript(folder + "/" + name + ".ps");
    pages::writePostScript(postScript, page, pageCount);
    job.close();
    postScript.close();
    if (!job || !postScript) {
        std::cerr << "write_pages: cannot write " << name << ".job or " << name << ".ps in " << folder << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: write_pages DIR [PAGES]\n";
        return 2;
    }
    const std::string folder = argv[1];
    int pageCount = 1;
    if (argc == 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || value < 1 || value > kMaxPages) {
            std::cerr << "write_pages: PAGES is a count from 1 to " << kMaxPages << '\n';
            return 2;
        }
        pageCount = static_cast<int>(value);
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "write_pages: cannot make the folder " << folder << ": " << error.message() << '\n';
        return 1;
    }
    const bool written = writePage(folder, "text", pages::textPage(), pageCount) &&
                         writePage(folder, "vectors", pages::vectorsPage(), pageCount) &&
                         writePage(folder, "image", pages::imagePage(), pageCount);
    return written ? 0 : 1;
}
