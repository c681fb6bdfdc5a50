// Text on the PCL XL printer as `host install` sets it up, played through
// `host play` and read back the way a printer applies it: the selected
// font's size, scale, shear and angle, the page scale in force, and the
// glyph each Text names (an outline's box in font units, or a bitmap's
// extent at the font's resolution). What the printer would draw is measured
// against the engine's own drawing of the script (`host render`).
#include "host/render.h"

#include "platform/win32/local_time.h"
#include "tests/fonts/freetype_face.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/pclxl/xl_font_reader.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kXLSheetDpi = 600;  // the engine's drawing and the sheet alike
constexpr int kXLTextInk = 128;

/// A Text operator with the state the printer draws it in.
struct PrintedText {
    std::string font;
    double size = 0;
    double scaleX = 1, scaleY = 1;
    double shearX = 0;
    double angle = 0;      // degrees
    double pageScale = 1;  // of the page transform in force
    double unitsPerMeasure = 0;
    std::vector<uint16_t> codes;
};

std::vector<PrintedText> printedTexts(const std::vector<XLOp>& ops) {
    std::vector<PrintedText> texts;
    PrintedText state;
    // An xy attribute's two values; (1, 1) when absent.
    const auto pair = [](const XLOp& op, uint8_t id) {
        const std::vector<double> values = attrArray(op, id);
        return values.size() == 2 ? values : std::vector<double>{1, 1};
    };
    for (const XLOp& op : ops) {
        switch (op.code) {
        case xlop::kBeginSession:
            state.unitsPerMeasure = pair(op, xlattr::kUnitsPerMeasure)[0];
            break;
        case xlop::kBeginPage:
        case xlop::kSetPageDefaultCTM:
            state.pageScale = 1;
            break;
        case xlop::kSetPageScale:
            state.pageScale *= pair(op, xlattr::kPageScale)[1];
            break;
        case xlop::kSetCharScale:
            state.scaleX = pair(op, xlattr::kCharScale)[0];
            state.scaleY = pair(op, xlattr::kCharScale)[1];
            break;
        case xlop::kSetCharShear:
            state.shearX = attrArray(op, xlattr::kCharShear).empty() ? 0 : attrArray(op, xlattr::kCharShear)[0];
            break;
        case xlop::kSetCharAngle:
            state.angle = attrValue(op, xlattr::kCharAngle);
            break;
        case xlop::kSetFont:
            state.font = attrText(op, xlattr::kFontName);
            state.size = attrValue(op, xlattr::kCharSize);
            break;
        case xlop::kText:
            texts.push_back(state);
            for (double code : attrArray(op, xlattr::kTextData))
                texts.back().codes.push_back(static_cast<uint16_t>(code));
            break;
        default:
            break;
        }
    }
    return texts;
}

int16_t bigEndian16(const std::vector<uint8_t>& data, size_t at) {
    return static_cast<int16_t>(data[at] << 8 | data[at + 1]);
}

/// The extent on the sheet, in sheet pixels, of the one glyph a Text
/// prints, as the printer sizes it: a bitmap's pixels at the font's
/// resolution (its "BR" segment), an outline's box at the character size
/// over the face's units per em, each through the character scale, shear
/// and angle and the page scale; 0 by 0 when the glyph is not there.
struct Extent {
    double width = 0;
    double height = 0;
};

Extent printedExtent(const PrintedText& text, const XLFontTable& table, double unitsPerEm) {
    const auto font = table.fonts.find(text.font);
    if (font == table.fonts.end() || text.codes.size() != 1 || text.unitsPerMeasure <= 0)
        return {};
    const auto glyph = font->second.chars.find(text.codes[0]);
    if (glyph == font->second.chars.end() || glyph->second.size() < 10)
        return {};
    const std::vector<uint8_t>& data = glyph->second;
    const double userUnit = text.pageScale * kXLSheetDpi / text.unitsPerMeasure;
    if (data[0] == 0 && data[1] == 0) {  // a bitmap, drawn neither scaled, sheared nor turned
        const XLFontHeader header = parseFontHeader(font->second.header);
        for (const XLFontSegment& segment : header.segments) {
            if (segment.tag != "BR" || segment.data.size() != 4)
                continue;
            const double dotsX = text.unitsPerMeasure / bigEndian16(segment.data, 0);
            const double dotsY = text.unitsPerMeasure / bigEndian16(segment.data, 2);
            return {bigEndian16(data, 6) * dotsX * userUnit, bigEndian16(data, 8) * dotsY * userUnit};
        }
        return {};
    }
    if (data.size() < 20 || data[0] != 1)
        return {};
    // The outline's box, y up, through scale and shear, then turned.
    const double em = text.size / unitsPerEm;
    const double box[4] = {double(bigEndian16(data, 12)), double(bigEndian16(data, 14)),
                           double(bigEndian16(data, 16)), double(bigEndian16(data, 18))};
    const double turn = text.angle * std::numbers::pi / 180;
    double left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    for (const double x : {box[0], box[2]}) {
        for (const double y : {box[1], box[3]}) {
            const double sx = (x + text.shearX * y) * em * text.scaleX;
            const double sy = y * em * text.scaleY;
            const double tx = sx * std::cos(turn) - sy * std::sin(turn);
            const double ty = sx * std::sin(turn) + sy * std::cos(turn);
            left = std::min(left, tx), right = std::max(right, tx);
            bottom = std::min(bottom, ty), top = std::max(top, ty);
        }
    }
    return {(right - left) * userUnit, (top - bottom) * userUnit};
}

/// A rectangle of the engine's page, right and bottom excluded.
struct Window {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The box of the ink in `window`; empty when there is none.
Window xlInkBox(const GreyPage& page, const Window& window) {
    Window box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = std::max(window.top, 0); y < std::min(window.bottom, page.height); ++y) {
        for (int x = std::max(window.left, 0); x < std::min(window.right, page.width); ++x) {
            if (page.at(x, y) >= kXLTextInk)
                continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    return box.left == INT_MAX ? Window{} : box;
}

double unitsPerEmOfDejaVuSans() {
    static const std::vector<BYTE> image = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const FreeTypeFace face(image);
    return face.face() ? face.face()->units_per_EM : 0;
}

class HostXLText : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pclxl"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// The script's Text operators as the printer takes them, and the fonts
    /// it holds.
    std::vector<PrintedText> play(const std::string& script, XLFontTable& table) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, "Office Laser XL");
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        const XLReadResult read = readXL(xlPart(played.bytes));
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        table = readFontTable(read.ops);
        EXPECT_EQ(table.fault, "");
        return printedTexts(read.ops);
    }

    /// The engine's drawing of the script's first page, `width` by `height`
    /// pixels from the page's corner.
    GreyPage engineDrawing(const std::string& script, LONG width, LONG height) {
        const std::filesystem::path scriptPath = fRoot.path() / "engine.job";
        const std::filesystem::path directory = fRoot.path() / "engine";
        std::ofstream(scriptPath, std::ios::binary) << script;
        std::filesystem::create_directories(directory);
        RenderRequest request;
        request.scriptPath = scriptPath.string();
        request.directory = directory.string();
        request.size = std::pair{width, height};
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::string path = out.str();
        path = path.substr(0, path.find('\n'));
        std::ifstream file(path, std::ios::binary);
        const std::vector<GreyPage> pages =
            greyPagesOf(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        return pages.empty() ? GreyPage{} : pages.front();
    }

    TemporaryRoot fRoot;
};

// One size upright and turned on a page printed at half size and four up:
// every glyph prints as large as the engine draws it at the page's scale,
// within two sheet pixels. A turned glyph made at the page's scale, which
// the printer's page transform then scales again, prints half as large as
// the upright one beside it.
TEST_F(HostXLText, TurnedGlyphsOnAScaledPagePrintAsLargeAsUprightOnes) {
    struct Line {
        std::string text;
        Window window;  // where the engine draws it
    };
    const std::vector<Line> lines = {
        {"text 300 900 \"H\" font \"DejaVu Sans\" size 72", {100, 100, 1100, 1100}},
        {"text 400 2300 \"H\" font \"DejaVu Sans\" size 72 angle 30", {100, 1300, 1300, 2500}},
        {"text 1900 1000 \"H\" font \"DejaVu Sans\" size 72 angle 90", {1300, 100, 2300, 1100}},
    };
    std::string page = "page\n";
    for (const Line& line : lines)
        page += line.text + "\n";
    const GreyPage engine = engineDrawing("document \"Engine\"\npaper Letter\n" + page, 2400, 2600);
    const double unitsPerEm = unitsPerEmOfDejaVuSans();
    ASSERT_GT(unitsPerEm, 0);
    for (const char* layout : {"scale 50\n", "nup 4\n"}) {
        SCOPED_TRACE(layout);
        XLFontTable table;
        const std::vector<PrintedText> texts =
            play(std::string("document \"Turned\"\npaper Letter\nrender vector\n") + layout + page, table);
        ASSERT_EQ(texts.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].text);
            const Window drawn = xlInkBox(engine, lines[i].window);
            ASSERT_GT(drawn.right, drawn.left);
            const double scale = texts[i].pageScale;
            EXPECT_LT(scale, 0.6);
            const Extent printed = printedExtent(texts[i], table, unitsPerEm);
            EXPECT_NEAR(printed.width, (drawn.right - drawn.left) * scale, 2);
            EXPECT_NEAR(printed.height, (drawn.bottom - drawn.top) * scale, 2);
        }
    }
}

// The engine leans a simulated italic by its own slant; the TrueType
// download of the face, sent upright, is sheared by the same slant (the
// stem of a 300-point "l" leans as the engine's does), where a printer
// font's simulated italic takes the printer's own.
TEST_F(HostXLText, ASimulatedItalicDownloadLeansAsTheEnginesDrawingDoes) {
    const std::string page = "page\ntext 600 3000 \"l\" font \"DejaVu Sans\" size 300 italic\n";
    const GreyPage engine = engineDrawing("document \"Engine\"\npaper Letter\n" + page, 1600, 3100);
    const Window stem = xlInkBox(engine, {0, 0, engine.width, engine.height});
    ASSERT_GT(stem.bottom - stem.top, 1000);
    // The left edge of the stem, away from its rounded ends.
    const auto leftEdge = [&](int y) {
        int x = stem.left;
        while (x < stem.right && engine.at(x, y) >= kXLTextInk)
            ++x;
        return x;
    };
    const int high = stem.top + (stem.bottom - stem.top) / 10;
    const int low = stem.bottom - (stem.bottom - stem.top) / 10;
    const double slant = double(leftEdge(high) - leftEdge(low)) / (low - high);
    EXPECT_NEAR(slant, 0.2126, 0.005);

    XLFontTable table;
    const std::vector<PrintedText> texts = play("document \"Italic\"\npaper Letter\n" + page, table);
    ASSERT_EQ(texts.size(), 1u);
    const auto font = table.fonts.find(texts[0].font);
    ASSERT_NE(font, table.fonts.end()) << texts[0].font;
    EXPECT_EQ(parseFontHeader(font->second.header).scaling, 1) << "a TrueType download";
    EXPECT_NEAR(texts[0].shearX, slant, 0.005);
}

}  // namespace
