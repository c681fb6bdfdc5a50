// Jobs where the page filters, the band bitmap and the user-interface
// library meet, played through the README's path: the printers as `host
// install` sets them up, with their user-interface libraries, and each job
// through `host play`. Every page is read back by the test-side readers
// (PCL 5e, PCL XL; PostScript through Ghostscript) and judged against the
// vector page: the pages the job asks for, in its order, and each black
// mark where the vector page puts it.
#include "host/install.h"
#include "host/play.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/host/shipped_jobs.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kLaser = "Office Laser";
constexpr const char* kLaserXL = "Office Laser XL";
constexpr const char* kBandLaserPS = "Office Laser PS";
/// GL/2 plotter units per device pixel at 600 dpi.
constexpr double kPlotterUnits = 1016.0 / 600.0;
/// Where the GL/2 picture frame's origin lies: the printable corner.
constexpr double kPrintableCorner = 100;

/// The script with `lines` added after its document line.
std::string withLines(std::string script, const std::string& lines) {
    const size_t at = script.find('\n', script.find("\ndocument ") + 1);
    return script.insert(at + 1, lines);
}

std::string bandPclPart(const std::string& bytes) {
    return languagePart(bytes, "@PJL ENTER LANGUAGE=PCL\r\n");
}

struct BandBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

std::ostream& operator<<(std::ostream& out, const BandBox& box) {
    return out << "(" << box.left << ", " << box.top << ") - (" << box.right << ", " << box.bottom << ")";
}

bool near(const BandBox& a, const BandBox& b, double tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

std::vector<double> bandNumbersOf(const std::string& parameters) {
    std::vector<double> numbers;
    std::istringstream in(parameters);
    for (std::string field; std::getline(in, field, ',');) {
        if (!field.empty())
            numbers.push_back(std::stod(field));
    }
    return numbers;
}

/// The solid black rectangles a PCL 5e stream fills with GL/2, each sheet
/// side's in device pixels of its logical page: the pen's place (PA, PU,
/// PD and the polylines' points) and each relative rectangle (RR) through
/// the scaling in force (SC, point-factor: x grows right, y down from the
/// printable corner).
std::vector<std::vector<BandBox>> vectorMarks(const PclReadResult& read) {
    std::vector<std::vector<BandBox>> sides{{}};
    std::vector<double> scaling{0, kPlotterUnits, 0, -kPlotterUnits, 2};
    double penX = 0, penY = 0;
    size_t fill = 0;
    const auto device = [&scaling](double x, double y) {
        return std::pair{kPrintableCorner + (x - scaling[0]) * scaling[1] / kPlotterUnits,
                         kPrintableCorner - (y - scaling[2]) * scaling[3] / kPlotterUnits};
    };
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C) {
            sides.emplace_back();
            continue;
        }
        if (token.kind != PclToken::Kind::Gl2)
            continue;
        const bool numeric = token.mnemonic == "SC" || token.mnemonic == "PA" || token.mnemonic == "PU" ||
                             token.mnemonic == "PD" || token.mnemonic == "RR";
        const std::vector<double> numbers = numeric ? bandNumbersOf(token.parameters) : std::vector<double>{};
        if (token.mnemonic == "SC" && numbers.size() == 5) {
            scaling = numbers;
        } else if ((token.mnemonic == "PA" || token.mnemonic == "PU" || token.mnemonic == "PD") &&
                   numbers.size() >= 2) {
            penX = numbers[numbers.size() - 2];
            penY = numbers.back();
        } else if (token.mnemonic == "PE" && !token.points.empty()) {
            penX = static_cast<double>(token.points.back().atX);
            penY = static_cast<double>(token.points.back().atY);
        } else if (token.mnemonic == "RR" && numbers.size() >= 2) {
            while (fill < read.fills.size() && read.fills[fill].area.rfind("RR", 0) != 0)
                ++fill;
            const bool black = fill < read.fills.size() && read.fills[fill].inkShare() >= 1.0;
            ++fill;
            if (!black)
                continue;
            const auto [x0, y0] = device(penX, penY);
            const auto [x1, y1] = device(penX + numbers[0], penY + numbers[1]);
            sides.back().push_back(BandBox{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
        }
    }
    sides.pop_back();
    return sides;
}

}  // namespace

namespace {

/// The sheets of a PCL 5e stream: the form feeds that end them.
size_t formFeeds(const PclReadResult& read) {
    return static_cast<size_t>(std::count_if(read.tokens.begin(), read.tokens.end(), [](const PclToken& token) {
        return token.kind == PclToken::Kind::Byte && token.byte == 0x0C;
    }));
}

/// The solid black rectangles of a picture of ink (rows of pixels, 1 for
/// ink), `xOrigin` added to their x: the connected areas of ink whose every
/// pixel lies in runs of at least 5 across and 5 down and that fill their
/// box.
std::vector<BandBox> solidMarks(const std::vector<std::vector<unsigned char>>& ink, double xOrigin) {
    const size_t height = ink.size();
    const size_t width = height ? ink[0].size() : 0;
    // One piece, not a row each: a sheet at 600 dpi has thousands of rows.
    std::vector<unsigned char> solid(height * width, 0);
    const auto at = [&solid, width](size_t x, size_t y) -> unsigned char& { return solid[y * width + x]; };
    constexpr size_t kRun = 5;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width;) {
            size_t end = x;
            while (end < width && ink[y][end])
                ++end;
            if (end - x >= kRun)
                std::fill(&at(x, y), &at(x, y) + (end - x), 1);
            x = end == x ? x + 1 : end;
        }
    }
    // The runs down each column, followed row by row (a page's rows are
    // apart in memory): a run shorter than kRun is not solid.
    constexpr size_t kNoRun = SIZE_MAX;
    std::vector<size_t> runTop(width, kNoRun);
    for (size_t y = 0; y <= height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            if (y < height && ink[y][x]) {
                if (runTop[x] == kNoRun)
                    runTop[x] = y;
                continue;
            }
            if (runTop[x] == kNoRun)
                continue;
            if (y - runTop[x] < kRun) {
                for (size_t row = runTop[x]; row < y; ++row)
                    at(x, row) = 0;
            }
            runTop[x] = kNoRun;
        }
    }
    std::vector<BandBox> marks;
    std::vector<std::pair<size_t, size_t>> stack;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            if (at(x, y) != 1)
                continue;
            size_t left = x, right = x, top = y, bottom = y, count = 0;
            stack.assign(1, {x, y});
            at(x, y) = 2;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++count;
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
                const auto visit = [&](size_t nx, size_t ny) {
                    if (nx < width && ny < height && at(nx, ny) == 1) {
                        at(nx, ny) = 2;
                        stack.push_back({nx, ny});
                    }
                };
                visit(px + 1, py);
                visit(px - 1, py);
                visit(px, py + 1);
                visit(px, py - 1);
            }
            const double area = static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1);
            if (right - left >= 8 && bottom - top >= 8 && count >= 0.97 * area)
                marks.push_back(BandBox{static_cast<double>(left) + xOrigin, static_cast<double>(top),
                                    static_cast<double>(right + 1) + xOrigin, static_cast<double>(bottom + 1)});
        }
    }
    return marks;
}

/// The solid black rectangles of one sheet's band images, in device pixels
/// of its logical page (the raster's x counts from the printable corner's
/// x, 100).
std::vector<BandBox> rasterMarks(const PclReadResult& read, size_t sheet, size_t width, size_t height) {
    PclReadResult one;
    for (const PclRaster& raster : read.rasters) {
        if (raster.page == sheet)
            one.rasters.push_back(raster);
    }
    return solidMarks(composeRasters(one, 0, 0, width, height), kPrintableCorner);
}

/// Every box of `expected` has one of `got` within `tolerance` pixels, and
/// `got` holds no further box: a message naming what is missing or extra,
/// empty when none is.
std::string compareMarks(const std::vector<BandBox>& expected, const std::vector<BandBox>& got, double tolerance) {
    std::ostringstream fault;
    std::vector<bool> used(got.size(), false);
    for (const BandBox& box : expected) {
        const auto found = std::find_if(got.begin(), got.end(), [&](const BandBox& candidate) {
            return !used[static_cast<size_t>(&candidate - got.data())] && near(box, candidate, tolerance);
        });
        if (found == got.end())
            fault << "missing " << box << "; ";
        else
            used[static_cast<size_t>(found - got.begin())] = true;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        if (!used[i])
            fault << "extra " << got[i] << "; ";
    }
    return fault.str();
}

size_t countOps(const XLReadResult& read, uint8_t code) {
    return static_cast<size_t>(
        std::count_if(read.ops.begin(), read.ops.end(), [code](const XLOp& op) { return op.code == code; }));
}

/// The first value pair of attribute `id` of `op`; empty when it has none.
std::vector<double> attrPair(const XLOp& op, uint8_t id) {
    for (const XLAttr& attribute : op.attributes) {
        if (attribute.id == id)
            return attribute.value.elements;
    }
    return {};
}

/// Each image's destination size and the page scale in force when it
/// begins (the product of the scales since the page's default CTM).
struct XLImagePlacement {
    double scaleX = 1;
    double scaleY = 1;
    std::vector<double> size;
};

std::vector<XLImagePlacement> imagePlacements(const XLReadResult& read) {
    std::vector<XLImagePlacement> images;
    double scaleX = 1, scaleY = 1;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kSetPageDefaultCTM || op.code == xlop::kBeginPage) {
            scaleX = scaleY = 1;
        } else if (op.code == xlop::kSetPageScale) {
            const std::vector<double> scale = attrPair(op, xlattr::kPageScale);
            if (scale.size() == 2) {
                scaleX *= scale[0];
                scaleY *= scale[1];
            }
        } else if (op.code == xlop::kBeginImage) {
            images.push_back({scaleX, scaleY, attrPair(op, xlattr::kDestinationSize)});
        }
    }
    return images;
}

/// Each string the stream prints, with where its cursor was set.
std::vector<std::pair<std::vector<double>, std::vector<uint8_t>>> xlTexts(const XLReadResult& read) {
    std::vector<std::pair<std::vector<double>, std::vector<uint8_t>>> texts;
    std::vector<double> cursor;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kSetCursor)
            cursor = attrPair(op, xlattr::kPoint);
        else if (op.code == xlop::kText)
            texts.push_back({cursor, op.data});
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

class HostBandJobs : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        for (const char* model : {"pcl5e", "pclxl", "postscript"}) {
            const std::optional<InstallRequest> request = modelInstallRequest(model);
            ASSERT_TRUE(request.has_value());
            std::ostringstream out, errors;
            ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
        }
        // The PCL XL library's spooling filters keep their pages in the
        // spooler's directory, which the host does not make yet.
        std::filesystem::create_directories(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers"));
    }
    void TearDown() override { unpinClock(); }

    /// Plays the script as a user does, with `host play` in a process of
    /// its own: the user-interface library learns the program's rendering
    /// when it loads, once a process.
    PlayedJob play(const std::string& script, const std::string& printer) {
        return playInHostProcess(kHostPath, fRoot.path(), script, printer);
    }

    /// The job played on the PCL 5e printer, read back; fails the test on a
    /// refusal or a stream the reader cannot read.
    PclReadResult play5e(const std::string& script) {
        const PlayedJob played = play(script, kLaser);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        EXPECT_EQ(played.errors.find("FALSE"), std::string::npos) << played.errors;
        PclReadResult read = readPcl5e(bandPclPart(played.bytes));
        EXPECT_TRUE(read.ok) << read.error << " at " << read.errorAt;
        return read;
    }

    XLReadResult playXL(const std::string& script) {
        const PlayedJob played = play(script, kLaserXL);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        EXPECT_EQ(played.errors.find("FALSE"), std::string::npos) << played.errors;
        XLReadResult read = readXL(xlPart(played.bytes));
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        EXPECT_EQ(checkNesting(read.ops), "");
        return read;
    }

    TemporaryRoot fRoot;
};

/// Text under region clips that lie in the page's second and third bands
/// (a Letter page at 600 dpi has bands of 2192 rows), with graphics so that
/// the page is drawn in bands.
const char* const kRegionClippedText = R"(document "Clipped text"
paper Letter
page
rect 600 600 4500 1200 grey 0
clip region 300 2300 2400 2700 300 2700 1200 2900
text 400 2600 "Second band" font "DejaVu Sans" size 24
clip region 300 4500 2400 4900 300 4900 1200 5100
text 400 4800 "Third band" font "DejaVu Sans" size 24
clip none
)";

}  // namespace

// Text kept as commands while graphics go into bands: the strings under a
// region clip in bands 2 and 3 print once each, where the vector page
// prints them.
TEST_F(HostBandJobs, RegionClippedTextInBandsTwoAndThreePrintsOnceWhereTheVectorPagePutsIt) {
    const std::string vector = withLines(kRegionClippedText, "render vector\n");
    const std::string graphics = withLines(kRegionClippedText, "render graphics\n");
    {
        SCOPED_TRACE(kLaser);
        const auto characters = [](const PclReadResult& read) {
            std::vector<std::pair<std::string, unsigned char>> printed;
            std::string x, y;
            for (const PclToken& token : read.tokens) {
                if (token.kind == PclToken::Kind::Escape && token.parameter == '*' && token.group == 'p')
                    (token.terminator == 'X' ? x : y) = token.value;
                else if (token.kind == PclToken::Kind::Byte && token.byte > 0x20)
                    printed.push_back({y + "," + x, token.byte});
            }
            std::sort(printed.begin(), printed.end());
            return printed;
        };
        const auto expected = characters(play5e(vector));
        EXPECT_EQ(expected.size(), std::string("SecondbandThirdband").size());
        EXPECT_EQ(characters(play5e(graphics)), expected);
    }
    {
        SCOPED_TRACE(kLaserXL);
        const auto expected = xlTexts(playXL(vector));
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(xlTexts(playXL(graphics)), expected);
    }
}

namespace {

/// One page of a bar, two marks and a line of text, as a scaled job shows
/// it.
const char* const kMarkedPage = R"(document "Marked page"
paper Letter
page
rect 600 600 4500 1200 grey 0
rect 600 5400 900 5700 grey 0
rect 1050 5400 1350 5700 grey 0
text 600 6200 "Marked" font "DejaVu Sans" size 36
)";

/// Letter at 600 dpi, as the PCL 5e rasters reach it from the printable
/// corner.
constexpr size_t kSheetWidth = 5000;
constexpr size_t kSheetHeight = 6600;

}  // namespace

// A page scaled to 50 % or placed four to a sheet, drawn in bands: every band
// image covers its band of the scaled page once, so each black mark prints
// where the vector page puts it, on both PCL printers.
TEST_F(HostBandJobs, BandsOfAScaledPagePrintTheirMarksWhereTheVectorPagePutsThem) {
    const std::vector<std::pair<std::string, std::string>> jobs{
        {"scale 50", withLines(kMarkedPage, "scale 50\n")}, {"nup.job", shippedJob("nup.job")}};
    for (const auto& [name, script] : jobs) {
        SCOPED_TRACE(name);
        const std::vector<std::vector<BandBox>> expected = vectorMarks(play5e(withLines(script, "render vector\n")));
        ASSERT_FALSE(expected.empty());
        for (const char* mode : {"graphics", "all", "whole"}) {
            SCOPED_TRACE(mode);
            const PclReadResult banded = play5e(withLines(script, std::string("render ") + mode + "\n"));
            ASSERT_EQ(formFeeds(banded), expected.size());
            for (size_t sheet = 0; sheet < expected.size(); ++sheet)
                EXPECT_EQ(compareMarks(expected[sheet], rasterMarks(banded, sheet, kSheetWidth, kSheetHeight), 2.0), "")
                    << "sheet " << sheet;
        }
    }
    // The PCL XL printer scales the page itself: a band image, already at
    // the page's scale, goes out under no further scale, half the page wide.
    for (const char* mode : {"graphics", "all", "whole"}) {
        SCOPED_TRACE(mode);
        const XLReadResult read = playXL(withLines(withLines(kMarkedPage, "scale 50\n"), std::string("render ") + mode + "\n"));
        const std::vector<XLImagePlacement> images = imagePlacements(read);
        ASSERT_FALSE(images.empty());
        for (const XLImagePlacement& image : images) {
            EXPECT_NEAR(image.scaleX, 1.0, 1e-3);
            EXPECT_NEAR(image.scaleY, 1.0, 1e-3);
            ASSERT_EQ(image.size.size(), 2u);
            EXPECT_LE(image.size[0], 2550.0);
        }
    }
}

namespace {

/// The solid black rectangles Ghostscript prints on the first sheet side
/// of a PostScript job at 300 dpi, in its pixels from the sheet's corner:
/// only near-black pixels count as ink, so a grey field is no mark, flat
/// or dithered.
std::vector<BandBox> printedMarks(const PlayedJob& played) {
    std::string fault;
    const GreyPage page = renderGreyPage(played.bytes, 300, fault);
    EXPECT_EQ(fault, "");
    std::vector<std::vector<unsigned char>> ink(static_cast<size_t>(page.height),
                                                std::vector<unsigned char>(static_cast<size_t>(page.width), 0));
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x)
            ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = page.at(x, y) < 128 ? 1 : 0;
    }
    return solidMarks(ink, 0);
}

}  // namespace

// On the PostScript printer too, a page scaled to 50 %, placed four to a
// sheet or laid out as a booklet and drawn in bands prints each black mark
// where its vector page does: a band image, already at the page's scale,
// takes the page's placement but not its scale a second time.
TEST_F(HostBandJobs, PostScriptBandsOfAScaledPagePrintTheirMarksWhereTheVectorPagePutsThem) {
    const std::vector<std::pair<std::string, std::string>> jobs{{"scale 50", withLines(kMarkedPage, "scale 50\n")},
                                                                {"nup.job", shippedJob("nup.job")},
                                                                {"booklet.job", shippedJob("booklet.job")}};
    for (const auto& [name, script] : jobs) {
        SCOPED_TRACE(name);
        const PlayedJob vector = play(withLines(script, "render vector\n"), kBandLaserPS);
        ASSERT_EQ(vector.exitCode, 0) << vector.errors;
        const std::vector<BandBox> expected = printedMarks(vector);
        ASSERT_FALSE(expected.empty());
        for (const char* mode : {"graphics", "all"}) {
            SCOPED_TRACE(mode);
            const PlayedJob banded = play(withLines(script, std::string("render ") + mode + "\n"), kBandLaserPS);
            ASSERT_EQ(banded.exitCode, 0) << banded.errors;
            EXPECT_EQ(compareMarks(expected, printedMarks(banded), 2.0), "");
        }
    }
}

namespace {

/// A landscape Letter sheet side at 600 dpi from its printable corner (100,
/// 100): two cells of (6400 - 30) / 2 side by side, 30 pixels apart.
constexpr double kHalfWidth = (6400.0 - 30.0) / 2;
const BandBox kLeftHalf{kPrintableCorner, kPrintableCorner, kPrintableCorner + kHalfWidth, kPrintableCorner + 4900};
const BandBox kRightHalf{kPrintableCorner + kHalfWidth + 30, kPrintableCorner, kPrintableCorner + 6400,
                     kPrintableCorner + 4900};

bool insideCell(const BandBox& box, const BandBox& cell, double tolerance) {
    return box.left >= cell.left - tolerance && box.top >= cell.top - tolerance &&
           box.right <= cell.right + tolerance && box.bottom <= cell.bottom + tolerance;
}

/// The marks of a side in each half; a mark in neither counts in neither.
std::pair<size_t, size_t> marksByHalf(const std::vector<BandBox>& side, std::string& strays) {
    size_t left = 0, right = 0;
    for (const BandBox& mark : side) {
        if (insideCell(mark, kLeftHalf, 2))
            ++left;
        else if (insideCell(mark, kRightHalf, 2))
            ++right;
        else
            strays += "outside both halves: " + (std::ostringstream() << mark).str() + "; ";
    }
    return {left, right};
}

}  // namespace

// A booklet with another layout composes as its parts do: each page, scaled,
// fitted or imposed four to a sheet first, stays inside its own half of the
// sheet side, in folding order (8 | 1, 2 | 7, 6 | 3, 4 | 5; four-up sheets
// 1 and 2 of the eight pages as the booklet's two pages).
TEST_F(HostBandJobs, ABookletWithScaleFitOrNupKeepsEachPageInItsOwnHalf) {
    const std::vector<std::pair<size_t, size_t>> eightPages{{9, 2}, {3, 8}, {7, 4}, {5, 6}};
    const std::vector<std::pair<size_t, size_t>> twoNupSheets{{0, 14}, {30, 0}};
    const std::vector<std::pair<std::string, std::vector<std::pair<size_t, size_t>>>> layouts{
        {"scale 50\n", eightPages}, {"fit A5\n", eightPages}, {"nup 4\n", twoNupSheets}};
    for (const auto& [layout, sides] : layouts) {
        SCOPED_TRACE(layout);
        const std::string script = withLines(shippedJob("booklet.job"), layout);
        for (const char* mode : {"vector", "all"}) {
            SCOPED_TRACE(mode);
            const PclReadResult read = play5e(withLines(script, std::string("render ") + mode + "\n"));
            ASSERT_EQ(formFeeds(read), sides.size());
            for (size_t side = 0; side < sides.size(); ++side) {
                SCOPED_TRACE(side);
                const std::vector<BandBox> marks = std::string(mode) == "vector"
                                                   ? vectorMarks(read)[side]
                                                   : rasterMarks(read, side, 6500, kSheetWidth + 100);
                std::string strays;
                EXPECT_EQ(marksByHalf(marks, strays), sides[side]);
                EXPECT_EQ(strays, "");
            }
        }
    }
}

namespace {

/// The ink of the sample's first page drawn in bands, in the script's
/// coordinates, where the vector page puts its drawings: a raster's x counts
/// from the printable corner's, its y from the sheet's top, and the page's
/// origin lies at the printable corner (100, 100).
std::vector<std::vector<unsigned char>> sampleInk(const PclReadResult& read) {
    PclReadResult first;
    for (const PclRaster& raster : read.rasters) {
        if (raster.page == 0)
            first.rasters.push_back(raster);
    }
    return composeRasters(first, 0, static_cast<std::int64_t>(kPrintableCorner), 2400, 3400);
}

/// The box of the ink inside `window` (script coordinates).
BandBox bandInkBox(const std::vector<std::vector<unsigned char>>& ink, const BandBox& window) {
    BandBox box{window.right, window.bottom, window.left, window.top};
    for (auto y = static_cast<size_t>(window.top); y < static_cast<size_t>(window.bottom); ++y) {
        for (auto x = static_cast<size_t>(window.left); x < static_cast<size_t>(window.right); ++x) {
            if (!ink[y][x])
                continue;
            box = BandBox{std::min(box.left, double(x)), std::min(box.top, double(y)), std::max(box.right, double(x + 1)),
                      std::max(box.bottom, double(y + 1))};
        }
    }
    return box;
}

/// Rows (or columns) of the window whose every pixel is ink: the lines of a
/// hatch, which a flat grey never has.
size_t solidLines(const std::vector<std::vector<unsigned char>>& ink, const BandBox& window, bool rows) {
    size_t lines = 0;
    const auto first = static_cast<size_t>(rows ? window.top : window.left);
    const auto last = static_cast<size_t>(rows ? window.bottom : window.right);
    for (size_t line = first; line < last; ++line) {
        bool solid = true;
        const auto from = static_cast<size_t>(rows ? window.left : window.top);
        const auto to = static_cast<size_t>(rows ? window.right : window.bottom);
        for (size_t at = from; at < to && solid; ++at)
            solid = rows ? ink[line][at] : ink[at][line];
        lines += solid;
    }
    return lines;
}

/// The places in the window where a `side` x `side` square is all white.
size_t whiteSquares(const std::vector<std::vector<unsigned char>>& ink, const BandBox& window, size_t side) {
    size_t squares = 0;
    for (auto y = static_cast<size_t>(window.top); y + side <= static_cast<size_t>(window.bottom); ++y) {
        for (auto x = static_cast<size_t>(window.left); x + side <= static_cast<size_t>(window.right); ++x) {
            bool white = true;
            for (size_t dy = 0; dy < side && white; ++dy) {
                for (size_t dx = 0; dx < side && white; ++dx)
                    white = !ink[y + dy][x + dx];
            }
            squares += white;
        }
    }
    return squares;
}

}  // namespace

// The sample's first page drawn in bands prints what its vector page prints:
// each drawing's ink inside the box the script gives it (within 2 pixels),
// the hatched ellipse and the pattern-filled path as their hatch and
// pattern, not as a flat grey, and the dashed line with its gaps. (The
// PCL XL printer sends the same band bitmaps.)
TEST_F(HostBandJobs, TheBandedSamplePagePrintsItsHatchPatternAndDashesAsTheVectorPage) {
    for (const char* mode : {"all", "graphics"}) {
        SCOPED_TRACE(mode);
        const auto ink = sampleInk(play5e(withLines(sampleScript(), std::string("render ") + mode + "\n")));
        // rect 300 300 1200 600, ellipse 1500 300 2100 700, the path 300 1400
        // to 1425 1900 stroked 4 wide.
        EXPECT_TRUE(near(bandInkBox(ink, BandBox{280, 280, 1220, 620}), BandBox{300, 300, 1200, 600}, 2))
            << bandInkBox(ink, BandBox{280, 280, 1220, 620});
        EXPECT_TRUE(near(bandInkBox(ink, BandBox{1480, 280, 2120, 720}), BandBox{1500, 300, 2100, 700}, 2))
            << bandInkBox(ink, BandBox{1480, 280, 2120, 720});
        const BandBox hatched{1700, 400, 1900, 600};
        EXPECT_GE(solidLines(ink, hatched, true), 4u) << "the cross's rows";
        EXPECT_GE(solidLines(ink, hatched, false), 4u) << "the cross's columns";
        // The pattern's white pixels, grown with the resolution as the
        // vector page grows them, leave white squares no dither has.
        EXPECT_GE(whiteSquares(ink, BandBox{500, 1500, 1000, 1800}, 4), 20u) << "the pattern's white pixels";
        // line 300 800 2100 800 width 1 dash 3 1: dashes with gaps between.
        size_t gaps = 0;
        bool inGap = false;
        for (size_t x = 300; x < 2100; ++x) {
            const bool blank = !ink[799][x] && !ink[800][x] && !ink[801][x];
            gaps += blank && !inGap;
            inGap = blank;
        }
        EXPECT_GE(gaps, 10u) << "the dashed line's gaps";
    }
}

namespace {

struct TableJob {
    std::string name;
    std::string script;
    /// The sheet sides the job asks for.
    size_t sheets = 0;
    /// Whether its marks are black rectangles the PCL 5e band images are
    /// judged by against the vector page.
    bool marks = false;
    /// The black marks of each sheet on the vector page, where they tell
    /// the pages' order (a bar and one mark per page number); empty when
    /// not judged.
    std::vector<size_t> marksPerSheet{};
};

void PrintTo(const TableJob& job, std::ostream* out) {
    *out << job.name;
}

std::vector<TableJob> tableJobs() {
    const std::string booklet = shippedJob("booklet.job");
    return {
        {"sample.job", shippedJob("sample.job"), 3, false},
        {"nup.job", shippedJob("nup.job"), 2, true, {14, 30}},
        {"reverse.job", shippedJob("reverse.job"), 15, true, {6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2}},
        {"booklet.job", booklet, 4, true},
        {"watermark.job", shippedJob("watermark.job"), 3, false},
        // Both passes: the blank, 4 and 2 (the first pass comes out last
        // page first), then 1, 3, 5.
        {"duplex.job", shippedJob("duplex.job"), 6, true, {0, 5, 3, 2, 4, 6}},
        {"booklet.job, scale 50", withLines(booklet, "scale 50\n"), 4, true},
        {"booklet.job, fit A5", withLines(booklet, "fit A5\n"), 4, true},
        {"booklet.job, nup 4", withLines(booklet, "nup 4\n"), 2, true, {14, 30}},
        // The printer makes the copies: each sheet side goes out once.
        {"booklet.job, copies 2", withLines(booklet, "copies 2\n"), 4, true},
        {"nup.job, scale 50", withLines(shippedJob("nup.job"), "scale 50\n"), 2, true, {14, 30}},
    };
}

}  // namespace

class HostBandJobsTable : public HostBandJobs, public ::testing::WithParamInterface<TableJob> {};

// Every shipped job and the combinations of layouts on the three printers,
// one job a case: the sheets each asks for, and on the PCL 5e printer each
// black mark of every band image where the vector page puts it; on the PCL
// XL printer every band image under no further scale; the PostScript
// printer's job runs cleanly in Ghostscript with its pages.
TEST_P(HostBandJobsTable, PrintsItsSheetsOnEveryPrinterAndRendering) {
    const TableJob& job = GetParam();
    std::vector<std::vector<BandBox>> vectorPage;
    for (const char* mode : {"vector", "graphics", "all", "whole"}) {
        SCOPED_TRACE(mode);
        const std::string script = withLines(job.script, std::string("render ") + mode + "\n");
        const PclReadResult read = play5e(script);
        EXPECT_EQ(formFeeds(read), job.sheets) << kLaser;
        if (std::string(mode) == "vector") {
            vectorPage = vectorMarks(read);
            if (!job.marksPerSheet.empty()) {
                std::vector<size_t> counts;
                for (const std::vector<BandBox>& sheet : vectorPage)
                    counts.push_back(sheet.size());
                EXPECT_EQ(counts, job.marksPerSheet) << "the pages' order";
            }
        } else if (job.marks && vectorPage.size() == job.sheets) {
            const auto orientation = read.escapes('&', 'l', 'O');
            const bool landscape = !orientation.empty() && orientation[0]->value == "1";
            // The first and last two sheets of a long job: the band images
            // of every sheet are made alike.
            for (size_t sheet = 0; sheet < job.sheets; ++sheet) {
                if (sheet >= 2 && sheet + 2 < job.sheets)
                    continue;
                EXPECT_EQ(compareMarks(vectorPage[sheet],
                                       rasterMarks(read, sheet, landscape ? 6500 : kSheetWidth,
                                                   landscape ? kSheetWidth + 100 : kSheetHeight),
                                       2.0),
                          "")
                    << kLaser << ", sheet " << sheet;
            }
        }
        const XLReadResult xl = playXL(script);
        EXPECT_EQ(countOps(xl, xlop::kBeginPage), job.sheets) << kLaserXL;
        if (std::string(mode) == "vector")
            continue;
        for (const XLImagePlacement& image : imagePlacements(xl))
            EXPECT_NEAR(image.scaleX * image.scaleY, 1.0, 1e-3) << kLaserXL;
    }
    const PlayedJob played = play(job.script, kBandLaserPS);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const GhostscriptRun run = runJob(played.bytes);
    EXPECT_EQ(run.fault(), "") << kBandLaserPS;
    EXPECT_EQ(static_cast<size_t>(run.pages), job.sheets) << kBandLaserPS;
}

std::string tableCaseName(const ::testing::TestParamInfo<TableJob>& info) {
    std::string name;
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostBandJobsTable, ::testing::ValuesIn(tableJobs()), tableCaseName);

namespace {

/// What places a PCL XL drawing on the sheet: the page transform (scale
/// and translation, no rotation) and the clip, fixed in device pixels when
/// it is set.
struct XLPlacement {
    double scaleX = 1, scaleY = 1, originX = 0, originY = 0;
    std::optional<BandBox> clip;

    BandBox device(const std::vector<double>& box) const {
        return BandBox{originX + box[0] * scaleX, originY + box[1] * scaleY, originX + box[2] * scaleX,
                   originY + box[3] * scaleY};
    }
};

/// Marks `area` (device pixels, cut to the clip and the picture) as ink
/// where `inked` (x, y from the area's corner, in device pixels) says so.
template <class Inked>
void inkArea(std::vector<std::vector<unsigned char>>& ink, const XLPlacement& placed, const BandBox& area,
             Inked&& inked) {
    BandBox cut = area;
    if (placed.clip)
        cut = BandBox{std::max(cut.left, placed.clip->left), std::max(cut.top, placed.clip->top),
                  std::min(cut.right, placed.clip->right), std::min(cut.bottom, placed.clip->bottom)};
    const auto first = [](double edge) { return static_cast<long>(std::max(0.0, std::ceil(edge - 0.5))); };
    for (long y = first(cut.top); y < first(cut.bottom) && y < static_cast<long>(ink.size()); ++y) {
        for (long x = first(cut.left); x < first(cut.right) && x < static_cast<long>(ink[0].size()); ++x) {
            if (inked(x - area.left, y - area.top))
                ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
        }
    }
}

/// Whether pixel (x, y) of a decoded one-plane image is dark: its grey
/// level, or its palette entry's, below 128.
bool darkPixel(const XLImage& image, size_t x, size_t y) {
    if (y >= image.rows.size())
        return false;
    static constexpr size_t kBits[] = {1, 4, 8};
    const size_t bits = image.colorDepth < 3 ? kBits[image.colorDepth] : 8;
    const std::vector<uint8_t>& row = image.rows[y];
    if ((x * bits) / 8 >= row.size())
        return false;
    const unsigned shift = static_cast<unsigned>(8 - bits - (x * bits) % 8);
    const unsigned value = (row[(x * bits) / 8] >> shift) & ((1u << bits) - 1);
    const unsigned level = image.colorMapping == 1 && value < image.paletteData.size() ? image.paletteData[value]
                                                                                       : value * 255 / ((1u << bits) - 1);
    return level < 128;
}

/// The ink of the first page of a PCL XL stream on a 600 dpi Letter sheet,
/// in device pixels from the sheet's corner, as a monochrome printer lays
/// it: each rectangle (the jobs here fill them black) and each image's dark
/// pixels, through the page transform and the clip in force when drawn.
std::vector<std::vector<unsigned char>> xlInk(const XLReadResult& read) {
    std::vector<std::vector<unsigned char>> ink(6600, std::vector<unsigned char>(5100, 0));
    const std::vector<XLImage> images = decodeXLImages(read.ops);
    size_t nextImage = 0;
    XLPlacement placed;
    std::vector<XLPlacement> saved;
    std::vector<double> cursor{0, 0};
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kEndPage)
            break;
        if (op.code == xlop::kSetPageDefaultCTM || op.code == xlop::kBeginPage) {
            placed = XLPlacement{};
        } else if (const std::vector<double> origin = attrPair(op, xlattr::kPageOrigin);
                   op.code == xlop::kSetPageOrigin && origin.size() == 2) {
            placed.originX += origin[0] * placed.scaleX;
            placed.originY += origin[1] * placed.scaleY;
        } else if (const std::vector<double> scale = attrPair(op, xlattr::kPageScale);
                   op.code == xlop::kSetPageScale && scale.size() == 2) {
            placed.scaleX *= scale[0];
            placed.scaleY *= scale[1];
        } else if (op.code == xlop::kPushGS) {
            saved.push_back(placed);
        } else if (op.code == xlop::kPopGS && !saved.empty()) {
            placed = saved.back();
            saved.pop_back();
        } else if (op.code == xlop::kSetClipToPage) {
            placed.clip.reset();
        } else if (op.code == xlop::kSetClipRectangle && attrPair(op, xlattr::kBoundingBox).size() == 4) {
            // An exterior clip leaves the page whole, as far as these pages go.
            if (attrValue(op, xlattr::kClipRegion) == 0)
                placed.clip = placed.device(attrPair(op, xlattr::kBoundingBox));
        } else if (op.code == xlop::kSetCursor && attrPair(op, xlattr::kPoint).size() == 2) {
            cursor = attrPair(op, xlattr::kPoint);
        } else if (op.code == xlop::kRectanglePath && attrPair(op, xlattr::kBoundingBox).size() == 4) {
            inkArea(ink, placed, placed.device(attrPair(op, xlattr::kBoundingBox)),
                    [](double, double) { return true; });
        } else if ((op.code == xlop::kBeginImage || op.code == xlop::kBeginRastPattern) && nextImage < images.size()) {
            const XLImage& image = images[nextImage++];
            if (image.pattern || image.destinationWidth == 0 || image.destinationHeight == 0)
                continue;
            const BandBox area = placed.device({cursor[0], cursor[1], cursor[0] + image.destinationWidth,
                                            cursor[1] + image.destinationHeight});
            inkArea(ink, placed, area, [&](double x, double y) {
                return darkPixel(image, static_cast<size_t>(x * image.sourceWidth / area.width()),
                                 static_cast<size_t>(y * image.sourceHeight / area.height()));
            });
        }
    }
    return ink;
}

/// A page of black marks, two of them images of black pixels (`asImages`)
/// or rectangles in their place: one mark beside the top bar, one at the
/// page's foot, so that a page drawn in bands has them in different bands.
std::string imagePage(bool asImages) {
    const auto mark = [asImages](const char* box) {
        return std::string(asImages ? "image " : "rect ") + box + (asImages ? " black.pbm\n" : " grey 0\n");
    };
    return std::string("document \"Image on a scaled page\"\npaper Letter\npage\n") +
           "rect 600 600 1080 920 grey 0\n" + mark("1800 600 2280 920") + "rect 4000 2600 4480 2920 grey 0\n" +
           mark("3000 5200 3480 5520");
}

}  // namespace

// An image on a page that the job scales to 50 %, fits to A5 or places
// four to a sheet prints where and as large as the page's other marks say,
// drawn as vectors or in bands, on the three printers: the marks of the
// page with the images match those of the same page with black rectangles
// in their place, drawn as vectors. (A vector image used to go out at the
// page's own size, and a PCL XL band kept its clip under the page's scale,
// which cut the band short.)
TEST_F(HostBandJobs, AnImageOnAScaledPagePrintsWhereAndAsLargeAsThePagesOtherMarks) {
    {
        std::ofstream pbm(fRoot.path() / "black.pbm", std::ios::binary);
        pbm << "P4\n480 320\n" << std::string(60 * 320, '\xFF');
    }
    for (const char* layout : {"scale 50\n", "fit A5\n", "nup 4\n"}) {
        SCOPED_TRACE(layout);
        const std::string rectangles = withLines(imagePage(false), std::string(layout) + "render vector\n");
        const PclReadResult rectangles5e = play5e(rectangles);
        ASSERT_EQ(vectorMarks(rectangles5e).size(), 1u);
        const std::vector<BandBox> expected5e = vectorMarks(rectangles5e)[0];
        const std::vector<BandBox> expectedXL = solidMarks(xlInk(playXL(rectangles)), 0);
        const PlayedJob rectanglesPS = play(rectangles, kBandLaserPS);
        ASSERT_EQ(rectanglesPS.exitCode, 0) << rectanglesPS.errors;
        const std::vector<BandBox> expectedPS = printedMarks(rectanglesPS);
        ASSERT_EQ(expected5e.size(), 4u);
        ASSERT_EQ(expectedXL.size(), 4u);
        ASSERT_EQ(expectedPS.size(), 4u);
        for (const char* mode : {"vector", "graphics", "all"}) {
            SCOPED_TRACE(mode);
            const std::string images = withLines(imagePage(true), std::string(layout) + "render " + mode + "\n");
            const PclReadResult read = play5e(images);
            std::vector<BandBox> got5e = rasterMarks(read, 0, kSheetWidth, kSheetHeight);
            if (const std::vector<std::vector<BandBox>> drawn = vectorMarks(read);
                std::string(mode) == "vector" && !drawn.empty())
                got5e.insert(got5e.end(), drawn[0].begin(), drawn[0].end());
            EXPECT_EQ(compareMarks(expected5e, got5e, 2.0), "") << kLaser;
            EXPECT_EQ(compareMarks(expectedXL, solidMarks(xlInk(playXL(images)), 0), 2.0), "") << kLaserXL;
            const PlayedJob played = play(images, kBandLaserPS);
            ASSERT_EQ(played.exitCode, 0) << played.errors;
            EXPECT_EQ(compareMarks(expectedPS, printedMarks(played), 2.0), "") << kBandLaserPS;
        }
    }
}
