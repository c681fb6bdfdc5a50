// The host's job scripts: what a script says, the exact message for each
// fault, and that no damaged script crashes the reader.
#include "framework/settings/setting_ids.h"
#include "host/job_script.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

namespace {

// Plays one script through the reader and checks every field it fills, so the text mixes the
// awkward forms on purpose: a comment line first, a comment after a value, a tab and spaces before
// words, capitals in "Landscape" and "All", a bare page, and a last line with no newline.
TEST(JobScript, ReadsEveryWord) {
    const JobScriptReading reading = readJobScript(
        "# a job\n"
        "document \"Quarterly #1 report\"  # its name\n"
        "paper A4\n"
        "orientation Landscape\n"
        "copies 12\n"
        "render All\n"
        "page 3\n"
        "\trect 10 20 30 40 grey 50\n"
        "  line 1 2 3 4 width 7\n"
        "page\n"
        "abort",
        "q.job");
    // Must be ASSERT, since the next line dereferences the optional; the reader's own message is
    // streamed so that a failure tells which line it refused.
    ASSERT_TRUE(reading.script) << reading.error;
    const JobScript& script = *reading.script;
    // A # inside the quotes belongs to the name, while the one after the closing quote starts a
    // comment; a reader that cut comments before looking at quotes would lose the rest of the
    // name.
    EXPECT_EQ(script.documentName, u"Quarterly #1 report");
    // Paper and orientation come back as the DEVMODE's numbers: 9 is DMPAPER_A4, and the 2 below
    // is DMORIENT_LANDSCAPE.
    EXPECT_EQ(script.paper, 9);
    EXPECT_EQ(script.orientation, 2);
    EXPECT_EQ(script.copies, 12);
    EXPECT_EQ(script.render, JobRender::kAll);
    // One entry stands for one page line, not for one printed page: "page 3" and "page" make two
    // entries whose counts add up to four pages. ASSERT guards the indexing below.
    ASSERT_EQ(script.pages.size(), 2u);
    EXPECT_EQ(script.pages[0].count, 3u);
    ASSERT_EQ(script.pages[0].drawings.size(), 2u);
    const JobDrawing& rect = script.pages[0].drawings[0];
    EXPECT_EQ(rect.kind, JobDrawing::Kind::kRect);
    ASSERT_TRUE(rect.fill);
    EXPECT_EQ((std::vector<LONG>{rect.box.x0, rect.box.y0, rect.box.x1, rect.box.y1, rect.fill->grey, rect.line}),
              (std::vector<LONG>{10, 20, 30, 40, 50, 8}));
    EXPECT_EQ(script.pages[0].drawings[1].kind, JobDrawing::Kind::kLine);
    EXPECT_EQ(script.pages[0].drawings[1].width, 7);
    // A page line without a number counts as one page.
    EXPECT_EQ(script.pages[1].count, 1u);
    EXPECT_TRUE(script.pages[1].drawings.empty());
    EXPECT_TRUE(script.abort);
}

// Covers the drawings' less common forms. The words from path to draw fold into a single drawing,
// while each clip line is an entry of its own in the same list, so the twelve lines after page
// give seven entries and the order of clips and drawings is kept.
TEST(JobScript, ReadsTheDrawingWords) {
    const JobScriptReading reading = readJobScript(
        "document \"d\"\n"
        "page\n"
        "ellipse 1 2 3 4 hatch DiagCross\n"
        "line 0 0 9 9 width 1 dash 3 1\n"
        "clip region 0 0 5 5 5 0 9 5\n"
        "paint pattern 81 42 24 18 18 24 42 ff\n"
        "path\n"
        "moveto 1 1\n"
        "lineto 5 1\n"
        "curveto 6 2 7 3 8 4\n"
        "close\n"
        "draw fill grey 20 stroke 3 rule winding join miter cap butt\n"
        "clip none\n"
        "clip rect 1 2 3 4\n",
        "d.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const std::vector<JobDrawing>& d = reading.script->pages.at(0).drawings;
    // The seven are ellipse, line, clip region, paint, path, clip none and clip rect; moveto,
    // lineto, curveto, close and draw add no entry of their own.
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0].kind, JobDrawing::Kind::kEllipse);
    EXPECT_EQ(d[0].fill->kind, JobFill::Kind::kHatch);
    // The style name is turned into the GDI hatch index, where HS_DIAGCROSS is 5.
    EXPECT_EQ(d[0].fill->hatch, 5u);
    EXPECT_EQ(d[1].width, 1);
    EXPECT_EQ(d[1].dashes, (std::vector<LONG>{3, 1}));
    EXPECT_EQ(d[2].clip, JobDrawing::Clip::kRegion);
    // Region numbers are taken four at a time: 0 0 5 5 is the first rectangle and 5 0 9 5 the
    // second, hence x0 of 5 in region[1].
    ASSERT_EQ(d[2].region.size(), 2u);
    EXPECT_EQ(d[2].region[1].x0, 5);
    EXPECT_EQ(d[3].kind, JobDrawing::Kind::kPaint);
    // Rows are read as hex without a 0x and in either case: "81" is 0x81 and the lower-case "ff"
    // is 0xFF. The first row in the script stays first in the array.
    EXPECT_EQ(d[3].fill->rows, (std::array<BYTE, 8>{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0xFF}));
    const JobDrawing& path = d[4];
    EXPECT_EQ(path.kind, JobDrawing::Kind::kPath);
    EXPECT_EQ(path.line, 12);
    // Steps are moveto, lineto, curveto and close; draw ends the path and gives it fill, width,
    // rule, join and cap instead of adding a fifth step.
    ASSERT_EQ(path.steps.size(), 4u);
    // A curve keeps its three points flat, as x1 y1 x2 y2 x3 y3, in one step.
    EXPECT_EQ(path.steps[2].coordinates, (std::vector<LONG>{6, 2, 7, 3, 8, 4}));
    EXPECT_EQ(path.steps[3].kind, JobPathStep::Kind::kClose);
    EXPECT_EQ(path.fill->grey, 20);
    EXPECT_EQ(path.width, 3);
    EXPECT_EQ(path.rule, JobDrawing::Rule::kWinding);
    EXPECT_EQ(path.join, JobDrawing::Join::kMiter);
    EXPECT_EQ(path.cap, JobDrawing::Cap::kButt);
    // "clip none" is recorded as an entry too, at its place after the path, so the change of clip
    // can be told from the absence of one.
    EXPECT_EQ(d[5].clip, JobDrawing::Clip::kNone);
    EXPECT_EQ(d[6].clip, JobDrawing::Clip::kRect);
}

// The smallest script the reader takes: a document line alone, with an empty name and no final
// newline. An empty name is legal, whereas a missing one is a fault.
TEST(JobScript, AScriptWithoutSettingsOrPagesIsADocumentOfDefaults) {
    const JobScriptReading reading = readJobScript("document \"\"", "e.job");
    ASSERT_TRUE(reading.script) << reading.error;
    EXPECT_EQ(reading.script->documentName, u"");
    // These are optionals, so the condition asks whether a value is present, not whether it is
    // zero; an unset word must stay distinguishable from one that was given.
    EXPECT_FALSE(reading.script->paper || reading.script->orientation || reading.script->copies);
    EXPECT_TRUE(reading.script->pages.empty());
    EXPECT_FALSE(reading.script->abort);
}

TEST(JobScript, RenderNamesEachModeInAnyCase) {
    // Each spelling uses a different mix of capitals, so the four rows check the words and the
    // case folding at once.
    const std::pair<const char*, JobRender> cases[] = {{"vector", JobRender::kVector},
                                                       {"GRAPHICS", JobRender::kGraphics},
                                                       {"all", JobRender::kAll},
                                                       {"Whole", JobRender::kWhole}};
    for (const auto& [word, render] : cases) {
        SCOPED_TRACE(word);
        // The reader is handed text and a name; the name only serves its messages, so no r.job has
        // to exist.
        const JobScriptReading reading = readJobScript("document \"a\"\nrender " + std::string(word) + "\n", "r.job");
        ASSERT_TRUE(reading.script) << reading.error;
        EXPECT_EQ(reading.script->render, render);
    }
    // With no render line the optional stays empty instead of naming a default mode.
    EXPECT_FALSE(readJobScript("document \"a\"\n", "r.job").script->render);
}

// Runs a table of broken scripts, each with the whole message it must give, so rewording a message
// or changing which fault is found first shows up here. Reading stops with one fault and yields no
// script.
TEST(JobScript, EachFaultIsReportedWithItsFileAndLine) {
    // The text is a std::string because one row holds a NUL byte, at which a plain C string would
    // end.
    struct Case {
        std::string text;
        const char* error;
    };
    // 300 characters, clearly past the limit of 255 that the message names.
    const std::string name(300, 'n');
    // Lines count from 1. A fault only known at the end is put on the last line: "# nothing" and
    // an empty line give 2, and an undrawn path gives the line of its moveto. The NUL row passes
    // its length, 15, since the literal would otherwise be cut at the NUL. The three UTF-8 rows
    // are a lead byte without its continuation, an overlong form and a surrogate. A number too
    // large for any integer type, such as the twenty nines, is out of range, not "not a whole
    // number".
    const Case cases[] = {
        {"", "j.job:1: the script is empty"},
        {"# nothing\n\n", "j.job:2: the script has no document line"},
        {"page\n", "j.job:1: the script must begin with a document line"},
        {"document \"a\"\nbanner 3\n", "j.job:2: unknown word \"banner\""},
        {"document \"a\"\ndocument \"b\"\n", "j.job:2: the script has a second document line"},
        {"document a\n", "j.job:1: document needs one name in double quotes"},
        {"document\n", "j.job:1: document needs one name in double quotes"},
        {"document \"a\n", "j.job:1: the closing quote is missing"},
        {"document \"" + name + "\"\n", "j.job:1: the document name is longer than 255 characters"},
        {std::string("document \"a\0b\"\n", 15), "j.job:1: the line holds a NUL byte"},
        {"document \"\xC3\x28\"\n", "j.job:1: the line is not valid UTF-8"},
        {"document \"\xE0\x80\xAF\"\n", "j.job:1: the line is not valid UTF-8"},
        {"document \"\xED\xA0\x80\"\n", "j.job:1: the line is not valid UTF-8"},
        {"document \"a\"\ncopies\n", "j.job:2: copies needs one value"},
        {"document \"a\"\nrender\n", "j.job:2: render needs one value"},
        {"document \"a\"\nrender bands\n", "j.job:2: render is vector, graphics, all or whole"},
        {"document \"a\"\nrender all\nrender whole\n", "j.job:3: render is given twice"},
        {"document \"a\"\npage\nrender all\n", "j.job:3: render must come before the first page"},
        {"document \"a\"\ncopies two\n", "j.job:2: copies: \"two\" is not a whole number"},
        {"document \"a\"\ncopies 3x\n", "j.job:2: copies: \"3x\" is not a whole number"},
        {"document \"a\"\ncopies \"3\"\n", "j.job:2: copies: \"3\" is not a whole number"},
        {"document \"a\"\ncopies -1\n", "j.job:2: copies must be from 1 to 999"},
        {"document \"a\"\ncopies 99999999999999999999\n", "j.job:2: copies must be from 1 to 999"},
        {"document \"a\"\ncopies 2\ncopies 3\n", "j.job:3: copies is given twice"},
        {"document \"a\"\npaper A3\n", "j.job:2: unknown paper \"A3\""},
        {"document \"a\"\norientation sideways\n", "j.job:2: orientation is portrait or landscape"},
        {"document \"a\"\npage\npaper A4\n", "j.job:3: paper must come before the first page"},
        {"document \"a\"\npage 0\n", "j.job:2: the page count must be from 1 to 9999"},
        {"document \"a\"\npage 10000\n", "j.job:2: the page count must be from 1 to 9999"},
        {"document \"a\"\npage 1 2\n", "j.job:2: page takes at most a count"},
        {"document \"a\"\nrect 0 0 1 1 grey 5\n", "j.job:2: rect must follow a page"},
        {"document \"a\"\npage\nrect 0 0 1 1 width 5\n",
         "j.job:3: a fill is grey g, hatch and a style, or pattern and eight hex rows"},
        {"document \"a\"\npage\nrect 0 0 1 1\n", "j.job:3: rect needs x0 y0 x1 y1 and a fill"},
        {"document \"a\"\npage\nrect 0 0 1 1 grey 5 6\n", "j.job:3: rect ends with its fill"},
        {"document \"a\"\npage\nellipse 0 0 1 1 hatch plaid\n", "j.job:3: unknown hatch \"plaid\""},
        {"document \"a\"\npage\npaint pattern 1 2 3 4 5 6 7 8\n",
         "j.job:3: a pattern row is two hex digits, not \"1\""},
        {"document \"a\"\npage\npaint pattern 00 00 00 00 00 00 00 0g\n",
         "j.job:3: a pattern row is two hex digits, not \"0g\""},
        {"document \"a\"\npage\nline 0 0 1\n",
         "j.job:3: line needs x0 y0 x1 y1 width value, then optionally dash and lengths"},
        {"document \"a\"\npage\nline 0 0 1 1 width 1 dash\n",
         "j.job:3: line needs x0 y0 x1 y1 width value, then optionally dash and lengths"},
        {"document \"a\"\npage\nline 0 0 1 1 width 1 dash 0\n", "j.job:3: a dash must be from 1 to 1000"},
        {"document \"a\"\npage\nline 0 0 1 1 width 1 dash 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
         "j.job:3: a line has at most 16 dashes"},
        {"document \"a\"\npage\nmoveto 1 1\n", "j.job:3: moveto must follow path"},
        {"document \"a\"\npage\npath\nlineto 1 1\n", "j.job:4: lineto needs a moveto before it"},
        {"document \"a\"\npage\npath\nmoveto 1\n", "j.job:4: moveto needs x y"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ncurveto 1 1\n", "j.job:5: curveto needs x1 y1 x2 y2 x3 y3"},
        {"document \"a\"\npage\npath\nmoveto 1 1\nclose 1\n", "j.job:5: close takes no value"},
        {"document \"a\"\npage\npath\nmoveto 1 1\nrect 0 0 1 1 grey 1\n",
         "j.job:5: the path must be drawn before rect"},
        {"document \"a\"\npage\npath\nmoveto 1 1\n", "j.job:4: the path is not drawn"},
        {"document \"a\"\npage\npath\ndraw stroke 1\n", "j.job:4: draw needs a path with a moveto"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw\n", "j.job:5: draw needs a fill, a stroke or both"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke 1 stroke 2\n", "j.job:5: draw takes stroke once"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke\n", "j.job:5: stroke needs a value"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke 1 rule odd\n", "j.job:5: rule is evenodd or winding"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke 1 join sharp\n",
         "j.job:5: join is round, bevel or miter"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke 1 cap flat\n", "j.job:5: cap is round, square or butt"},
        {"document \"a\"\npage\npath\nmoveto 1 1\ndraw stroke 1 glow 2\n", "j.job:5: unknown draw option \"glow\""},
        {"document \"a\"\npage\npath 2\n", "j.job:3: path takes no value"},
        {"document \"a\"\npath\n", "j.job:2: path must follow a page"},
        {"document \"a\"\npage\nclip region 0 0 1\n",
         "j.job:3: clip is none, rect x0 y0 x1 y1, or region and its rectangles"},
        {"document \"a\"\npage\nclip none 1\n",
         "j.job:3: clip is none, rect x0 y0 x1 y1, or region and its rectangles"},
        {"document \"a\"\npage\nclip rect 0 0 1 99999\n", "j.job:3: a coordinate must be from 0 to 32767"},
        {"document \"a\"\npage\npaint\n", "j.job:3: a fill is grey g, hatch and a style, or pattern and eight hex rows"},
        {"document \"a\"\npage\nrect 0 -1 1 1 grey 5\n", "j.job:3: a coordinate must be from 0 to 32767"},
        {"document \"a\"\npage\nrect 0 0 40000 1 grey 5\n", "j.job:3: a coordinate must be from 0 to 32767"},
        {"document \"a\"\npage\nrect 0 0 1 1 grey 101\n", "j.job:3: grey must be from 0 to 100"},
        {"document \"a\"\npage\nline 0 0 1 1 width 0\n", "j.job:3: width must be from 1 to 1000"},
        {"document \"a\"\nabort now\n", "j.job:2: abort takes no value"},
        {"document \"a\"\nabort\npage\n", "j.job:3: nothing may follow abort"},
        {"\"document\" \"a\"\n", "j.job:1: a line begins with a word, not a quoted name"},
        {"document \"a\"\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9\n", "j.job:2: text must follow a page"},
        {"document \"a\"\npage\ntext 1 1 \"x font \"DejaVu Sans\" size 9\n", "j.job:3: the closing quote is missing"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9 \"\n", "j.job:3: the closing quote is missing"},
        {"document \"a\"\npage\ntext 1 1 x font \"DejaVu Sans\" size 9\n",
         "j.job:3: text needs x y \"string\" font \"family\" size points"},
        {"document \"a\"\npage\ntext 1 1 \"\xC3\x28\" font \"DejaVu Sans\" size 9\n", "j.job:3: the line is not valid UTF-8"},
        {"document \"a\"\npage\ntext 1 1 \"\" font \"DejaVu Sans\" size 9\n", "j.job:3: the text is empty"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"Comic Sans\" size 9\n",
         "j.job:3: unknown font family \"Comic Sans\""},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 0\n", "j.job:3: the size must be from 1 to 720"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size -4\n", "j.job:3: the size must be from 1 to 720"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 99999\n",
         "j.job:3: the size must be from 1 to 720"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9 angle 360\n",
         "j.job:3: the angle must be from 0 to 359"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9 angle 4.5\n",
         "j.job:3: the angle: \"4.5\" is not a whole number"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9 angle\n",
         "j.job:3: text: \"angle\" is not bold, italic or angle and its degrees"},
        {"document \"a\"\npage\ntext 1 1 \"x\" font \"DejaVu Sans\" size 9 bold bold\n",
         "j.job:3: text: \"bold\" is not bold, italic or angle and its degrees"},
    };
    for (const Case& c : cases) {
        // Names the script in a failure, as all rows share the same two checks.
        SCOPED_TRACE(c.text);
        const JobScriptReading reading = readJobScript(c.text, "j.job");
        // EXPECT and not ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_FALSE(reading.script);
        EXPECT_EQ(reading.error, c.error);
    }
}

using Settings = std::vector<std::tuple<DWORD, std::optional<SHORT>, std::optional<std::string>, int>>;

// Flattens the script's settings into tuples, which already compare with ==, so a test can check
// ids, values, texts, source lines and order in one comparison.
Settings settingsOf(const JobScript& script) {
    Settings settings;
    // Value and text are both copied as optionals: a numeric setting leaves the text empty, and a
    // text setting leaves the value empty.
    for (const JobSetting& setting : script.settings)
        settings.emplace_back(setting.id, setting.value, setting.text, setting.line);
    return settings;
}

TEST(JobScript, TheLayoutWordsAndSettingGiveDriverSettingsInOrder) {
    const JobScriptReading reading = readJobScript(
        "document \"d\"\n"
        "setting 269 -5\n"
        "setting 383 \"Draft copy\"\n"
        "setting 4000000000 65535\n"
        "nup 6 order 3 borders\n"
        "scale 75\n"
        "fit A5 noscale\n"
        "page\n",
        "s.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const std::optional<std::string> none;
    // The value is a signed 16-bit SHORT, so 65535 is kept as -1, the same bits. The id needs all
    // 32 unsigned bits, as 4000000000 does not fit a signed LONG. The 11 is DMPAPER_A5.
    EXPECT_EQ(settingsOf(*reading.script), (Settings{{setting::scalingPercent, -5, none, 2},
                                                     {383, std::nullopt, "Draft copy", 3},
                                                     {4000000000u, -1, none, 4},
                                                     {setting::pagesPerSheet, 6, none, 5},
                                                     {setting::nupPageOrder, 3, none, 5},
                                                     {setting::nupBorders, 1, none, 5},
                                                     {setting::scalingPercent, 75, none, 6},
                                                     {setting::fitToPaper, 1, none, 7},
                                                     {setting::fitPaperSize, 11, none, 7},
                                                     {setting::scaleToFit, 0, none, 7}}));
    // Options left out are still written: nup gives order 0 and borders 0, and fit without noscale
    // gives scaleToFit 1. A layout word thus settles its whole group instead of leaving part of it
    // to the driver.
    const JobScriptReading plain = readJobScript("document \"d\"\nnup 2\nfit letter\n", "s.job");
    ASSERT_TRUE(plain.script) << plain.error;
    EXPECT_EQ(settingsOf(*plain.script), (Settings{{setting::pagesPerSheet, 2, none, 2},
                                                   {setting::nupPageOrder, 0, none, 2},
                                                   {setting::nupBorders, 0, none, 2},
                                                   {setting::fitToPaper, 1, none, 3},
                                                   {setting::fitPaperSize, 1, none, 3},
                                                   {setting::scaleToFit, 1, none, 3}}));
}

TEST(JobScript, ReverseAndMediaGiveThePageOrderAndTheMediaTypeCodeAndName) {
    const JobScriptReading reading = readJobScript("document \"d\"\ncopies 3\nreverse\nmedia 17\npage\n", "s.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const std::optional<std::string> none;
    // The empty numeric half of a setting whose value is a string, used for ids 261 and 262.
    const std::optional<SHORT> text;
    EXPECT_EQ(settingsOf(*reading.script), (Settings{{setting::pageOrder, 1, none, 3},
                                                     {setting::mediaTypeCode, 17, none, 4},
                                                     {261, text, "Heavy", 4},
                                                     {262, text, "Heavy", 4}}));
    // A code no built-in type has names no type.
    const JobScriptReading unnamed = readJobScript("document \"d\"\nmedia 3\npage\n", "s.job");
    ASSERT_TRUE(unnamed.script) << unnamed.error;
    EXPECT_EQ(settingsOf(*unnamed.script), (Settings{{setting::mediaTypeCode, 3, none, 2}}));
}

// Booklet works through driver settings alone, while duplex goes to the script's own duplex field
// and adds a setting only for manual.
TEST(JobScript, BookletAndDuplexGiveTheirSettingsAndTheTwoSidedValue) {
    const std::optional<std::string> none;
    const struct {
        const char* text;
        Settings settings;
        std::optional<SHORT> duplex;
    } cases[] = {
        {"booklet\n", {{setting::booklet, 1, none, 2}}, std::nullopt},
        {"booklet right inner\n",
         {{setting::booklet, 2, none, 2}, {setting::bookletStacking, 1, none, 2}},
         std::nullopt},
        {"booklet INNER\n", {{setting::booklet, 1, none, 2}, {setting::bookletStacking, 1, none, 2}}, std::nullopt},
        {"duplex long\n", {}, SHORT{2}},
        {"duplex short manual\n", {{setting::manualDuplexAllowed, 3, none, 2}}, SHORT{3}},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.text);
        const JobScriptReading reading = readJobScript(std::string("document \"a\"\n") + sample.text + "page\n", "j.job");
        ASSERT_TRUE(reading.script) << reading.error;
        EXPECT_EQ(settingsOf(*reading.script), sample.settings);
        EXPECT_EQ(reading.script->duplex, sample.duplex);
    }
}

// The faults of the layout words: wrong number of values, out of range, given twice, or placed
// after the first page.
TEST(JobScript, LayoutWordsTheReaderCannotTakeAreFaults) {
    // Each text follows a document line, so its own first line is reported as 2. A setting's value
    // may run from -32768 to 65535, the signed and unsigned 16-bit ranges together, so 65536 and
    // -32769 are the first refused on either side. "nup 30000 order 9" shows that the sheet count
    // passes and the order is what fails.
    const std::pair<const char*, const char*> cases[] = {
        {"setting 269\n", "j.job:2: setting needs an id and a value"},
        {"setting x 1\n", "j.job:2: setting: \"x\" is not an id (a whole number from 0 to 4294967295)"},
        {"setting -1 1\n", "j.job:2: setting: \"-1\" is not an id (a whole number from 0 to 4294967295)"},
        {"setting 269 65536\n", "j.job:2: the setting's value must be from -32768 to 65535"},
        {"setting 269 -32769\n", "j.job:2: the setting's value must be from -32768 to 65535"},
        {"setting 269 1.5\n", "j.job:2: the setting's value: \"1.5\" is not a whole number"},
        {"nup\n", "j.job:2: nup needs the pages per sheet"},
        {"nup 0\n", "j.job:2: the pages per sheet must be from 1 to 32767"},
        {"nup 30000 order 9\n", "j.job:2: the page order must be from 0 to 3"},
        {"nup 4 borders borders\n", "j.job:2: nup takes the pages per sheet, then optionally order 0 to 3 and borders"},
        {"nup 4 order\n", "j.job:2: nup takes the pages per sheet, then optionally order 0 to 3 and borders"},
        {"nup 4\nnup 2\n", "j.job:3: nup is given twice"},
        {"scale 0\n", "j.job:2: the percentage must be from 1 to 1000"},
        {"scale -20\n", "j.job:2: the percentage must be from 1 to 1000"},
        {"fit\n", "j.job:2: fit needs a paper and optionally noscale"},
        {"fit A4 shrink\n", "j.job:2: fit needs a paper and optionally noscale"},
        {"fit Tabloid\n", "j.job:2: unknown paper \"Tabloid\""},
        {"page\nscale 50\n", "j.job:3: scale must come before the first page"},
        {"reverse 1\n", "j.job:2: reverse takes no value"},
        {"reverse\nreverse\n", "j.job:3: reverse is given twice"},
        {"page\nreverse\n", "j.job:3: reverse must come before the first page"},
        {"media\n", "j.job:2: media needs the media type's code"},
        {"media 17 18\n", "j.job:2: media needs the media type's code"},
        {"media -1\n", "j.job:2: the media type's code must be from 0 to 32767"},
        {"media 1\nmedia 17\n", "j.job:3: media is given twice"},
        {"page\nsetting 269 50\n", "j.job:3: setting must come before the first page"},
        {"booklet left\n", "j.job:2: booklet takes optionally right, then optionally inner"},
        {"booklet right right\n", "j.job:2: booklet takes optionally right, then optionally inner"},
        {"booklet \"right\"\n", "j.job:2: booklet takes optionally right, then optionally inner"},
        {"booklet\nbooklet\n", "j.job:3: booklet is given twice"},
        {"duplex\n", "j.job:2: duplex is long or short, then optionally manual"},
        {"duplex long twice\n", "j.job:2: duplex is long or short, then optionally manual"},
        {"duplex long manual 2\n", "j.job:2: duplex is long or short, then optionally manual"},
        {"page\nduplex long\n", "j.job:3: duplex must come before the first page"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const JobScriptReading reading = readJobScript(std::string("document \"a\"\n") + text, "j.job");
        EXPECT_FALSE(reading.script);
        EXPECT_EQ(reading.error, error);
    }
}

// Bold and italic are handled differently: bold picks another font file, while italic is only a
// flag, so "bold italic" still names DejaVuSerif-Bold.ttf. The machine running the test needs that
// font, since the reader finds and loads the file itself.
TEST(JobScript, ReadsTextWithItsFontFileSizeAndTurn) {
    const JobScriptReading reading = readJobScript(
        "document \"a\"\npage\ntext 10 20 \"Καλη\" font \"DejaVu Serif\" size 12 bold italic angle 90\n"
        "text 1 2 \"b\" font \"DejaVu Serif\" size 8 BOLD\n",
        "j.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const std::vector<JobDrawing>& drawings = reading.script->pages.at(0).drawings;
    ASSERT_EQ(drawings.size(), 2u);
    // A text drawing holds its details behind a pointer, which the next line dereferences.
    ASSERT_NE(drawings[0].text, nullptr);
    const JobText& text = *drawings[0].text;
    EXPECT_EQ(drawings[0].kind, JobDrawing::Kind::kText);
    // A text has only a starting point, kept in the box's x0 and y0.
    EXPECT_EQ(drawings[0].box.x0, 10);
    EXPECT_EQ(drawings[0].box.y0, 20);
    EXPECT_EQ(text.text, u"Καλη");
    // Only the end of the path is checked, because the font directory differs between systems.
    EXPECT_TRUE(text.fontPath.ends_with("/DejaVuSerif-Bold.ttf")) << text.fontPath;
    EXPECT_EQ(text.points, 12);
    EXPECT_TRUE(text.italic);
    EXPECT_EQ(text.angle, 90);
    ASSERT_NE(text.fontFile, nullptr);
    // Both texts are bold DejaVu Serif, at 12 and 8 points and with "bold" in different case, so
    // they resolve to one file and must share what was loaded.
    EXPECT_EQ(text.fontFile, drawings[1].text->fontFile) << "a file is read once";
}

// The carriage return must be dropped before the values are read, or "2\r" would not be a whole
// number; the last page line has no line ending at all.
TEST(JobScript, CarriageReturnsAndAMissingFinalNewlineAreFine) {
    const JobScriptReading reading = readJobScript("document \"a\"\r\npage 2\r\npage", "j.job");
    ASSERT_TRUE(reading.script) << reading.error;
    EXPECT_EQ(reading.script->pages.size(), 2u);
}

// A missing file was named at line 0, a directory as "empty"; a FIFO held
// the host for good and /dev/zero was read to the size limit. A fault of
// the file names no line; a script past the limit is refused at line 1.
TEST(JobScript, AFileThatIsNotARegularFileIsRefusedWithoutWaitingOrReadingIt) {
    const TemporaryRoot root;
    const std::string fifo = (root.path() / "fifo.job").string();
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // forever; the file's type has to be known first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longer = (root.path() / "long.job").string();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // reader looks. The file is 13 bytes of document line plus 1048576 of #, 13 over the limit; as
    // the second line is a mere comment, its length is the only fault.
    std::ofstream(longer, std::ios::binary) << "document \"a\"\n" << std::string(size_t{1} << 20, '#');
    // Pairs of path and full message. An empty path is shown as "" so that the message does not
    // end in nothing, and only the overlong script carries a line number.
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/x.job", "no file named /nonexistent/x.job"},
        {"", "no file named \"\""},
        {kJobScriptsDir, std::string(kJobScriptsDir) + " is a directory"},
        {fifo, fifo + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {longer, longer + ":1: the script is longer than 1 MiB"},
    };
    for (const auto& [path, fault] : cases)
        EXPECT_EQ(readJobScriptFile(path).error, fault);
}

// A byte-order mark before the first line was refused as an unknown word.
TEST(JobScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
    // the d of "document" is one.
    const JobScriptReading reading = readJobScript("\xEF\xBB\xBF" "document \"a\"\npage 2\n", "j.job");
    ASSERT_TRUE(reading.script) << reading.error;
    EXPECT_EQ(reading.script->pages.size(), 1u);
    // The mark does not count as content: a script of nothing else is as empty as one of no bytes.
    EXPECT_EQ(readJobScript("\xEF\xBB\xBF", "j.job").error, "j.job:1: the script is empty");
    // On a later line the three bytes stay part of the word, which is then unknown.
    EXPECT_EQ(readJobScript("document \"a\"\n\xEF\xBB\xBF" "page\n", "j.job").error,
              "j.job:2: unknown word \"\xEF\xBB\xBFpage\"")
        << "only before the first line";
}

// 50 lines of "page 9999" made a job of 499,950 pages.
TEST(JobScript, TheJobsPagesAddUpTo10000AtMost) {
    std::string script = "document \"a\"\n";
    for (int i = 0; i < 50; ++i)
        script += "page 9999\n";
    EXPECT_EQ(readJobScript(script, "j.job").error, "j.job:3: the job has more than 10000 pages");
    // 9999 and 1 make exactly 10000, which is still allowed.
    const JobScriptReading full = readJobScript("document \"a\"\npage 9999\npage\n", "j.job");
    ASSERT_TRUE(full.script) << full.error;
    EXPECT_EQ(full.script->pages.size(), 2u);
    // One page more, 10001 in all, is refused at the line that goes over.
    EXPECT_EQ(readJobScript("document \"a\"\npage 9999\npage\npage\n", "j.job").error,
              "j.job:4: the job has more than 10000 pages");
}

/// Either a script or a "name:line: reason" message, never both or neither.
void expectWellFormedAnswer(const JobScriptReading& reading) {
    if (reading.script) {
        EXPECT_TRUE(reading.error.empty());
        return;
    }
    // Must match the name given to readJobScript by the callers, or every message would fail here.
    const std::string prefix = "j.job:";
    // Finds the end of the line number: in "j.job:12: x" the prefix is 6 long and the digits end
    // at 8. It gives npos when nothing but digits follows.
    const size_t digitsEnd = reading.error.find_first_not_of("0123456789", prefix.size());
    // The order of the conditions matters: compare throws when its position is past the end, so
    // npos is ruled out before it is called. The last condition asks for at least one character of
    // reason after the colon and space.
    EXPECT_TRUE(reading.error.starts_with(prefix) && digitsEnd > prefix.size() && digitsEnd != std::string::npos &&
                reading.error.compare(digitsEnd, 2, ": ") == 0 && reading.error.size() > digitsEnd + 2)
        << reading.error;
}

// Seeded mutations of the sample scripts in tests/data/job_scripts (bytes
// flipped, dropped, doubled or replaced by quotes, digits and NULs); the
// saved scripts themselves, past crash inputs included, are replayed first.
TEST(JobScript, DamagedScriptsGetAnAnswerAndNeverACrash) {
    std::vector<std::string> seeds;
    // The directory is listed in no fixed order, so a round number leads to the same damaged text
    // only where the files are listed alike.
    for (const auto& entry : std::filesystem::directory_iterator(kJobScriptsDir)) {
        // Opened as binary, so that NULs and carriage returns in saved inputs reach the reader
        // unchanged.
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        seeds.push_back(text.str());
        expectWellFormedAnswer(readJobScript(seeds.back(), "j.job"));
    }
    // With no seeds the remainder by seeds.size() below would divide by zero, and the test would
    // have tried nothing.
    ASSERT_FALSE(seeds.empty());
    // A fixed seed makes every run draw the same numbers, so a failure can be repeated.
    std::mt19937 random(22);
    // Bytes that matter to the reader: quote, NUL, newline, comment sign, digit, minus and space,
    // then 0xFF, which is never valid in UTF-8, and 0xC3, a lead byte that needs a continuation.
    const char replacements[] = {'"', '\0', '\n', '#', '9', '-', ' ', '\xFF', '\xC3'};
    for (int round = 0; round < 4000; ++round) {
        // A copy, so that damage does not build up in the seeds from round to round.
        std::string text = seeds[random() % seeds.size()];
        // One to four edits. The loop also stops once erasing has emptied the text, as there is
        // then no position left to pick.
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            // Flips a single bit, which turns a character into a near neighbour: '0' with bit 0
            // flipped is '1'.
            case 0: text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8))); break;
            // Removes up to 8 bytes; erase and the substr below both stop at the end of the text,
            // so a position near the end needs no check.
            case 1: text.erase(at, 1 + random() % 8); break;
            // Repeats up to 16 bytes in place, which tends to give doubled words, digits and
            // quotes.
            case 2: text.insert(at, text.substr(at, 1 + random() % 16)); break;
            // The array holds single chars from a braced list, with no terminator added, so sizeof
            // is the number of entries, 9.
            default: text[at] = replacements[random() % sizeof replacements]; break;
            }
        }
        SCOPED_TRACE(round);
        // Damage may leave a valid script, so either answer is accepted as long as it is well
        // formed; a crash would end the test program itself.
        expectWellFormedAnswer(readJobScript(text, "j.job"));
    }
}

}  // namespace
