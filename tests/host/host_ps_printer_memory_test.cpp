// The printer memory chosen on the Configure page is the PostScript
// printer's room for downloaded fonts: a job of many faces on one page
// deletes and sends fonts again while they do not fit, fewer the more
// memory there is, and Ghostscript runs the job within the room each
// choice gives: what the job deletes the printer can reclaim.
#include "tests/host/postscript_printer.h"
#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr long kBytesPerUnit = 10485;

/// The Configure page's printer memory choices, as it stores them.
struct MemoryChoice {
    const char* name;
    int value;
};
constexpr MemoryChoice kChoices[] = {
    {"(base)", 560}, {"16 MB", 1120}, {"24 MB", 1680}, {"40 MB", 2800}, {"72 MB", 5040},
};

/// One page of 38 turned lines in 30 faces: three families, four styles
/// and sizes from 9 to 99 points, each sent as glyph bitmaps.
std::string manyFacesScript(int memory) {
    static constexpr const char* kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    static constexpr const char* kStyles[] = {"", " bold", " italic", " bold italic"};
    std::string script = "document \"Faces\"\npaper A4\nsetting 307 " + std::to_string(memory) + "\npage\n";
    for (int line = 0; line < 38; ++line) {
        const int face = line % 30;
        script += "text 300 " + std::to_string(200 + line * 170) + " \"Line " + std::to_string(line) +
                  " \u03A9mega \u0416\u0443\u043A\" font \"" + kFamilies[face % 3] + "\" size " +
                  std::to_string(9 + face / 3 * 10) + kStyles[face / 3 % 4] + " angle 90\n";
    }
    return script;
}

/// The fonts the job deletes while its page is drawn, to make room.
size_t deletionsOnThePage(const std::string& program) {
    return occurrences(program.substr(0, program.rfind("%%PageTrailer")), "%Font Delete");
}

/// `program` run by Ghostscript with its local memory held to `limit`
/// bytes: past it, what the job deleted is reclaimed, and what it still
/// holds fails the job.
GhostscriptRun runWithin(const std::string& program, long limit) {
    return runGhostscript("<< /MaxLocalVM " + std::to_string(limit) + " >> setuserparams\n" + program);
}

class HostPSPrinterMemory : public PostScriptPrinterTest {
protected:
    std::string play(const std::string& script) { return postScriptOf(playOnPostScript(script).bytes); }
};

// Every choice above "(base)" once gave the same room, the most the
// printer's range held: the job deleted the same fonts whatever the
// memory. Ghostscript runs each job in the printer's memory the choice
// makes room for, besides what the job without its text takes; with the
// base memory it once needed more, since the fonts the job deleted stayed
// held by the glyphs it had cached and the fonts it had scaled.
TEST_F(HostPSPrinterMemory, EachChoiceGivesItsOwnRoomForFonts) {
    const GhostscriptRun bare = runGhostscript(play("document \"Faces\"\npaper A4\npage\nrect 100 100 200 200 grey 50\n"));
    ASSERT_EQ(bare.fault(), "");
    std::vector<size_t> deletions;
    for (const MemoryChoice& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        const std::string program = play(manyFacesScript(choice.value));
        deletions.push_back(deletionsOnThePage(program));
        const GhostscriptRun run = runGhostscript(program);
        EXPECT_EQ(run.fault(), "") << run.output;
        EXPECT_EQ(run.pages, 1);
        const GhostscriptRun within = runWithin(program, bare.memoryUsed + choice.value * kBytesPerUnit);
        EXPECT_EQ(within.fault(), "") << within.output;
    }
    EXPECT_GT(deletions.front(), 0u) << "the base memory holds the faces by turns";
    for (size_t i = 1; i < deletions.size(); ++i) {
        SCOPED_TRACE(kChoices[i].name);
        EXPECT_LE(deletions[i], deletions[i - 1]);
    }
    EXPECT_LT(deletions[1], deletions[0]);
    EXPECT_EQ(deletions.back(), 0u) << "the largest memory holds every face";
}

}  // namespace
