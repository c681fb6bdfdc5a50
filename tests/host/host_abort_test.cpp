// Jobs the application abandons after each of their pages, on the three
// printers as install sets them up, read back as each printer reads them:
// a sheet never finished does not print, every stream ends whole (the
// writer's closing and the job language's end, the universal exit last)
// and no page file of a spooling filter outlives the job.
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/pcl5e_reader.h"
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

constexpr std::string_view kAbortUel = "\x1B%-12345X";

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

/// How a printer reads a played job: what is wrong with its stream (empty
/// when nothing is) and how many sheets it prints.
struct ReadAbortJob {
    std::string fault;
    int sheets = 0;
};

/// The job language's framing around the printer language: the header up
/// to its language switch, the footer from the closing universal exit on.
struct Framed {
    std::string_view header, body, footer;
};

Framed framed(std::string_view bytes) {
    const size_t enter = bytes.find("@PJL ENTER LANGUAGE=");
    const size_t bodyStart = enter == std::string_view::npos ? enter : bytes.find("\r\n", enter);
    const size_t footer = bytes.rfind(std::string(kAbortUel) + "@PJL EOJ");
    if (bodyStart == std::string_view::npos || footer == std::string_view::npos || footer < bodyStart)
        return {};
    return {bytes.substr(0, bodyStart + 2), bytes.substr(bodyStart + 2, footer - bodyStart - 2), bytes.substr(footer)};
}

ReadAbortJob readPcl5eJob(const Framed& job) {
    const PclReadResult read = readPcl5e(job.body);
    if (!read.ok)
        return {"PCL 5e: " + read.error + " at " + std::to_string(read.errorAt)};
    if (read.tokens.empty() || read.tokens.back().text() != "ESCE")
        return {"PCL 5e: the stream does not end with a reset"};
    const auto sheets = std::count_if(read.tokens.begin(), read.tokens.end(), [](const PclToken& token) {
        return token.kind == PclToken::Kind::Byte && token.byte == 0x0C;
    });
    return {"", static_cast<int>(sheets)};
}

ReadAbortJob readXLJob(const Framed& job) {
    const XLReadResult read = readXL(std::span(reinterpret_cast<const uint8_t*>(job.body.data()), job.body.size()));
    if (!read.fault.empty())
        return {"PCL XL: " + read.fault + " at " + std::to_string(read.faultOffset)};
    if (const std::string nesting = checkNesting(read.ops); !nesting.empty())
        return {"PCL XL: " + nesting};
    if (read.ops.empty() || read.ops.back().code != xlop::kEndSession)
        return {"PCL XL: the session is not closed"};
    const auto sheets =
        std::count_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kEndPage; });
    return {"", static_cast<int>(sheets)};
}

ReadAbortJob readPostScriptJob(const std::string& bytes) {
    if (const std::string dsc = dscFault(postScriptOf(bytes)); !dsc.empty())
        return {"PostScript: " + dsc};
    const GhostscriptRun run = runJob(bytes);
    if (!run.fault().empty())
        return {"PostScript: " + run.fault()};
    return {"", run.pages};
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
                EXPECT_TRUE(std::string_view(played.bytes).ends_with(kAbortUel)) << "the universal exit last";
                const Framed parts = framed(played.bytes);
                EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
                const std::string_view language(printer);
                const ReadAbortJob read = language.ends_with("XL")   ? readXLJob(parts)
                                     : language.ends_with("PS") ? readPostScriptJob(played.bytes)
                                                                : readPcl5eJob(parts);
                EXPECT_EQ(read.fault, "");
                EXPECT_EQ(read.sheets, sheets) << "finished sheets alone";
            }
        }
    }
}

}  // namespace
