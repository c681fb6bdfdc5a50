// Jobs played by the host through the built graphics library, in this
// process with the clock pinned: the job file is read to its end by the
// test-side PJL checker and PCL 5e reader.
#include "host/install.h"
#include "host/job_devmode.h"
#include "host/play.h"

#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/local_time.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_soft_font_reader.h"
#include "tests/support/pjl_checker.h"
#include "tests/fonts/freetype_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using Bytes = std::vector<BYTE>;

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
        // The sample job's images are found beside the script.
        for (const char* image : {"photo.png", "logo.pbm"})
            std::filesystem::copy_file(std::string(PD_SOURCE_DIR) + "/host/jobs/" + image, fRoot.path() / image,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ostringstream out, errors;
        Played played;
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
        const Bytes devmode = buildJobDevmode(printer, u"Office Laser", *reading.script, render);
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

/// The sample job's script, with every drawing word on its first page.
std::string sampleScript() {
    std::ifstream file(std::string(PD_SOURCE_DIR) + "/host/jobs/sample.job", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    const Played played = play(sampleScript());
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
    // The dash {3, 1} in 1/50 inch at 600 dpi, and the clip rect.
    const auto dashes = pcl.instructions("UL");
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_EQ(dashes[0]->parameters, "1,36,12");
    const auto windows = pcl.instructions("IW");
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                            [](const PclToken* window) { return window->parameters.ends_with(",2200,2700"); }));

    // The ellipse's cross hatch and the path's 8 x 8 pattern four times
    // over, 32 x 32 at 600 dpi, ink where the brush is black: the hatch's
    // eight rows of its bar across, then its bar down; the pattern's
    // diagonals of white.
    ASSERT_EQ(pcl.fills.size(), 4u);
    const PclPattern& cross = pcl.fills[1].pattern;
    const PclPattern& diagonals = pcl.fills[2].pattern;
    ASSERT_EQ(cross.width, 32u);
    ASSERT_EQ(cross.height, 32u);
    ASSERT_EQ(diagonals.rows.size(), 32u);
    for (size_t row = 0; row < 32; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cross.rows[row], (row < 8 ? Bytes{0xFF, 0xFF, 0xFF, 0xFF} : Bytes{0xFF, 0, 0, 0}));
    }
    EXPECT_EQ(diagonals.rows[0], (Bytes{0x0F, 0xFF, 0xFF, 0xF0}));
    EXPECT_EQ(diagonals.rows[4], (Bytes{0xF0, 0xFF, 0xFF, 0x0F}));

    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

TEST_F(HostPlay, ADrawingTheDriverRefusesIsReportedAndTheJobGoesOn) {
    // A filled triangle under a region the writer cannot clip to.
    const Played played = play("document \"a\"\npage\nclip region 0 0 10 10 20 0 30 10\npath\nmoveto 0 0\n"
                               "lineto 30 0\nlineto 0 9\nclose\ndraw fill grey 0\nrect 1 1 2 2 grey 0\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_TRUE(played.errors.ends_with("/job.job:9: the driver answered FALSE\nhost play: page 1 of 1 sent\n"))
        << played.errors;
    const std::vector<PePoint> points = pePoints(readPcl5e(split(played.bytes).pcl));
    // The rectangle after it fills the region's outline, cut to the rectangle.
    EXPECT_EQ(std::count(points.begin(), points.end(), PePoint{30, 0, false}), 1);
    EXPECT_EQ(std::count(points.begin(), points.end(), PePoint{0, 9, false}), 0) << "the triangle is not drawn";
}

/// The pixel rows of a binary PGM or PBM file of the tests or the sample.
std::vector<Bytes> netpbmRows(const std::string& path, size_t rowBytes) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Past the header: the data are the file's last rows x rowBytes bytes.
    std::vector<Bytes> rows;
    const size_t count = text.size() / rowBytes;
    for (size_t at = text.size() - rowBytes * count; at + rowBytes <= text.size(); at += rowBytes)
        rows.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at),
                          text.begin() + static_cast<std::ptrdiff_t>(at + rowBytes));
    return rows;
}

/// The share of ink the greys of an 8-bit picture's square of `side`
/// pixels at (left, top) ask for: 0 for white.
double darkness(const std::vector<Bytes>& rows, size_t top, size_t left, size_t side) {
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
    const Played played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    ASSERT_EQ(pcl.rasters.size(), 2u);
    const PclRaster& printed = pcl.rasters[0];
    EXPECT_EQ(printed.width, 480u);
    ASSERT_EQ(printed.rows.size(), 320u);
    const std::vector<Bytes> photo = netpbmRows(std::string(PD_SOURCE_DIR) + "/tests/data/host_images/photo.pgm", 240);
    ASSERT_EQ(photo.size(), 160u);
    constexpr size_t kSide = 16;
    for (size_t top = 0; top < photo.size(); top += kSide) {
        for (size_t left = 0; left < photo[top].size(); left += kSide) {
            SCOPED_TRACE(testing::Message() << "at " << left << ", " << top);
            EXPECT_NEAR(printed.inkShare(2 * top, 2 * (top + kSide), 2 * left, 2 * (left + kSide)),
                        darkness(photo, top, left, kSide), 1.0 / 32);
        }
    }
    std::vector<Bytes> logo = netpbmRows(std::string(PD_SOURCE_DIR) + "/host/jobs/logo.pbm", 12);
    logo.erase(logo.begin(), logo.end() - 48);
    EXPECT_EQ(pcl.rasters[1].width, 96u);
    EXPECT_EQ(pcl.rasters[1].rows, logo);
}

// A monochrome PCL 5e printer ignores palettes and colours, so greys sent
// as colours printed solid black: the sample job's grey rectangle and grey
// region are downloaded patterns whose ink is their grey's darkness.
TEST_F(HostPlay, TheSampleJobsGreysPrintAsPatternsOfTheirShareOfInk) {
    const Played played = play(sampleScript());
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
    const Played played = play(script);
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
    std::filesystem::copy_file(std::string(PD_SOURCE_DIR) + "/tests/data/host_images/photo.pgm",
                               fRoot.path() / "photo.pgm");
    const std::string script = "document \"p\"\npage\nimage 100 100 340 260 photo.png\n"
                               "image 100 400 580 80 photo.png\n";
    std::string asPgm = script;
    for (size_t at = asPgm.find(".png"); at != std::string::npos; at = asPgm.find(".png"))
        asPgm.replace(at, 4, ".pgm");
    const Played png = play(script);
    const Played again = play(script);
    const Played pgm = play(asPgm);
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
    const Played bad = play("document \"a\"\npage x\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.errors.ends_with("job.job:2: the page count: \"x\" is not a whole number\n")) << bad.errors;
    EXPECT_EQ(jobCount(), 0u);
}

// An endless file was read to its end, a directory was "empty" and 50
// lines of "page 9999" made a job of 499,950 pages: each is refused before
// anything plays.
TEST_F(HostPlay, ScriptsTheHostRefusesLeaveNoJobFile) {
    std::string pages = "document \"a\"\n";
    for (int i = 0; i < 50; ++i)
        pages += "page 9999\n";
    const std::string many = (fRoot.path() / "many.job").string();
    std::ofstream(many, std::ios::binary) << pages;
    const std::string directory = fRoot.path().string();
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "/dev/zero:1: the script is longer than 1 MiB\n"},
        {directory, directory + ":0: the file is a directory\n"},
        {many, many + ":3: the job has more than 10000 pages\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream out, errors;
        EXPECT_EQ(playJob("Office Laser", c.path, std::nullopt, out, errors), 1);
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(jobCount(), 0u);
}

TEST_F(HostPlay, AScriptBeginningWithAByteOrderMarkPlays) {
    const Played played = play("\xEF\xBB\xBF" "document \"a\"\npage\n");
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
    const Played played = play("document \"t\"\npage 2\ntext 300 400 \"Hello Καλη мир\" font \"DejaVu Sans\" size 12\n");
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
    const Played played = play(sampleScript());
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
