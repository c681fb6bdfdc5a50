// Jobs played by the host through the built graphics library, in this
// process with the clock pinned: the job file is read to its end by the
// test-side PJL checker and PCL 5e reader.
#include "host/install.h"
#include "host/play.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pjl_checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kUel = "\x1B%-12345X";

struct Played {
    int exitCode = -1;
    std::string path;
    std::string errors;
    std::string bytes;
};

/// A job file split into its PJL header, its PCL 5e part and its footer.
struct JobParts {
    std::string header;
    std::string pcl;
    std::string footer;
};

JobParts split(const std::string& bytes) {
    const std::string enter = "@PJL ENTER LANGUAGE=PCL\r\n";
    const size_t headerEnd = bytes.find(enter);
    const size_t footerStart = bytes.rfind(std::string(kUel) + "@PJL EOJ");
    if (headerEnd == std::string::npos || footerStart == std::string::npos || footerStart < headerEnd)
        return {};
    const size_t pclStart = headerEnd + enter.size();
    return {bytes.substr(0, pclStart), bytes.substr(pclStart, footerStart - pclStart), bytes.substr(footerStart)};
}

class HostPlay : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter({"Office Laser", "FILE:", PD_PDGR5_PATH, PD_MODEL_FILE}, out, errors), 0)
            << errors.str();
    }
    void TearDown() override { unpinClock(); }

    Played play(const std::string& script) {
        const std::filesystem::path file = fRoot.path() / "job.job";
        std::ofstream(file, std::ios::binary) << script;
        std::ostringstream out, errors;
        Played played;
        played.exitCode = playJob("Office Laser", file.string(), out, errors);
        played.errors = errors.str();
        played.path = out.str();
        if (!played.path.empty() && played.path.back() == '\n')
            played.path.pop_back();
        std::ifstream job(played.path, std::ios::binary);
        std::ostringstream bytes;
        bytes << job.rdbuf();
        played.bytes = bytes.str();
        return played;
    }

    size_t jobCount() const {
        const std::filesystem::path jobs = fRoot.path() / "jobs";
        if (!std::filesystem::exists(jobs))
            return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(jobs), {}));
    }

    TemporaryRoot fRoot;
};

TEST_F(HostPlay, APageJobIsFramedByTheJobLanguageAndReadsToItsEnd) {
    const Played played = play("document \"Letter to Anna\"\npage 2\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors, "host play: page 1 of 2 sent\nhost play: page 2 of 2 sent\n");
    EXPECT_TRUE(played.path.ends_with("/data")) << played.path;
    const JobParts parts = split(played.bytes);
    ASSERT_FALSE(parts.header.empty()) << played.bytes;
    EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
    EXPECT_TRUE(parts.header.starts_with(std::string(kUel) + "@PJL JOB NAME=\"Letter to Anna\"\r\n"));
    EXPECT_EQ(parts.footer, std::string(kUel) + "@PJL EOJ NAME=\"Letter to Anna\"\r\n" + kUel);
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    ASSERT_FALSE(pcl.tokens.empty());
    EXPECT_EQ(pcl.tokens.front().text(), "ESCE") << "the job starts with a reset";
    EXPECT_EQ(pcl.escapes('&', 'l', 'A').size(), 1u) << "page size once";
    EXPECT_EQ(pcl.escapes('&', 'l', 'O').size(), 2u) << "orientation per page";
    size_t formFeeds = 0;
    for (const PclToken& token : pcl.tokens)
        formFeeds += token.kind == PclToken::Kind::Byte && token.byte == 0x0C;
    EXPECT_EQ(formFeeds, 2u);
}

TEST_F(HostPlay, TwoRunsGiveTheSameBytes) {
    const Played first = play("document \"Same\"\ncopies 2\npage 3\n");
    const Played second = play("document \"Same\"\ncopies 2\npage 3\n");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(first.bytes, second.bytes);
}

TEST_F(HostPlay, LandscapeA4ComesOutAsA4TurnedOnItsSide) {
    const Played played = play("document \"Wide\"\npaper A4\norientation landscape\npage\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL SET PAPER=A4\r\n"), std::string::npos);
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error;
    const auto sizes = pcl.escapes('&', 'l', 'A');
    const auto orientations = pcl.escapes('&', 'l', 'O');
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(orientations.size(), 1u);
    EXPECT_EQ(sizes[0]->number(), 26);
    EXPECT_EQ(orientations[0]->number(), 1);
}

TEST_F(HostPlay, PagesAfterTheFirstCostEqualBytes) {
    const size_t one = play("document \"n\"\npage 1\n").bytes.size();
    const size_t two = play("document \"n\"\npage 2\n").bytes.size();
    const size_t many = play("document \"n\"\npage 500\n").bytes.size();
    ASSERT_GT(two, one);
    EXPECT_EQ(many, one + 499 * (two - one));
}

TEST_F(HostPlay, AnAbandonedJobEndsWithoutTheJobFooter) {
    const Played played = play("document \"Gone\"\npage 2\nabort\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_TRUE(played.bytes.starts_with(std::string(kUel) + "@PJL JOB NAME=\"Gone\""));
    EXPECT_EQ(played.bytes.find("@PJL EOJ"), std::string::npos);
    EXPECT_TRUE(played.bytes.ends_with("\x1B&l1X\f")) << "the job stops after its last page";
}

TEST_F(HostPlay, ADocumentWithoutPagesLeavesAnEmptyJobFile) {
    const Played played = play("document \"Nothing\"\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_TRUE(std::filesystem::exists(played.path));
    EXPECT_EQ(played.bytes, "");
}

TEST_F(HostPlay, ABadScriptOrADrawingPlaysNothing) {
    const Played bad = play("document \"a\"\npage x\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.errors.ends_with("job.job:2: the page count: \"x\" is not a whole number\n")) << bad.errors;
    const Played drawing = play("document \"a\"\npage\nline 0 0 10 10 width 2\n");
    EXPECT_EQ(drawing.exitCode, 1);
    EXPECT_NE(drawing.errors.find("job.job:3: line cannot be played yet"), std::string::npos) << drawing.errors;
    EXPECT_EQ(jobCount(), 0u);
}

TEST_F(HostPlay, AnUnknownPrinterIsReported) {
    const std::filesystem::path file = fRoot.path() / "job.job";
    std::ofstream(file) << "document \"a\"\n";
    std::ostringstream out, errors;
    EXPECT_EQ(playJob("Nobody", file.string(), out, errors), 1);
    EXPECT_TRUE(errors.str().starts_with("host play: no printer \"Nobody\" is installed")) << errors.str();
}

}  // namespace
