// What an n-up sheet of full-page images costs in memory: the host plays
// pages that are each one full-page greyscale image (5100 x 6600 pixels) on
// the printers as `host install` sets them up, in a process of its own:
// 8 pages one a sheet and four a sheet, and on the PCL XL printer 16 pages
// sixteen a sheet. The counter is that process's peak resident memory. An
// open sheet is held until it ends, on disk past a bound, so an n-up run
// should peak within a few megabytes of the run one page a sheet, however
// many pages the sheet takes. The kernel-mode library writes and reads the
// held file in pieces through the native calls: a mapped view of the whole
// file would count in the process's memory.
#include "tests/support/build_paths.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kWidth = 5100;
constexpr int kHeight = 6600;

/// A state directory of the benchmark's own with the PCL XL printer
/// installed, and the image beside the job.
class ImageJobs {
public:
    ImageJobs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pdnupmem-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            fRoot = pattern;
        ::setenv("PD_ROOT", fRoot.c_str(), 1);
        ::unsetenv("TMP");
        ::unsetenv("TEMP");
        std::filesystem::create_directories(fRoot / "SystemRoot/System32/Spool/Printers");
        std::ofstream image(fRoot / "image.pgm", std::ios::binary);
        image << "P5\n" << kWidth << ' ' << kHeight << "\n255\n";
        std::string row(kWidth, '\0');
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[x] = static_cast<char>((x * 7 + y * 3 + x * y / 97) & 0xFF);
            image.write(row.data(), kWidth);
        }
        fInstalled = run({"install"}, nullptr) && run({"install", "--model", "pclxl"}, nullptr);
    }
    ~ImageJobs() {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }

    bool installed() const { return fInstalled; }

    /// Plays `pages` image pages, `perSheet` to a sheet, on `printer`; the
    /// host's peak resident memory in kilobytes, or -1 when it failed.
    long play(const char* printer, int pages, int perSheet) {
        const std::filesystem::path job = fRoot / "images.job";
        std::ofstream script(job, std::ios::binary);
        script << "document \"Images\"\n";
        if (perSheet > 1)
            script << "nup " << perSheet << "\n";
        for (int page = 0; page < pages; ++page)
            script << "page\nimage 0 0 " << kWidth << ' ' << kHeight << " \"image.pgm\"\n";
        script.close();
        rusage usage{};
        return run({"play", job.string(), "--printer", printer}, &usage) ? usage.ru_maxrss : -1;
    }

private:
    bool run(std::initializer_list<std::string> arguments, rusage* usage) const {
        std::vector<std::string> words{kHostPath};
        words.insert(words.end(), arguments);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int nowhere = ::open("/dev/null", O_WRONLY);
            ::dup2(nowhere, 1);
            ::dup2(nowhere, 2);
            ::execv(kHostPath, argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage ignored{};
        ::wait4(child, &status, 0, usage ? usage : &ignored);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path fRoot;
    bool fInstalled = false;
};

void ImageSheets(benchmark::State& state, const char* printer, int pages, int perSheet) {
    static ImageJobs jobs;
    if (!jobs.installed()) {
        state.SkipWithError("the printer could not be installed");
        return;
    }
    long peak = 0;
    for (auto _ : state)
        peak = jobs.play(printer, pages, perSheet);
    if (peak < 0)
        state.SkipWithError("the job failed");
    state.counters["peak MB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(ImageSheets, LaserEightPagesOneASheet, "Office Laser", 8, 1)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ImageSheets, LaserEightPagesFourASheet, "Office Laser", 8, 4)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ImageSheets, XLEightPagesOneASheet, "Office Laser XL", 8, 1)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ImageSheets, XLEightPagesFourASheet, "Office Laser XL", 8, 4)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ImageSheets, XLSixteenPagesSixteenASheet, "Office Laser XL", 16, 16)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
