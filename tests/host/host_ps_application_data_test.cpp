// Application PostScript and forms wherever a job holds them, played on the
// PostScript printer and run by Ghostscript over the whole stream the
// printer gets: before the first page, after the page's drawings and
// inside a form, each prints its ink where the script puts it and leaves
// the page's own drawings as they would be without it.
#include "tests/host/postscript_printer.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/printed_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kPointDpi = 72;     // one pixel a point
constexpr int kDataInk = 250;    // darker than this is ink
constexpr int kSquare = 64;  // pixels tested insideBy a one-inch square, away from its edges

/// A box of pixels of a page rendered at `kPointDpi`, top-down.
struct DataBox {
    int left, top, right, bottom;
};

/// The box of `width` by `height` points whose lower left corner is `x`,
/// `y` points from the paper's lower left corner, on a Letter page.
DataBox pointsBox(int x, int y, int width, int height) {
    constexpr int kLetterHeight = 792;
    return {x, kLetterHeight - y - height, x + width, kLetterHeight - y};
}

/// The middle of `box`, `margin` pixels in from each side.
DataBox insideBy(const DataBox& box, int margin) {
    return {box.left + margin, box.top + margin, box.right - margin, box.bottom - margin};
}

int dataInkIn(const GreyPage& page, const DataBox& box) {
    int dark = 0;
    for (int y = std::max(box.top, 0); y < box.bottom && y < page.height; ++y)
        for (int x = std::max(box.left, 0); x < box.right && x < page.width; ++x)
            dark += page.at(x, y) < kDataInk ? 1 : 0;
    return dark;
}

int meanIn(const GreyPage& page, const DataBox& box) {
    long sum = 0, count = 0;
    for (int y = std::max(box.top, 0); y < box.bottom && y < page.height; ++y)
        for (int x = std::max(box.left, 0); x < box.right && x < page.width; ++x) {
            sum += page.at(x, y);
            ++count;
        }
    return count ? static_cast<int>(sum / count) : -1;
}

/// The box of a rectangle the script draws in the printer's 600 dpi
/// pixels, `margin` pixels of the rendered page in from each side; the
/// printable area's corner is within a quarter inch of the paper's.
DataBox drawnBox(int left, int top, int right, int bottom, int margin) {
    constexpr int kQuarterInch = 18;
    return {left * kPointDpi / 600 + kQuarterInch + margin, top * kPointDpi / 600 + kQuarterInch + margin,
            right * kPointDpi / 600 - margin, bottom * kPointDpi / 600 - margin};
}

class HostPSApplicationData : public PostScriptPrinterTest {
protected:
    /// The whole PostScript stream of `script` played on the PostScript
    /// printer, its disk on Ghostscript's RAM disk.
    std::string play(const std::string& script) {
        const PlayedJob played = playOnPostScript(script);
        fLanguagePart = languagePart(played.bytes, "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
        fProgram = postScriptOf(played.bytes);
        return onRamDisk(fProgram);
    }

    /// The first page of `script`'s job at `kPointDpi`, after Ghostscript ran
    /// the job cleanly with `pages` pages.
    GreyPage printed(const std::string& script, int pages = 1) {
        const std::string job = play(script);
        const GhostscriptRun run = runGhostscript(job);
        EXPECT_EQ(run.fault(), "") << run.output;
        EXPECT_EQ(run.pages, pages) << run.output;
        std::string fault;
        GreyPage page = renderGreyPage(job, kPointDpi, fault);
        EXPECT_EQ(fault, "");
        return page;
    }

    /// The first page of `script`'s job at `dpi`, the job run cleanly.
    GreyPage printedAt(const std::string& script, int dpi = 300) {
        const std::string job = play(script);
        const GhostscriptRun run = runGhostscript(job);
        EXPECT_EQ(run.fault(), "") << run.output;
        std::string fault;
        GreyPage page = renderGreyPage(job, dpi, fault);
        EXPECT_EQ(fault, "");
        return page;
    }

    std::string fLanguagePart;
    std::string fProgram;
};

const std::string kRect = "rect 100 100 900 400 grey 50\n";
const DataBox kRectInside = drawnBox(100, 100, 900, 400, 2);
// One inch square, one inch from the paper's lower left corner, in the
// page's default space.
const std::string kSquareScript =
    "postscript \"newpath 72 72 moveto 72 0 rlineto 0 72 rlineto -72 0 rlineto closepath fill\"\n";
const DataBox kSquareInside = insideBy(pointsBox(72, 72, 72, 72), 4);

// Data the application sent before its first page came before the document
// header, and a form's copy of the standard procedures took the place of
// the prolog's: Ghostscript stopped at once and printed nothing.
TEST_F(HostPSApplicationData, WhatComesBeforeTheFirstPageFollowsTheHeader) {
    const std::string start = "document \"PS first\"\npaper Letter\n";
    const std::string form = "setting 702 1\n"
                             "form define F 1 0 0 144 72\n"
                             "postscript \"0 0 moveto 144 0 lineto 144 72 lineto 0 72 lineto closepath fill\"\n"
                             "form end F\n";
    struct Case {
        const char* name;
        std::string beforePage;
        std::string onPage;
        DataBox ink;  // where the data before the page puts ink, or an empty box
    };
    const Case cases[] = {
        {"application PostScript", "postscript \"/myflag true def\"\n", "", {}},
        {"a comment line passed through", "passthrough 252068656C6C6F0A\n", "", {}},
        {"a form defined and ended", form, "form place F 1 0 0 1 72 600\n", insideBy(pointsBox(72, 600, 144, 72), 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GreyPage page = printed(start + c.beforePage + "page\n" + kRect + c.onPage);
        EXPECT_EQ(fLanguagePart.substr(0, 16), "%!PS-Adobe-3.0\r\n");
        EXPECT_EQ(dscFault(fProgram), "");
        EXPECT_GT(dataInkIn(page, kRectInside), 0) << "the page's rectangle";
        const int area = (c.ink.right - c.ink.left) * (c.ink.bottom - c.ink.top);
        EXPECT_EQ(dataInkIn(page, c.ink), area) << "the form";
    }
}

// Once the page's first drawing had set the printer's pixels as the space,
// application PostScript ran in them: the square landed at the top left,
// nine points wide.
TEST_F(HostPSApplicationData, ApplicationPostScriptRunsInPointsFromThePapersCorner) {
    const std::string start = "document \"Square\"\npaper Letter\npage\n";
    struct Case {
        const char* name;
        std::string page;
    };
    const Case cases[] = {
        {"the page's first drawing", kSquareScript + kRect},
        {"after a drawing", kRect + kSquareScript},
        {"between drawings", kRect + kSquareScript + "rect 1200 100 2000 400 grey 50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GreyPage page = printed(start + c.page);
        EXPECT_EQ(dataInkIn(page, kSquareInside), kSquare * kSquare);
        EXPECT_GT(dataInkIn(page, kRectInside), 0) << "the page's rectangle";
        const int rectArea = (kRectInside.right - kRectInside.left) * (kRectInside.bottom - kRectInside.top);
        EXPECT_EQ(dataInkIn(page, kRectInside), rectArea) << "the page's rectangle, whole";
    }
}

// Text in the state of the drawing before application PostScript brought
// nothing new to send, and went out in the application's points.
TEST_F(HostPSApplicationData, TextAfterApplicationPostScriptPrintsWhereItWouldWithout) {
    const std::string start = "document \"Text\"\npaper Letter\npage\n";
    const std::string before = "text 300 1200 \"Before\" font \"DejaVu Sans\" size 24\n";
    const std::string after = "text 300 2400 \"After\" font \"DejaVu Sans\" size 24\n";
    const GreyPage without = printed(start + before + after);
    const GreyPage with = printed(start + before + kSquareScript + after);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    const DataBox square = pointsBox(72, 72, 72, 72);
    int differing = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const bool inSquare = x >= square.left - 1 && x <= square.right && y >= square.top - 1 && y <= square.bottom;
            differing += !inSquare && with.at(x, y) != without.at(x, y) ? 1 : 0;
        }
    EXPECT_GT(dataInkIn(without, drawnBox(300, 2100, 1500, 2500, 0)), 0) << "the text after";
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(dataInkIn(with, kSquareInside), kSquare * kSquare);
}

// The shipped form letter with a rectangle drawn before the form's
// definition: both placements of the frame went to the printer's pixels.
TEST_F(HostPSApplicationData, AFormAfterADrawingIsPlacedWhereTheFormLetterPlacesIt) {
    const std::string letter = fileText(std::string(kSourceDir) + "/host/jobs/forms.job");
    const size_t page = letter.find("\npage\n");
    ASSERT_NE(page, std::string::npos);
    std::string drawn = letter;
    drawn.insert(page + 6, kRect);
    const DataBox frames[] = {insideBy(pointsBox(72, 600, 144, 72), 2), insideBy(pointsBox(300, 200, 144, 72), 2)};
    for (const std::string& script : {letter, drawn}) {
        SCOPED_TRACE(script == letter ? "as shipped" : "after a rectangle");
        const GreyPage printedPage = printed(script);
        for (const DataBox& frame : frames)
            EXPECT_EQ(dataInkIn(printedPage, frame), (frame.right - frame.left) * (frame.bottom - frame.top));
    }
}

// The form's grey was believed sent for the page, where it never was: the
// page's next rectangle in that grey printed black.
TEST_F(HostPSApplicationData, AGreyInsideAFormIsSentAgainForThePage) {
    const std::string start = "document \"Greys\"\npaper Letter\nsetting 702 1\npage\nrect 300 300 1500 900 grey 0\n";
    const std::string form = "form define F 1 0 0 100 100\nrect 300 1200 1500 1800 grey 70\nform end F\n";
    const std::string last = "rect 300 2100 1500 2700 grey 70\n";
    const DataBox lastInside = drawnBox(300, 2100, 1500, 2700, 2);
    const int plain = meanIn(printed(start + last), lastInside);
    EXPECT_GT(plain, 150);
    EXPECT_LT(plain, 220);
    const GreyPage page = printed(start + form + last);
    EXPECT_NEAR(meanIn(page, lastInside), plain, 3);
    EXPECT_LT(meanIn(page, drawnBox(300, 300, 1500, 900, 2)), 20) << "the black rectangle before the form";
}

}  // namespace

namespace {

/// Where two pages differ, as the count of differing pixels; every pixel
/// counts when the sizes differ.
int differingPixels(const GreyPage& a, const GreyPage& b) {
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + b.width * b.height;
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return differing;
}

/// A path of one closed box, filled in `grey` and stroked `width` wide.
std::string boxPath(int left, int top, int right, int bottom, int grey, int width) {
    const auto point = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; };
    return "path\nmoveto " + point(left, top) + "lineto " + point(right, top) + "lineto " + point(right, bottom) +
           "lineto " + point(left, bottom) + "close\ndraw fill grey " + std::to_string(grey) + " stroke " +
           std::to_string(width) + "\n";
}

std::string rectAt(int left, int top, int right, int bottom, int grey) {
    return "rect " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
           std::to_string(bottom) + " grey " + std::to_string(grey) + "\n";
}

/// Small rectangles, each after `between` (when given) with its number.
std::string rectanglesAfter(int count, const std::string& between) {
    std::string drawings;
    for (int i = 0; i < count; ++i) {
        if (!between.empty())
            drawings += between + " " + std::to_string(i) + "\"\n";
        drawings += rectAt(300 + i % 40 * 100, 300 + i / 40 * 100, 340 + i % 40 * 100, 340 + i / 40 * 100, 0);
    }
    return drawings + rectAt(4000, 5800, 4600, 6200, 0);
}

/// A job with the application's data among the driver's drawings, and
/// the same job without it.
struct DataCase {
    const char* name;
    std::string with;
    std::string without;
};

/// The application's data here draws nothing of its own, yet it changes
/// the PostScript printer's state and leaves it so (a width, a dash and a
/// grey, a clip, a moved and scaled space), passes through only (a
/// comment), or keeps the driver's drawings in a form placed where they
/// would print.
std::vector<DataCase> stateChangingData() {
    const std::string start = "document \"State\"\npaper Letter\nsetting 702 1\npage\n";
    const std::string drawings = rectAt(600, 2600, 1800, 3400, 40) + "ellipse 2200 2600 3400 3400 grey 70\n" +
                                 "line 600 3800 3400 3800 width 12\n";
    struct Part {
        const char* name;
        std::string before;
        std::string data;
        std::string after;
    };
    const Part parts[] = {
        {"a line width", boxPath(600, 600, 2400, 1800, 20, 40), "postscript \"2 setlinewidth\"\n",
         boxPath(600, 2400, 2400, 3600, 60, 40)},
        {"a line width passed through", boxPath(600, 600, 2400, 1800, 20, 40),
         "passthrough 32207365746C696E6577696474680A\n", boxPath(600, 2400, 2400, 3600, 60, 40)},
        {"a dash and a grey", "line 600 600 4000 600 width 8\n", "postscript \"[50 50] 0 setdash 0.5 setgray\"\n",
         "line 600 1200 4000 1200 width 8\n"},
        {"a narrower clip", "clip rect 200 200 4000 5000\n" + drawings, "postscript \"0 0 200 200 rectclip\"\n",
         rectAt(600, 4000, 1800, 4600, 40) + "ellipse 2200 4000 3400 4600 grey 70\n"},
        {"a narrower clip before an image", "line 600 600 4000 600 width 8\n",
         "postscript \"0 0 200 200 rectclip\"\n", "image 600 1000 1800 2000 \"logo.pbm\"\n"},
        {"the clip taken away", "clip rect 2988 336 5711 1521\n" + rectAt(3000, 400, 3400, 800, 50),
         "postscript \"initclip\"\n", "ellipse 2400 200 4600 2000 grey 30\n"},
        {"a space moved after the first drawing", rectAt(100, 100, 300, 300, 0),
         "postscript \"100 100 translate 2 2 scale 0.8 setgray 9 setlinewidth\"\n",
         rectAt(1000, 1000, 2000, 2000, 0) + "line 1000 3000 3000 3000 width 4\n"},
        {"one comment", rectAt(300, 300, 340, 340, 0), "postscript \"% note 0\"\n", rectAt(4000, 5800, 4600, 6200, 0)},
    };
    std::vector<DataCase> cases;
    for (const Part& part : parts)
        cases.push_back({part.name, start + part.before + part.data + part.after, start + part.before + part.after});
    // A form's content went to its file without the state the page had
    // sent before it, and the state the form sent was believed held for
    // the page: placed where it was drawn, the form's line printed 3 dots
    // tall in place of 20.
    const std::string first = "line 600 600 4000 600 width 40\n";
    const std::string inForm = "line 600 1400 4000 1400 width 40\n";
    const std::string last = "line 600 2200 4000 2200 width 4\n";
    cases.push_back({"a form of the driver's drawings",
                     start + first + "form define Bar 1 0 0 612 792\n" + inForm + "form end Bar\n" + last +
                         "form place Bar 1 0 0 1 0 0\n",
                     start + first + inForm + last});
    return cases;
}

}  // namespace

// The driver's drawings after the application's data print as the same job
// prints them without it. The writer sent its unchanged state never again,
// so the next outline came out a dot or two wide, the next line dashed,
// drawings under a narrowed clip were lost and an ellipse was not cut to
// the page's clip; its way back from the application's space was relative,
// so a moved space displaced every later drawing, and each way out and
// back scaled the page by 0.999996.
TEST_F(HostPSApplicationData, TheDriversDrawingsAfterApplicationDataPrintAsWithout) {
    for (const DataCase& c : stateChangingData()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differingPixels(printedAt(c.with), printedAt(c.without)), 0);
    }
}

// Careless application PostScript popped the driver's own saved states:
// on a landscape A4 page, "grestore"s before the first page and on it
// took the page's device and orientation away, and the rectangle after
// the text printed unturned at 0.63 of its size. Whatever the data pops
// or leaves pushed, the driver's drawings print as without it.
TEST_F(HostPSApplicationData, DataThatPopsOrPushesStatesLeavesTheDriversDrawingsAsWithout) {
    const std::string start = "document \"Pops\"\npaper A4\norientation landscape\n";
    const std::string text = "text 300 600 \"Landscape\" font \"DejaVu Sans\" size 72\n";
    const std::string rect = "rect 769 0 1611 1409 grey 20\n";
    struct Case {
        const char* name;
        std::string beforePage;
        std::string afterPageStart;
        std::string afterText;
    };
    const Case cases[] = {
        {"grestores before and on the page", "postscript \"grestore\"\n", "postscript \"grestore grestore\"\n",
         "postscript \"90 rotate\"\n"},
        {"grestoreall", "", "postscript \"grestoreall\"\n", "postscript \"grestoreall 0.3 0.3 scale\"\n"},
        {"gsaves left open", "postscript \"gsave 2 2 scale\"\n", "postscript \"gsave 45 rotate gsave\"\n",
         "postscript \"gsave 0.5 setgray 3 3 scale\"\n"},
        {"a gsave of its own undone", "", "postscript \"gsave 3 3 scale grestore grestore\"\n",
         "passthrough 67726573746F72650A\n"},
    };
    const GreyPage without = printedAt(start + "page\n" + text + rect);
    EXPECT_GT(dataInkIn(without, {0, 0, without.width, without.height}), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GreyPage with =
            printedAt(start + c.beforePage + "page\n" + c.afterPageStart + text + c.afterText + rect);
        EXPECT_EQ(differingPixels(with, without), 0);
        EXPECT_EQ(dscFault(fProgram), "");
    }
}

// After a thousand comments the rectangle printed 9 dots at 300 dpi left of
// where it prints without them.
TEST_F(HostPSApplicationData, AThousandCommentsLeaveTheDriversSpaceWhereItWas) {
    const std::string start = "document \"Comments\"\npaper Letter\npage\n";
    const GreyPage with = printedAt(start + rectanglesAfter(1000, "postscript \"% note"));
    const GreyPage without = printedAt(start + rectanglesAfter(1000, ""));
    EXPECT_EQ(differingPixels(with, without), 0);
}


namespace {

// The PCL printers take neither PostScript nor the bytes passed through,
// and offer no forms: the same inputs print there as without the data.
class HostPclApplicationData : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl"}), "");
    }
    void TearDown() override { unpinClock(); }

    PrintedPages printed(const std::string& printer, const std::string& script) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        PrintedPages pages = printedPages(printer, played.bytes, 150);
        EXPECT_EQ(pages.faults, "");
        return pages;
    }

    TemporaryRoot fRoot;
};

}  // namespace

TEST_F(HostPclApplicationData, TheSameInputsPrintAsWithoutTheData) {
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        for (const DataCase& c : stateChangingData()) {
            SCOPED_TRACE(std::string(printer) + ": " + c.name);
            const PrintedPages with = printed(printer, c.with);
            const PrintedPages without = printed(printer, c.without);
            ASSERT_EQ(with.pages.size(), 1u);
            ASSERT_EQ(without.pages.size(), 1u);
            EXPECT_EQ(differingPixels(with.pages[0], without.pages[0]), 0);
        }
    }
}
