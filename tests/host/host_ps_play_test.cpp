// Jobs played by the host on the PostScript printer, in this process with
// the clock pinned: the job file's PostScript runs in Ghostscript and keeps
// the structuring conventions.
#include "host/install.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Played = PlayedJob;

class HostPSPlay : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        for (const char* model : {"pcl5e", "postscript"}) {
            const std::optional<InstallRequest> request = modelInstallRequest(model);
            ASSERT_TRUE(request.has_value());
            std::ostringstream out, errors;
            ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
        }
    }
    void TearDown() override {
        limitWritePrinter({});
        unpinClock();
    }

    Played play(const std::string& script, const char* printer = "Office Laser PS") {
        return playOnPrinter(fRoot.path(), script, printer);
    }

    TemporaryRoot fRoot;
};

TEST(HostPSInstall, ThePostScriptModelInstallsItsOwnDriverAndPrinter) {
    const TemporaryRoot root;
    const std::optional<InstallRequest> request = modelInstallRequest("postscript");
    ASSERT_TRUE(request.has_value());
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
    EXPECT_EQ(out.str(), "Installed printer \"Office Laser PS\" on FILE: with driver \"PD Laser PS\"\n");
    EXPECT_NE(request->dataFile, modelInstallRequest("pcl5e")->dataFile);
}

TEST_F(HostPSPlay, TheSampleJobIsFramedPostScriptThatGhostscriptRunsPageForPage) {
    const Played played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\r\n"), std::string::npos)
        << played.bytes.substr(0, 400);
    EXPECT_NE(played.bytes.find("%%Title: Sample letter\r\n"), std::string::npos);
    const std::string program = postScriptOf(played.bytes);
    EXPECT_EQ(dscFault(program), "");
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.pages, 3);
    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

// Ghostscript reads the Latin runs back (the glyph names of the other
// sub-fonts say nothing of the characters). The outline fonts of the first
// text page serve the second; the turned line's bitmap font may go again,
// since the outline fonts' glyph data fills the 1 MB budget.
TEST_F(HostPSPlay, TheSampleJobsTextReadsBackAndItsLastPageSendsNoOutlineFonts) {
    const Played played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const std::string program = postScriptOf(played.bytes);
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_EQ(text.fault(), "");
    for (const char* line : {"Quarterly report", "Serif: The quick brown fox jumps over the lazy dog.",
                             "Mono: int main() { return 0; }", "This line runs over the right edge of the page"}) {
        const size_t first = text.output.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << text.output;
        EXPECT_NE(text.output.find(line, first + 1), std::string::npos) << "on both text pages: " << line;
    }
    const std::string lastPage = program.substr(program.find("%%Page: 3 3"));
    for (const char* download : {"fontstring", "eexec", "DefineNewType1Font"})
        EXPECT_EQ(lastPage.find(download), std::string::npos) << download;
}

TEST_F(HostPSPlay, LandscapeA4IsALandscapePageSize) {
    const Played played = play("document \"wide\"\npaper A4\norientation landscape\npage\nrect 10 10 20 20 grey 50\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("/PageSize [842 595] /ImagingBBox null"), std::string::npos);
    EXPECT_EQ(runJob(played.bytes).fault(), "");
}

TEST_F(HostPSPlay, TheFirstPrinterStillWritesPcl5e) {
    const Played played = play(sampleScript(), "Office Laser");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL ENTER LANGUAGE=PCL\r\n"), std::string::npos);
    EXPECT_EQ(played.bytes.find("%!PS"), std::string::npos);
}

}  // namespace
