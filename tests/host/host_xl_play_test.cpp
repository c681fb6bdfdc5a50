// Jobs played by the host on the PCL XL printer, in this process with the
// clock pinned: the job file's PCL XL part is read to its end by the
// test-side PCL XL reader.
#include "host/install.h"
#include "host/job_text.h"
#include "host/property_pictures.h"
#include "host/render.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "platform/win32k/engine_test_hooks.h"
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/glyf_decoder.h"
#include "tests/host/shipped_jobs.h"
#include "tests/pclxl/xl_font_reader.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_path_reader.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/probed_page.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {


class HostXLPlay : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        const std::optional<InstallRequest> request = modelInstallRequest("pclxl");
        ASSERT_TRUE(request.has_value());
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
        EXPECT_EQ(out.str(), "Installed printer \"Office Laser XL\" on FILE: with driver \"PD Laser PCL XL\"\n");
    }
    void TearDown() override {
        limitWritePrinter({});
        unpinClock();
    }

    PlayedJob play(const std::string& script) {
        return playOnPrinter(fRoot.path(), script, "Office Laser XL");
    }

    TemporaryRoot fRoot;
};

TEST_F(HostXLPlay, TheSampleJobComesOutInPclXlAtTheScriptsCoordinates) {
    const PlayedJob played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL ENTER LANGUAGE=PCLXL\r\n"), std::string::npos);
    const std::vector<uint8_t> xl = xlPart(played.bytes);
    ASSERT_FALSE(xl.empty()) << played.bytes.substr(0, 400);
    const XLReadResult read = readXL(xl);
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_TRUE(read.header.starts_with(") ZQ-PCL XL;2;1;Comment")) << read.header;
    EXPECT_EQ(checkNesting(read.ops), "");
    const auto pages =
        std::count_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kBeginPage; });
    EXPECT_EQ(pages, 3);
    // rect 300 300 1200 600, as a rectangle of that box.
    const bool rectangle = std::any_of(read.ops.begin(), read.ops.end(), [](const XLOp& op) {
        return op.code == xlop::kRectanglePath && !op.attributes.empty() &&
               op.attributes[0].value.elements == std::vector<double>{300, 300, 1200, 600};
    });
    EXPECT_TRUE(rectangle);
    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

/// Distance of (x, y) from the nearest of the lines through `outline`.
double fromOutline(const std::vector<XLFlatPoint>& outline, double x, double y) {
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < outline.size(); ++i) {
        const XLFlatPoint &a = outline[i - 1], &b = outline[i];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length == 0 ? 0 : std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return nearest;
}

/// A figure of the sample's first page, as the script draws it: its
/// outline, finely flattened, and the points that define it.
struct ScriptFigure {
    const char* name;
    std::vector<XLFlatPoint> outline;
    std::vector<XLFlatPoint> corners;
};

std::vector<ScriptFigure> sampleCurvedFigures() {
    // path: moveto 300 1400, lineto 1200 1400, curveto 1500 1400 1500 1900
    // 1200 1900, lineto 300 1900, close.
    XLSubPath d{{300, 1400},
                {{false, {{1200, 1400}}}, {true, {{1500, 1400}, {1500, 1900}, {1200, 1900}}},
                 {false, {{300, 1900}}}, {false, {{300, 1400}}}},
                true, 0, {}};
    // ellipse 1500 300 2100 700: its outline is sampled from the ellipse itself.
    std::vector<XLFlatPoint> ellipse;
    for (int step = 0; step <= 4096; ++step) {
        const double angle = step * 2 * M_PI / 4096;
        ellipse.push_back({1800 + 300 * std::cos(angle), 500 + 200 * std::sin(angle)});
    }
    return {{"the D-shaped path", flatten(d, 4096), {{300, 1400}, {1200, 1400}, {1200, 1900}, {300, 1900}}},
            {"the ellipse", ellipse, {{2100, 500}, {1800, 700}, {1500, 500}, {1800, 300}}}};
}

// The sample's first page, its paths read the printer's way (relative
// points made absolute from the cursor) and flattened: every sub-path
// with curves lies within a pixel of the D-shaped path or the ellipse of
// the script, and each of those two is drawn through its own corners.
// The user-mode library, on a second printer with the same data file,
// goes through the same writer.
TEST_F(HostXLPlay, TheSamplesCurvedFiguresPrintWithinAPixelOfTheScriptsOutlines) {
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(userModeXLRequest(), out, errors), 0) << errors.str();
    const std::vector<ScriptFigure> figures = sampleCurvedFigures();
    for (const std::string printer : {"Office Laser XL", kUserModeXL}) {
        SCOPED_TRACE(printer);
        const PlayedJob played = playOnPrinter(fRoot.path(), sampleScript(), printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        const XLReadResult read = readXL(xlPart(played.bytes));
        ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
        const XLPathReading paths = readPaths(read.ops);
        ASSERT_EQ(paths.fault, "") << "at operator " << paths.faultOp;
        std::vector<size_t> cornersReached(figures.size());
        for (const XLPath& path : paths.paths) {
            if (path.page != 1)
                continue;
            for (const XLSubPath& subPath : path.subPaths) {
                if (std::none_of(subPath.segments.begin(), subPath.segments.end(),
                                 [](const XLPathSegment& segment) { return segment.curve; }))
                    continue;
                const std::vector<XLFlatPoint> flat = flatten(subPath);
                // The figure it is nearest to, and how far its farthest point strays.
                size_t nearest = 0;
                double farthest = std::numeric_limits<double>::infinity();
                for (size_t f = 0; f < figures.size(); ++f) {
                    double stray = 0;
                    for (const XLFlatPoint& point : flat)
                        stray = std::max(stray, fromOutline(figures[f].outline, point.x, point.y));
                    if (stray < farthest) {
                        farthest = stray;
                        nearest = f;
                    }
                }
                SCOPED_TRACE(testing::Message() << figures[nearest].name << " at operator " << path.opIndex);
                EXPECT_LE(farthest, 1.0);
                for (const XLFlatPoint& corner : figures[nearest].corners) {
                    cornersReached[nearest] += std::any_of(flat.begin(), flat.end(), [&](const XLFlatPoint& point) {
                        return std::hypot(point.x - corner.x, point.y - corner.y) <= 1.0;
                    });
                }
            }
        }
        for (size_t f = 0; f < figures.size(); ++f)
            EXPECT_GE(cornersReached[f], figures[f].corners.size()) << figures[f].name;
    }
}

TEST_F(HostXLPlay, TheSamplesTextArrivesInFontsThePrinterHoldsAndTheSecondTextPageDownloadsNothing) {
    const PlayedJob played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const XLReadResult read = readXL(xlPart(played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    const std::set<std::string> resident = {"Courier         ", "CG Times        ", "Univers         ",
                                            "Garamond Antiqua"};
    const XLFontTable table = readFontTable(read.ops, resident);
    EXPECT_EQ(table.fault, "");
    EXPECT_FALSE(table.defined.empty());
    // The operators of each page, from its BeginPage on.
    std::vector<std::vector<XLOp>> pages;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kBeginPage)
            pages.emplace_back();
        if (!pages.empty())
            pages.back().push_back(op);
    }
    ASSERT_EQ(pages.size(), 3u);
    const auto count = [](const std::vector<XLOp>& ops, uint8_t code) {
        return std::count_if(ops.begin(), ops.end(), [&](const XLOp& op) { return op.code == code; });
    };
    EXPECT_EQ(count(pages[1], xlop::kText), 7);  // a Text per line
    EXPECT_EQ(count(pages[2], xlop::kText), 7);
    EXPECT_GT(count(pages[1], xlop::kBeginFontHeader), 0);
    EXPECT_EQ(count(pages[2], xlop::kBeginFontHeader), 0);
    EXPECT_EQ(count(pages[2], xlop::kReadChar), 0);
}

/// A downloaded glyph as a TrueType scaler assembles it, in font units:
/// the leftmost point of its outline, components placed at their offsets,
/// and the phantom origin xMin - left side bearing its written metrics give.
struct HeldOutline {
    bool ok = false;
    int xMin = std::numeric_limits<int>::max();
    int origin = 0;
    int advance = 0;
};

HeldOutline heldOutline(const XLDownloadedFont& font, uint16_t glyph, int depth = 0) {
    const XLTrueTypeChar held = heldGlyph(font, glyph);
    const DecodedGlyph decoded = decodeGlyph(held.outline);
    if (!held.ok || held.charClass == 0 || !decoded.ok || depth > 8)
        return {};
    HeldOutline outline;
    outline.origin = decoded.xMin - held.leftSideBearing;
    outline.advance = held.advance;
    for (const std::pair<int, int>& point : decoded.points)
        outline.xMin = std::min(outline.xMin, point.first);
    for (const DecodedGlyph::Component& component : decoded.components) {
        const HeldOutline part = heldOutline(font, static_cast<uint16_t>(component.glyph), depth + 1);
        if (!part.ok)
            return {};
        outline.xMin = std::min(outline.xMin, part.xMin + component.arg1);
    }
    outline.ok = true;
    return outline;
}

/// How many composite glyphs `font` holds, each component's flags checked:
/// none may lend the composite its metrics (USE_MY_METRICS).
size_t checkedComposites(const std::string& name, const XLDownloadedFont& font) {
    constexpr WORD kUseMyMetrics = 0x0200;
    std::vector<const std::vector<uint8_t>*> sent;
    for (const auto& [code, data] : font.chars)
        sent.push_back(&data);
    for (const std::vector<uint8_t>& data : font.defaults)
        sent.push_back(&data);
    size_t composites = 0;
    for (const std::vector<uint8_t>* data : sent) {
        const XLTrueTypeChar character = parseTrueTypeChar(*data);
        const DecodedGlyph glyph = decodeGlyph(character.outline);
        if (!character.ok || !glyph.ok || glyph.contours >= 0)
            continue;
        ++composites;
        for (const DecodedGlyph::Component& component : glyph.components)
            EXPECT_EQ(component.flags & kUseMyMetrics, 0)
                << name << ": glyph " << character.glyph << ", component " << component.glyph;
    }
    return composites;
}

// Accented letters are composite glyphs. The printer finds their components
// by glyph index among the characters sent, and puts a glyph's origin at
// the phantom point its written metrics give: the ink starts where FreeType
// puts it for the same glyph of the same file. A class 1 or 2 character
// carries its glyph's bearing and advance; a component flagged to lend the
// composite its metrics (USE_MY_METRICS) would send a reading by the
// TrueType rule to that component's in the font's hmtx, which a downloaded
// font does not hold, and such a reading stands the letter left by its
// side bearing: no composite the printer gets carries the flag.
TEST_F(HostXLPlay, AccentedLettersArePlacedByTheirDownloadedMetricsAsFreeTypePlacesThem) {
    const PlayedJob played = play("document \"Accents\"\npaper Letter\npage\n"
                               "text 300 1000 \"uüu\" font \"DejaVu Serif\" size 138\n"
                               "text 300 1400 \"éÁ\" font \"DejaVu Serif\" size 138\n"
                               "text 300 1800 \"κк\" font \"DejaVu Sans Mono\" size 138\n"
                               "text 600 2400 \"eé\" font \"DejaVu Serif\" size 239\n"
                               "text 600 4400 \"uüÁ\" font \"DejaVu Serif\" size 200\n"
                               "text 600 5800 \"eéuüÁ\" font \"DejaVu Serif\" size 100 bold italic\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const XLReadResult read = readXL(xlPart(played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    const XLFontTable table = readFontTable(read.ops);
    ASSERT_EQ(table.fault, "");
    size_t composites = 0;
    for (const auto& [name, font] : table.fonts)
        composites += checkedComposites(name, font);
    EXPECT_GE(composites, 8u);  // é, ü and Á upright and bold italic, κ and к
    struct Case {
        const char* family;
        char16_t character;
        bool composite;
    };
    const Case cases[] = {
        {"DejaVu Serif", u'u', false},    {"DejaVu Serif", u'ü', true},     {"DejaVu Serif", u'é', true},
        {"DejaVu Serif", u'Á', true},     {"DejaVu Sans Mono", u'κ', true}, {"DejaVu Sans Mono", u'к', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " U+" + std::to_string(unsigned(c.character)));
        const std::vector<BYTE> file = readFile(fontDirectory() + "/" + fontFileName(c.family, false));
        FreeTypeFace judge(file);
        ASSERT_NE(judge.face(), nullptr);
        ASSERT_TRUE(judge.selectCharmap(3, 1));
        const FT_UInt glyph = FT_Get_Char_Index(judge.face(), c.character);
        const std::string name = std::string("TT") + c.family;
        const auto font = std::find_if(table.fonts.begin(), table.fonts.end(), [&](const auto& held) {
            return held.first.ends_with(name) && heldGlyph(held.second, static_cast<uint16_t>(glyph)).ok;
        });
        ASSERT_NE(font, table.fonts.end());
        const HeldOutline outline = heldOutline(font->second, static_cast<uint16_t>(glyph));
        ASSERT_TRUE(outline.ok) << "a component the printer does not hold";

        ASSERT_EQ(FT_Load_Glyph(judge.face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
        const FT_GlyphSlot slot = judge.face()->glyph;
        ASSERT_EQ(slot->format == FT_GLYPH_FORMAT_COMPOSITE, c.composite);
        for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
            FT_Int index = 0, arg1 = 0, arg2 = 0;
            FT_UInt flags = 0;
            FT_Matrix transform{};
            ASSERT_EQ(FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &transform), 0);
            if (!(flags & FT_SUBGLYPH_FLAG_USE_MY_METRICS))
                continue;
            const HeldOutline lender = heldOutline(font->second, static_cast<uint16_t>(index));
            EXPECT_EQ(lender.origin + arg1, outline.origin) << "component " << index;
            EXPECT_EQ(lender.advance, outline.advance) << "component " << index;
        }
        ASSERT_EQ(FT_Load_Glyph(judge.face(), glyph, FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(outline.xMin - outline.origin, slot->metrics.horiBearingX);
        EXPECT_EQ(outline.advance, slot->metrics.horiAdvance);
    }
}

// `media 17` names heavy paper: the printer hears it in the job header and
// when the first page starts, so that it fuses the sheets as heavy ones.
TEST_F(HostXLPlay, AHeavyPaperJobNamesItsMediaTypeInTheHeaderAndAtBeginPage) {
    const PlayedJob played = play("document \"Heavy\"\nmedia 17\npage 2\nrect 600 600 900 900 grey 0\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL SET MEDIATYPE=HEAVY\r\n"), std::string::npos) << played.bytes.substr(0, 600);
    const XLReadResult read = readXL(xlPart(played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    const auto begin =
        std::find_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kBeginPage; });
    ASSERT_NE(begin, read.ops.end());
    const auto type = std::find_if(begin->attributes.begin(), begin->attributes.end(),
                                   [](const XLAttr& attribute) { return attribute.id == xlattr::kMediaType; });
    ASSERT_NE(type, begin->attributes.end()) << "BeginPage carries no MediaType";
    std::string name;
    for (const double element : type->value.elements)
        name += static_cast<char>(element);
    EXPECT_EQ(name, "Heavy");
}

TEST_F(HostXLPlay, AFailingSpoolerFailsThePlay) {
    const std::vector<WritePrinterLimit> limits = {{true, 0xFFFFFFFF, false}, {false, 100, false}};
    for (const WritePrinterLimit& limit : limits) {
        SCOPED_TRACE(limit.fails ? "refusing" : "taking 100 bytes");
        limitWritePrinter(limit);
        const PlayedJob played = play(sampleScript());
        limitWritePrinter({});
        EXPECT_NE(played.exitCode, 0) << played.errors;
    }
}

/// The bytes from the PCL XL stream header to the end of the job.
std::string fromStreamHeader(const std::string& bytes) {
    const size_t header = bytes.find(") ZQ-PCL XL;");
    return header == std::string::npos ? std::string() : bytes.substr(header);
}

// The PCL XL printer prints through the kernel-mode library; the user-mode
// library, installed on a second printer with the same data file, prints
// the same stream.
TEST_F(HostXLPlay, TheKernelModeLibraryPrintsTheUserModeLibrarysStreamAndFreesAllItsMemory) {
    std::string debugText;
    win32k::captureDebugPrint([&](std::string_view text) { debugText += text; });
    const PlayedJob kernel = play(sampleScript());
    win32k::captureDebugPrint({});
    ASSERT_EQ(kernel.exitCode, 0) << kernel.errors;
    EXPECT_EQ(occurrences(debugText, "MallocDebugReport"), 1u) << debugText;
    EXPECT_EQ(occurrences(debugText, "\tMemory currently allocated:                  0\n"), 1u) << debugText;
    EXPECT_EQ(debugText.find("--Leak"), std::string::npos) << debugText;
    EXPECT_EQ(debugText.find("Watchdog Altered"), std::string::npos) << debugText;
    EXPECT_EQ(debugText.find("released twice"), std::string::npos) << debugText;

    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(userModeXLRequest(), out, errors), 0) << errors.str();
    const PlayedJob user = playOnPrinter(fRoot.path(), sampleScript(), kUserModeXL);
    ASSERT_EQ(user.exitCode, 0) << user.errors;
    const std::string stream = fromStreamHeader(kernel.bytes);
    ASSERT_FALSE(stream.empty());
    EXPECT_TRUE(stream == fromStreamHeader(user.bytes)) << "the streams differ";
}

/// The job file with the time of its JobAcct4 line masked.
std::string withoutJobTime(std::string bytes) {
    const size_t at = bytes.find("JobAcct4=");
    if (at != std::string::npos)
        bytes.replace(at, bytes.find('"', at) - at, "JobAcct4=");
    return bytes;
}

// The two graphics libraries print the same PCL XL for a layout that scales
// the pages when the drawings go as commands. Drawn in bands, a scaled
// layout differs by design (the engine scales pdgr5's bands, which answers
// its per-band query; pdgr6 has no such entry and scales them itself): the
// README says where. Every job here renders alike: the user-interface
// library, loaded once in this process, learns the rendering of the first.
TEST_F(HostXLPlay, BothLibrariesPrintTheSameStreamForScaledLayoutsAsCommands) {
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(userModeXLRequest(), out, errors), 0) << errors.str();
    // The sample job on Letter, its layout before its first page.
    std::string sample = sampleScript();
    const size_t paper = sample.find("\npaper A4\n");
    ASSERT_NE(paper, std::string::npos);
    sample.replace(paper, 10, "\npaper Letter\n");
    const size_t firstPage = sample.find("\npage\n");
    ASSERT_NE(firstPage, std::string::npos);
    for (const char* layout : {"nup 4\nrender vector", "booklet\nrender vector", "scale 50\nrender vector"}) {
        SCOPED_TRACE(layout);
        std::string script = sample;
        script.insert(firstPage + 1, std::string(layout) + "\n");
        const PlayedJob kernel = play(script);
        ASSERT_EQ(kernel.exitCode, 0) << kernel.errors;
        const PlayedJob user = playOnPrinter(fRoot.path(), script, kUserModeXL);
        ASSERT_EQ(user.exitCode, 0) << user.errors;
        const std::string kernelJob = withoutJobTime(kernel.bytes);
        const std::string userJob = withoutJobTime(user.bytes);
        const auto differ = std::mismatch(kernelJob.begin(), kernelJob.end(), userJob.begin(), userJob.end());
        const size_t at = static_cast<size_t>(differ.first - kernelJob.begin());
        EXPECT_TRUE(kernelJob == userJob) << "the jobs differ from byte " << at << " of " << kernelJob.size() << " and "
                                          << userJob.size() << ": \"" << kernelJob.substr(at > 40 ? at - 40 : 0, 80)
                                          << "\" against \"" << userJob.substr(at > 40 ? at - 40 : 0, 80) << "\"";
    }
}

/// The operators of each page, from its BeginPage to its EndPage.
std::vector<std::vector<XLOp>> xlPagesOf(const XLReadResult& read) {
    std::vector<std::vector<XLOp>> pages;
    bool inPage = false;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kBeginPage) {
            pages.emplace_back();
            inPage = true;
        }
        if (inPage)
            pages.back().push_back(op);
        if (op.code == xlop::kEndPage)
            inPage = false;
    }
    return pages;
}

/// The bounding boxes of a page's rectangles, in the order drawn.
std::vector<std::vector<double>> rectanglesOf(const std::vector<XLOp>& page) {
    std::vector<std::vector<double>> boxes;
    for (const XLOp& op : page) {
        if (op.code == xlop::kRectanglePath && !op.attributes.empty())
            boxes.push_back(op.attributes[0].value.elements);
    }
    return boxes;
}

/// The number of rectangles on each page.
std::vector<size_t> rectangleCounts(const XLReadResult& read) {
    std::vector<size_t> counts;
    for (const std::vector<XLOp>& page : xlPagesOf(read))
        counts.push_back(rectanglesOf(page).size());
    return counts;
}

/// A job played on the PCL XL printer with the kernel-mode library's debug
/// output, its heap report among it, captured.
struct ReportedPlay {
    PlayedJob played;
    std::string debugText;
};

/// The folder the spooling filters keep their page files in.
std::filesystem::path spoolDirectory(const std::filesystem::path& root) {
    return root / "SystemRoot" / "System32" / "Spool" / "Printers";
}

class HostXLSpooledPlay : public HostXLPlay {
protected:
    ReportedPlay playReported(const std::string& script) {
        ReportedPlay result;
        win32k::captureDebugPrint([&](std::string_view text) { result.debugText += text; });
        result.played = play(script);
        win32k::captureDebugPrint({});
        return result;
    }

    /// What is left in the spool directory.
    std::vector<std::string> spoolFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(spoolDirectory(fRoot.path()), error))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

void expectEmptyHeap(const std::string& debugText) {
    EXPECT_EQ(occurrences(debugText, "MallocDebugReport"), 1u) << debugText;
    EXPECT_EQ(occurrences(debugText, "\tMemory currently allocated:                  0\n"), 1u) << debugText;
    EXPECT_EQ(debugText.find("--Leak"), std::string::npos) << debugText;
    EXPECT_EQ(debugText.find("released twice"), std::string::npos) << debugText;
}

// A fresh install has the spooler's directory, where the spooling filters
// keep their page files; each page is a bar and one mark per page number.
TEST_F(HostXLSpooledPlay, TheReversedJobPrintsThreeCopiesOfEachPageLastToFirstAndFreesAllItsMemory) {
    EXPECT_TRUE(std::filesystem::is_directory(spoolDirectory(fRoot.path())));
    const ReportedPlay reported = playReported(shippedJob("reverse.job"));
    ASSERT_EQ(reported.played.exitCode, 0) << reported.played.errors;
    const XLReadResult read = readXL(xlPart(reported.played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_EQ(checkNesting(read.ops), "");
    EXPECT_EQ(rectangleCounts(read), (std::vector<size_t>{6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2}));
    expectEmptyHeap(reported.debugText);
    EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
}

/// A page a sheet side places: the page origin and scale it is drawn under
/// and its rectangles.
struct XLPlacedPage {
    double originX = 0;
    double scale = 0;
    size_t rectangles = 0;
};

/// The pages of a sheet side that draw, each from its SetPageOrigin on.
std::vector<XLPlacedPage> placedPages(const std::vector<XLOp>& side) {
    std::vector<XLPlacedPage> placed;
    for (const XLOp& op : side) {
        if (op.code == xlop::kSetPageOrigin)
            placed.push_back({attrValue(op, xlattr::kPageOrigin), 0, 0});
        else if (op.code == xlop::kSetPageScale && !placed.empty())
            placed.back().scale = attrValue(op, xlattr::kPageScale);
        else if (op.code == xlop::kRectanglePath && !placed.empty())
            ++placed.back().rectangles;
    }
    std::erase_if(placed, [](const XLPlacedPage& page) { return page.rectangles == 0; });
    return placed;
}

// Eight pages two to a side in folding order: 8 | 1, 2 | 7, 6 | 3, 4 | 5,
// the left one first, both at one scale, the right one further right than
// a scaled Letter page is wide.
TEST_F(HostXLSpooledPlay, TheBookletJobPrintsFourSheetSidesInFoldingOrderAndFreesAllItsMemory) {
    const ReportedPlay reported = playReported(shippedJob("booklet.job"));
    ASSERT_EQ(reported.played.exitCode, 0) << reported.played.errors;
    const XLReadResult read = readXL(xlPart(reported.played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_EQ(checkNesting(read.ops), "");
    const std::vector<std::vector<XLOp>> sides = xlPagesOf(read);
    ASSERT_EQ(sides.size(), 4u);
    const size_t expected[4][2] = {{8, 1}, {2, 7}, {6, 3}, {4, 5}};
    for (size_t side = 0; side < sides.size(); ++side) {
        SCOPED_TRACE(side);
        const std::vector<XLPlacedPage> pages = placedPages(sides[side]);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].rectangles, 1 + expected[side][0]);
        EXPECT_EQ(pages[1].rectangles, 1 + expected[side][1]);
        EXPECT_EQ(pages[0].scale, pages[1].scale);
        EXPECT_GT(pages[0].scale, 0.5);
        EXPECT_LT(pages[0].scale, 1);
        EXPECT_GT(pages[1].originX - pages[0].originX, 5100 * pages[0].scale);
    }
    expectEmptyHeap(reported.debugText);
    EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
}

// Only the first pass is read: the pages of one side of each sheet, the
// blank that evens the sheets first, then pages 4 and 2.
TEST_F(HostXLSpooledPlay, TheManualDuplexJobsFirstPassPrintsEveryOtherPageAndFreesAllItsMemory) {
    const ReportedPlay reported = playReported(shippedJob("duplex.job"));
    ASSERT_EQ(reported.played.exitCode, 0) << reported.played.errors;
    const std::string& bytes = reported.played.bytes;
    const size_t header = bytes.find(") ZQ-PCL XL;");
    ASSERT_NE(header, std::string::npos);
    const size_t end = std::min(bytes.find("\x1B%-12345X", header), bytes.size());
    const XLReadResult read = readXL(std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + header, end - header));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    const std::vector<size_t> counts = rectangleCounts(read);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(std::vector<size_t>(counts.begin(), counts.begin() + 3), (std::vector<size_t>{0, 5, 3}));
    expectEmptyHeap(reported.debugText);
    EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
}

TEST_F(HostXLSpooledPlay, TheSampleJobFreesAllItsMemory) {
    const ReportedPlay reported = playReported(sampleScript());
    ASSERT_EQ(reported.played.exitCode, 0) << reported.played.errors;
    expectEmptyHeap(reported.debugText);
}

/// Four pages sharing a sheet, each one image of `side` x `side` grey
/// noise that no compression shrinks, written beside the job as
/// "noise.pgm".
std::string fourUpNoise(const std::filesystem::path& directory, int side) {
    std::ofstream image(directory / "noise.pgm", std::ios::binary);
    image << "P5\n" << side << ' ' << side << "\n255\n";
    uint32_t state = 12345;
    for (int i = 0; i < side * side; ++i) {
        state = state * 1103515245u + 12345u;
        image.put(static_cast<char>(state >> 24));
    }
    std::string script = "document \"Noise\"\nnup 4\n";
    for (int page = 0; page < 4; ++page)
        script += "page\nimage 0 0 " + std::to_string(side) + ' ' + std::to_string(side) + " \"noise.pgm\"\n";
    return script;
}

// A sheet of four noise images runs to megabytes, so the writer holds it
// in a spool file until the sheet ends; on this library the file was a
// mapped view that grew with it. The sheet prints whole, as the user-mode
// library's printer with the same writer prints it, and leaves no file.
// The images go at the printer's dots on the sheet, about half their own
// resolution each way.
TEST_F(HostXLSpooledPlay, AFourUpSheetOfNoiseImagesHeldOnDiskPrintsWholeAndLeavesNothing) {
    const std::string script = fourUpNoise(fRoot.path(), 3600);
    const ReportedPlay reported = playReported(script);
    ASSERT_EQ(reported.played.exitCode, 0) << reported.played.errors;
    const std::vector<uint8_t> xl = xlPart(reported.played.bytes);
    EXPECT_GT(xl.size(), size_t{1} << 20) << "past the megabyte a sheet keeps in memory";
    const XLReadResult read = readXL(xl);
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_EQ(checkNesting(read.ops), "");
    EXPECT_EQ(std::count_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kEndPage; }),
              1)
        << "one sheet";
    expectEmptyHeap(reported.debugText);
    EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(userModeXLRequest(), out, errors), 0) << errors.str();
    const PlayedJob userMode = playOnPrinter(fRoot.path(), script, kUserModeXL);
    ASSERT_EQ(userMode.exitCode, 0) << userMode.errors;
    EXPECT_TRUE(xlPart(userMode.bytes) == xl);
    EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
}

/// The sample job with its pages reversed: the first page's drawing, its
/// photo among it, outgrows the slack a new page file starts with.
std::string reversedSample() {
    std::string script = sampleScript();
    const std::string copies = "copies 1\n";
    script.insert(script.find(copies) + copies.size(), "reverse\n");
    return script;
}

// A full disk while a reversed job spools: the page file that finds no
// room, when it is made or while a page is written into it, refuses the
// job with the disk's error; the job ends, no signal kills the host, no
// page file is left behind and the heap is empty.
TEST_F(HostXLSpooledPlay, AFullDiskAtAnyPageFileRefusesTheJobAndLeavesNoPageFile) {
    struct Case {
        const char* what;
        std::string script;
        size_t pageFile;   // the page file, counted from 1, that finds the disk full
        ULONG refusedFrom; // the smallest size refused
    };
    const std::vector<Case> cases = {{"reverse.job, first page file", shippedJob("reverse.job"), 1, 0},
                                     {"reverse.job, middle page file", shippedJob("reverse.job"), 3, 0},
                                     {"reverse.job, last page file", shippedJob("reverse.job"), 5, 0},
                                     {"reversed sample, growing first page file", reversedSample(), 1, 4097},
                                     {"reversed sample, first page file full in its photo", reversedSample(), 1, 16385}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> pageFiles;
        bool refused = false;
        win32k::refuseModuleGrowth([&](std::string_view path, ULONG size) {
            if (!path.ends_with(".rpg"))
                return false;
            if (std::find(pageFiles.begin(), pageFiles.end(), path) == pageFiles.end())
                pageFiles.emplace_back(path);
            refused = refused || (pageFiles.size() == c.pageFile && pageFiles.back() == path && size >= c.refusedFrom);
            return refused;
        });
        const ReportedPlay reported = playReported(c.script);
        win32k::refuseModuleGrowth({});
        EXPECT_TRUE(refused);
        EXPECT_EQ(pageFiles.size(), c.pageFile);
        EXPECT_NE(reported.played.exitCode, 0);
        EXPECT_NE(reported.played.errors.find("(error 112: "), std::string::npos) << reported.played.errors;
        EXPECT_EQ(reported.played.errors.find("1906"), std::string::npos) << reported.played.errors;
        EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
        expectEmptyHeap(reported.debugText);
    }
}

/// `script` with `lines` put before its first page.
std::string withSettings(std::string script, const std::string& lines) {
    script.insert(script.find("\npage") + 1, lines);
    return script;
}

// A full disk while a spooling filter writes its page files, or while their
// pages are replayed at the document's end (the later stages write what they
// change back into the files): the job fails where the disk filled, with
// the status that says so, and every file the job made is gone. A replay
// that changes nothing only reads its files, so a full disk then leaves the
// job whole. This printer repeats pages itself, so no job spools copies
// here.
TEST_F(HostXLSpooledPlay, AFullDiskWhileAFilterSpoolsOrReplaysFailsTheJobAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::string script;
        const char* extension;  // the page files that find the disk full
        bool replaying;         // or spooling, from the second page file on
        bool writes = true;     // the files grow then
    };
    const std::string manualBooklet = withSettings(shippedJob("booklet.job"), "duplex long manual\n");
    const std::vector<Case> cases = {{"reverse, spooling", shippedJob("reverse.job"), ".rpg", false},
                                     {"reverse, replaying", shippedJob("reverse.job"), ".rpg", true},
                                     {"manual duplex, spooling", shippedJob("duplex.job"), ".dpg", false},
                                     {"manual duplex, replaying", shippedJob("duplex.job"), ".dpg", true, false},
                                     {"booklet, spooling", shippedJob("booklet.job"), ".pg", false},
                                     {"booklet, replaying", shippedJob("booklet.job"), ".pg", true},
                                     {"manual-duplex booklet, replaying its pages", manualBooklet, ".pg", true},
                                     {"manual-duplex booklet, replaying its sheets", manualBooklet, ".dpg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream messages;
        std::set<std::string> pageFiles;
        bool refused = false;
        win32k::refuseModuleGrowth([&](std::string_view path, ULONG) {
            if (!path.ends_with(c.extension))
                return false;
            pageFiles.emplace(path);
            const bool replaying = lastPageSent(messages.str());
            refused = refused || (c.replaying ? replaying : !replaying && pageFiles.size() > 1);
            return refused;
        });
        ReportedPlay reported;
        win32k::captureDebugPrint([&](std::string_view text) { reported.debugText += text; });
        reported.played = playOnPrinter(fRoot.path(), c.script, "Office Laser XL", messages);
        win32k::captureDebugPrint({});
        win32k::refuseModuleGrowth({});
        EXPECT_EQ(refused, c.writes);
        if (c.writes) {
            EXPECT_NE(reported.played.exitCode, 0);
            const std::string failed = c.replaying ? "refused DrvEndDoc (error 112: " : "refused page 2 (error 112: ";
            EXPECT_NE(reported.played.errors.find(failed), std::string::npos) << reported.played.errors;
        } else {
            EXPECT_EQ(reported.played.exitCode, 0) << reported.played.errors;
        }
        EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
        expectEmptyHeap(reported.debugText);
    }
}

/// Dots of a page, counted from its printable corner.
constexpr int kDotInk = 128;  // a painted pixel darker than this is a dot
using Dots = std::vector<std::pair<int, int>>;

/// The smallest box that holds every dot, its right and bottom dots
/// included; all 0 for no dots.
struct DotBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

DotBox dotBoxOf(const Dots& dots) {
    if (dots.empty())
        return {};
    DotBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const auto& [x, y] : dots) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

/// A window of a page holding dots, one byte a pixel: the box of the dots
/// given, widened by `margin` on every side.
class DotWindow {
public:
    DotWindow(const Dots& dots, int margin) {
        const DotBox box = dotBoxOf(dots);
        fLeft = box.left - margin;
        fTop = box.top - margin;
        fWidth = box.right + margin + 1 - fLeft;
        fHeight = box.bottom + margin + 1 - fTop;
        fDots.assign(static_cast<size_t>(fWidth) * static_cast<size_t>(fHeight), 0);
    }

    void set(const Dots& dots) {
        for (const auto& [x, y] : dots) {
            if (inside(x, y))
                fDots[index(x, y)] = 1;
        }
    }
    /// Whether a dot lies within `reach` pixels of (x, y), either way.
    bool near(int x, int y, int reach) const {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                if (inside(x + dx, y + dy) && fDots[index(x + dx, y + dy)])
                    return true;
            }
        }
        return false;
    }

private:
    bool inside(int x, int y) const { return x >= fLeft && y >= fTop && x < fLeft + fWidth && y < fTop + fHeight; }
    size_t index(int x, int y) const {
        return static_cast<size_t>(y - fTop) * static_cast<size_t>(fWidth) + static_cast<size_t>(x - fLeft);
    }

    int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
    std::vector<uint8_t> fDots;
};

/// The share of `dots` that have a dot of `window` within one pixel; 0 for
/// no dots.
double shareNear(const Dots& dots, const DotWindow& window) {
    const auto near = std::count_if(dots.begin(), dots.end(), [&](const std::pair<int, int>& dot) {
        return window.near(dot.first, dot.second, 1);
    });
    return dots.empty() ? 0 : static_cast<double>(near) / static_cast<double>(dots.size());
}

/// Each page of `ops` as the test-side page painter prints it on Letter:
/// its dots counted from the printable corner `area`. The painter's fault
/// and each code a bitmap font lacks (which prints the font's default
/// character, as a printer does) go to `findings`.
std::vector<Dots> printedDots(const std::vector<XLOp>& ops, const PrintableArea& area, std::string& findings) {
    const XLPaintedPages painted = paintXLPages(ops);
    findings += painted.fault;
    for (const std::string& code : painted.bitmapDefaults)
        findings += "a bitmap font lacks " + code + "\n";
    std::vector<Dots> pages;
    const auto isDot = [](BYTE level) { return level < kDotInk; };
    for (const GreyPage& page : painted.pages) {
        Dots& dots = pages.emplace_back();
        // Counted first: a page of large text holds millions of dots, and
        // a list grown a dot at a time copies them over and over.
        dots.reserve(static_cast<size_t>(std::count_if(page.pixels.begin(), page.pixels.end(), isDot)));
        for (int y = 0; y < page.height; ++y) {
            const BYTE* row = &page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width)];
            for (int x = 0; x < page.width; ++x) {
                if (isDot(row[x]))
                    dots.emplace_back(x - static_cast<int>(area.left), y - static_cast<int>(area.top));
            }
        }
    }
    return pages;
}

/// The codes the Text operators of `ops` name, and per page how far their
/// spacing moves the cursor along x and y.
struct TextRuns {
    size_t codes = 0;
    std::vector<std::pair<double, double>> travel;
};

TextRuns textRunsOf(const std::vector<XLOp>& ops) {
    TextRuns runs;
    for (const XLOp& op : ops) {
        if (op.code == xlop::kBeginPage)
            runs.travel.emplace_back(0, 0);
        if (op.code != xlop::kText || runs.travel.empty())
            continue;
        runs.codes += attrArray(op, xlattr::kTextData).size();
        for (const double step : attrArray(op, xlattr::kXSpacingData))
            runs.travel.back().first += step;
        for (const double step : attrArray(op, xlattr::kYSpacingData))
            runs.travel.back().second += step;
    }
    return runs;
}

/// The printable area of the installed PCL XL printer on Letter, portrait.
PrintableArea xlLetterArea() {
    std::string fault;
    const std::optional<PrintableArea> area = probedArea("Office Laser XL", "Letter", "portrait", fault);
    EXPECT_TRUE(area.has_value()) << fault;
    return area.value_or(PrintableArea{});
}

/// The engine's drawing of each page of `script` (`host render` at 600
/// dpi, 1 bit a pixel, black dots set) as dots.
std::vector<Dots> engineDots(const std::filesystem::path& directory, const std::string& script) {
    const std::filesystem::path scriptPath = directory / "engine.job";
    std::ofstream(scriptPath, std::ios::binary) << script;
    RenderRequest request;
    request.scriptPath = scriptPath.string();
    request.directory = (directory / "engine").string();
    std::filesystem::create_directories(request.directory);
    std::ostringstream out, errors;
    EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
    std::vector<Dots> pages;
    std::istringstream files(out.str());
    for (std::string path; std::getline(files, path);) {
        std::ifstream file(path, std::ios::binary);
        std::string magic;
        int width = 0, height = 0;
        file >> magic >> width >> height;
        file.get();
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        std::vector<char> row(rowBytes);
        Dots& dots = pages.emplace_back();
        for (int y = 0; y < height && magic == "P4" && file.read(row.data(), static_cast<std::streamsize>(rowBytes));
             ++y) {
            for (size_t at = 0; at < rowBytes; ++at) {
                for (int bit = 0; row[at] != 0 && bit < 8; ++bit) {
                    if (row[at] & (0x80 >> bit))
                        dots.emplace_back(static_cast<int>(at * 8) + bit, y);
                }
            }
        }
    }
    return pages;
}

// Large turned text is downloaded as bitmaps, the largest too large for one
// character: the shipped watermark job's "DRAFT", and the word at sizes
// around and far above the largest that fits one character, each on a page
// of its own. Every code the text names has a character of its own, and
// each page prints, the mark and the page's own text alike, where the
// engine draws it.
TEST_F(HostXLPlay, LargeTurnedTextPrintsWholeWhereTheEngineDrawsIt) {
    const std::string watermark = shippedJob("watermark.job");
    std::string sizes = "document \"Sizes\"\npaper Letter\n";
    for (const int points : {96, 108, 120, 200})
        sizes += "page\ntext 600 5200 \"DRAFT\" font \"DejaVu Sans\" size " + std::to_string(points) +
                 " bold angle 45\n";
    const struct {
        const char* name;
        std::string job;
        size_t pages;
    } cases[] = {{"watermark.job", watermark, 3}, {"sizes", sizes, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayedJob played = play(c.job);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        const XLReadResult read = readXL(xlPart(played.bytes));
        ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
        EXPECT_EQ(readFontTable(read.ops).fault, "");
        const std::vector<Dots> engine = engineDots(fRoot.path(), c.job);
        ASSERT_EQ(engine.size(), c.pages);
        EXPECT_GT(textRunsOf(read.ops).codes, 0u);
        std::string findings;
        const std::vector<Dots> printed = printedDots(read.ops, xlLetterArea(), findings);
        EXPECT_EQ(findings, "") << "every code has a character of its own";
        ASSERT_EQ(printed.size(), c.pages);
        for (size_t page = 0; page < c.pages; ++page) {
            SCOPED_TRACE(page + 1);
            const Dots& drawn = engine[page];
            ASSERT_FALSE(drawn.empty());
            DotWindow drawnWindow(drawn, 1), printedWindow(drawn, 1);
            drawnWindow.set(drawn);
            printedWindow.set(printed[page]);
            EXPECT_GE(shareNear(drawn, printedWindow), 0.99) << "of the engine's dots printed";
            EXPECT_GE(shareNear(printed[page], drawnWindow), 0.99) << "of the printed dots drawn";
        }
    }
}

// A person makes a watermark "Draft" at 45 degrees on the Effects page of
// the PCL XL printer; the job printed with the settings the sheet hands
// back names a character of its own for every code of the mark, and the
// mark's dots run from its first letter to its last along the turned line.
TEST_F(HostXLPlay, AWatermarkMadeOnTheEffectsPagePrintsWholeOnEveryPage) {
    std::ostringstream out, errors;
    const std::optional<SheetActions> actions =
        readSheetActions(std::string(kSheetsDir) + "/draft-two-watermark.sheet", errors);
    ASSERT_TRUE(actions.has_value()) << errors.str();
    const std::filesystem::path sheets = fRoot.path() / "sheets";
    ASSERT_EQ(writePropertyPictures("Office Laser XL", sheets.string(), "document", *actions, out, errors), 0)
        << errors.str();
    const PlayedJob played = playOnPrinter(fRoot.path(), "document \"a\"\npage 2\nline 0 0 1200 0 width 4\n",
                                           "Office Laser XL", JobDevmodeSource{(sheets / "devmode.bin").string()});
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const XLReadResult read = readXL(xlPart(played.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_EQ(readFontTable(read.ops).fault, "");
    const TextRuns runs = textRunsOf(read.ops);
    EXPECT_GE(runs.codes, 2 * std::string("Draft").size()) << "the mark's letters on each page";
    std::string findings;
    const std::vector<Dots> printed = printedDots(read.ops, xlLetterArea(), findings);
    EXPECT_EQ(findings, "") << "every code has a character of its own";
    ASSERT_EQ(printed.size(), 2u);
    ASSERT_EQ(runs.travel.size(), 2u);
    for (size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page + 1);
        // The job's own line runs along the top of the page; the mark is
        // what prints below it.
        constexpr int kLineBand = 8;
        Dots mark;
        std::copy_if(printed[page].begin(), printed[page].end(), std::back_inserter(mark),
                     [](const std::pair<int, int>& dot) { return dot.second > kLineBand; });
        const DotBox box = dotBoxOf(mark);
        const auto [travelX, travelY] = runs.travel[page];
        EXPECT_GT(travelX, 0);
        EXPECT_LT(travelY, 0) << "turned up the page";
        EXPECT_GE(box.right - box.left, travelX);
        EXPECT_GE(box.bottom - box.top, -travelY);
    }
}

}  // namespace

