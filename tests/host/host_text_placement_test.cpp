// Text on the three printers as `host install` sets them up, a table of
// jobs played through `host play`: upright, italic and bold of the three
// faces; text turned at many angles and sizes inside and outside a forced
// colour on plain, half-size and four-up pages; accented Latin, Greek and
// Cyrillic letters; characters the faces lack, before and after their
// downloads are deleted; characters turned across the printable area's
// edges; text drawn into bands; text in variable-data forms beside the same
// face outside them, and outline fonts sent both ways in one job; letters
// reaching into the printable area from beyond its edges, and lines running
// past a scaled page's edge; text under a clip of several rectangles, on a
// page and on placed ones; turned letters from past the edge of a page and
// of a two-up page; lines at every edge of A4, Legal and landscape paper,
// and lines ending on the right and the bottom edge.
// Every printer plays every job to its end. The
// sheets of the PostScript printer, as Ghostscript renders them, and of the
// PCL 5e and PCL XL printers, as the test-side painters print their
// streams, are laid over the engine's own drawing of each text line (`host
// render`), placed where the page's layout puts the page: each line's ink
// must lie where the engine's lies, its slant and its turn included, within
// the printable area, and no ink where the engine drew none, past a page's
// own printable area included.
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_comparison.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kPostScriptPrinter = "Office Laser PS";

/// A paper by its job-script name and its portrait size in device pixels
/// at kDpi.
struct TextPaper {
    const char* name;
    double width;
    double height;
};

constexpr TextPaper kLetterPaper{"Letter", kPaperWidth, kPaperHeight};
constexpr TextPaper kA4Paper{"A4", 4961, 7016};
constexpr TextPaper kLegalPaper{"Legal", kPaperWidth, 8400};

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
    /// Glyphs run past the paper's left edge: Ghostscript moves an image
    /// mask that edge cuts by the part of a byte cut off, so the PostScript
    /// printer's bitmap glyphs are played but not judged.
    bool pastThePapersLeftEdge = false;
    TextPaper paper = kLetterPaper;
    std::string orientation = "portrait";
};

std::ostream& operator<<(std::ostream& out, const TextCase& textCase) {
    return out << textCase.name;
}

std::string layoutLine(Layout layout) {
    switch (layout) {
    case Layout::kPlain: return "";
    case Layout::kHalfSize: return "scale 50\n";
    case Layout::kTwoUp: return "nup 2\n";
    case Layout::kFourUp: return "nup 4\n";
    }
    return "";
}

std::string paperLines(const TextCase& textCase) {
    return std::string("paper ") + textCase.paper.name + "\norientation " + textCase.orientation + "\n";
}

std::string textScriptOf(const TextCase& textCase) {
    std::string script =
        "document \"" + textCase.name + "\"\n" + paperLines(textCase) + layoutLine(textCase.layout) + textCase.settings;
    for (const std::vector<std::string>& page : textCase.pages) {
        script += "page\n";
        for (const std::string& line : page)
            script += line + "\n";
    }
    return script;
}

/// A text line of the job drawn on a page of its own, or a clip and the
/// text under it (the page's last lines, as the clip holds to the page's
/// end); the lines inside a form's definition (up to its end, or the
/// page's end when it has none) are left to the form.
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
            else if ((line.starts_with("text ") || line.starts_with("clip ")) && !inForm)
                texts.push_back({page, line});
        }
    }
    return texts;
}

class HostTextPlacement : public ::testing::TestWithParam<TextCase> {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        EXPECT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

/// The PostScript printer's sheets as Ghostscript renders them, and
/// whether the job sends its outline fonts both ways when the case asks.
std::vector<GreyPage> postScriptTextSheets(const TextCase& textCase, const std::string& job, std::string& findings) {
    if (textCase.bothOutlineKinds) {
        const std::string program = postScriptOf(job);
        if (program.find("Type42DictBegin") == std::string::npos)
            findings += "no Type 42 font\n";
        if (program.find("DefineNewType1Font") == std::string::npos)
            findings += "no Type 1 font\n";
    }
    return printedSheets(kPostScriptPrinter, job, findings);
}

/// The PCL 5e printer's sheets as the test-side painter prints them.
std::vector<GreyPage> pcl5eSheets(const TextCase&, const std::string& job, std::string& findings) {
    return printedSheets("Office Laser", job, findings);
}

/// The PCL XL printer's sheets as the test-side painter prints them, and
/// whether every code a Text names has a character the stream defined.
std::vector<GreyPage> xlTextSheets(const TextCase&, const std::string& job, std::string& findings) {
    return printedSheets("Office Laser XL", job, findings);
}

/// A printer of the table: its sheets as the test paints them from the
/// job it was sent (none for a printer only played) and how far their ink
/// may lie from the engine's, in sheet pixels.
struct SheetPrinter {
    const char* name;
    std::vector<GreyPage> (*sheets)(const TextCase&, const std::string& job, std::string& findings);
    int reach;
};

const SheetPrinter kSheetPrinters[] = {
    {"Office Laser", pcl5eSheets, 2},
    {"Office Laser XL", xlTextSheets, 2},
    {kPostScriptPrinter, postScriptTextSheets, 3},
};

/// The case's page and its sheet on a printer: a two-up sheet turns across
/// the page.
std::pair<double, double> paperOf(const TextCase& textCase, bool sheet) {
    const bool across = (textCase.orientation == "landscape") != (sheet && textCase.layout == Layout::kTwoUp);
    return across ? std::pair{textCase.paper.height, textCase.paper.width}
                  : std::pair{textCase.paper.width, textCase.paper.height};
}

/// The printable areas a printer reports for the case's page and sheet.
std::optional<SheetGeometry> geometryOf(const TextCase& textCase, const std::string& printer, std::string& fault) {
    const bool turnedSheet = textCase.layout == Layout::kTwoUp;
    const std::string sheetOrientation =
        turnedSheet ? (textCase.orientation == "portrait" ? "landscape" : "portrait") : textCase.orientation;
    const std::optional<PrintableArea> page = probedArea(printer, textCase.paper.name, textCase.orientation, fault);
    const std::optional<PrintableArea> sheet = probedArea(printer, textCase.paper.name, sheetOrientation, fault);
    if (!page || !sheet)
        return std::nullopt;
    return SheetGeometry{*page, *sheet, paperOf(textCase, false)};
}

/// The engine's ink of each text line (its drawing's bytes) carried onto
/// the sheets where the layout puts its page on a printer of `geometry`:
/// the sheets' ink, and each line's sheet and ink.
struct EngineSheets {
    std::vector<InkMap> sheets;
    std::vector<std::pair<size_t, PlacedInk>> lines;
};

std::optional<EngineSheets> engineSheetsOf(const TextCase& textCase, const std::vector<PageText>& texts,
                                           const std::vector<std::string>& drawings, const SheetGeometry& geometry) {
    const size_t sheetCount = placementOf(textCase.layout, textCase.pages.size() - 1, geometry).second + 1;
    const auto [sheetWidth, sheetHeight] = paperOf(textCase, true);
    EngineSheets engine;
    for (size_t sheet = 0; sheet < sheetCount; ++sheet)
        engine.sheets.emplace_back(static_cast<int>(sheetWidth), static_cast<int>(sheetHeight));
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto [placement, sheet] = placementOf(textCase.layout, texts[i].page, geometry);
        std::optional<PlacedInk> ink =
            placedInk(drawings[i], placement, engine.sheets[sheet], InkClip{pageBox(geometry.page), {}});
        if (!ink)
            return std::nullopt;
        engine.lines.emplace_back(sheet, std::move(*ink));
    }
    return engine;
}

/// Where the page `page` of the job lands on its sheet: its printable area
/// carried by the layout, within the sheet's printable area; and the sheet.
std::pair<InkBox, size_t> pageBoxOf(Layout layout, size_t page, const SheetGeometry& geometry) {
    const auto [placement, sheet] = placementOf(layout, page, geometry);
    const PrintableArea& area = geometry.page;
    const PrintableArea& limit = geometry.sheet;
    const auto edge = [](double at, double limit, bool far) {
        return static_cast<int>(far ? std::min(std::ceil(at), limit) : std::max(std::floor(at), limit));
    };
    return {InkBox{edge(placement.left, limit.left, false), edge(placement.top, limit.top, false),
                   edge(placement.left + placement.scale * area.width, limit.left + limit.width, true),
                   edge(placement.top + placement.scale * area.height, limit.top + limit.height, true)},
            sheet};
}

/// Whether a page of the case places a form, whose text the engine's
/// drawings of the lines leave out.
bool placesForms(const TextCase& textCase) {
    for (const std::vector<std::string>& page : textCase.pages) {
        if (std::any_of(page.begin(), page.end(), [](const std::string& line) { return line.starts_with("form "); }))
            return true;
    }
    return false;
}

/// Expects the ink printed on each page's place on its sheet to lie where
/// the engine drew that page's ink (a page cut at its printable area prints
/// nothing past it, on its neighbour's place or beyond), and no ink on a
/// sheet outside every page's place.
void expectNoInkBeyondThePages(const TextCase& textCase, const EngineSheets& engine,
                               const std::vector<InkMap>& printed, const SheetGeometry& geometry, int reach) {
    std::vector<std::vector<InkBox>> places(printed.size());
    for (size_t page = 0; page < textCase.pages.size(); ++page) {
        const auto [box, sheet] = pageBoxOf(textCase.layout, page, geometry);
        PlacedInk whole{{}, box.left, box.top, box.right, box.bottom};
        // A glyph's edge may lie within reach of the page's.
        places[sheet].push_back(InkBox{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach});
        whole.pixels.emplace_back(box.left, box.top);
        if (placesForms(textCase))
            continue;
        const Agreement agreement = agreementOf(whole, engine.sheets[sheet], printed[sheet], reach);
        EXPECT_TRUE(agreement.printedInk == 0 || agreement.printedInkDrawn >= kAgreement)
            << "page " << page + 1 << ": " << agreement.printedInk << " printed in (" << agreement.printedLeft << ","
            << agreement.printedTop << ")-(" << agreement.printedRight << "," << agreement.printedBottom
            << ") about its place (" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
    }
    for (size_t sheet = 0; sheet < printed.size(); ++sheet) {
        size_t outside = 0;
        for (int y = 0; y < printed[sheet].height(); ++y) {
            printed[sheet].forEachInk(y, 0, printed[sheet].width(), [&](int x) {
                outside += std::none_of(places[sheet].begin(), places[sheet].end(),
                                        [x, y](const InkBox& place) { return place.holds(x, y); })
                               ? 1
                               : 0;
            });
        }
        EXPECT_EQ(outside, 0u) << "ink on sheet " << sheet + 1 << " outside every page";
    }
}

TEST_P(HostTextPlacement, PlaysOnEveryPrinterAndPrintsItsTextWhereTheEngineDrawsIt) {
    const TextCase& textCase = GetParam();
    const std::string script = textScriptOf(textCase);
    const std::vector<PageText> texts = textsOutsideForms(textCase);
    std::vector<std::string> lineTexts;
    for (const PageText& text : texts)
        lineTexts.push_back(text.line);
    std::string engineFault;
    std::vector<std::string> drawings;
    for (const std::string& file : engineDrawings(fRoot.path(), lineTexts, kDpi, engineFault, paperLines(textCase)))
        drawings.push_back(fileText(file));
    EXPECT_EQ(engineFault, "");
    ASSERT_EQ(drawings.size(), texts.size());

    for (const SheetPrinter& printer : kSheetPrinters) {
        SCOPED_TRACE(printer.name);
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer.name);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        EXPECT_EQ(playFaults(played.errors), "");
        // Asked after the play, which keeps the rendering its script asks for.
        std::string probeFault;
        const std::optional<SheetGeometry> geometry = geometryOf(textCase, printer.name, probeFault);
        ASSERT_TRUE(geometry.has_value()) << probeFault;
        const std::optional<EngineSheets> engine = engineSheetsOf(textCase, texts, drawings, *geometry);
        ASSERT_TRUE(engine.has_value()) << "an engine page does not read";
        const std::vector<InkMap>& engineSheets = engine->sheets;
        const size_t sheetCount = engineSheets.size();
        if (!printer.sheets || (textCase.pastThePapersLeftEdge && printer.name == std::string(kPostScriptPrinter)))
            continue;
        std::string findings;
        const std::vector<GreyPage> sheets = printer.sheets(textCase, played.bytes, findings);
        EXPECT_EQ(findings, "");
        ASSERT_EQ(sheets.size(), sheetCount);
        // No printer prints the margin of the paper outside its printable
        // area.
        constexpr int kUnprintable = static_cast<int>(kMargin);
        std::vector<InkMap> printedSheets;
        for (const GreyPage& sheet : sheets)
            printedSheets.push_back(inkOf(sheet, kUnprintable));
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& [sheet, engineInk] = engine->lines[i];
            const PlacedInk ink = inkWithin(engineInk, sheetBox(geometry->sheet));
            // A line drawn wholly beyond this printer's printable area
            // (the PCL 5e printer's is its logical page) has nothing to
            // print.
            if (ink.pixels.empty())
                continue;
            const Agreement agreement = agreementOf(ink, engineSheets[sheet], printedSheets[sheet], printer.reach);
            EXPECT_TRUE(agreement.engineInk > 0 && agreement.printedInk > 0 &&
                        agreement.engineInkPrinted >= kAgreement && agreement.printedInkDrawn >= kAgreement)
                << "page " << texts[i].page + 1 << ": " << texts[i].line << "\n  engine ink " << agreement.engineInk
                << " in (" << ink.left << "," << ink.top << ")-(" << ink.right << "," << ink.bottom << "), printed ink "
                << agreement.printedInk << " in (" << agreement.printedLeft << "," << agreement.printedTop << ")-("
                << agreement.printedRight << "," << agreement.printedBottom << "): " << agreement.engineInkPrinted
                << " of the engine's ink printed, " << agreement.printedInkDrawn << " of the printed ink drawn";
        }
        expectNoInkBeyondThePages(textCase, *engine, printedSheets, *geometry, printer.reach);
    }
}

std::string placedText(int x, int y, const std::string& words, int points, const std::string& style = "",
                 const std::string& family = "DejaVu Sans") {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + words + "\" font \"" + family +
           "\" size " + std::to_string(points) + style;
}

/// Each angle at two sizes and each size at two angles, and odd angles
/// between: the smaller sizes on one page, the larger on another, laid out
/// apart.
std::vector<std::string> turnedLines(bool large) {
    if (!large)
        return {placedText(300, 500, "Zürich", 8),          placedText(4500, 1400, "Zürich", 8, " angle 90"),
                placedText(300, 1800, "Grüße", 24, " angle 30"), placedText(4500, 2200, "Grüße", 24, " angle 180"),
                placedText(300, 3500, "Zürich", 72),        placedText(600, 6000, "Zürich", 72, " angle 45"),
                placedText(2600, 3000, "Zürich", 12, " angle 17"), placedText(2800, 5200, "Grüße", 36, " angle 301")};
    return {placedText(300, 1900, "Ag", 120, " angle 30"), placedText(4600, 2200, "Ag", 120, " angle 90"),
            placedText(1200, 6200, "Ag", 200, " angle 45"), placedText(4800, 3000, "Ag", 200, " angle 180"),
            placedText(3600, 4500, "Ag", 160, " angle 236")};
}

constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

/// The other two faces upright, bold and italic; accented Latin, Greek and
/// Cyrillic letters (composite glyphs among them) from 12 to 192 points;
/// characters the faces lack before and after their downloads are deleted
/// to make room for a glyph at 720 points; characters turned across the
/// printable area's four edges; and text drawn into bands as pictures.
void textCasesOfFacesAndScripts(std::vector<TextCase>& cases) {
    cases.push_back({"SerifAndMonoInEveryStyle",
                     Layout::kPlain,
                     "",
                     {{placedText(300, 500, "Zürich Grüße", 12, "", kSerif), placedText(300, 1300, "Zürich", 48, " bold", kSerif),
                       placedText(300, 2300, "Grüße", 48, " italic", kSerif),
                       placedText(300, 3300, "Zürich", 36, " bold italic", kSerif), placedText(2700, 500, "Grüße Zürich", 12, "", kMono),
                       placedText(2700, 1300, "Zürich", 48, " bold", kMono), placedText(2700, 2300, "Grüße", 48, " italic", kMono),
                       placedText(2700, 3300, "Zürich", 36, " bold italic", kMono), placedText(300, 5000, "uüu", 138, "", kSerif),
                       placedText(2700, 5000, "κк", 192, "", kMono)}}});
    cases.push_back({"AccentedGreekAndCyrillicLetters",
                     Layout::kPlain,
                     "",
                     {{placedText(300, 600, "Ωμέγα κύκλος", 36), placedText(300, 1500, "Ärger ñandú", 48, "", kSerif),
                       placedText(300, 2600, "κ к Ж я é", 72, "", kMono), placedText(300, 3600, "Съешь ещё", 48, " bold"),
                       placedText(300, 4600, "Ελλάδα", 60, " italic", kSerif), placedText(300, 6300, "Áé", 192)}}});
    // Composite letters whose base glyph is flagged to lend them its
    // metrics: they stand on their own side bearings, as commands and in
    // bands.
    for (const char* settings : {"", "render all\n"}) {
        cases.push_back({std::string("ComposedLettersOnTheirOwnBearings") + (*settings ? "InBands" : ""),
                         Layout::kPlain,
                         settings,
                         {{placedText(600, 2400, "eé", 239, "", kSerif), placedText(600, 4400, "uüÁ", 200, "", kSerif),
                           placedText(600, 5800, "eéuüÁ", 100, " bold italic", kSerif)}}});
    }
    cases.push_back({"CharactersTheFacesLackBeforeAndAfterTheirDownloadsAreDeleted",
                     Layout::kPlain,
                     "",
                     {{placedText(300, 600, "a中b한c", 48), placedText(300, 1400, "x中y", 24, "", kSerif),
                       placedText(300, 5000, "AV", 720, " angle 20", kSerif)},
                      {placedText(300, 600, "c中d한e", 48), placedText(300, 1400, "y中x", 24, "", kSerif)}}});
    // The serif "A" crosses the bottom edge only: Ghostscript moves an image
    // mask that the paper's left edge cuts by the part of a byte cut off,
    // which would misjudge the PostScript printer's bitmap glyph.
    cases.push_back({"TurnedAcrossThePrintableEdges",
                     Layout::kPlain,
                     "",
                     {{placedText(30, 600, "Ag", 72, " angle 236"), placedText(2000, 40, "Ag", 72, " angle 17"),
                       placedText(4950, 3000, "Ag", 72, " angle 270"), placedText(2500, 6380, "Ag", 72, " angle 301"),
                       placedText(400, 6350, "A", 96, " angle 236", kSerif)}}});
    // The last letter's advance ends on the right edge, its ink inside; the
    // second line's baseline lies on the bottom edge, its descenders past it.
    cases.push_back({"LinesEndingOnTheRightAndTheBottomEdge",
                     Layout::kPlain,
                     "",
                     {{placedText(4650, 800, "the", 10, "", kMono), placedText(300, 6400, "toner page", 10, "", kSerif)}}});
    cases.push_back({"TextDrawnIntoBands",
                     Layout::kPlain,
                     "render all\n",
                     {{placedText(300, 600, "Zürich Grüße", 24), placedText(300, 2000, "Ωμέγα", 72, " italic", kSerif),
                       placedText(600, 4500, "κк", 96, " angle 30", kMono)}}});
}

/// Text at the pages' edges, drawn as commands and in bands: letters of a
/// line whose baseline lies below the printable area reaching up into it; a
/// line running past a four-up and a half-size page's edge towards the
/// next page's place; turned accented letters, the second beyond the left
/// edge and reaching back in; and accented letters turned at each angle of
/// the PCL 5e edge table across each edge of the printable area.
void textCasesAtThePagesEdges(std::vector<TextCase>& cases) {
    const std::vector<std::string> pastTheEdge = {placedText(810, 803, "Москва", 280, "", kSerif)};
    const std::vector<std::string> pageTwo = {placedText(300, 3000, "page two", 40)};
    const TextCase edgeCases[] = {
        {"LettersReachingUpFromBelowTheBottomEdge",
         Layout::kPlain,
         "",
         {{placedText(1000, 6420, "BbleEhxoAg", 60, "", kSerif)}}},
        {"TextPastAFourUpPagesEdge", Layout::kFourUp, "", {pastTheEdge, pageTwo}},
        {"TextPastAHalfSizePagesEdge", Layout::kHalfSize, "", {pastTheEdge, pageTwo}},
        {"TurnedAccentedLettersAcrossTheLeftEdge",
         Layout::kPlain,
         "",
         {{placedText(993, 3702, "ÀÉ", 255, " bold angle 215")}}},
    };
    for (const TextCase& edgeCase : edgeCases) {
        cases.push_back(edgeCase);
        TextCase banded = edgeCase;
        banded.name += "InBands";
        banded.settings += "render all\n";
        cases.push_back(banded);
    }
    // Each line starts a sixteenth of an inch inside one edge, the letters
    // turned to head out across it or back in.
    const std::pair<int, int> edges[] = {{40, 3300}, {4760, 3300}, {2400, 40}, {2400, 6360}};
    for (const int angle : {150, 200, 215, 236, 300}) {
        TextCase turned{"TurnedAccentedLettersAt" + std::to_string(angle) + "AcrossEveryEdge", Layout::kPlain, "", {},
                        false, true};
        for (const char* letters : {"ÀÉ", "ÜÑ", "ÇÊ"}) {
            std::vector<std::string> page;
            for (const auto& [x, y] : edges)
                page.push_back(placedText(x, y, letters, 96, " bold angle " + std::to_string(angle)));
            turned.pages.push_back(page);
        }
        cases.push_back(turned);
    }
}

/// A case as commands and, under the name with "InBands", in bands.
void addAsCommandsAndInBands(std::vector<TextCase>& cases, const TextCase& textCase) {
    cases.push_back(textCase);
    TextCase banded = textCase;
    banded.name += "InBands";
    banded.settings += "render all\n";
    cases.push_back(banded);
}

/// Lines at each edge of the PCL 5e printer's printable area (`width` by
/// `height`): starting on the left and top edges, where a page's
/// coordinates begin, and just past the right and bottom edges; their
/// letters upright, slanted, turned and lacking in the face, heading in
/// across the edge.
std::vector<std::string> linesFromPastEveryEdge(int width, int height) {
    return {placedText(0, height / 3, "Ag漢", 96, " italic", kSerif), placedText(0, height / 2, "Ag漢", 96, " angle 270"),
            placedText(width + 25, height / 6, "Ag漢", 96, " angle 180"),
            placedText(width + 25, height - 600, "Ag漢", 96, " bold angle 90"),
            placedText(width / 2, 0, "Ag漢", 96, " angle 180"),
            placedText(width - 100, 0, "Ag", 96, " italic angle 200", kSerif),
            placedText(width / 3, height + 25, "Ag漢", 96), placedText(2 * width / 3, height + 25, "Ag漢", 96, " bold angle 30")};
}

/// Text where a printer shows only part of it: under a clip of several
/// rectangles, on a one-up and on placed pages; characters the faces lack,
/// slanted and turned across the printable area's edge; turned letters
/// whose origins lie past the right edge of the page and of a placed page
/// beside another; and lines from past every edge of papers other than
/// Letter, in both orientations.
void textCasesWhereThePageShowsPart(std::vector<TextCase>& cases) {
    const std::string clippedLine = "clip region 500 500 1500 1500 2500 500 3500 1500\n" +
                                    placedText(300, 1200, "MMMMMMMMMMMMMM", 72);
    for (const auto& [layout, name] : {std::pair{Layout::kPlain, "OnAPage"}, {Layout::kTwoUp, "OnATwoUpPage"},
                                       {Layout::kFourUp, "OnAFourUpPage"}})
        addAsCommandsAndInBands(cases, {std::string("TextUnderAClipOfTwoRectangles") + name, layout, "", {{clippedLine}}});
    TextCase italicLack{"ItalicCharacterTheFaceLacksPastTheRightEdgeOfA4",
                        Layout::kPlain,
                        "",
                        {{placedText(4400, 1674, "漢", 250, " italic", kSerif)}}};
    italicLack.paper = kA4Paper;
    addAsCommandsAndInBands(cases, italicLack);
    addAsCommandsAndInBands(cases, {"TurnedCharacterTheFaceLacksPastTheLeftEdge",
                                    Layout::kPlain,
                                    "",
                                    {{placedText(300, 1674, "漢", 200, " angle 90")}}});
    addAsCommandsAndInBands(cases, {"TurnedLettersFromPastTheRightEdge",
                                    Layout::kPlain,
                                    "",
                                    {{placedText(4900, 2645, "MMMMMMM", 72, " angle 180")}}});
    addAsCommandsAndInBands(cases, {"TurnedLettersFromPastATwoUpPagesEdge",
                                    Layout::kTwoUp,
                                    "",
                                    {{placedText(4850, 5000, "Жук", 150, " angle 180")},
                                     {placedText(100, 300, "second", 20)}}});
    struct OtherPaper {
        const char* name;
        TextPaper paper;
        const char* orientation;
        int width, height;  // the PCL 5e printer's printable area
    };
    const OtherPaper papers[] = {{"A4", kA4Paper, "portrait", 4676, 6816},
                                 {"Legal", kLegalPaper, "portrait", 4800, 8200},
                                 {"LandscapeLetter", kLetterPaper, "landscape", 6360, 4900},
                                 {"LandscapeA4", kA4Paper, "landscape", 6778, 4761}};
    for (const OtherPaper& other : papers) {
        TextCase textCase{std::string("LinesFromPastEveryEdgeOf") + other.name,
                          Layout::kPlain,
                          "",
                          {linesFromPastEveryEdge(other.width, other.height)}};
        textCase.paper = other.paper;
        textCase.orientation = other.orientation;
        addAsCommandsAndInBands(cases, textCase);
    }
}

std::vector<TextCase> textCases() {
    std::vector<TextCase> cases;
    // Upright, italic and bold of one face on one page, each style first.
    cases.push_back({"ItalicBeforeUpright",
                     Layout::kPlain,
                     "",
                     {{placedText(300, 600, "Zürich", 8, " italic"), placedText(300, 2000, "Grüße Zürich", 72),
                       placedText(300, 3000, "Zürich", 24, " bold italic"), placedText(300, 4500, "Grüße", 72, " bold")}}});
    cases.push_back({"UprightBeforeItalic",
                     Layout::kPlain,
                     "",
                     {{placedText(300, 600, "Zürich", 8), placedText(300, 2000, "Grüße Zürich", 72, " italic"),
                       placedText(300, 3000, "Zürich", 24, " bold"), placedText(300, 4500, "Grüße", 72, " bold italic")}}});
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
                    lines.push_back(placedText(2600, 500, "Grüße", 24));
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
                                                     placedText(300, 5500, "Zürich Grüße", 24)};
    const std::vector<std::string> pageText = {placedText(300, 600, "Grüße Zürich", 24), placedText(300, 2000, "Zürich", 72)};
    const std::vector<std::string> nextPage = {placedText(300, 600, "Zürich Grüße", 24)};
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
                     {{placedText(300, 600, "Zürich", 24, "", "DejaVu Sans Mono"),
                       placedText(300, 2000, "Grüße Zürich", 72, ""),
                       placedText(300, 3200, "Grüße", 72, " italic", "DejaVu Sans Mono"),
                       placedText(300, 4400, "Zürich", 72, " italic"),
                       placedText(800, 6200, "Grüße", 72, " angle 45", "DejaVu Sans Mono")}},
                     true});
    textCasesOfFacesAndScripts(cases);
    textCasesAtThePagesEdges(cases);
    textCasesWhereThePageShowsPart(cases);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostTextPlacement, ::testing::ValuesIn(textCases()),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
