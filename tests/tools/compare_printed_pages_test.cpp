// compare_printed_pages on what the three printers, as `host install` sets
// them up, print for small jobs played through `host play`: a job's file
// against itself prints the same pages, and the program counts them; a
// rectangle one pixel wider, a page more or a command the painters do not
// know each fail the comparison and are named.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Comparison {
    int exitCode = -1;
    std::string report;
};

/// What a printer's file holds after the line of `anchor` (the first
/// place it stands) that its painter cannot paint.
struct Plant {
    const char* printer;
    const char* anchor;
    const char* bytes;
};

void PrintTo(const Plant& plant, std::ostream* out) {
    *out << plant.printer;
}

const Plant kPlants[] = {
    {"Office Laser", "@PJL ENTER LANGUAGE=PCL\r\n", "\x1B*z5Q"},
    // An operator of no meaning between the stream's header and its session.
    {"Office Laser XL", "PCL XL;", "\x4A"},
    {"Office Laser PS", "%!PS", "pdNoSuchOperator\n"},
};

std::string script(const std::vector<std::string>& pages) {
    std::string text = "document \"Compared\"\npaper Letter\nrender vector\n";
    for (const std::string& page : pages)
        text += "page\n" + page + "\n";
    return text;
}

class ComparePrintedPages : public ::testing::TestWithParam<Plant> {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// The file `pages` print on the parameter's printer, saved as `name`.
    std::filesystem::path printed(const std::string& name, const std::vector<std::string>& pages) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script(pages), GetParam().printer);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        return saved(name, played.bytes);
    }

    std::filesystem::path saved(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = fRoot.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    Comparison compare(const std::vector<std::filesystem::path>& files) {
        std::string command = std::string("'") + kComparePrintedPagesPath + "' '" + GetParam().printer + "'";
        for (const std::filesystem::path& file : files)
            command += " '" + file.string() + "'";
        Comparison comparison;
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        if (!pipe)
            return comparison;
        char chunk[4096];
        while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
            comparison.report.append(chunk, count);
        const int status = ::pclose(pipe);
        comparison.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return comparison;
    }

    TemporaryRoot fRoot;
};

const std::vector<std::string> kTwoPages = {"rect 100 100 300 300 grey 0", "rect 500 500 900 700 grey 0"};

TEST_P(ComparePrintedPages, FindsAFileTheSameAsItselfAndCountsItsPages) {
    const std::filesystem::path file = printed("two.prn", kTwoPages);
    const Comparison both = compare({file, file});
    EXPECT_EQ(both.exitCode, 0) << both.report;
    EXPECT_EQ(both.report, "pages 2\n");
    const Comparison alone = compare({file});
    EXPECT_EQ(alone.exitCode, 0) << alone.report;
    EXPECT_EQ(alone.report, "pages 2\n");
}

TEST_P(ComparePrintedPages, NamesThePageWhereARectangleIsOnePixelWider) {
    const std::filesystem::path before = printed("before.prn", kTwoPages);
    const std::filesystem::path after =
        printed("after.prn", {"rect 100 100 300 300 grey 0", "rect 500 500 901 700 grey 0"});
    const Comparison comparison = compare({before, after});
    EXPECT_EQ(comparison.exitCode, 1) << comparison.report;
    // The wider rectangle's new column, 200 pixels high.
    EXPECT_EQ(comparison.report, "page 2: 200 pixels differ\npages 2\n");
}

TEST_P(ComparePrintedPages, RefusesAPageMore) {
    const std::filesystem::path two = printed("two.prn", kTwoPages);
    const std::filesystem::path three = printed("three.prn", {kTwoPages[0], kTwoPages[1], "rect 100 100 200 200 grey 0"});
    const Comparison comparison = compare({two, three});
    EXPECT_EQ(comparison.exitCode, 1) << comparison.report;
    EXPECT_EQ(comparison.report, "2 pages against 3\npages 2\n");
}

TEST_P(ComparePrintedPages, RefusesWhatThePainterCannotPaintExactly) {
    const PlayedJob played = playOnPrinter(fRoot.path(), script(kTwoPages), GetParam().printer);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    std::string planted = played.bytes;
    const size_t lineEnd = planted.find('\n', planted.find(GetParam().anchor));
    ASSERT_NE(lineEnd, std::string::npos);
    planted.insert(lineEnd + 1, GetParam().bytes);
    const std::filesystem::path good = saved("good.prn", played.bytes), bad = saved("bad.prn", planted);
    for (const std::vector<std::filesystem::path>& files :
         {std::vector{bad}, std::vector{good, bad}, std::vector{bad, good}}) {
        const Comparison comparison = compare(files);
        EXPECT_EQ(comparison.exitCode, 1) << comparison.report;
        EXPECT_NE(comparison.report.find(bad.string() + " does not paint exactly: "), std::string::npos)
            << comparison.report;
    }
}

TEST_P(ComparePrintedPages, RefusesAFileThatDoesNotReadAndAPrinterOfNoName) {
    const std::filesystem::path file = printed("two.prn", kTwoPages);
    EXPECT_EQ(compare({file, fRoot.path() / "missing.prn"}).exitCode, 2);
    const std::string command = std::string("'") + kComparePrintedPagesPath + "' 'Office Laser 3' '" +
                                file.string() + "' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

INSTANTIATE_TEST_SUITE_P(EachPrinter, ComparePrintedPages, ::testing::ValuesIn(kPlants),
                         [](const ::testing::TestParamInfo<Plant>& info) {
                             const std::string name = info.param.printer;
                             return name == "Office Laser" ? std::string("Pcl5e")
                                    : name == "Office Laser XL" ? std::string("PclXl")
                                                                : std::string("PostScript");
                         });

}  // namespace
