// Text on the three printers as `host install` sets them up, a table of
// jobs played through `host play`: upright, italic and bold of one family
// on one page in either order, text turned at many angles and sizes inside
// and outside a forced colour on plain, half-size and four-up pages, text
// in variable-data forms beside the same face outside them, and outline
// fonts sent both ways in one job. Every printer plays every job to its end.
// The PostScript printer's sheets, as Ghostscript renders them, are laid
// over the engine's own drawing of each text line (`host render`), placed
// where the page's layout puts the page: each line's ink must lie where the
// engine's lies, its slant and its turn included.
#include "host/render.h"

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kPostScriptPrinter = "Office Laser PS";

// Letter at 600 dpi and the corner of its printable area, where a page's
// device pixels start.
constexpr int kDpi = 600;
constexpr double kPaperWidth = 5100;
constexpr double kPaperHeight = 6600;
constexpr double kMargin = 100;

constexpr int kInk = 160;            // darker than this is ink, a forced red's grey included
constexpr int kReach = 3;            // how far printed ink may lie from the engine's, in sheet pixels
constexpr double kAgreement = 0.98;  // the share of ink that must lie within reach

enum class Layout { kPlain, kHalfSize, kFourUp };

/// Where a page lands on its sheet: a page pixel (x, y), counted from the
/// page's printable corner, lands at (left + scale x, top + scale y) on the
/// sheet, counted from the paper's corner.
struct Placement {
    double scale = 1;
    double left = kMargin;
    double top = kMargin;
};

/// The layout's placement of the job's page `page` and the sheet it goes on.
/// At half size the page keeps its printable corner and its drawings come
/// half as far from it. Four up, the printable area less 30-pixel gaps is
/// cut into two by two cells, each 4 pixels short and 2 in from its
/// corner; the page, scaled to fit its cell and centred in it, brings its
/// printable corner along at its scale.
std::pair<Placement, size_t> placementOf(Layout layout, size_t page) {
    if (layout == Layout::kPlain)
        return {Placement{}, page};
    if (layout == Layout::kHalfSize)
        return {Placement{0.5, kMargin, kMargin}, page};
    constexpr double kGap = 30;
    const double cellWidth = std::trunc((kPaperWidth - kGap - 2 * kMargin) / 2) - 4;
    const double cellHeight = std::trunc((kPaperHeight - kGap - 2 * kMargin) / 2) - 4;
    const double scale = std::min(cellWidth / kPaperWidth, cellHeight / kPaperHeight);
    const auto column = static_cast<double>(page % 2), row = static_cast<double>(page % 4 / 2);
    return {Placement{scale,
                      kMargin + 2 + column * (cellWidth + kGap) +
                          std::trunc((cellWidth - scale * kPaperWidth) / 2 + scale * kMargin),
                      kMargin + 2 + row * (cellHeight + kGap) +
                          std::trunc((cellHeight - scale * kPaperHeight) / 2 + scale * kMargin)},
            page / 4};
}

struct TextCase {
    std::string name;
    Layout layout = Layout::kPlain;
    /// Script lines before the first page.
    std::string settings;
    /// Each page's lines.
    std::vector<std::vector<std::string>> pages;
    /// The PostScript job sends its outline fonts both as Type 1 and as
    /// Type 42.
    bool bothOutlineKinds = false;
};

std::ostream& operator<<(std::ostream& out, const TextCase& textCase) {
    return out << textCase.name;
}

std::string layoutLine(Layout layout) {
    return layout == Layout::kHalfSize ? "scale 50\n" : layout == Layout::kFourUp ? "nup 4\n" : "";
}

std::string scriptOf(const TextCase& textCase) {
    std::string script = "document \"" + textCase.name + "\"\npaper Letter\n" + layoutLine(textCase.layout) +
                         textCase.settings;
    for (const std::vector<std::string>& page : textCase.pages) {
        script += "page\n";
        for (const std::string& line : page)
            script += line + "\n";
    }
    return script;
}

/// A text line of the job drawn on a page of its own; the lines inside a
/// form's definition (up to its end, or the page's end when it has none)
/// are left to the form.
struct PageText {
    size_t page = 0;
    std::string line;
};

std::vector<PageText> textsOutsideForms(const TextCase& textCase) {
    std::vector<PageText> texts;
    for (size_t page = 0; page < textCase.pages.size(); ++page) {
        bool inForm = false;
        for (const std::string& line : textCase.pages[page]) {
            if (line.starts_with("form define "))
                inForm = true;
            else if (line.starts_with("form end "))
                inForm = false;
            else if (line.starts_with("text ") && !inForm)
                texts.push_back({page, line});
        }
    }
    return texts;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The lines of a play's error stream that are neither a page's report nor
/// a form's answer.
std::string faultLines(const std::string& errors) {
    std::istringstream in(errors);
    std::string faults;
    for (std::string line; std::getline(in, line);) {
        const bool pageSent = line.starts_with("host play: page ") && line.ends_with(" sent");
        if (!pageSent && !line.starts_with("host play: form "))
            faults += line + "\n";
    }
    return faults;
}

/// Ink on a sheet as one byte a pixel, with counts over any rectangle.
class InkMap {
public:
    InkMap(int width, int height)
        : fWidth(width), fHeight(height), fInk(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

    int width() const { return fWidth; }
    int height() const { return fHeight; }
    bool at(int x, int y) const { return fInk[index(x, y)] != 0; }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < fWidth && y < fHeight)
            fInk[index(x, y)] = 1;
    }

    /// The ink of a window of the map, counted above and left of each
    /// corner, so that any square's ink is four look-ups.
    struct Sums {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<size_t> table;  // (width + 1) x (height + 1)

        /// Whether any ink of the window lies within `reach` of (x, y),
        /// either way.
        bool anyNear(int x, int y, int reach) const {
            const int x0 = std::max(x - reach - left, 0), x1 = std::min(x + reach + 1 - left, width);
            const int y0 = std::max(y - reach - top, 0), y1 = std::min(y + reach + 1 - top, height);
            if (x0 >= x1 || y0 >= y1)
                return false;
            return cell(x1, y1) + cell(x0, y0) - cell(x0, y1) - cell(x1, y0) > 0;
        }
        size_t cell(int x, int y) const {
            return table[static_cast<size_t>(y) * static_cast<size_t>(width + 1) + static_cast<size_t>(x)];
        }
    };

    Sums sumsOver(int left, int top, int right, int bottom) const {
        Sums sums{left, top, right - left, bottom - top, {}};
        sums.table.assign(static_cast<size_t>(sums.width + 1) * static_cast<size_t>(sums.height + 1), 0);
        const auto slot = [&sums](int x, int y) -> size_t& {
            return sums.table[static_cast<size_t>(y) * static_cast<size_t>(sums.width + 1) + static_cast<size_t>(x)];
        };
        for (int y = 0; y < sums.height; ++y) {
            size_t row = 0;
            for (int x = 0; x < sums.width; ++x) {
                row += at(left + x, top + y) ? 1 : 0;
                slot(x + 1, y + 1) = slot(x + 1, y) + row;
            }
        }
        return sums;
    }

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(fWidth) + static_cast<size_t>(x);
    }

    int fWidth;
    int fHeight;
    std::vector<unsigned char> fInk;
};

InkMap inkOf(const GreyPage& page) {
    InkMap ink(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) < kInk)
                ink.set(x, y);
    return ink;
}

/// The engine's ink of one line, carried onto the sheet by `placement`,
/// and the rectangle that holds it.
struct PlacedInk {
    std::vector<std::pair<int, int>> pixels;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

PlacedInk placedInk(const GreyPage& engine, const Placement& placement, InkMap& sheet) {
    PlacedInk placed{{}, sheet.width(), sheet.height(), 0, 0};
    for (int y = 0; y < engine.height; ++y) {
        for (int x = 0; x < engine.width; ++x) {
            if (engine.at(x, y) >= kInk)
                continue;
            const int sx = static_cast<int>(std::floor(placement.left + placement.scale * (x + 0.5)));
            const int sy = static_cast<int>(std::floor(placement.top + placement.scale * (y + 0.5)));
            if (sx >= 0 && sy >= 0 && sx < sheet.width() && sy < sheet.height())
                placed.pixels.emplace_back(sx, sy);
        }
    }
    std::sort(placed.pixels.begin(), placed.pixels.end());
    placed.pixels.erase(std::unique(placed.pixels.begin(), placed.pixels.end()), placed.pixels.end());
    for (const auto& [x, y] : placed.pixels) {
        sheet.set(x, y);
        placed.left = std::min(placed.left, x);
        placed.top = std::min(placed.top, y);
        placed.right = std::max(placed.right, x + 1);
        placed.bottom = std::max(placed.bottom, y + 1);
    }
    return placed;
}

/// How a line's printed ink agrees with the engine's: the shares of the
/// engine's ink with printed ink within reach, and of the printed ink in
/// the line's rectangle with the engine's ink (of any line) within reach.
struct Agreement {
    size_t engineInk = 0;
    size_t printedInk = 0;
    double engineInkPrinted = 0;
    double printedInkDrawn = 0;
};

Agreement agreementOf(const PlacedInk& line, const InkMap& engineSheet, const InkMap& printed) {
    Agreement agreement;
    agreement.engineInk = line.pixels.size();
    if (line.pixels.empty())
        return agreement;
    const int margin = kReach + 4;
    const int left = std::max(line.left - margin, 0), top = std::max(line.top - margin, 0);
    const int right = std::min(line.right + margin, printed.width());
    const int bottom = std::min(line.bottom + margin, printed.height());
    const InkMap::Sums printedSums = printed.sumsOver(left, top, right, bottom);
    const InkMap::Sums engineSums = engineSheet.sumsOver(left, top, right, bottom);
    size_t reached = 0;
    for (const auto& [x, y] : line.pixels)
        reached += printedSums.anyNear(x, y, kReach) ? 1 : 0;
    size_t drawn = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!printed.at(x, y))
                continue;
            ++agreement.printedInk;
            drawn += engineSums.anyNear(x, y, kReach) ? 1 : 0;
        }
    }
    agreement.engineInkPrinted = static_cast<double>(reached) / static_cast<double>(agreement.engineInk);
    agreement.printedInkDrawn =
        agreement.printedInk ? static_cast<double>(drawn) / static_cast<double>(agreement.printedInk) : 0;
    return agreement;
}

class HostTextPlacement : public ::testing::TestWithParam<TextCase> {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// The files of the engine's drawing of each text line on a page of
    /// its own, in the order of `texts`.
    std::vector<std::string> engineDrawings(const std::vector<PageText>& texts) {
        std::string script = "document \"Engine\"\npaper Letter\n";
        for (const PageText& text : texts)
            script += "page\n" + text.line + "\n";
        const std::filesystem::path scriptPath = fRoot.path() / "engine.job";
        const std::filesystem::path directory = fRoot.path() / "engine";
        std::ofstream(scriptPath, std::ios::binary) << script;
        std::filesystem::create_directories(directory);
        RenderRequest request;
        request.scriptPath = scriptPath.string();
        request.directory = directory.string();
        request.resolution = kDpi;
        request.depth = 1;
        std::ostringstream out, errors;
        EXPECT_EQ(renderJob(request, out, errors), 0) << errors.str();
        std::vector<std::string> paths;
        std::istringstream lines(out.str());
        for (std::string path; std::getline(lines, path);)
            paths.push_back(path);
        return paths;
    }

    TemporaryRoot fRoot;
};

TEST_P(HostTextPlacement, PlaysOnEveryPrinterAndPrintsItsTextWhereTheEngineDrawsIt) {
    const TextCase& textCase = GetParam();
    const std::string script = scriptOf(textCase);
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        EXPECT_EQ(played.exitCode, 0) << printer << "\n" << played.errors;
        EXPECT_EQ(faultLines(played.errors), "") << printer;
    }
    const PlayedJob played = playOnPrinter(fRoot.path(), script, kPostScriptPrinter);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(faultLines(played.errors), "");

    std::string program = postScriptOf(played.bytes);
    if (textCase.bothOutlineKinds) {
        EXPECT_NE(program.find("Type42DictBegin"), std::string::npos) << "a Type 42 font";
        EXPECT_NE(program.find("DefineNewType1Font"), std::string::npos) << "a Type 1 font";
    }
    // Ghostscript keeps the printer's forms in its memory.
    for (size_t at = program.find("%disk0%"); at != std::string::npos; at = program.find("%disk0%", at))
        program.replace(at, 7, "%ram%");
    std::string fault;
    const std::vector<GreyPage> sheets = renderGreyPages(program, kDpi, fault);
    ASSERT_EQ(fault, "");
    const size_t pages = textCase.pages.size();
    ASSERT_EQ(sheets.size(), placementOf(textCase.layout, pages - 1).second + 1);

    const std::vector<PageText> texts = textsOutsideForms(textCase);
    const std::vector<std::string> drawings = engineDrawings(texts);
    ASSERT_EQ(drawings.size(), texts.size());
    std::vector<InkMap> engineSheets;
    std::vector<InkMap> printedSheets;
    for (const GreyPage& sheet : sheets) {
        engineSheets.emplace_back(sheet.width, sheet.height);
        printedSheets.push_back(inkOf(sheet));
    }
    std::vector<std::pair<size_t, PlacedInk>> lines;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto [placement, sheet] = placementOf(textCase.layout, texts[i].page);
        const std::vector<GreyPage> drawing = greyPagesOf(fileText(drawings[i]));
        ASSERT_EQ(drawing.size(), 1u) << drawings[i];
        lines.emplace_back(sheet, placedInk(drawing.front(), placement, engineSheets[sheet]));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [sheet, ink] = lines[i];
        const Agreement agreement = agreementOf(ink, engineSheets[sheet], printedSheets[sheet]);
        EXPECT_TRUE(agreement.engineInk > 0 && agreement.printedInk > 0 && agreement.engineInkPrinted >= kAgreement &&
                    agreement.printedInkDrawn >= kAgreement)
            << "page " << texts[i].page + 1 << ": " << texts[i].line << "\n  engine ink " << agreement.engineInk
            << ", printed ink " << agreement.printedInk << ": " << agreement.engineInkPrinted
            << " of the engine's ink printed, " << agreement.printedInkDrawn << " of the printed ink drawn";
    }
}

std::string text(int x, int y, const std::string& words, int points, const std::string& style = "",
                 const std::string& family = "DejaVu Sans") {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + words + "\" font \"" + family +
           "\" size " + std::to_string(points) + style;
}

/// Each angle at two sizes and each size at two angles: the smaller sizes
/// on one page, the larger on another, laid out apart.
std::vector<std::string> turnedLines(bool large) {
    if (!large)
        return {text(300, 500, "Zürich", 8),          text(4500, 1400, "Zürich", 8, " angle 90"),
                text(300, 1800, "Grüße", 24, " angle 30"), text(4500, 2200, "Grüße", 24, " angle 180"),
                text(300, 3500, "Zürich", 72),        text(600, 6000, "Zürich", 72, " angle 45")};
    return {text(300, 1900, "Ag", 120, " angle 30"), text(4600, 2200, "Ag", 120, " angle 90"),
            text(1200, 6200, "Ag", 200, " angle 45"), text(4800, 3000, "Ag", 200, " angle 180")};
}

std::vector<TextCase> textCases() {
    std::vector<TextCase> cases;
    // Upright, italic and bold of one face on one page, each style first.
    cases.push_back({"ItalicBeforeUpright",
                     Layout::kPlain,
                     "",
                     {{text(300, 600, "Zürich", 8, " italic"), text(300, 2000, "Grüße Zürich", 72),
                       text(300, 3000, "Zürich", 24, " bold italic"), text(300, 4500, "Grüße", 72, " bold")}}});
    cases.push_back({"UprightBeforeItalic",
                     Layout::kPlain,
                     "",
                     {{text(300, 600, "Zürich", 8), text(300, 2000, "Grüße Zürich", 72, " italic"),
                       text(300, 3000, "Zürich", 24, " bold"), text(300, 4500, "Grüße", 72, " bold italic")}}});
    // Turned text, forced to a colour as a watermark is (black text after
    // it) and not, on every layout.
    for (const auto& [layout, layoutName] :
         {std::pair{Layout::kPlain, "Plain"}, {Layout::kHalfSize, "HalfSize"}, {Layout::kFourUp, "FourUp"}}) {
        for (const bool large : {false, true}) {
            for (const bool forced : {false, true}) {
                std::vector<std::string> lines = turnedLines(large);
                if (forced) {
                    lines.insert(lines.begin(), "force FF0000");
                    lines.push_back("unforce");
                    lines.push_back(text(2600, 500, "Grüße", 24));
                }
                cases.push_back({std::string("Turned") + (large ? "Large" : "Small") + (forced ? "Forced" : "") +
                                     "On" + layoutName,
                                 layout,
                                 "",
                                 {lines}});
            }
        }
    }
    // Text in a form's definition and the same face outside it, the form
    // placed before the page's text and after it; the next page too.
    const std::vector<std::string> formDefinition = {"form define Note 1 0 0 600 200",
                                                     text(300, 5500, "Zürich Grüße", 24)};
    const std::vector<std::string> pageText = {text(300, 600, "Grüße Zürich", 24), text(300, 2000, "Zürich", 72)};
    const std::vector<std::string> nextPage = {text(300, 600, "Zürich Grüße", 24)};
    const auto joined = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> lines;
        for (const auto& part : parts)
            lines.insert(lines.end(), part.begin(), part.end());
        return lines;
    };
    cases.push_back({"FormPlacedBeforeTheSameFace",
                     Layout::kPlain,
                     "setting 702 1\n",
                     {joined({formDefinition, {"form end Note", "form place Note 1 0 0 1 0 0"}, pageText}), nextPage}});
    cases.push_back({"FormPlacedAfterTheSameFace",
                     Layout::kPlain,
                     "setting 702 1\n",
                     {joined({formDefinition, {"form end Note"}, pageText, {"form place Note 1 0 0 1 0 0"}}), nextPage}});
    // A form ended under another name, and one never ended, leave the next
    // page to print.
    cases.push_back({"FormEndedUnderAnotherName",
                     Layout::kPlain,
                     "setting 702 1\n",
                     {joined({formDefinition, {"form end Other"}}), nextPage}});
    cases.push_back({"FormNeverEnded", Layout::kPlain, "setting 702 1\n", {formDefinition, nextPage}});
    // A font memory large enough for the monospaced face's tables but not
    // for the proportional face's: both kinds of outline font in one job,
    // the simulated italic and the turned line among the Type 42 text.
    cases.push_back({"Type1AndType42InOneJob",
                     Layout::kPlain,
                     "setting 202 200\n",
                     {{text(300, 600, "Zürich", 24, "", "DejaVu Sans Mono"),
                       text(300, 2000, "Grüße Zürich", 72, ""),
                       text(300, 3200, "Grüße", 72, " italic", "DejaVu Sans Mono"),
                       text(300, 4400, "Zürich", 72, " italic"),
                       text(800, 6200, "Grüße", 72, " angle 45", "DejaVu Sans Mono")}},
                     true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostTextPlacement, ::testing::ValuesIn(textCases()),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
