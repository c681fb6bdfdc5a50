/*
 * Writes the text of random print jobs, the same text for the same index. The index chooses a
 * layout from a table and seeds the generator of a JobWriter, which puts the words for the whole
 * job first and then the pages, each a run of randomly chosen drawings. The page size is settled
 * before the first drawing, since coordinates are drawn from it, and the pen and brush are shared
 * by all drawings of the job. Choices are taken from one generator in turn, so an added, dropped
 * or moved draw changes the rest of the job.
 */
#include "bench/pages/generated_jobs.h"

#include "bench/pages/seeded_random.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

namespace pages {
namespace {

/// A layout: the words before the first page that choose the job's filters.
struct Layout {
    const char* name;
    // Copied into the job as it stands, so each line in it must bring its own line break.
    const char* words;
    // Makes the writer leave out the paper, orientation, render and layout words, and is handed
    // back with the job so that the caller can act on it.
    bool watermark = false;
};

// Some jobs tick the printer's manual-duplex option, which stays with the
// printer: whoever plays them plays them in one order on every build.
constexpr std::array<Layout, kGeneratedLayouts> kLayouts = {{
    {"plain", ""},
    {"reverse", "reverse\n"},
    {"copies", "copies 2\n"},
    {"driver-copies", "copies 3\nmedia 17\n"},
    {"reverse-driver-copies", "copies 2\nreverse\nmedia 17\n"},
    {"booklet", "booklet\n"},
    {"booklet-right-inner", "booklet right inner\n"},
    {"nup2", "nup 2\n"},
    {"nup4-borders", "nup 4 order 1 borders\n"},
    {"nup6", "nup 6 order 2\n"},
    {"nup9-borders", "nup 9 order 3 borders\n"},
    {"nup16", "nup 16\n"},
    {"scale-down", "scale 50\n"},
    {"scale-up", "scale 140\n"},
    {"fit", "fit A5\n"},
    {"fit-noscale", "fit Legal noscale\n"},
    {"duplex-long", "duplex long\n"},
    {"duplex-short", "duplex short\n"},
    {"manual-duplex", "duplex long manual\n"},
    {"manual-duplex-short", "duplex short manual\n"},
    {"emulated-margins", "setting 711 1\n"},
    {"heavy", "media 17\n"},
    {"reverse-nup", "nup 2 order 1\nreverse\n"},
    {"booklet-driver-copies", "booklet\ncopies 2\nmedia 17\n"},
    {"scaled-nup", "scale 75\nnup 4 borders\n"},
    {"fit-reverse", "fit A4\nreverse\n"},
    {"duplex-driver-copies", "duplex long\ncopies 2\nmedia 17\n"},
    {"watermark", "", true},
    {"labels", "media 6\n"},
    {"nup-emulated-margins", "nup 4\nsetting 711 1\n"},
    {"manual-duplex-reverse", "duplex long manual\nreverse\n"},
    {"booklet-duplex", "booklet\nduplex short\n"},
}};

struct Paper {
    const char* name;
    int width;   // pixels at 600 dpi, upright
    int height;
};

// Letter must stay first, because a watermark job takes its page size from entry 0.
constexpr std::array<Paper, 6> kPapers = {{{"Letter", 5100, 6600},
                                           {"A4", 4960, 7016},
                                           {"Legal", 5100, 8400},
                                           {"A5", 3496, 4960},
                                           {"Executive", 4350, 6300},
                                           {"B5", 4300, 6070}}};

// Only kPapers and kPostScriptData are picked from by their size. The picks from this table and
// the others give the count as a number, pick(6) here, so an added entry is not chosen until that
// number is raised too.
constexpr std::array<const char*, 6> kHatches = {"horizontal", "vertical", "fdiagonal",
                                                 "bdiagonal",  "cross",    "diagcross"};
constexpr std::array<const char*, 3> kFamilies = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
// Written between double quotes with nothing escaped, so a text must not contain a double quote
// itself.
constexpr std::array<const char*, 8> kTexts = {"Quarterly figures",
                                               "The quick brown fox jumps over the lazy dog.",
                                               "Grüße aus Köln",
                                               "Καλημέρα κόσμε",
                                               "Съешь же ещё этих булок",
                                               "naïve café, 12 × 3 = 36",
                                               "A",
                                               "Total: $1,234.56 (net)"};
// Application data, most of it changing the printer's state and leaving it
// so: PostScript (as text, and the same bytes passed through, which only
// the PostScript printer takes; some of it popping the driver's saved
// states or leaving its own pushed) and raw PCL XL (a pen width, a line
// cap, a raster operation).
constexpr std::array<const char*, 12> kPostScriptData = {
    "2 setlinewidth",
    "[50 50] 0 setdash 0.5 setgray",
    "0 0 200 200 rectclip",
    "initclip",
    "100 100 translate 2 2 scale 0.8 setgray 9 setlinewidth",
    "% a note from the application",
    "gsave 0.3 setgray 72 72 moveto 144 0 rlineto 0 36 rlineto -144 0 rlineto closepath fill grestore",
    "1 setlinecap 2 setlinejoin 30 setmiterlimit",
    "grestore",
    "grestore grestore 90 rotate",
    "grestoreall 0.5 0.5 scale",
    "gsave 2 2 scale gsave 45 rotate"};
constexpr std::array<const char*, 3> kPassThroughData = {"32207365746C696E6577696474680A",
                                                         "5B3330203130205D203020736574646173680A",
                                                         "25206E6F74650A"};
constexpr std::array<const char*, 3> kXLData = {"C10200F84B7A", "C000F84771", "C066F82C7B"};
constexpr std::array<const char*, 4> kJoins = {"", "round", "bevel", "miter"};
constexpr std::array<const char*, 4> kCaps = {"", "round", "square", "butt"};

/// The pen and brush of the drawings: kept from one call to the next or
/// changed, as an application's are.
struct Pen {
    std::string fill = "grey 0";
    int width = 1;
    // Each length brings its own leading space, as in " 5 10", so the string can directly follow
    // the word "dash"; when it is empty, writeLine leaves the word out.
    std::string dashes;
};

// Writes one job and is then spent: the banded flag and the form counter are not reset. The stream
// is only borrowed and must outlive the writer. The drawing methods rely on write() having set the
// page size, as x() and y() would otherwise draw from a range that ends below its start.
class JobWriter {
public:
    // The product is unsigned and wraps modulo 2^64; adding the index gives each job a seed value
    // of its own. Changing either constant changes the whole set of jobs.
    JobWriter(int index, std::ostringstream& out)
        : fRandom(0x6A6F6273ull * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index)), fOut(out) {}

    void write(int index, const Layout& layout) {
        fOut << "# A generated job: " << layout.name << '\n';
        fOut << "document \"Generated " << index << "\"\n";
        // The DEVMODE that chooses a watermark leaves the paper upright Letter.
        const Paper& paper = kPapers[static_cast<size_t>(pick(static_cast<int>(kPapers.size())))];
        // The chance stands before the flag, so a watermark job makes this draw as well and drops
        // the result. Swapping the two would shift the later draws of such jobs.
        const bool landscape = chance(30) && !layout.watermark;
        const Paper& drawnOn = layout.watermark ? kPapers[0] : paper;
        // Landscape swaps the sides: A4 becomes 7016 wide and 4960 high.
        fWidth = landscape ? drawnOn.height : drawnOn.width;
        fHeight = landscape ? drawnOn.width : drawnOn.height;
        if (!layout.watermark) {
            fOut << "paper " << paper.name << '\n';
            // Landscape has to be stated; an upright job names its orientation only about three
            // times in ten and otherwise leaves it to the default.
            if (landscape || chance(30))
                fOut << "orientation " << (landscape ? "landscape" : "portrait") << '\n';
            fOut << layout.words;
            // Pages drawn in bands are large and slow: few, and short.
            if (chance(12)) {
                static constexpr const char* kRenders[] = {"graphics", "all", "whole"};
                fOut << "render " << kRenders[pick(3)] << '\n';
                fBanded = true;
            }
        }
        // The pages take no notice of this choice: form lines are written in jobs without the
        // setting too.
        if (!layout.watermark && chance(40))
            fOut << "setting 702 1\n";
        if (chance(20))
            fOut << "jobinfo user \"user" << pick(100) << "\"\njobinfo app \"Application Info: Gen;Gen;1.0;\"\n";
        const int pageLines = between(1, fBanded ? 2 : 3);
        for (int page = 0; page < pageLines; ++page) {
            // A count of 2 stands for two pages, though the drawings are written once. With three
            // page lines a job thus reaches six pages at most, and a banded one two. A count of 1
            // is sometimes spelled out, so that both ways of writing it occur.
            const int count = chance(20) && !fBanded ? 2 : 1;
            fOut << "page";
            if (count > 1 || chance(10))
                fOut << ' ' << count;
            fOut << '\n';
            writePage();
        }
    }

private:
    int between(int low, int high) { return fRandom.between(low, high); }
    int pick(int count) { return between(0, count - 1); }
    // chance(30) holds for the draws 1 to 30 of 1 to 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    int x() { return between(100, fWidth - 100); }
    int y() { return between(100, fHeight - 100); }

    void writePage() {
        const int drawings = between(3, 10);
        // Tells writeClipOrEscape whether a clip holds on this page. Once true it stays true until
        // the page ends, because no choice there removes a clip that is set.
        bool clipped = false;
        for (int drawing = 0; drawing < drawings; ++drawing) {
            // A pen or brush kept from the call before is as common as a new one.
            if (chance(50))
                changePen();
            // Drawings with two case labels come up twice as often: two picks in twelve give a
            // rectangle, one an ellipse.
            switch (pick(12)) {
            case 0: case 1: writeBox("rect"); break;
            case 2: writeBox("ellipse"); break;
            case 3: case 4: writeLine(); break;
            case 5: case 6: writePath(); break;
            case 7: case 8: writeText(); break;
            case 9: writeImage(); break;
            case 10: clipped = writeClipOrEscape(clipped); break;
            default: writeApplicationData(); break;
            }
        }
        if (clipped && chance(50))
            fOut << "clip none\n";
    }

    void changePen() {
        switch (pick(4)) {
        case 0: fPen.fill = fill(); break;
        case 1: fPen.width = chance(40) ? 1 : between(2, 40); break;
        case 2: fPen.dashes = chance(50) ? std::string() : dashes(); break;
        // Replaces the whole pen, where the cases above change one part and keep the rest. The
        // braces keep the three draws in the order of the fields.
        default: fPen = Pen{fill(), between(1, 12), chance(30) ? dashes() : std::string()}; break;
        }
    }

    std::string fill() {
        std::ostringstream text;
        switch (pick(4)) {
        case 0: text << "hatch " << kHatches[static_cast<size_t>(pick(6))]; break;
        case 1: {
            text << "pattern";
            for (int row = 0; row < 8; ++row) {
                // Just room for the space, two digits and the terminator; pick(256) ends at 255,
                // so a third digit cannot occur.
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", pick(256));
                text << hex;
            }
            break;
        }
        default: text << "grey " << (chance(30) ? 0 : between(0, 100)); break;
        }
        return text.str();
    }

    std::string dashes() {
        std::ostringstream text;
        const int count = between(1, 4);
        for (int dash = 0; dash < count; ++dash)
            text << ' ' << between(1, 30);
        return text.str();
    }

    /// Corners of a box on the page: small, large, or a sliver.
    void writeCorners() {
        // x0 and y0 end 100 pixels before the page edge, so a box cut off at the edge still has
        // some width and height: from 5000 on a page 5100 wide, a width of 600 becomes 100. Every
        // number brings its leading space, which lets a region call this several times in a row.
        const int x0 = x(), y0 = y();
        const int span = chance(20) ? 2000 : 600;
        fOut << ' ' << x0 << ' ' << y0 << ' ' << std::min(x0 + between(1, span), fWidth) << ' '
             << std::min(y0 + between(1, span), fHeight);
    }

    void writeBox(const char* word) {
        fOut << word;
        writeCorners();
        fOut << ' ' << fPen.fill << '\n';
    }

    void writeLine() {
        // Level, upright or slanted.
        const int x0 = x(), y0 = y(), slant = pick(3);
        fOut << "line " << x0 << ' ' << y0 << ' ' << (slant == 1 ? x0 : x()) << ' ' << (slant == 0 ? y0 : y())
             << " width " << fPen.width;
        if (!fPen.dashes.empty())
            fOut << " dash" << fPen.dashes;
        fOut << '\n';
    }

    void writePath() {
        fOut << "path\n";
        const int figures = chance(25) ? 2 : 1;
        for (int figure = 0; figure < figures; ++figure) {
            int px = x(), py = y();
            fOut << "moveto " << px << ' ' << py << '\n';
            const int steps = between(1, 5);
            for (int step = 0; step < steps; ++step) {
                // The end point moves first and the control points are then taken near it, so they
                // lie within 700 pixels of the curve's end on each axis, but may be up to 1400
                // from its start.
                px = near(px, fWidth);
                py = near(py, fHeight);
                if (chance(35))
                    fOut << "curveto " << near(px, fWidth) << ' ' << near(py, fHeight) << ' ' << near(px, fWidth)
                         << ' ' << near(py, fHeight) << ' ' << px << ' ' << py << '\n';
                else
                    fOut << "lineto " << px << ' ' << py << '\n';
            }
            if (chance(60))
                fOut << "close\n";
        }
        fOut << "draw";
        const int paint = pick(3);  // fill, stroke or both
        // Testing for the other choice lets 2 pass both conditions, so a path is filled, stroked
        // or both, and never left without paint.
        if (paint != 1)
            fOut << " fill " << fPen.fill;
        if (paint != 0)
            fOut << " stroke " << fPen.width;
        if (chance(50))
            fOut << " rule " << (chance(50) ? "winding" : "evenodd");
        // A name without characters drops the keyword as well, leaving the join to the default;
        // the draw is made either way.
        if (const char* join = kJoins[static_cast<size_t>(pick(4))]; *join)
            fOut << " join " << join;
        if (const char* cap = kCaps[static_cast<size_t>(pick(4))]; *cap)
            fOut << " cap " << cap;
        fOut << '\n';
    }

    // Unlike x() and y() this may reach the very edge: 4900 + 700 on a page 5100 wide gives 5100.
    int near(int at, int limit) { return std::clamp(at + between(-700, 700), 0, limit); }

    void writeText() {
        fOut << "text " << x() << ' ' << y() << " \"" << kTexts[static_cast<size_t>(pick(8))] << "\" font \""
             << kFamilies[static_cast<size_t>(pick(3))] << "\" size " << (chance(20) ? between(36, 120) : between(6, 24));
        if (chance(25))
            fOut << " bold";
        if (chance(15))
            fOut << " italic";
        if (chance(25)) {
            static constexpr int kAngles[] = {90, 180, 270, 45};
            // Angle 0 is not written; level text simply has no angle word. Three in four angles
            // are a quarter turn, a half turn, three quarters or 45 degrees, the others any whole
            // degree.
            fOut << " angle " << (chance(25) ? between(1, 359) : kAngles[pick(4)]);
        }
        fOut << '\n';
    }

    void writeImage() {
        const bool photo = chance(50);
        const int width = photo ? 240 : 96, height = photo ? 160 : 48;
        // The 1200 pixels kept free exceed the longest stretched side of 1000, so an image needs
        // no cutting at the page edge.
        const int x0 = between(100, fWidth - 1200), y0 = between(100, fHeight - 1200);
        int x1 = x0 + width, y1 = y0 + height;
        if (chance(60)) {  // stretched
            // Each side is drawn by itself, so the picture's proportions are not kept.
            x1 = x0 + between(20, 1000);
            y1 = y0 + between(20, 1000);
        }
        // Only the two y values trade places, so the box covers the same area with its bottom
        // given first.
        const bool upsideDown = chance(15);
        fOut << "image " << x0 << ' ' << (upsideDown ? y1 : y0) << ' ' << x1 << ' ' << (upsideDown ? y0 : y1);
        fOut << ' ' << (photo ? "photo.png" : "logo.pbm") << '\n';
    }

    /// A clip, a paint of it, or escapes among the drawings; answers whether
    /// a clip holds after it.
    bool writeClipOrEscape(bool clipped) {
        switch (pick(6)) {
        case 0:
            fOut << "clip rect";
            writeCorners();
            fOut << '\n';
            return true;
        case 1: {
            fOut << "clip region";
            const int rects = between(1, 4);
            for (int rect = 0; rect < rects; ++rect)
                writeCorners();
            // Rectangles that overlap, as a region of two shapes is given.
            if (chance(40)) {
                const int x0 = x(), y0 = y();
                // The second rectangle is the first moved by half its size: from x 1000 with width
                // 400 they cover 1000 to 1400 and 1200 to 1600.
                const int width = between(200, 1500), height = between(200, 1500);
                fOut << ' ' << x0 << ' ' << y0 << ' ' << std::min(x0 + width, fWidth) << ' '
                     << std::min(y0 + height, fHeight) << ' ' << std::min(x0 + width / 2, fWidth) << ' '
                     << std::min(y0 + height / 2, fHeight) << ' ' << std::min(x0 + width * 3 / 2, fWidth) << ' '
                     << std::min(y0 + height * 3 / 2, fHeight);
            }
            fOut << '\n';
            return true;
        }
        case 2:
            // Without a clip a paint fills the whole page.
            if (clipped || chance(40)) {
                fOut << "paint " << fPen.fill << '\n';
                return clipped;
            }
            // Reached only while no clip holds, so the job also removes a clip that was never set.
            fOut << "clip none\n";
            return false;
        case 3:
            // Paints the clip if there is one, and otherwise sets one that a later paint can fill.
            if (clipped) {
                fOut << "paint " << fPen.fill << '\n';
                return true;
            }
            fOut << "clip rect";
            writeCorners();
            fOut << '\n';
            return true;
        case 4:
            // As the user-interface library puts a watermark between them.
            fOut << "force " << (chance(50) ? "FF0000" : "0000C0") << '\n';
            // The text must stay between the two words, or the forced colour would reach the
            // drawings after it.
            writeText();
            fOut << "unforce\n";
            return clipped;
        default:
            fOut << (chance(50) ? "query 19\n" : "technology\n");
            return clipped;
        }
    }

    /// Data of an application among the drawings, or a form it defines
    /// with drawings of the driver, places and may remove (forms take
    /// effect only on the PostScript printer with setting 702).
    void writeApplicationData() {
        switch (pick(4)) {
        case 0: fOut << "postscript \"" << kPostScriptData[static_cast<size_t>(pick(static_cast<int>(kPostScriptData.size())))] << "\"\n"; break;
        case 1: fOut << "passthrough " << kPassThroughData[static_cast<size_t>(pick(3))] << '\n'; break;
        case 2: fOut << "xldata " << kXLData[static_cast<size_t>(pick(3))] << '\n'; break;
        default: writeForm(); break;
        }
    }

    void writeForm() {
        // The counter runs through the whole job, so a name is not used again on a later page or
        // after its form was removed.
        const std::string name = "Form" + std::to_string(fForms++);
        fOut << "form define " << name << ' ' << between(1, 3) << " 0 0 " << between(72, 612) << ' '
             << between(72, 792) << '\n';
        const int drawings = between(1, 3);
        for (int drawing = 0; drawing < drawings; ++drawing) {
            // The pen is the one the page uses, so a change made inside the form lasts beyond its
            // end.
            if (chance(50))
                changePen();
            // A smaller choice than on a page: with no application data among it, a form cannot
            // hold another form.
            switch (pick(4)) {
            case 0: writeBox("rect"); break;
            case 1: writeLine(); break;
            case 2: writePath(); break;
            default: writeText(); break;
            }
        }
        fOut << "form end " << name << '\n';
        // May be 0, which leaves a form that is defined but never placed.
        const int placements = between(0, 2);
        for (int placement = 0; placement < placements; ++placement) {
            if (chance(60))
                fOut << "form place " << name << " 1 0 0 1 " << between(-72, 144) << ' ' << between(-144, 72) << '\n';
            else
                fOut << "form place " << name << " 0.5 0 0 0.5 " << between(0, 300) << ' ' << between(0, 400) << '\n';
        }
        // Comes after the placements, which need the form to be defined still.
        if (chance(30))
            fOut << "form remove " << name << '\n';
    }

    SeededRandom fRandom;
    std::ostringstream& fOut;
    Pen fPen;
    int fWidth = 0;
    int fHeight = 0;
    bool fBanded = false;
    int fForms = 0;
};

}  // namespace

GeneratedJob generatedJob(int index) {
    // The index must not be negative, since its remainder would turn into a huge subscript.
    // Indexes kGeneratedLayouts apart share a layout but differ in their seed, and so in their
    // pages.
    const Layout& layout = kLayouts[static_cast<size_t>(index % kGeneratedLayouts)];
    std::ostringstream text;
    JobWriter(index, text).write(index, layout);
    char name[80];
    // Index 5 gives "gen-005-booklet.job". Three digits are the least, not the most, so names sort
    // by index only up to 999.
    std::snprintf(name, sizeof name, "gen-%03d-%s.job", index, layout.name);
    return {name, text.str(), layout.watermark};
}

}  // namespace pages
