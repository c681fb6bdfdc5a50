// Jobs the application abandons after each of their pages, on the three
// printers as install sets them up, read back as each printer reads them:
// a sheet never finished does not print, every stream ends whole (the
// writer's closing and the job language's end, the universal exit last)
// and no page file of a spooling filter outlives the job.
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_count.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pjl_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// A document of `pages` numbered pages (page n has a bar and n marks)
/// under `settings`, abandoned after its last page.
std::string abandonedJob(const std::string& settings, int pages) {
    std::string script = "document \"Abandoned\"\npaper Letter\n" + settings;
    for (int page = 1; page <= pages; ++page) {
        script += "page\nrect 600 600 4500 1200 grey 0\n";
        for (int mark = 0; mark < page; ++mark) {
            const int left = 600 + 300 * mark;
            script += "rect " + std::to_string(left) + " 5400 " + std::to_string(left + 150) + " 5700 grey 0\n";
        }
    }
    return script + "abort\n";
}

class HostAbort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
        fTemporary = fRoot.path() / "temporary";
        std::filesystem::create_directory(fTemporary);
        ASSERT_EQ(::setenv("TMP", fTemporary.c_str(), 1), 0);
    }
    void TearDown() override { ::unsetenv("TMP"); }

    /// Whatever the job left in the temporary directory or in the spooler's
    /// (where the kernel-mode library keeps its page files).
    std::vector<std::string> leftFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& folder : {fTemporary, fRoot.path() / "SystemRoot" / "System32" / "Spool" / "Printers"})
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                names.push_back(entry.path().filename().string());
        return names;
    }

    TemporaryRoot fRoot;
    std::filesystem::path fTemporary;
};

// An n-up sheet of four pages prints once its fourth page ends; a booklet
// and a reversed job spool every page until the document ends, so an
// abandoned one sends nothing at all. Abandoned after each page, on each
// printer.
TEST_F(HostAbort, AnAbandonedJobPrintsItsFinishedSheetsAloneAndEndsItsStreamWhole) {
    struct Job {
        const char* what;
        const char* settings;
        int pages;         // abandoned after each of these
        int pagesASheet;   // 0: nothing prints before the document ends
    };
    const Job jobs[] = {{"four-up", "nup 4\n", 5, 4}, {"booklet", "booklet\n", 4, 0}, {"reversed", "reverse\n", 3, 0}};
    const char* printers[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};
    for (const char* printer : printers) {
        for (const Job& job : jobs) {
            for (int pages = 1; pages <= job.pages; ++pages) {
                SCOPED_TRACE(std::string(printer) + ", " + job.what + ", abandoned after page " + std::to_string(pages));
                const PlayedJob played = playOnPrinter(fRoot.path(), abandonedJob(job.settings, pages), printer);
                ASSERT_EQ(played.exitCode, 0) << played.errors;
                EXPECT_EQ(leftFiles(), std::vector<std::string>{});
                const int sheets = job.pagesASheet ? pages / job.pagesASheet : 0;
                if (played.bytes.empty()) {
                    EXPECT_EQ(sheets, 0) << "a job that sent nothing";
                    continue;
                }
                EXPECT_TRUE(std::string_view(played.bytes).ends_with(kUniversalExit)) << "the universal exit last";
                const Framed parts = framed(played.bytes);
                EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
                const SheetCount read = sheetCount(printer, played.bytes);
                if (std::string_view(printer) == "Office Laser") {
                    EXPECT_TRUE(parts.body.ends_with("\x1B" "E")) << "the PCL 5e stream ends with a reset";
                }
                EXPECT_EQ(read.fault, "");
                EXPECT_EQ(read.sheets, sheets) << "finished sheets alone";
            }
        }
    }
}

}  // namespace
