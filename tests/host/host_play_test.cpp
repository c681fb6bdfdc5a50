// Jobs played by the host through the built graphics library, in this
// process with the clock pinned: the job file is read to its end by the
// test-side PJL checker and PCL 5e reader.
#include "host/install.h"
#include "host/play.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_row_decoders.h"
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

    // The cross hatch doubled to 16 x 16 at 600 dpi: four empty rows, then
    // twelve rows of the vertical bar; the 8 x 8 pattern doubled alike.
    const auto patterns = pcl.escapes('*', 'c', 'W');
    ASSERT_EQ(patterns.size(), 2u);
    std::string cross(8, '\0');
    for (int row = 0; row < 12; ++row)
        cross += "\x0F\xFF";
    EXPECT_EQ(patterns[0]->data.substr(8), cross);
    EXPECT_EQ(patterns[0]->data.substr(0, 8), std::string("\x01\x00\x01\x00\x00\x10\x00\x10", 8));
    EXPECT_EQ(patterns[1]->data.substr(8, 4), "\xC0\x03\xC0\x03");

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

/// The rows of every raster graphic in the stream, decoded by the
/// test-side decoders of their compression methods; `bits` gives each
/// image's bits per pixel in turn (the palette the writer selects says it).
std::vector<std::vector<Bytes>> rasterImages(const PclReadResult& pcl, const std::vector<size_t>& bits) {
    std::vector<std::vector<Bytes>> images;
    size_t width = 0;
    std::int64_t method = 0;
    Bytes seed;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind != PclToken::Kind::Escape || token.parameter != '*')
            continue;
        const char code = token.group;
        if (code != 'r' && code != 'b')
            continue;
        if (code == 'r' && token.terminator == 'S')
            width = static_cast<size_t>(token.number());
        if (code == 'r' && token.terminator == 'A') {
            if (images.size() >= bits.size())
                return images;
            seed.assign((width * bits[images.size()] + 7) / 8, 0);
            images.emplace_back();
        }
        if (code == 'b' && token.terminator == 'M')
            method = token.number();
        if (code != 'b' || token.terminator != 'W' || images.empty())
            continue;
        std::vector<Bytes>& rows = images.back();
        switch (method) {
        case 0: {
            const size_t length = seed.size();
            seed.assign(token.data.begin(), token.data.end());
            seed.resize(length);
            rows.push_back(seed);
            break;
        }
        case 2: seed = unpackBits(token.data); rows.push_back(seed); break;
        case 3: applyDelta(token.data, seed); rows.push_back(seed); break;
        case 5: decodeAdaptiveBlock(token.data, seed, rows); break;
        default: ADD_FAILURE() << "method " << method;
        }
    }
    return images;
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

// The sample job's images come out as the writer's raster graphics: the
// one-bit logo's rows are the PBM's rows (1 is black in both), the photo's
// rows its grey levels, sent as indices into a palette of greys.
TEST_F(HostPlay, TheSampleJobsImagesComeOutRowForRow) {
    const Played played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(split(played.bytes).pcl);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const std::vector<std::vector<Bytes>> images = rasterImages(pcl, {8, 1});
    ASSERT_EQ(images.size(), 2u);
    std::vector<Bytes> photo = netpbmRows(std::string(PD_SOURCE_DIR) + "/tests/data/host_images/photo.pgm", 240);
    ASSERT_EQ(photo.size(), 160u);
    EXPECT_EQ(images[0], photo);
    std::vector<Bytes> logo = netpbmRows(std::string(PD_SOURCE_DIR) + "/host/jobs/logo.pbm", 12);
    logo.erase(logo.begin(), logo.end() - 48);
    EXPECT_EQ(images[1], logo);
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
    // The second is stretched upside down: its rows come last first.
    const std::vector<std::vector<Bytes>> images = rasterImages(readPcl5e(split(png.bytes).pcl), {8, 8});
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(images[1].size(), 160u);
    EXPECT_EQ(images[1].front(), images[0].back());
    EXPECT_EQ(images[1].back(), images[0].front());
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
        EXPECT_EQ(playJob("Office Laser", c.path, out, errors), 1);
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
    EXPECT_EQ(playJob("Nobody", file.string(), out, errors), 1);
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
