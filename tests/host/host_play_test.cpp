// Jobs played by the host through the built graphics library, in this
// process with the clock pinned: the job file is read to its end by the
// test-side PJL checker and PCL 5e reader.
#include "host/install.h"
#include "host/job_devmode.h"
#include "host/render.h"
#include "host/play.h"

#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_soft_font_reader.h"
#include "tests/support/pjl_checker.h"
#include "tests/fonts/freetype_face.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using PlayBytes = std::vector<BYTE>;

constexpr const char* kPlayUel = "\x1B%-12345X";

// Where Office Laser's printable area lies on Letter upright, as its
// GDIINFO reports it: across its PCL logical page, which starts a quarter
// inch in from the paper's left edge, and a sixth of an inch in from the
// top and bottom.
constexpr double kPrintableLeft = 150;
constexpr double kPrintableTop = 100;
constexpr double kPlayPrintableWidth = 4800;
constexpr double kPrintableHeight = 6400;

struct PlayedScript {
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
    const size_t footerStart = bytes.rfind(std::string(kPlayUel) + "@PJL EOJ");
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
        ASSERT_EQ(installPrinter({"Office Laser", "FILE:", kPdgr5Path, kModelFile}, out, errors), 0)
            << errors.str();
    }
    void TearDown() override { unpinClock(); }

    PlayedScript play(const std::string& script) {
        const std::filesystem::path file = fRoot.path() / "job.job";
        std::ofstream(file, std::ios::binary) << script;
        // The sample job's images are found beside the script.
        for (const char* image : {"photo.png", "logo.pbm"})
            std::filesystem::copy_file(std::string(kSourceDir) + "/host/jobs/" + image, fRoot.path() / image,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ostringstream out, errors;
        PlayedScript played;
        played.exitCode = playJob("Office Laser", file.string(), std::nullopt, out, errors);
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
    const PlayedScript played = play("document \"Letter to Anna\"\npage 2\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors, "host play: page 1 of 2 sent\nhost play: page 2 of 2 sent\n");
    EXPECT_TRUE(played.path.ends_with("/data")) << played.path;
    const JobParts parts = split(played.bytes);
    ASSERT_FALSE(parts.header.empty()) << played.bytes;
    EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
    EXPECT_TRUE(parts.header.starts_with(std::string(kPlayUel) + "@PJL JOB NAME=\"Letter to Anna\"\r\n"));
    EXPECT_EQ(parts.footer, std::string(kPlayUel) + "@PJL EOJ NAME=\"Letter to Anna\"\r\n" + kPlayUel);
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

TEST_F(HostPlay, TheJobsDevmodeCarriesTheRenderingsApplicationFlagsAtByte256) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    const JobScriptReading reading = readJobScript("document \"a\"\npaper A4\n", "d.job");
    ASSERT_TRUE(reading.script);
    const std::pair<std::optional<JobRender>, DWORD> cases[] = {{std::nullopt, 0},
                                                                {JobRender::kVector, 0},
                                                                {JobRender::kGraphics, 0x400000},
                                                                {JobRender::kAll, 0x200000},
                                                                {JobRender::kWhole, 0x2200000}};
    for (const auto& [render, flags] : cases) {
        SCOPED_TRACE(flags);
        const PlayBytes devmode = buildJobDevmode(printer, u"Office Laser", *reading.script, render);
        ASSERT_EQ(devmode.size(), 1172u);
        const auto word = [&](size_t at) { return static_cast<DWORD>(devmode[at] | devmode[at + 1] << 8); };
        EXPECT_EQ(word(256) | word(258) << 16, flags);
        EXPECT_EQ((std::vector<DWORD>{word(offsetof(DEVMODEW, dmSize)), word(offsetof(DEVMODEW, dmDriverExtra)),
                                       word(220), word(222), word(262)}),
                  (std::vector<DWORD>{220, 952, 1172, 46, 4}));
        EXPECT_EQ(word(offsetof(DEVMODEW, dmPaperSize)), 9u) << "the script's A4 is merged in";
        EXPECT_EQ(std::string(devmode.begin() + 224, devmode.begin() + 236), "Office Laser");
    }
    ClosePrinter(printer);
}

// `media 17` names heavy paper: the job header names the type and each
// page sends it by name (the printer numbers no heavy type).
TEST_F(HostPlay, AHeavyPaperJobNamesItsMediaTypeInTheHeaderAndOnThePage) {
    const PlayedScript played = play("document \"Heavy\"\nmedia 17\npage 2\nrect 600 600 900 900 grey 0\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const JobParts parts = split(played.bytes);
    EXPECT_NE(parts.header.find("@PJL SET MEDIATYPE=HEAVY\r\n"), std::string::npos) << parts.header;
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const auto types = std::count_if(pcl.tokens.begin(), pcl.tokens.end(), [](const PclToken& token) {
        return token.kind == PclToken::Kind::Escape && token.parameter == '&' && token.group == 'n' &&
               token.terminator == 'W' && token.data == "dHeavy";
    });
    EXPECT_EQ(types, 2) << "sent on each page";
}

TEST_F(HostPlay, TwoRunsGiveTheSameBytes) {
    const PlayedScript first = play("document \"Same\"\ncopies 2\npage 3\n");
    const PlayedScript second = play("document \"Same\"\ncopies 2\npage 3\n");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(first.bytes, second.bytes);
}

// A script that sets nothing takes the DEVMODE the user-interface library
// answers for the printer; one that restates a default has the host build
// it first. Both print the printer's settings.
TEST_F(HostPlay, AJobThatSetsNothingPrintsAsOneThatRestatesADefault) {
    const std::string drawing = "page\nrect 300 300 1200 600 grey 50\n";
    const PlayedScript plain = play("document \"Rect\"\n" + drawing);
    const PlayedScript restated = play("document \"Rect\"\ncopies 1\n" + drawing);
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    ASSERT_EQ(restated.exitCode, 0) << restated.errors;
    EXPECT_NE(plain.bytes.find("@PJL SET PAPER=LETTER\r\n"), std::string::npos);
    EXPECT_EQ(plain.bytes, restated.bytes);
}

TEST_F(HostPlay, LandscapeA4ComesOutAsA4TurnedOnItsSide) {
    const PlayedScript played = play("document \"Wide\"\npaper A4\norientation landscape\npage\n");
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

// The printer must not be left in the middle of a job it was never told
// had ended: an abandoned job resets it and ends as every job ends.
TEST_F(HostPlay, AnAbandonedJobEndsWithAResetAndTheJobFooter) {
    const PlayedScript played = play("document \"Gone\"\npage 2\nabort\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_TRUE(played.bytes.starts_with(std::string(kPlayUel) + "@PJL JOB NAME=\"Gone\""));
    EXPECT_TRUE(played.bytes.ends_with("\x1B&l1X\f\x1B" "E" + std::string(kPlayUel) + "@PJL EOJ NAME=\"Gone\"\r\n" + kPlayUel))
        << "after its last page, the reset and the job footer";
}

TEST_F(HostPlay, ADocumentWithoutPagesLeavesAnEmptyJobFile) {
    const PlayedScript played = play("document \"Nothing\"\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_TRUE(std::filesystem::exists(played.path));
    EXPECT_EQ(played.bytes, "");
}

/// The sample job's script, with every drawing word on its first page.
struct PePoint {
    std::int64_t x, y;
    bool up;
    bool operator==(const PePoint&) const = default;
};

std::vector<PePoint> pePoints(const PclReadResult& pcl) {
    std::vector<PePoint> points;
    for (const PclToken* token : pcl.instructions("PE")) {
        for (const PclPePoint& point : token->points)
            points.push_back({point.atX, point.atY, point.penUp});
    }
    return points;
}

// GL/2 read back by the test-side reader holds the script's own numbers:
// pixel coordinates at 600 dpi, one GL/2 unit a pixel.
TEST_F(HostPlay, TheSampleJobsDrawingsComeOutAtTheScriptsCoordinates) {
    const PlayedScript played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors,
              "host play: page 1 of 3 sent\nhost play: page 2 of 3 sent\nhost play: page 3 of 3 sent\n")
        << "no drawing refused";
    const JobParts parts = split(played.bytes);
    EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;

    // rect 300 300 1200 600: a pen-up move to a corner and a relative box.
    const auto moves = pcl.instructions("PU");
    const auto boxes = pcl.instructions("RR");
    ASSERT_FALSE(moves.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(moves[0]->parameters, "300,300");
    EXPECT_TRUE(boxes[0]->parameters.starts_with("900,300")) << boxes[0]->parameters;

    // ellipse 1500 300 2100 700: four curves from (2100, 500) round the box,
    // and the path's curveto 1500 1400 1500 1900 1200 1900.
    const auto curves = pcl.instructions("BZ");
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(moves[1]->parameters, "2100,500");
    EXPECT_EQ(curves[0]->parameters,
              "2100,610,1965,700,1800,700,1634,700,1500,610,1500,500,1500,389,1634,300,1800,300,1965,300,2100,389,"
              "2100,500");
    EXPECT_EQ(curves[1]->parameters, "1500,1400,1500,1900,1200,1900");

    // The two lines, the path's straight edges, the painted region's two
    // rectangles and the clipped line, in order.
    EXPECT_EQ(pePoints(pcl), (std::vector<PePoint>{{300, 800, true},     {2100, 800, false},  {300, 900, true},
                                                   {2100, 1200, false},  {300, 1400, true},   {1200, 1400, false},
                                                   {300, 1400, false},   {300, 2100, true},   {900, 2100, false},
                                                   {900, 2400, false},   {300, 2400, false},  {600, 2400, true},
                                                   {1500, 2400, false},  {1500, 2700, false}, {600, 2700, false},
                                                   {1500, 2200, true},   {2300, 2200, false}}));
    // The dash {3, 1} in 1/25 inch at 600 dpi, as the engine draws it,
    // and the clip rect.
    const auto dashes = pcl.instructions("UL");
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_EQ(dashes[0]->parameters, "1,72,24");
    const auto windows = pcl.instructions("IW");
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                            [](const PclToken* window) { return window->parameters.ends_with(",2200,2700"); }));

    // The ellipse's cross hatch and the path's 8 x 8 pattern four times
    // over, 32 x 32 at 600 dpi, ink where the brush is black: the hatch's
    // bar down with its four rows of bar across through the middle; the
    // pattern's diagonals of white.
    ASSERT_EQ(pcl.fills.size(), 4u);
    const PclPattern& cross = pcl.fills[1].pattern;
    const PclPattern& diagonals = pcl.fills[2].pattern;
    ASSERT_EQ(cross.width, 32u);
    ASSERT_EQ(cross.height, 32u);
    ASSERT_EQ(diagonals.rows.size(), 32u);
    for (size_t row = 0; row < 32; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cross.rows[row], (row / 4 == 4 ? PlayBytes{0xFF, 0xFF, 0xFF, 0xFF} : PlayBytes{0, 0, 0xF0, 0}));
    }
    EXPECT_EQ(diagonals.rows[0], (PlayBytes{0x0F, 0xFF, 0xFF, 0xF0}));
    EXPECT_EQ(diagonals.rows[4], (PlayBytes{0xF0, 0xFF, 0xFF, 0x0F}));

    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

std::string jobFile(const char* name) {
    std::ifstream file(std::string(kSourceDir) + "/host/jobs/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<double> playNumbersOf(const std::string& parameters) {
    std::vector<double> numbers;
    std::istringstream in(parameters);
    std::string field;
    while (std::getline(in, field, ','))
        numbers.push_back(std::stod(field));
    return numbers;
}

/// A character as the printer prints it: the sheet it lands on, the
/// cursor's place for it in dots from the sheet's corner (the logical page,
/// from which the cursor's x counts, starts a quarter inch in) and the
/// height in points of the font selected for it.
struct PrintedPlayCharacter {
    size_t sheet = 0;
    double x = 0;
    double y = 0;
    double points = 0;
    unsigned char code = 0;
};

/// Every printing character of the stream in order; spaces and control
/// bytes print nothing and are left out.
std::vector<PrintedPlayCharacter> printedCharacters(const PclReadResult& read) {
    constexpr double kLogicalPageLeft = 150;
    std::vector<PrintedPlayCharacter> printed;
    size_t sheet = 0;
    double x = 0, y = 0, points = 0;
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte) {
            if (token.byte == 0x0C)
                ++sheet;
            else if (token.byte > 0x20)
                printed.push_back({sheet, x + kLogicalPageLeft, y, points, token.byte});
        } else if (token.kind == PclToken::Kind::Escape && token.parameter == '*' && token.group == 'p' &&
                   (token.terminator == 'X' || token.terminator == 'Y') && !token.value.empty()) {
            double& axis = token.terminator == 'X' ? x : y;
            const double value = std::stod(token.value);
            axis = token.value[0] == '+' || token.value[0] == '-' ? axis + value : value;
        } else if (token.kind == PclToken::Kind::Escape && token.parameter == '(' && token.group == 's' &&
                   token.terminator == 'V') {
            points = std::stod(token.value);
        }
    }
    return printed;
}

// The reversed job read as the printer reads it: fifteen pages, each page's
// three copies drawing alike, last page first. A page draws one bar and as many
// marks as its number, so its rectangles count the page. The page files
// lie in the system's spool directory while the job plays and are gone
// after it.
TEST_F(HostPlay, TheReversedJobPrintsEachPagesCopiesLastPageFirst) {
    const char* const tmp = std::getenv("TMP");
    const char* const temp = std::getenv("TEMP");
    const std::string savedTmp = tmp ? tmp : "";
    const std::string savedTemp = temp ? temp : "";
    ::unsetenv("TMP");
    ::unsetenv("TEMP");
    const PlayedScript played = play(jobFile("reverse.job"));
    if (tmp)
        ::setenv("TMP", savedTmp.c_str(), 1);
    if (temp)
        ::setenv("TEMP", savedTemp.c_str(), 1);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const JobParts parts = split(played.bytes);
    EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    std::vector<int> marks{0};
    std::vector<std::string> pageTokens{""};
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C) {
            marks.push_back(0);
            pageTokens.emplace_back();
        } else if (token.kind == PclToken::Kind::Gl2) {
            marks.back() += token.mnemonic == "RR";
            // The drawings; the writer's state around them is sent as it changes.
            if (token.mnemonic == "PU" || token.mnemonic == "RR")
                pageTokens.back() += token.mnemonic + token.parameters + ";";
        }
    }
    marks.pop_back();
    pageTokens.pop_back();
    EXPECT_EQ(marks, (std::vector<int>{6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2}));
    for (size_t page = 0; page + 2 < pageTokens.size(); page += 3) {
        EXPECT_EQ(pageTokens[page + 1], pageTokens[page]) << "copy 2 of sheet " << page;
        EXPECT_EQ(pageTokens[page + 2], pageTokens[page]) << "copy 3 of sheet " << page;
    }
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    ASSERT_TRUE(std::filesystem::is_directory(spool));
    EXPECT_TRUE(std::filesystem::is_empty(spool));
}

// The n-up job read as the printer reads it: two sheets, each with four
// pages scaled into the quarters of a Letter sheet's printable area with
// 30-pixel gaps. Where each page lands is worked out here from the
// sheet's geometry: cells of 2381 x 3181 at (152 + 2411 column, 102 + 3211
// row), a page of 5100 x 6600 scaled by 2381 / 5100 and centred in its
// cell, its printable origin (150, 100) scaled with it.
TEST_F(HostPlay, TheNupJobPrintsTwoSheetsOfFourPagesEachInItsCell) {
    const PlayedScript played = play(jobFile("nup.job"));
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const JobParts parts = split(played.bytes);
    EXPECT_EQ(pjlFramingFault(parts.header, parts.footer), "");
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    size_t formFeeds = 0;
    for (const PclToken& token : pcl.tokens)
        formFeeds += token.kind == PclToken::Kind::Byte && token.byte == 0x0C;
    EXPECT_EQ(formFeeds, 2u) << "two sheets";
    EXPECT_EQ(pcl.escapes('&', 'l', 'O').size(), 2u) << "one page set-up a sheet";

    // Each page's drawings come under a scaling of their own; the borders
    // under the sheet's unscaled one (1016 plotter units an inch).
    const double unscaled = 1016.0 / 600.0;
    constexpr double kGap = 30;
    constexpr double kCellWidth = (kPlayPrintableWidth - kGap) / 2 - 4;
    constexpr double kCellHeight = (kPrintableHeight - kGap) / 2 - 4;
    const double s = kCellWidth / 5100.0;
    struct Page {
        std::vector<double> scaling;
        std::string clip;
        int rectangles = 0;
    };
    std::vector<Page> pages;
    std::vector<PePoint> borderPoints;
    bool onSheet = false;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind != PclToken::Kind::Gl2)
            continue;
        if (token.mnemonic == "SC") {
            const std::vector<double> scaling = playNumbersOf(token.parameters);
            ASSERT_EQ(scaling.size(), 5u);
            onSheet = std::abs(scaling[1] - unscaled) < 1e-3;
            if (!onSheet && (pages.empty() || pages.back().scaling != scaling))
                pages.push_back(Page{scaling, {}, 0});
        } else if (token.mnemonic == "IW" && !onSheet && !pages.empty() && pages.back().clip.empty()) {
            pages.back().clip = token.parameters;
        } else if (token.mnemonic == "RR" && !onSheet && !pages.empty()) {
            ++pages.back().rectangles;
        } else if (token.mnemonic == "PE" && onSheet) {
            for (const PclPePoint& point : token.points)
                borderPoints.push_back({point.atX, point.atY, point.penUp});
        }
    }
    ASSERT_EQ(pages.size(), 8u);
    for (int page = 0; page < 8; ++page) {
        SCOPED_TRACE(page + 1);
        const int column = page % 2;
        const int row = page % 4 / 2;
        const double cellX = kPrintableLeft + 2 + (kCellWidth + kGap) * column;
        const double cellY = kPrintableTop + 2 + (kCellHeight + kGap) * row;
        const double x = cellX + std::trunc(s * kPrintableLeft);
        const double y = cellY + std::trunc((kCellHeight - s * 6600) / 2 + s * kPrintableTop);
        const std::vector<double>& scaling = pages[page].scaling;
        EXPECT_NEAR(scaling[1], s * unscaled, 1e-3);
        EXPECT_EQ(scaling[3], -scaling[1]);
        // The page's origin lands on the sheet (whose GL/2 origin is its
        // printable corner) at the placement, within a pixel.
        EXPECT_NEAR(kPrintableLeft - scaling[0] * s, x, 1.0);
        EXPECT_NEAR(kPrintableTop - scaling[2] * s, y, 1.0);
        EXPECT_EQ(pages[page].clip, "-1,-1,4800,6400") << "the page's own printable area";
        EXPECT_EQ(pages[page].rectangles, 2 + page + 1) << "the bar, the field and the page's marks";
    }
    // Each border runs a pixel outside its cell: (x - 1, y - 1) to
    // (x + width + 1, y + height + 1), from the printable corner.
    std::vector<PePoint> borders;
    for (int page = 0; page < 8; ++page) {
        const auto left = static_cast<std::int64_t>(1 + (kCellWidth + kGap) * (page % 2));
        const auto top = static_cast<std::int64_t>(1 + (kCellHeight + kGap) * (page % 4 / 2));
        const auto right = left + static_cast<std::int64_t>(kCellWidth) + 2;
        const auto bottom = top + static_cast<std::int64_t>(kCellHeight) + 2;
        borders.insert(borders.end(), {{left, top, true},
                                       {right, top, false},
                                       {right, bottom, false},
                                       {left, bottom, false},
                                       {left, top, false}});
    }
    EXPECT_EQ(borderPoints, borders);

    // Each page's number, judged against the same pages printed one to a
    // sheet: every character lands at its page's placement, s times as far
    // from the page's printable corner, in a font s times as high (to the
    // quarter point the printer selects by).
    std::string single = jobFile("nup.job");
    single.erase(single.find("nup 4 borders\n"), std::string("nup 4 borders\n").size());
    const PlayedScript alone = play(single);
    ASSERT_EQ(alone.exitCode, 0) << alone.errors;
    const PclReadResult unplaced = readPcl5e(split(alone.bytes).pcl);
    ASSERT_TRUE(unplaced.ok) << unplaced.error << " at " << unplaced.errorAt;
    const std::vector<PrintedPlayCharacter> reference = printedCharacters(unplaced);
    const std::vector<PrintedPlayCharacter> placed = printedCharacters(pcl);
    ASSERT_EQ(reference.size(), 8u * 5u) << "\"Page\" and a digit on each page";
    ASSERT_EQ(placed.size(), reference.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const size_t page = i / 5;
        SCOPED_TRACE(testing::Message() << "page " << page + 1 << ", character " << i % 5);
        const PrintedPlayCharacter& own = reference[i];
        const PrintedPlayCharacter& got = placed[i];
        ASSERT_EQ(own.sheet, page);
        EXPECT_EQ(got.sheet, page / 4);
        EXPECT_EQ(got.code, own.code);
        const double cellX = kPrintableLeft + 2 + (kCellWidth + kGap) * static_cast<double>(page % 2);
        const double cellY = kPrintableTop + 2 + (kCellHeight + kGap) * static_cast<double>(page % 4 / 2);
        const double x = cellX + std::trunc(s * kPrintableLeft);
        const double y = cellY + std::trunc((kCellHeight - s * 6600) / 2 + s * kPrintableTop);
        EXPECT_NEAR(got.x, x + s * (own.x - kPrintableLeft), 2.0);
        EXPECT_NEAR(got.y, y + s * (own.y - kPrintableTop), 2.0);
        EXPECT_NEAR(own.points, 36.0, 0.125);
        EXPECT_NEAR(got.points, s * own.points, 0.125 + 1e-6);
    }
}

// The n-up job fitted onto A5: each Letter page is scaled onto A5 and then
// into a quarter of the A5 sheet. Its clip once was the A5 printable area
// in the Letter page's units (3296 x 4761), which cut off each page's
// marks and number; it must hold the whole Letter printable area.
TEST_F(HostPlay, AFittedNupJobKeepsEachPageWhole) {
    std::string script = jobFile("nup.job");
    script.insert(script.find("nup 4 borders\n"), "fit A5\n");
    const PlayedScript played = play(script);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    std::vector<std::vector<double>> clips;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "IW" && !token.parameters.empty())
            clips.push_back(playNumbersOf(token.parameters));
    }
    ASSERT_FALSE(clips.empty());
    for (const std::vector<double>& clip : clips) {
        ASSERT_EQ(clip.size(), 4u);
        // Either the sheet's own window (the borders) or a page's, which
        // must reach past the Letter page's printable area.
        if (clip[0] < -100)
            continue;
        EXPECT_LE(clip[0], 0);
        EXPECT_LE(clip[1], 0);
        EXPECT_GE(clip[2], kPlayPrintableWidth);
        EXPECT_GE(clip[3], kPrintableHeight);
    }
}

// A page printed at a percentage of its size: its text lands where the
// page's drawings are scaled to, s times as far from the page's printable
// corner as on the page printed at full size, in a font s times as high.
// Where the corner lands is read from the scaling the drawings go by: the
// sheet's GL/2 origin is its printable corner.
TEST_F(HostPlay, TextOnAScaledPageShrinksWithItsDrawings) {
    const std::string page = "page\nrect 600 600 1200 1200 grey 0\n"
                             "text 600 1800 \"Scaled\" font \"DejaVu Sans\" size 24\n";
    const PlayedScript full = play("document \"s\"\npaper Letter\n" + page);
    ASSERT_EQ(full.exitCode, 0) << full.errors;
    const std::vector<PrintedPlayCharacter> reference = printedCharacters(readPcl5e(split(full.bytes).pcl));
    ASSERT_EQ(reference.size(), 6u);
    for (const int percent : {50, 75}) {
        SCOPED_TRACE(percent);
        const double s = percent / 100.0;
        const PlayedScript scaled =
            play("document \"s\"\npaper Letter\nsetting 269 " + std::to_string(percent) + "\n" + page);
        ASSERT_EQ(scaled.exitCode, 0) << scaled.errors;
        const PclReadResult pcl = readPcl5e(split(scaled.bytes).pcl);
        ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
        const auto scalings = pcl.instructions("SC");
        ASSERT_FALSE(scalings.empty());
        const std::vector<double> scaling = playNumbersOf(scalings.back()->parameters);
        ASSERT_EQ(scaling.size(), 5u);
        EXPECT_NEAR(scaling[1], s * 1016.0 / 600.0, 1e-3);
        const double cornerX = kPrintableLeft - scaling[0] * s;
        const double cornerY = kPrintableTop - scaling[2] * s;
        const std::vector<PrintedPlayCharacter> placed = printedCharacters(pcl);
        ASSERT_EQ(placed.size(), reference.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(placed[i].code, reference[i].code);
            EXPECT_NEAR(placed[i].x, cornerX + s * (reference[i].x - kPrintableLeft), 2.0);
            EXPECT_NEAR(placed[i].y, cornerY + s * (reference[i].y - kPrintableTop), 2.0);
            EXPECT_NEAR(placed[i].points, s * reference[i].points, 0.125 + 1e-6);
        }
    }
}

// The script's driver settings reach the driver in the job's DEVMODE: a
// scale of 50 halves every page; a setting the printer does not have, or a
// value of the wrong kind, stops the job before anything is spooled.
TEST_F(HostPlay, TheScriptsSettingsTravelInTheDevmodeAndABadOneIsAScriptFault) {
    const PlayedScript scaled = play("document \"s\"\nsetting 269 50\npage\nrect 600 600 1200 1200 grey 0\n");
    ASSERT_EQ(scaled.exitCode, 0) << scaled.errors;
    const PclReadResult pcl = readPcl5e(split(scaled.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const auto scalings = pcl.instructions("SC");
    ASSERT_FALSE(scalings.empty());
    EXPECT_NEAR(playNumbersOf(scalings.back()->parameters)[1], 0.5 * 1016.0 / 600.0, 1e-3);

    const std::pair<const char*, const char*> faults[] = {
        {"setting 99999 1", ":2: setting 99999 is not a value or text setting of the printer"},
        {"setting 329 1", ":2: setting 329 is not a value or text setting of the printer"},
        {"setting 269 \"x\"", ":2: setting 269 takes a whole number, not a text"},
        {"setting 383 7", ":2: setting 383 takes a text in double quotes"},
    };
    for (const auto& [line, error] : faults) {
        SCOPED_TRACE(line);
        const size_t jobs = jobCount();
        const PlayedScript played = play(std::string("document \"s\"\n") + line + "\npage\n");
        EXPECT_EQ(played.exitCode, 2);
        EXPECT_TRUE(played.errors.ends_with(std::string(error) + "\n")) << played.errors;
        EXPECT_EQ(jobCount(), jobs) << "nothing spooled";
    }
}

// A wide line under a region the writer cannot clip to goes once for each
// of the region's rectangles, as the rectangle after it does: nothing is
// refused.
TEST_F(HostPlay, AWideLineUnderARegionTheWriterCannotClipToGoesOnceForEachRectangle) {
    const PlayedScript played =
        play("document \"a\"\npage\nclip region 0 0 10 10 20 0 30 10\nline 0 0 30 9 width 4\nrect 1 1 2 2 grey 0\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors, "host play: page 1 of 1 sent\n");
    const std::vector<PePoint> points = pePoints(readPcl5e(split(played.bytes).pcl));
    // The rectangle after it fills the region's outline, cut to the rectangle.
    EXPECT_EQ(std::count(points.begin(), points.end(), PePoint{30, 0, false}), 1);
    EXPECT_EQ(std::count(points.begin(), points.end(), PePoint{30, 9, false}), 2) << "the line in each rectangle";
}

/// The pixel rows of a binary PGM or PBM file of the tests or the sample.
std::vector<PlayBytes> netpbmRows(const std::string& path, size_t rowBytes) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Past the header: the data are the file's last rows x rowBytes bytes.
    std::vector<PlayBytes> rows;
    const size_t count = text.size() / rowBytes;
    for (size_t at = text.size() - rowBytes * count; at + rowBytes <= text.size(); at += rowBytes)
        rows.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at),
                          text.begin() + static_cast<std::ptrdiff_t>(at + rowBytes));
    return rows;
}

/// The share of ink the greys of an 8-bit picture's square of `side`
/// pixels at (left, top) ask for: 0 for white.
double darkness(const std::vector<PlayBytes>& rows, size_t top, size_t left, size_t side) {
    double sum = 0;
    for (size_t row = top; row < top + side; ++row) {
        for (size_t column = left; column < left + side; ++column)
            sum += 1.0 - rows.at(row).at(column) / 255.0;
    }
    return sum / double(side * side);
}

// The sample job's images come out as one-bit raster graphics: the logo's
// rows are the PBM's rows (1 is ink in both); the photo, drawn at twice its
// size, is halftoned, and every square of it carries the ink of the
// picture's greys there.
TEST_F(HostPlay, TheSampleJobsImagesComeOutRowForRow) {
    const PlayedScript played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    // The images are the first page's rasters; a later page's text prints
    // what of a glyph its edge cuts as a raster too.
    ASSERT_EQ(std::count_if(pcl.rasters.begin(), pcl.rasters.end(), [](const PclRaster& r) { return r.page == 0; }),
              2);
    const PclRaster& printed = pcl.rasters[0];
    EXPECT_EQ(printed.width, 480u);
    ASSERT_EQ(printed.rows.size(), 320u);
    const std::vector<PlayBytes> photo = netpbmRows(std::string(kSourceDir) + "/tests/data/host_images/photo.pgm", 240);
    ASSERT_EQ(photo.size(), 160u);
    constexpr size_t kSide = 16;
    for (size_t top = 0; top < photo.size(); top += kSide) {
        for (size_t left = 0; left < photo[top].size(); left += kSide) {
            SCOPED_TRACE(testing::Message() << "at " << left << ", " << top);
            EXPECT_NEAR(printed.inkShare(2 * top, 2 * (top + kSide), 2 * left, 2 * (left + kSide)),
                        darkness(photo, top, left, kSide), 1.0 / 32);
        }
    }
    std::vector<PlayBytes> logo = netpbmRows(std::string(kSourceDir) + "/host/jobs/logo.pbm", 12);
    logo.erase(logo.begin(), logo.end() - 48);
    EXPECT_EQ(pcl.rasters[1].width, 96u);
    EXPECT_EQ(pcl.rasters[1].rows, logo);
}

/// The host's messages, with how many decoded images the process held at
/// each page the host reported sent.
class HeldImagesAtEachPage : public std::streambuf {
public:
    std::string text;
    std::vector<size_t> held;

protected:
    // No put area: every character comes here, so each line is seen as it ends.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        text.push_back(traits_type::to_char_type(c));
        if (c != '\n')
            return c;
        const size_t start = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
        if (text.compare(start, 16, "host play: page ") == 0 && text.ends_with(" sent\n"))
            held.push_back(heldJobImages());
        return c;
    }
};

// The host kept every decoded image of a script for the whole job, so a
// scanned document needed memory for all its pages at once: each page
// holds its own images while it plays, and none is held after it.
TEST_F(HostPlay, EachPageHoldsOnlyItsOwnImagesWhileItPlays) {
    std::string script = "document \"scans\"\n";
    for (int page = 1; page <= 3; ++page) {
        const std::string name = "scan-" + std::to_string(page) + ".pgm";
        std::ofstream(fRoot.path() / name, std::ios::binary) << "P5\n2 2\n255\n" << std::string(4, char(page * 60));
        script += "page\nimage 100 100 300 300 \"" + name + "\"\n";
    }
    // The first page's image again: decoded anew for its page.
    script += "page\nimage 100 100 300 300 \"scan-1.pgm\"\n";
    const std::filesystem::path file = fRoot.path() / "scans.job";
    std::ofstream(file, std::ios::binary) << script;
    EXPECT_EQ(heldJobImages(), 0u);
    HeldImagesAtEachPage messages;
    std::ostream errors(&messages);
    std::ostringstream out;
    ASSERT_EQ(playJob("Office Laser", file.string(), std::nullopt, out, errors), 0) << messages.text;
    EXPECT_EQ(messages.held, (std::vector<size_t>{1, 1, 1, 1})) << messages.text;
    EXPECT_EQ(heldJobImages(), 0u) << "none outlives the job";
}

// A monochrome PCL 5e printer ignores palettes and colours, so greys sent
// as colours printed solid black: the sample job's grey rectangle and grey
// region are downloaded patterns whose ink is their grey's darkness.
TEST_F(HostPlay, TheSampleJobsGreysPrintAsPatternsOfTheirShareOfInk) {
    const PlayedScript played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    EXPECT_EQ(pcl.ignored, std::vector<std::string>{}) << "no palette, colour or pen-colour command";
    ASSERT_EQ(pcl.fills.size(), 4u);
    const PclAreaFill& rectangle = pcl.fills[0];  // rect ... grey 50
    const PclAreaFill& region = pcl.fills[3];     // paint grey 80
    EXPECT_TRUE(rectangle.area.starts_with("RR")) << rectangle.area;
    EXPECT_TRUE(region.area.starts_with("FP")) << region.area;
    for (const PclAreaFill* grey : {&rectangle, &region}) {
        SCOPED_TRACE(grey->area);
        EXPECT_EQ(grey->kind, PclAreaFill::Kind::UserPattern);
        EXPECT_GT(grey->pattern.width, 0u);
    }
    EXPECT_NEAR(rectangle.inkShare(), 0.5, 1.0 / 32);
    EXPECT_NEAR(region.inkShare(), 0.2, 1.0 / 32);
    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

// Every grey of the script's scale fills with its share of ink: black and
// white as shadings, the greys between as downloaded patterns.
TEST_F(HostPlay, AGreyFillsWithItsShareOfInk) {
    const struct {
        int grey;
        PclAreaFill::Kind kind;
    } cases[] = {{0, PclAreaFill::Kind::Shading},      {3, PclAreaFill::Kind::UserPattern},
                 {20, PclAreaFill::Kind::UserPattern}, {50, PclAreaFill::Kind::UserPattern},
                 {80, PclAreaFill::Kind::UserPattern}, {97, PclAreaFill::Kind::UserPattern},
                 {100, PclAreaFill::Kind::Shading}};
    std::string script = "document \"g\"\npage\n";
    int top = 100;
    for (const auto& c : cases) {
        script += "rect 100 " + std::to_string(top) + " 500 " + std::to_string(top + 100) + " grey " +
                  std::to_string(c.grey) + "\n";
        top += 200;
    }
    const PlayedScript played = play(script);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    EXPECT_EQ(pcl.ignored, std::vector<std::string>{});
    ASSERT_EQ(pcl.fills.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].grey);
        EXPECT_EQ(pcl.fills[i].kind, cases[i].kind);
        EXPECT_NEAR(pcl.fills[i].inkShare(), (100 - cases[i].grey) / 100.0, 1.0 / 32);
    }
}

TEST_F(HostPlay, APictureAsPngOrPgmGivesTheSameBytesEveryTime) {
    std::filesystem::copy_file(std::string(kSourceDir) + "/tests/data/host_images/photo.pgm",
                               fRoot.path() / "photo.pgm");
    const std::string script = "document \"p\"\npage\nimage 100 100 340 260 photo.png\n"
                               "image 100 400 580 80 photo.png\n";
    std::string asPgm = script;
    for (size_t at = asPgm.find(".png"); at != std::string::npos; at = asPgm.find(".png"))
        asPgm.replace(at, 4, ".pgm");
    const PlayedScript png = play(script);
    const PlayedScript again = play(script);
    const PlayedScript pgm = play(asPgm);
    ASSERT_EQ(png.exitCode, 0) << png.errors;
    ASSERT_EQ(pgm.exitCode, 0) << pgm.errors;
    EXPECT_EQ(png.errors, "host play: page 1 of 1 sent\n");
    EXPECT_EQ(split(png.bytes).pcl, split(pgm.bytes).pcl);
    EXPECT_EQ(png.bytes, again.bytes);
    // The second is stretched upside down: its rows come last first, so its
    // top carries the ink of the first one's bottom (the darker end).
    const PclReadResult pcl = readPcl5e(split(png.bytes).pcl);
    ASSERT_EQ(pcl.rasters.size(), 2u);
    const PclRaster& upright = pcl.rasters[0];
    const PclRaster& turned = pcl.rasters[1];
    ASSERT_EQ(upright.rows.size(), 160u);
    ASSERT_EQ(turned.rows.size(), 320u);
    EXPECT_GT(upright.inkShare(144, 160) - upright.inkShare(0, 16), 0.25);
    EXPECT_NEAR(turned.inkShare(0, 32), upright.inkShare(144, 160), 1.0 / 32);
    EXPECT_NEAR(turned.inkShare(288, 320), upright.inkShare(0, 16), 1.0 / 32);
}

TEST_F(HostPlay, ABadScriptPlaysNothing) {
    const PlayedScript bad = play("document \"a\"\npage x\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.errors.ends_with("job.job:2: the page count: \"x\" is not a whole number\n")) << bad.errors;
    EXPECT_EQ(jobCount(), 0u);
}

// An endless file was read to its end, a FIFO held the host for good, a
// directory was "empty" and 50 lines of "page 9999" made a job of 499,950
// pages: each is refused as bad input before anything plays.
TEST_F(HostPlay, ScriptsTheHostRefusesLeaveNoJobFile) {
    std::string pages = "document \"a\"\n";
    for (int i = 0; i < 50; ++i)
        pages += "page 9999\n";
    const std::string many = (fRoot.path() / "many.job").string();
    std::ofstream(many, std::ios::binary) << pages;
    const std::string directory = fRoot.path().string();
    const std::string fifo = (fRoot.path() / "fifo.job").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file\n"},
        {fifo, fifo + " is not a regular file\n"},
        {directory, directory + " is a directory\n"},
        {many, many + ":3: the job has more than 10000 pages\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream out, errors;
        EXPECT_EQ(playJob("Office Laser", c.path, std::nullopt, out, errors), 2);
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(jobCount(), 0u);
}

// `--devmode FILE` printed with any file at all, silently with the
// printer's defaults: a file is taken only when it is a DEVMODE of the
// printer, and anything else is refused before a job starts.
TEST_F(HostPlay, ADevmodeFileThatIsNotADevmodeOfThePrinterIsRefused) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    const JobScriptReading a4 = readJobScript("document \"a\"\npaper A4\n", "d.job");
    ASSERT_TRUE(a4.script);
    const PlayBytes saved = buildJobDevmode(printer, u"Office Laser", *a4.script, std::nullopt);
    ClosePrinter(printer);
    ASSERT_EQ(saved.size(), 1172u);
    const auto edited = [&](size_t at, std::initializer_list<BYTE> bytes) {
        PlayBytes changed = saved;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + static_cast<std::ptrdiff_t>(at));
        return changed;
    };
    const auto asBytes = [](const std::string& text) { return PlayBytes(text.begin(), text.end()); };
    PlayBytes noise(1172);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<BYTE>(i * 151 + 7);
    const std::string job = "document \"a\"\npage\nrect 100 100 200 200 grey 50\n";
    const std::filesystem::path file = fRoot.path() / "devmode.bin";
    const auto playWith = [&](const PlayBytes& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return playOnPrinter(fRoot.path(), job, "Office Laser", JobDevmodeSource{file.string()});
    };
    const PlayedJob good = playWith(saved);
    ASSERT_EQ(good.exitCode, 0) << good.errors;
    EXPECT_NE(good.bytes.find("\x1B&l26A"), std::string::npos) << "the file's A4";
    const size_t jobs = jobCount();

    const PlayBytes png = asBytes(fileText(std::string(kSourceDir) + "/host/jobs/photo.png"));
    const struct {
        const char* what;
        PlayBytes bytes;
        std::string reason;
    } cases[] = {
        {"a text", asBytes("root:x:0:0:root:/root:/bin/sh\n"), "it holds 30 bytes, fewer than a DEVMODE's 72 up to dmFields"},
        {"a PNG", png, "its dmSize "},
        {"noise", noise, "its dmSize "},
        {"cut short", PlayBytes(saved.begin(), saved.begin() + 600), "it holds 600 bytes where dmSize 220 and dmDriverExtra 952 make 1172"},
        {"a private part past the file", edited(offsetof(DEVMODEW, dmDriverExtra), {0xD0, 0x07}),
         "its dmDriverExtra 2000 is more than this driver's 952"},
        {"a public part too long", edited(offsetof(DEVMODEW, dmSize), {0xDD, 0x00}), "its dmSize 221 is not 68 to 220"},
        {"another printer", edited(0, {'X', 0}), "it is for the printer \"Xffice Laser\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayedJob played = playWith(c.bytes);
        EXPECT_EQ(played.exitCode, 2);
        EXPECT_NE(played.errors.find("host play: " + file.string() + " is not a DEVMODE of Office Laser: " + c.reason),
                  std::string::npos)
            << played.errors;
        EXPECT_EQ(jobCount(), jobs) << "no job starts";
    }
    // A FIFO held the host for good.
    const std::string fifo = (fRoot.path() / "devmode.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& notAFile : {fifo, std::string("/dev/zero")}) {
        const PlayedJob played = playOnPrinter(fRoot.path(), job, "Office Laser", JobDevmodeSource{notAFile});
        EXPECT_EQ(played.exitCode, 2);
        EXPECT_NE(played.errors.find("host play: " + notAFile + " is not a regular file\n"), std::string::npos)
            << played.errors;
        EXPECT_EQ(jobCount(), jobs) << "no job starts";
    }
}

TEST_F(HostPlay, AScriptBeginningWithAByteOrderMarkPlays) {
    const PlayedScript played = play("\xEF\xBB\xBF" "document \"a\"\npage\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors, "host play: page 1 of 1 sent\n");
    EXPECT_EQ(jobCount(), 1u);
}

TEST_F(HostPlay, AnUnknownPrinterIsReported) {
    const std::filesystem::path file = fRoot.path() / "job.job";
    std::ofstream(file) << "document \"a\"\n";
    std::ostringstream out, errors;
    EXPECT_EQ(playJob("Nobody", file.string(), std::nullopt, out, errors), 1);
    EXPECT_TRUE(errors.str().starts_with("host play: no printer \"Nobody\" is installed")) << errors.str();
}


// Text through DrvTextOut, judged by FreeType: every TrueType character
// sent carries the glyph FreeType maps one of the script's characters to,
// every character of the script arrives, each once per job, and the second
// of two equal pages sends no font data.
TEST_F(HostPlay, ScriptTextArrivesAsTheFontsOwnGlyphsOncePerJob) {
    const std::u16string line = u"Hello Καλη мир";
    const PlayedScript played = play("document \"t\"\npage 2\ntext 300 400 \"Hello Καλη мир\" font \"DejaVu Sans\" size 12\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors, "host play: page 1 of 2 sent\nhost play: page 2 of 2 sent\n");
    const JobParts parts = split(played.bytes);
    const PclReadResult pcl = readPcl5e(parts.pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const PclSoftFonts fonts = readSoftFonts(pcl);
    ASSERT_TRUE(fonts.ok) << fonts.error;
    ASSERT_EQ(fonts.fonts.size(), 1u);
    const PclSoftFont& font = fonts.fonts.begin()->second;

    const std::vector<BYTE> image = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    FreeTypeFace judge(image);
    ASSERT_NE(judge.face(), nullptr);
    std::set<unsigned> wanted;
    for (char16_t c : line)
        if (c != u' ')
            wanted.insert(FT_Get_Char_Index(judge.face(), c));
    std::set<unsigned> sent;
    std::set<unsigned> codes;
    for (const auto& [code, character] : font.characters) {
        EXPECT_EQ(character.format, 15);
        // 0xFFFF carries the parts of composite glyphs, which have no code.
        EXPECT_TRUE(code == 0xFFFF || codes.insert(code).second) << "code " << code << " sent twice";
        sent.insert(character.glyph);
    }
    sent.erase(0);
    for (unsigned glyph : wanted)
        EXPECT_TRUE(sent.count(glyph)) << "glyph " << glyph << " missing";

    // Font data goes out before the first page's end only.
    bool pageEnded = false;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            pageEnded = true;
        const bool fontData = token.kind == PclToken::Kind::Escape &&
                              ((token.parameter == '(' && token.group == 's' && token.terminator == 'W') ||
                               (token.parameter == ')' && token.group == 's' && token.terminator == 'W'));
        EXPECT_FALSE(pageEnded && fontData) << token.text();
    }
    EXPECT_EQ(play("document \"t\"\npage 2\ntext 300 400 \"Hello Καλη мир\" font \"DejaVu Sans\" size 12\n").bytes,
              played.bytes)
        << "two runs, equal bytes";
}


// Every text line of the sample job arrives: its soft fonts decode, each
// character once per job, and the second text page sends no font data.
TEST_F(HostPlay, TheSampleJobsTextDecodesAndGoesOutOnce) {
    const PlayedScript played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const PclSoftFonts fonts = readSoftFonts(pcl);
    ASSERT_TRUE(fonts.ok) << fonts.error;
    size_t outlines = 0;
    for (const auto& [id, font] : fonts.fonts) {
        std::set<unsigned> codes;
        for (const auto& [code, character] : font.characters) {
            EXPECT_TRUE(code == 0xFFFF || codes.insert(code).second) << "font " << id << " code " << code;
            outlines += character.format == 15 ? 1 : 0;
        }
    }
    EXPECT_GT(outlines, 0u);
    size_t formFeeds = 0;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            ++formFeeds;
        const bool fontData = token.kind == PclToken::Kind::Escape && token.group == 's' && token.terminator == 'W' &&
                              (token.parameter == '(' || token.parameter == ')');
        EXPECT_FALSE(formFeeds >= 2 && fontData) << "font data on the last page: " << token.text();
    }
    EXPECT_EQ(formFeeds, 3u);
}

}  // namespace

namespace {

/// The sample script rendering as `mode` asks.
std::string sampleRendered(const std::string& mode) {
    std::string script = sampleScript();
    const size_t line = script.find('\n', script.find("document "));
    return script.insert(line + 1, "render " + mode + "\n");
}

/// The characters printed on one page, each with the position the cursor
/// was moved to for it, in order of position: text sent in pieces, as in
/// bands, prints the same.
std::vector<std::array<std::int64_t, 3>> placedCharacters(const PclReadResult& read, size_t page) {
    std::vector<std::array<std::int64_t, 3>> placed;
    size_t at = 0;
    std::int64_t x = 0, y = 0;
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C) {
            ++at;
        } else if (at != page) {
            continue;
        } else if (token.kind == PclToken::Kind::Escape && token.parameter == '*' && token.group == 'p') {
            (token.terminator == 'X' ? x : y) = token.number();
        } else if (token.kind == PclToken::Kind::Byte) {
            placed.push_back({y, x, token.byte});
        }
    }
    std::sort(placed.begin(), placed.end());
    return placed;
}

/// The rasters of one page only.
PclReadResult pageRasters(const PclReadResult& read, size_t page) {
    PclReadResult one;
    for (const PclRaster& raster : read.rasters) {
        if (raster.page == page)
            one.rasters.push_back(raster);
    }
    return one;
}

}  // namespace

// Drawn in one band a page, or in bands, the sample's pages print the same
// pixels; with text kept as commands the first page, which has none, too,
// and the text goes out as soft fonts. Each band lays its image over the
// page with source AND destination.
TEST_F(HostPlay, TheSampleDrawnInBandsPrintsAsDrawnInOneBand) {
    std::map<std::string, PclReadResult> reads;
    for (const char* mode : {"whole", "all", "graphics", "vector"}) {
        SCOPED_TRACE(mode);
        const PlayedScript played = play(sampleRendered(mode));
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        EXPECT_EQ(played.errors.find("FALSE"), std::string::npos) << played.errors;
        EXPECT_EQ(play(sampleRendered(mode)).bytes, played.bytes) << "two runs, equal bytes";
        reads[mode] = readPcl5e(split(played.bytes).pcl);
        ASSERT_TRUE(reads[mode].ok) << reads[mode].error;
        if (std::string(mode) == "vector")
            continue;
        ASSERT_FALSE(reads[mode].rasters.empty());
        // Text kept as commands prints what of a glyph the page's edge cuts
        // as a raster of its own, in the text's operation.
        for (const PclRaster& raster : reads[mode].rasters)
            EXPECT_TRUE(raster.rop == 0x88 || (std::string(mode) == "graphics" && raster.rop == 0xF0)) << raster.rop;
    }
    // The page: where the rasters of the page in one band reach.
    const PclReadResult whole = pageRasters(reads["whole"], 0);
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = 0, bottom = 0;
    for (const PclRaster& raster : whole.rasters) {
        left = std::min(left, raster.x);
        top = std::min(top, raster.y);
        right = std::max(right, raster.x + static_cast<std::int64_t>(raster.width));
        bottom = std::max(bottom, raster.y + static_cast<std::int64_t>(raster.rows.size()));
    }
    const auto compose = [&](const PclReadResult& read) {
        return composeRasters(read, left, top, static_cast<size_t>(right - left), static_cast<size_t>(bottom - top));
    };
    const auto printed = compose(whole);
    size_t ink = 0;
    for (const auto& row : printed)
        ink += static_cast<size_t>(std::count(row.begin(), row.end(), 1));
    EXPECT_GT(ink, 100000u);
    EXPECT_GT(pageRasters(reads["all"], 0).rasters.size(), whole.rasters.size()) << "the page went out in bands";
    EXPECT_TRUE(compose(pageRasters(reads["all"], 0)) == printed) << "the bands make the same page";
    EXPECT_TRUE(compose(pageRasters(reads["graphics"], 0)) == printed);
    for (size_t text = 1; text < 3; ++text)
        EXPECT_TRUE(compose(pageRasters(reads["all"], text)) == compose(pageRasters(reads["whole"], text)));
    EXPECT_TRUE(readSoftFonts(reads["all"]).fonts.empty()) << "text drawn into the bands";
    EXPECT_FALSE(readSoftFonts(reads["graphics"]).fonts.empty()) << "text kept as commands";
    for (size_t text = 1; text < 3; ++text)
        EXPECT_EQ(placedCharacters(reads["graphics"], text), placedCharacters(reads["vector"], text))
            << "each character in its place, once";
}

namespace {

/// A P5 grey picture as the format defines it: 255 is white.
struct GreyPicture {
    LONG width = 0;
    LONG height = 0;
    std::vector<unsigned char> grey;

    explicit GreyPicture(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::string magic;
        int maximum = 0;
        file >> magic >> width >> height >> maximum;
        file.get();
        if (magic == "P5" && maximum == 255)
            grey.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

}  // namespace

// The engine alone draws the sample's first page as a grey picture; drawn in
// bands by the driver, in 8 bits, every pixel of the printed page is that
// picture's grey halftoned against one 16 x 16 threshold matrix laid on the
// page: wherever two pixels share a matrix cell, the darker is never white
// while the lighter is ink.
TEST_F(HostPlay, TheBandedSamplePrintsAsAHalftoneOfTheEnginesOwnPicture) {
    for (const char* mode : {"all", "whole"}) {
        SCOPED_TRACE(mode);
        const PlayedScript played = play(sampleRendered(mode));
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        RenderRequest request;
        request.scriptPath = (fRoot.path() / "job.job").string();
        request.directory = fRoot.path().string();
        request.depth = 8;
        std::ostringstream out, errors;
        ASSERT_EQ(renderJob(request, out, errors), 0) << errors.str();
        const GreyPicture reference(fRoot.path() / "page-1.pgm");
        ASSERT_FALSE(reference.grey.empty());
        const PclReadResult read = readPcl5e(split(played.bytes).pcl);
        ASSERT_TRUE(read.ok) << read.error;
        const PclReadResult first = pageRasters(read, 0);
        ASSERT_FALSE(first.rasters.empty());
        // Band 1 is drawn: its raster stands at the surface's corner.
        std::int64_t right = 0, bottom = 0;
        for (const PclRaster& raster : first.rasters) {
            right = std::max(right, raster.x + static_cast<std::int64_t>(raster.width));
            bottom = std::max(bottom, raster.y + static_cast<std::int64_t>(raster.rows.size()));
        }
        const std::int64_t left = first.rasters[0].x, top = first.rasters[0].y;
        const LONG width = std::min<LONG>(static_cast<LONG>(right - left), reference.width);
        const LONG height = std::min<LONG>(static_cast<LONG>(bottom - top), reference.height);
        const auto printed = composeRasters(first, left, top, static_cast<size_t>(width), static_cast<size_t>(height));
        std::vector<int> darkestWhite(256, 256), lightestInk(256, -1);
        size_t ink = 0;
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = 0; x < width; ++x) {
                const int grey = reference.grey[static_cast<size_t>(y) * static_cast<size_t>(reference.width) +
                                                static_cast<size_t>(x)];
                const size_t cell = static_cast<size_t>((y % 16) * 16 + x % 16);
                if (printed[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
                    lightestInk[cell] = std::max(lightestInk[cell], grey);
                    ++ink;
                } else {
                    darkestWhite[cell] = std::min(darkestWhite[cell], grey);
                }
            }
        }
        EXPECT_GT(ink, 100000u);
        for (size_t cell = 0; cell < 256; ++cell)
            EXPECT_LT(lightestInk[cell], darkestWhite[cell]) << "matrix cell " << cell;
    }
}
