// Writes the generated job scripts (bench/pages/generated_jobs.h) into a
// folder, with the images they place beside them:
//   write_job_scripts DIR [COUNT]
// gives gen-000-plain.job and on, COUNT of them (200 when left out). A job
// whose name ends in "-watermark.job" is meant to be played with a DEVMODE
// that chooses a watermark.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/pages/generated_jobs.h"
#include "tests/support/build_paths.h"

namespace {

constexpr int kDefaultCount = 200;
constexpr int kMaxCount = 100000;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: write_job_scripts DIR [COUNT]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    int count = kDefaultCount;
    if (argc == 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || value < 1 || value > kMaxCount) {
            std::cerr << "write_job_scripts: COUNT is a number from 1 to " << kMaxCount << '\n';
            return 2;
        }
        count = static_cast<int>(value);
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const char* image : {"photo.png", "logo.pbm"}) {
        std::filesystem::copy_file(std::filesystem::path(kJobsDir) / image, folder / image,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::cerr << "write_job_scripts: cannot copy " << image << " into " << folder.string() << ": "
                      << error.message() << '\n';
            return 1;
        }
    }
    for (int index = 0; index < count; ++index) {
        const pages::GeneratedJob job = pages::generatedJob(index);
        std::ofstream file(folder / job.name, std::ios::binary);
        file << job.text;
        file.close();
        if (!file) {
            std::cerr << "write_job_scripts: cannot write " << (folder / job.name).string() << '\n';
            return 1;
        }
    }
    return 0;
}
