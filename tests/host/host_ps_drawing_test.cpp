// The sample job's drawings on the PostScript printer, as Ghostscript
// renders its first page at 600 dpi: each shape's and image's ink lies
// within its box in the script, and the logo shows the PBM's own pixels;
// text in two styles of one face keeps each style's glyphs.
#include "host/install.h"
#include "host/play.h"
#include "host/render.h"

#include "platform/win32/local_time.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kInk = 250;    // darker than this is ink, light grey included
constexpr int kBlack = 128;  // darker than this is a black pixel

struct Box {
    int left, top, right, bottom;
};

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The bounds of the ink in `window` (device pixels shifted by `origin`),
/// in device pixels; left > right when there is none.
Box inkWithin(const GreyPage& page, const Box& window, int originX, int originY) {
    Box ink{window.right, window.bottom, window.left - 1, window.top - 1};
    for (int y = std::max(window.top, -originY); y < window.bottom && y + originY < page.height; ++y)
        for (int x = std::max(window.left, -originX); x < window.right && x + originX < page.width; ++x)
            if (page.at(x + originX, y + originY) < kInk) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

/// The P4 bitmap's rows, one bool a pixel (true: black).
std::vector<std::vector<bool>> pbmRows(const std::string& bytes) {
    std::istringstream in(bytes);
    std::vector<int> header;
    std::string magic;
    in >> magic;
    while (header.size() < 2) {
        in >> std::ws;
        if (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            continue;
        }
        int value = 0;
        in >> value;
        header.push_back(value);
    }
    in.get();
    const int width = header[0], height = header[1];
    std::vector<std::vector<bool>> rows(static_cast<size_t>(height), std::vector<bool>(static_cast<size_t>(width)));
    const int stride = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < stride; ++i) {
            const int byte = in.get();
            for (int bit = 0; bit < 8 && i * 8 + bit < width; ++bit)
                rows[size_t(y)][size_t(i * 8 + bit)] = (byte >> (7 - bit)) & 1;
        }
    return rows;
}

/// The runs of inked columns of `box` on `page`, each widened to the middle
/// of the blank columns beside it: one glyph, or glyphs that touch, each.
std::vector<Box> glyphColumns(const GreyPage& page, const Box& box) {
    std::vector<Box> glyphs;
    int blankFrom = box.left;
    bool inGlyph = false;
    for (int x = box.left; x <= box.right + 1; ++x) {
        bool inked = false;
        for (int y = box.top; x <= box.right && y <= box.bottom && !inked; ++y)
            inked = page.at(x, y) < kInk;
        if (inked && !inGlyph) {
            if (!glyphs.empty())
                glyphs.back().right = (blankFrom + x) / 2;
            glyphs.push_back({glyphs.empty() ? box.left : (blankFrom + x) / 2 + 1, box.top, box.right, box.bottom});
        } else if (!inked && inGlyph) {
            blankFrom = x;
        }
        inGlyph = inked;
    }
    return glyphs;
}

/// The share of the ink pixels of `region` on `page` that have ink of
/// `other` within one pixel, `other` shifted by (dx, dy); 1 without ink.
double inkMatched(const GreyPage& page, const Box& region, const GreyPage& other, int dx, int dy) {
    int ink = 0, matched = 0;
    for (int y = region.top; y <= region.bottom; ++y)
        for (int x = region.left; x <= region.right; ++x) {
            if (page.at(x, y) >= kInk)
                continue;
            ++ink;
            bool near = false;
            for (int v = -1; v <= 1 && !near; ++v)
                for (int u = -1; u <= 1 && !near; ++u) {
                    const int ox = x + dx + u, oy = y + dy + v;
                    near = ox >= 0 && oy >= 0 && ox < other.width && oy < other.height && other.at(ox, oy) < kInk;
                }
            matched += near ? 1 : 0;
        }
    return ink == 0 ? 1.0 : double(matched) / ink;
}

class HostPSDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        const std::optional<InstallRequest> request = modelInstallRequest("postscript");
        ASSERT_TRUE(request.has_value());
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
    }
    void TearDown() override { unpinClock(); }

    /// The job file of the sample job played on "Office Laser PS".
    std::string playSample() {
        for (const char* file : {"sample.job", "photo.png", "logo.pbm"})
            std::filesystem::copy_file(std::string(PD_SOURCE_DIR) + "/host/jobs/" + file, fRoot.path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ostringstream out, errors;
        EXPECT_EQ(playJob("Office Laser PS", (fRoot.path() / "sample.job").string(), std::nullopt, out, errors), 0) << errors.str();
        std::string path = out.str();
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        return fileText(path);
    }

    /// The job file of `script` played on "Office Laser PS".
    std::string playScript(const std::string& script) {
        const std::filesystem::path file = fRoot.path() / "job.job";
        std::ofstream(file, std::ios::binary) << script;
        std::ostringstream out, errors;
        EXPECT_EQ(playJob("Office Laser PS", file.string(), std::nullopt, out, errors), 0) << errors.str();
        std::string path = out.str();
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        return fileText(path);
    }

    /// The engine's own drawing of the last script played, at 600 dpi.
    GreyPage engineDrawing() {
        RenderRequest request;
        request.scriptPath = (fRoot.path() / "job.job").string();
        request.directory = fRoot.path().string();
        request.depth = 8;
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::vector<GreyPage> pages = greyPagesOf(fileText((fRoot.path() / "page-1.pgm").string()));
        return pages.empty() ? GreyPage{} : std::move(pages.front());
    }

    TemporaryRoot fRoot;
};

TEST_F(HostPSDrawing, TheSampleJobsShapesAndImagesLieInTheirBoxes) {
    std::string fault;
    const GreyPage page = renderGreyPage(playSample(), 600, fault);
    ASSERT_EQ(fault, "");
    ASSERT_GT(page.width, 2400);
    // The first rectangle finds the printable area's corner on the paper.
    const Box first = inkWithin(page, {0, 0, 1400, 700}, 0, 0);
    const int originX = first.left - 300, originY = first.top - 300;
    ASSERT_GE(originX, 0);
    ASSERT_GE(originY, 0);

    struct Shape {
        const char* name;
        Box window;  // where to look, holding nothing else
        Box box;     // where the ink must lie, with the pen's half width
    };
    const Shape shapes[] = {
        {"rectangle", {250, 250, 1300, 700}, {300, 300, 1200, 600}},
        {"hatched ellipse", {1400, 250, 2300, 750}, {1500, 300, 2100, 700}},
        {"wide line", {250, 850, 2300, 1250}, {296, 896, 2104, 1204}},
        {"path", {250, 1300, 1700, 2000}, {298, 1398, 1502, 1902}},
        {"painted region", {250, 2050, 1540, 2750}, {300, 2100, 1500, 2700}},
        {"clipped line", {1560, 2050, 2400, 2750}, {1600, 2199, 2200, 2201}},
        {"photo", {250, 2850, 1000, 3300}, {300, 2900, 780, 3220}},
        {"logo", {1400, 2850, 1800, 3000}, {1500, 2900, 1596, 2948}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Box ink = inkWithin(page, shape.window, originX, originY);
        EXPECT_LE(ink.left, ink.right) << "no ink";
        EXPECT_GE(ink.left, shape.box.left - 1);
        EXPECT_GE(ink.top, shape.box.top - 1);
        EXPECT_LE(ink.right, shape.box.right + 1);
        EXPECT_LE(ink.bottom, shape.box.bottom + 1);
    }

    const std::vector<std::vector<bool>> logo = pbmRows(fileText(std::string(PD_SOURCE_DIR) + "/host/jobs/logo.pbm"));
    ASSERT_EQ(logo.size(), 48u);
    int differing = 0;
    for (size_t y = 0; y < logo.size(); ++y)
        for (size_t x = 0; x < logo[y].size(); ++x)
            differing += (page.at(originX + 1500 + int(x), originY + 2900 + int(y)) < kBlack) != logo[y][x];
    EXPECT_EQ(differing, 0);
}

// A landscape page holds its rectangle and its text where the script puts
// them, the text turned half a turn running left from its origin, upside
// down below the baseline.
TEST_F(HostPSDrawing, ALandscapePageHoldsItsRectangleAndTurnedTextInPlace) {
    std::string fault;
    const GreyPage page = renderGreyPage(playScript("document \"Turned\"\npaper A4\norientation landscape\npage\n"
                                                    "rect 300 300 1500 900 grey 50\n"
                                                    "text 3000 1500 \"Upright\" font \"DejaVu Sans\" size 24\n"
                                                    "text 5000 3000 \"Upside down\" font \"DejaVu Sans\" size 24 angle 180\n"),
                                         600, fault);
    ASSERT_EQ(fault, "");
    ASSERT_GT(page.width, page.height) << "a landscape page";
    const Box first = inkWithin(page, {0, 0, 2000, 1200}, 0, 0);
    const int originX = first.left - 300, originY = first.top - 300;
    ASSERT_GE(originX, 0);
    ASSERT_GE(originY, 0);
    const Box rectangle = inkWithin(page, {250, 250, 2000, 1200}, originX, originY);
    EXPECT_NEAR(rectangle.right, 1499, 1);
    EXPECT_NEAR(rectangle.bottom, 899, 1);
    // 24 points at 600 dpi: an em of 200 pixels.
    const Box upright = inkWithin(page, {2800, 1200, 4800, 1700}, originX, originY);
    EXPECT_NEAR(upright.left, 3000, 25);
    EXPECT_GT(upright.right, 3500);
    EXPECT_LT(upright.top, 1500 - 100);
    EXPECT_LE(upright.bottom, 1500 + 50);
    const Box turned = inkWithin(page, {3000, 2700, 5300, 3300}, originX, originY);
    EXPECT_NEAR(turned.right, 5000, 25);
    EXPECT_LT(turned.left, 4000);
    EXPECT_GT(turned.bottom, 3000 + 100);
    EXPECT_GE(turned.top, 3000 - 50);
}

// Two styles of one face in one job, an engine-slanted italic and the
// upright style, each asked for first: each line prints its glyphs as the
// engine draws them, the large upright word's without the italic's slant and
// the small italic word's with it. Each line is compared glyph by glyph,
// placed by its ink's corner (the printer adds its margin), and nearly all
// of each side's ink must find the other's within a pixel (a glyph printed
// with the other style's slant keeps well under three quarters).
TEST_F(HostPSDrawing, TwoStylesOfOneFaceKeepTheirOwnGlyphs) {
    const std::string italic = "text 300 600 \"Zürich\" font \"DejaVu Sans\" size 8 italic\n";
    const std::string upright = "text 300 2000 \"Grüße Zürich\" font \"DejaVu Sans\" size 72\n";
    struct Line {
        const char* name;
        Box window;         // the line's ink on both pages, nothing else
        size_t fewestRuns;  // of glyphs apart: the small italic's letters touch
    };
    const Line lines[] = {{"the italic word", {0, 300, 2000, 1000}, 4}, {"the upright word", {0, 1300, 6000, 2600}, 9}};
    for (const bool italicFirst : {true, false}) {
        SCOPED_TRACE(italicFirst ? "the italic first" : "the upright first");
        std::string fault;
        const GreyPage printed =
            renderGreyPage(playScript("document \"Styles\"\npage\n" + (italicFirst ? italic + upright : upright + italic)),
                           600, fault);
        ASSERT_EQ(fault, "");
        const GreyPage drawn = engineDrawing();
        ASSERT_EQ(drawn.width, printed.width);
        for (const Line& line : lines) {
            SCOPED_TRACE(line.name);
            const Box drawnLine = inkWithin(drawn, line.window, 0, 0);
            const Box printedLine = inkWithin(printed, line.window, 0, 0);
            ASSERT_LE(drawnLine.left, drawnLine.right) << "the engine drew nothing";
            ASSERT_LE(printedLine.left, printedLine.right) << "nothing printed";
            const int dx = printedLine.left - drawnLine.left, dy = printedLine.top - drawnLine.top;
            const std::vector<Box> glyphs = glyphColumns(drawn, drawnLine);
            EXPECT_GE(glyphs.size(), line.fewestRuns);
            for (size_t i = 0; i < glyphs.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "glyph " << i);
                const Box& g = glyphs[i];
                const Box shifted{g.left + dx, g.top + dy, g.right + dx, g.bottom + dy};
                EXPECT_GT(inkMatched(drawn, g, printed, dx, dy), 0.95);
                EXPECT_GT(inkMatched(printed, shifted, drawn, -dx, -dy), 0.95);
            }
        }
    }
}

}  // namespace
