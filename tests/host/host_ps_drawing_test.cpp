// Drawings on the PostScript printer as Ghostscript renders them: the
// sample job's first page at 600 dpi, where each shape's and image's ink
// lies within its box in the script and the logo shows the PBM's own
// pixels; turned text inside and outside a block of forced colour, and the
// shipped watermark job, whose mark must show whole and turned on every
// page, against the engine's own drawing of the same script (`host render`);
// text in two styles of one face keeps each style's glyphs.
#include "host/install.h"
#include "host/play.h"
#include "host/render.h"

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDrawingInk = 250;    // darker than this is ink, light grey included
constexpr int kBlack = 128;  // darker than this is a black pixel

struct DrawingBox {
    int left, top, right, bottom;
};

std::string drawingFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The bounds of the ink in `window` (device pixels shifted by `origin`),
/// in device pixels; left > right when there is none.
DrawingBox drawingInkWithin(const GreyPage& page, const DrawingBox& window, int originX, int originY) {
    DrawingBox ink{window.right, window.bottom, window.left - 1, window.top - 1};
    for (int y = std::max(window.top, -originY); y < window.bottom && y + originY < page.height; ++y)
        for (int x = std::max(window.left, -originX); x < window.right && x + originX < page.width; ++x)
            if (page.at(x + originX, y + originY) < kDrawingInk) {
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
std::vector<DrawingBox> glyphColumns(const GreyPage& page, const DrawingBox& box) {
    std::vector<DrawingBox> glyphs;
    int blankFrom = box.left;
    bool inGlyph = false;
    for (int x = box.left; x <= box.right + 1; ++x) {
        bool inked = false;
        for (int y = box.top; x <= box.right && y <= box.bottom && !inked; ++y)
            inked = page.at(x, y) < kDrawingInk;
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
double inkMatched(const GreyPage& page, const DrawingBox& region, const GreyPage& other, int dx, int dy) {
    int ink = 0, matched = 0;
    for (int y = region.top; y <= region.bottom; ++y)
        for (int x = region.left; x <= region.right; ++x) {
            if (page.at(x, y) >= kDrawingInk)
                continue;
            ++ink;
            bool near = false;
            for (int v = -1; v <= 1 && !near; ++v)
                for (int u = -1; u <= 1 && !near; ++u) {
                    const int ox = x + dx + u, oy = y + dy + v;
                    near = ox >= 0 && oy >= 0 && ox < other.width && oy < other.height && other.at(ox, oy) < kDrawingInk;
                }
            matched += near ? 1 : 0;
        }
    return ink == 0 ? 1.0 : double(matched) / ink;
}

// Turned text is judged at a quarter of the printer's resolution: a cell
// of the engine's page is four pixels square, one pixel of Ghostscript's,
// and the shapes are compared cell by cell, each allowed to lie one cell
// off.
constexpr int kDrawingDpi = 600;
constexpr int kCell = 4;

/// Which cells of a page hold ink, the page's pixels grouped `cell` square.
struct InkCells {
    int width = 0, height = 0;
    std::vector<bool> ink;

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y * width + x)]; }
    bool near(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy))
                    return true;
        return false;
    }
};

/// The ink of `page` in cells of `cell` pixels, the page moved left by
/// `shiftX` and up by `shiftY` cells.
InkCells inkCells(const GreyPage& page, int cell, int shiftX = 0, int shiftY = 0) {
    InkCells cells{page.width / cell, page.height / cell, {}};
    cells.ink.assign(size_t(cells.width) * size_t(cells.height), false);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const int cx = x / cell - shiftX, cy = y / cell - shiftY;
            if (page.at(x, y) < kDrawingInk && cx >= 0 && cy >= 0 && cx < cells.width && cy < cells.height)
                cells.ink[size_t(cy * cells.width + cx)] = true;
        }
    return cells;
}

/// The share of `from`'s ink cells with no ink of `to` within one cell.
double inkMissing(const InkCells& from, const InkCells& to) {
    long inked = 0, missing = 0;
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            if (from.at(x, y)) {
                ++inked;
                missing += to.near(x, y) ? 0 : 1;
            }
    return inked ? double(missing) / double(inked) : 1.0;
}

/// The box of the ink of `cells`; left > right when there is none.
DrawingBox inkBounds(const InkCells& cells) {
    DrawingBox box{cells.width, cells.height, -1, -1};
    for (int y = 0; y < cells.height; ++y)
        for (int x = 0; x < cells.width; ++x)
            if (cells.at(x, y))
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

class HostPSDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// The job file of the sample job played on "Office Laser PS".
    std::string playSample() {
        for (const char* file : {"sample.job", "photo.png", "logo.pbm"})
            std::filesystem::copy_file(std::string(kSourceDir) + "/host/jobs/" + file, fRoot.path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ostringstream out, errors;
        EXPECT_EQ(playJob("Office Laser PS", (fRoot.path() / "sample.job").string(), std::nullopt, out, errors), 0) << errors.str();
        std::string path = out.str();
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        return drawingFileText(path);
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
        return drawingFileText(path);
    }

    /// The engine's own drawing of the last script played, at 600 dpi.
    GreyPage engineDrawing() {
        RenderRequest request;
        request.scriptPath = (fRoot.path() / "job.job").string();
        request.directory = fRoot.path().string();
        request.depth = 8;
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::vector<GreyPage> pages = greyPagesOf(drawingFileText((fRoot.path() / "page-1.pgm").string()));
        return pages.empty() ? GreyPage{} : std::move(pages.front());
    }

    /// The pages of `script` on "Office Laser PS" as Ghostscript renders
    /// them at a quarter of the resolution.
    std::vector<GreyPage> printed(const std::string& script) {
        std::string fault;
        std::vector<GreyPage> pages = renderGreyPages(playScript(script), kDrawingDpi / kCell, fault);
        EXPECT_EQ(fault, "");
        return pages;
    }

    /// The pages of `script` as the engine draws them at full resolution,
    /// in black and white.
    std::vector<GreyPage> drawn(const std::string& script) {
        const std::filesystem::path file = fRoot.path() / "drawn.job";
        std::ofstream(file, std::ios::binary) << script;
        const std::filesystem::path directory = fRoot.path() / "drawn";
        std::filesystem::create_directories(directory);
        const RenderRequest request{file.string(), directory.string(), kDrawingDpi, 1, std::nullopt};
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::vector<GreyPage> pages;
        for (int n = 1;; ++n) {
            const std::filesystem::path page = directory / ("page-" + std::to_string(n) + ".pbm");
            if (!std::filesystem::exists(page))
                return pages;
            std::vector<GreyPage> read = greyPagesOf(drawingFileText(page.string()));
            EXPECT_EQ(read.size(), 1u) << page;
            if (read.size() == 1)
                pages.push_back(std::move(read.front()));
        }
    }

    /// Ghostscript's page against the engine's. The printer's page starts
    /// at its printable area's corner, found from a bar at least 200 cells
    /// long whose top left corner the engine draws at (`barX`, `barY`)
    /// cells: the first such run of ink at or right of and below it.
    static void expectLikeTheEngine(const GreyPage& printedPage, const GreyPage& drawnPage, int barX, int barY) {
        const InkCells printedInk = inkCells(printedPage, 1);
        int shiftX = -1, shiftY = -1;
        for (int y = barY; y < barY + 60 && shiftY < 0; ++y)
            for (int x = barX, run = 0; x < barX + 260 && shiftY < 0; ++x) {
                run = printedInk.at(x, y) ? run + 1 : 0;
                if (run == 200)
                    shiftX = x - run + 1 - barX, shiftY = y - barY;
            }
        ASSERT_GE(shiftY, 0) << "no bar on the printed page";
        const InkCells placed = inkCells(printedPage, 1, shiftX, shiftY);
        const InkCells engine = inkCells(drawnPage, kCell);
        EXPECT_LT(inkMissing(engine, placed), 0.02) << "the engine's ink missing from the printed page";
        EXPECT_LT(inkMissing(placed, engine), 0.02) << "ink the engine does not draw";
    }

    TemporaryRoot fRoot;
};

TEST_F(HostPSDrawing, TheSampleJobsShapesAndImagesLieInTheirBoxes) {
    std::string fault;
    const GreyPage page = renderGreyPage(playSample(), 600, fault);
    ASSERT_EQ(fault, "");
    ASSERT_GT(page.width, 2400);
    // The first rectangle finds the printable area's corner on the paper.
    const DrawingBox first = drawingInkWithin(page, {0, 0, 1400, 700}, 0, 0);
    const int originX = first.left - 300, originY = first.top - 300;
    ASSERT_GE(originX, 0);
    ASSERT_GE(originY, 0);

    struct Shape {
        const char* name;
        DrawingBox window;  // where to look, holding nothing else
        DrawingBox box;     // where the ink must lie, with the pen's half width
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
        const DrawingBox ink = drawingInkWithin(page, shape.window, originX, originY);
        EXPECT_LE(ink.left, ink.right) << "no ink";
        EXPECT_GE(ink.left, shape.box.left - 1);
        EXPECT_GE(ink.top, shape.box.top - 1);
        EXPECT_LE(ink.right, shape.box.right + 1);
        EXPECT_LE(ink.bottom, shape.box.bottom + 1);
    }

    const std::vector<std::vector<bool>> logo = pbmRows(drawingFileText(std::string(kSourceDir) + "/host/jobs/logo.pbm"));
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
    const DrawingBox first = drawingInkWithin(page, {0, 0, 2000, 1200}, 0, 0);
    const int originX = first.left - 300, originY = first.top - 300;
    ASSERT_GE(originX, 0);
    ASSERT_GE(originY, 0);
    const DrawingBox rectangle = drawingInkWithin(page, {250, 250, 2000, 1200}, originX, originY);
    EXPECT_NEAR(rectangle.right, 1499, 1);
    EXPECT_NEAR(rectangle.bottom, 899, 1);
    // 24 points at 600 dpi: an em of 200 pixels.
    const DrawingBox upright = drawingInkWithin(page, {2800, 1200, 4800, 1700}, originX, originY);
    EXPECT_NEAR(upright.left, 3000, 25);
    EXPECT_GT(upright.right, 3500);
    EXPECT_LT(upright.top, 1500 - 100);
    EXPECT_LE(upright.bottom, 1500 + 50);
    const DrawingBox turned = drawingInkWithin(page, {3000, 2700, 5300, 3300}, originX, originY);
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
        DrawingBox window;         // the line's ink on both pages, nothing else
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
            const DrawingBox drawnLine = drawingInkWithin(drawn, line.window, 0, 0);
            const DrawingBox printedLine = drawingInkWithin(printed, line.window, 0, 0);
            ASSERT_LE(drawnLine.left, drawnLine.right) << "the engine drew nothing";
            ASSERT_LE(printedLine.left, printedLine.right) << "nothing printed";
            const int dx = printedLine.left - drawnLine.left, dy = printedLine.top - drawnLine.top;
            const std::vector<DrawingBox> glyphs = glyphColumns(drawn, drawnLine);
            EXPECT_GE(glyphs.size(), line.fewestRuns);
            for (size_t i = 0; i < glyphs.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "glyph " << i);
                const DrawingBox& g = glyphs[i];
                const DrawingBox shifted{g.left + dx, g.top + dy, g.right + dx, g.bottom + dy};
                EXPECT_GT(inkMatched(drawn, g, printed, dx, dy), 0.95);
                EXPECT_GT(inkMatched(printed, shifted, drawn, -dx, -dy), 0.95);
            }
        }
    }
}

// Text forced to a colour goes as an outline font, which the font matrix
// turns; text outside goes as the engine's turned bitmaps. At every angle
// both print as the engine draws them, each glyph turned with its baseline.
TEST_F(HostPSDrawing, TurnedTextPrintsTurnedInAndOutOfAForcedColour) {
    std::string script = "document \"Turned\"\npaper Letter\npage\nrect 20 20 1020 40 grey 0\n";
    const int angles[] = {30, 45, 90, 135, 200, 300};
    int slot = 0;
    for (const bool forced : {true, false}) {
        script += forced ? "force FF0000\n" : "";
        for (const int angle : angles) {
            const int x = 800 + 1750 * (slot % 3), y = 800 + 1500 * (slot / 3);
            script += "text " + std::to_string(x) + " " + std::to_string(y) +
                      " \"Turn\" font \"DejaVu Sans\" size 32 angle " + std::to_string(angle) + "\n";
            ++slot;
        }
        script += forced ? "unforce\n" : "";
    }
    const std::vector<GreyPage> pages = printed(script);
    const std::vector<GreyPage> engine = drawn(script);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(engine.size(), 1u);
    expectLikeTheEngine(pages[0], engine[0], 20 / kCell, 20 / kCell);
}

// The shipped watermark job: on each of its three pages the red "DRAFT"
// lies whole inside the printable area and turned as the engine draws it.
TEST_F(HostPSDrawing, TheWatermarkJobShowsItsWholeTurnedMarkOnEveryPage) {
    const std::string script = drawingFileText(std::string(kSourceDir) + "/host/jobs/watermark.job");
    const std::vector<GreyPage> pages = printed(script);
    const std::vector<GreyPage> engine = drawn(script);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(engine.size(), 3u);
    // The printable area leaves a sixth of an inch of paper all round.
    const int margin = kDrawingDpi / 6 / kCell;
    for (size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        const DrawingBox ink = inkBounds(inkCells(pages[n], 1));
        EXPECT_GE(ink.left, margin);
        EXPECT_GE(ink.top, margin);
        EXPECT_LT(ink.right, pages[n].width - margin);
        EXPECT_LT(ink.bottom, pages[n].height - margin);
        const DrawingBox drawnInk = inkBounds(inkCells(engine[n], kCell));
        EXPECT_GT(drawnInk.top, 0) << "the engine draws the mark whole too";
        // The rule under the page's text starts at (300, 800).
        expectLikeTheEngine(pages[n], engine[n], 300 / kCell, 800 / kCell);
    }
}

}  // namespace
