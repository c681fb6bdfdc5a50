// Text on "Office Laser" as `host install` sets it up, played through `host
// play` and read back by the test-side PCL 5e and soft-font readers: what
// the printer prints for every code after a font download was deleted to
// make room or when a glyph has no ink, turned characters at the edges of
// A4's printable area, and labels that leave the ink under their cells.
#include "host/install.h"

#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_soft_font_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kPrinter = "Office Laser";
constexpr std::int64_t kDecipointsPerInch = 720;
constexpr std::int64_t kTextDpi = 600;
constexpr unsigned char kFormFeed = 0x0C;
// No text of these jobs is ever sent under this code: the printer prints the
// font's default character for it, if the font has one.
constexpr unsigned kUnsentCode = 0x7FFF;

/// One character the stream prints: the page, the font selected for it,
/// its code and its reference point in dots from the printable area's
/// corner (the picture frame's anchor), whether a GL/2 label drew it and,
/// for a label, whether GL/2 transparency was on ("TR"), so that the white
/// of its character cell left the ink under it.
struct PrintedPclCharacter {
    size_t page = 0;
    long font = 0;
    unsigned code = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool label = false;
    bool transparent = true;
};

/// The printable area as the stream gives it to the printer: the picture
/// frame, in dots.
struct FrameArea {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// Follows a stream as the printer reads it: the font ids selected in PCL
/// ("(#X") and GL/2 ("FI"), the cursor and the picture frame's anchor, the
/// text parsing method (38 reads a byte from 0x80 up as the first of a
/// two-byte code, as does a two-byte label), and labels with their
/// reference point at the pen ("LO21"). GL/2 user units are taken as dots
/// from the anchor, y down, which the writer's scaling sets
/// ("SC0,1.6933,0,-1.6933,2" with P1 at the frame's top left,
/// "IR0,100,0,100"); the test fails on another.
class TextTracer {
public:
    explicit TextTracer(const PclSoftFonts& fonts) : fFonts(fonts) {}

    std::vector<PrintedPclCharacter> run(const PclReadResult& read) {
        for (const PclToken& token : read.tokens) {
            if (token.kind == PclToken::Kind::Byte && token.byte != kFormFeed) {
                fPending.push_back(static_cast<char>(token.byte));
                continue;
            }
            printPending();
            if (token.kind == PclToken::Kind::Escape)
                escape(token);
            else if (token.kind == PclToken::Kind::Gl2)
                gl2(token);
            else
                ++fPage;
        }
        printPending();
        return std::move(fPrinted);
    }

    FrameArea area() const { return fArea; }
    bool scalingKnown() const { return fDotScaling && fTopLeftP1; }

private:
    void escape(const PclToken& token) {
        const auto is = [&](char parameter, char group, char terminator) {
            return token.parameter == parameter && token.group == group && token.terminator == terminator;
        };
        if (is('(', 0, 'X'))
            fFont = token.number();
        else if (is('&', 't', 'P'))
            fTwoByteText = token.number() == 38;
        else if (is('*', 'p', 'X'))
            fCursorX = token.number();
        else if (is('*', 'p', 'Y'))
            fCursorY = token.number();
        else if (is('*', 'c', 'T'))
            fAnchorX = fCursorX, fAnchorY = fCursorY;
        else if (is('*', 'c', 'X'))
            fArea.width = token.number() * kTextDpi / kDecipointsPerInch;
        else if (is('*', 'c', 'Y'))
            fArea.height = token.number() * kTextDpi / kDecipointsPerInch;
        else if (is('&', 'p', 'X'))
            fPending += token.data;
    }

    void gl2(const PclToken& token) {
        if (token.mnemonic == "FI") {
            fLabelFont = std::strtol(token.parameters.c_str(), nullptr, 10);
        } else if (token.mnemonic == "LM") {
            fTwoByteLabels = token.parameters == "1";
        } else if (token.mnemonic == "SC") {
            fDotScaling = token.parameters == "0,1.6933,0,-1.6933,2";
        } else if (token.mnemonic == "IR") {
            fTopLeftP1 = token.parameters == "0,100,0,100";
        } else if (token.mnemonic == "PU") {
            long long x = 0, y = 0;
            if (std::sscanf(token.parameters.c_str(), "%lld,%lld", &x, &y) == 2)
                fPenX = x, fPenY = y;
        } else if (token.mnemonic == "TR") {
            fTransparent = token.parameters != "0";
        } else if (token.mnemonic == "LB") {
            for (size_t at = 0; at < token.parameters.size(); at += fTwoByteLabels ? 2 : 1)
                fPrinted.push_back({fPage, fLabelFont, codeAt(token.parameters, at, fTwoByteLabels), fPenX, fPenY,
                                    true, fTransparent});
        }
    }

    // Text bytes and transparent data print at the cursor, which each
    // bitmap character moves on by its advance (in quarter dots).
    void printPending() {
        for (size_t at = 0; at < fPending.size();) {
            const bool two = fTwoByteText && static_cast<unsigned char>(fPending[at]) >= 0x80 &&
                             at + 1 < fPending.size();
            const unsigned code = codeAt(fPending, at, two);
            at += two ? 2 : 1;
            fPrinted.push_back({fPage, fFont, code, fCursorX - fAnchorX, fCursorY - fAnchorY, false});
            const auto font = fFonts.fonts.find(fFont);
            const PclSoftCharacter* character = font == fFonts.fonts.end() ? nullptr : font->second.printedFor(code);
            if (character && character->format == 4)
                fCursorX += character->deltaX / 4;
        }
        fPending.clear();
    }

    static unsigned codeAt(const std::string& bytes, size_t at, bool two) {
        const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
        return two ? byte(at) << 8 | byte(at + 1) : byte(at);
    }

    const PclSoftFonts& fFonts;
    std::vector<PrintedPclCharacter> fPrinted;
    std::string fPending;
    FrameArea fArea;
    size_t fPage = 0;
    long fFont = 0;
    long fLabelFont = 0;
    bool fTwoByteText = false;
    bool fTwoByteLabels = false;
    bool fDotScaling = false;
    bool fTopLeftP1 = false;
    bool fTransparent = true;
    std::int64_t fCursorX = 0, fCursorY = 0;
    std::int64_t fAnchorX = 0, fAnchorY = 0;
    std::int64_t fPenX = 0, fPenY = 0;
};

/// A played job read back: its soft fonts and the characters it prints.
struct ReadTextJob {
    PclReadResult read;
    PclSoftFonts fonts;
    std::vector<PrintedPclCharacter> printed;
    FrameArea area;
    bool scalingKnown = false;
};

class HostPcl5eText : public ::testing::Test {
protected:
    void SetUp() override {
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter({kPrinter, "FILE:", kPdgr5Path, kModelFile}, out, errors), 0) << errors.str();
    }

    /// Plays `script` and reads its PCL 5e part back; a failed play or read
    /// fails the test.
    ReadTextJob playAndRead(const std::string& script) {
        ReadTextJob job;
        const PlayedJob played = playOnPrinter(fRoot.path(), script, kPrinter);
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        job.read = readPcl5e(languagePart(played.bytes, "@PJL ENTER LANGUAGE=PCL\r\n"));
        EXPECT_TRUE(job.read.ok) << job.read.error << " at " << job.read.errorAt;
        job.fonts = readSoftFonts(job.read);
        EXPECT_TRUE(job.fonts.ok) << job.fonts.error;
        TextTracer tracer(job.fonts);
        job.printed = tracer.run(job.read);
        job.area = tracer.area();
        job.scalingKnown = tracer.scalingKnown();
        return job;
    }

    TemporaryRoot fRoot;
};

/// Expects every code the job prints to have a character the stream defined
/// in the font selected for it (or the font's default character); answers
/// how many were printed in fonts of `face`.
size_t expectEveryCodeDefined(const ReadTextJob& job, const std::string& face);

/// The face name a soft font's header carries (bytes 48 to 63).
std::string faceOf(const PclSoftFont& font) {
    if (font.header.size() < 64)
        return {};
    const std::string name = font.header.substr(48, 16);
    return name.substr(0, name.find('\0'));
}

// Thirteen narrow characters at 240 points turned a quarter go as a bitmap
// font that asks for more than the base printer memory, so the upright
// DejaVu Sans download before it is deleted and goes out again, under a new
// id, for the line after it. Every download of the face carries what the
// first one did: the default character, which the printer prints for "中",
// a code DejaVu Sans has no glyph for; it must not print blank.
TEST_F(HostPcl5eText, AFontDownloadDeletedToMakeRoomComesBackWithItsDefaultCharacter) {
    const ReadTextJob job = playAndRead("document \"t\"\npage\n"
                                    "text 300 400 \"A中\" font \"DejaVu Sans\" size 12\n"
                                    "text 300 6500 \".,:;'!|il-`ij\" font \"DejaVu Serif\" size 240 angle 90\n"
                                    "text 300 600 \"B中\" font \"DejaVu Sans\" size 12\n");
    std::vector<long> sansDownloads;
    for (const auto& [id, font] : job.fonts.fonts) {
        if (faceOf(font) == "DejaVu Sans")
            sansDownloads.push_back(id);
    }
    ASSERT_EQ(sansDownloads.size(), 2u) << "the face is deleted once and downloaded again";
    EXPECT_NE(std::find(job.fonts.deleted.begin(), job.fonts.deleted.end(), sansDownloads.front()),
              job.fonts.deleted.end());
    for (long id : sansDownloads) {
        SCOPED_TRACE(id);
        EXPECT_NE(job.fonts.fonts.at(id).printedFor(kUnsentCode), nullptr) << "no default character";
    }
    EXPECT_EQ(expectEveryCodeDefined(job, "DejaVu Sans"), 4u);
}

size_t expectEveryCodeDefined(const ReadTextJob& job, const std::string& face) {
    size_t inFace = 0;
    for (const PrintedPclCharacter& c : job.printed) {
        const auto font = job.fonts.fonts.find(c.font);
        if (font == job.fonts.fonts.end()) {
            ADD_FAILURE() << "code " << c.code << " in font " << c.font << ", never sent";
            continue;
        }
        EXPECT_NE(font->second.printedFor(c.code), nullptr) << "code " << c.code << " undefined in " << c.font;
        inFace += faceOf(font->second) == face ? 1 : 0;
    }
    return inFace;
}

// "Grüße Zürich" in italic DejaVu Sans goes as a bitmap font whose space
// has no ink; its code is printed all the same, so the font must define it:
// blank, moving on as the space does.
TEST_F(HostPcl5eText, ACharacterWithoutInkIsDefinedBlankInItsBitmapFont) {
    const ReadTextJob job = playAndRead("document \"t\"\npage\n"
                                    "text 300 1000 \"Grüße Zürich\" font \"DejaVu Sans\" size 72 italic\n");
    ASSERT_EQ(expectEveryCodeDefined(job, "DejaVu Sans"), 12u);
    const auto blank = [&](const PrintedPclCharacter& c) {
        const PclSoftCharacter* character = job.fonts.fonts.at(c.font).printedFor(c.code);
        return character && character->format == 4 && std::none_of(character->rows.begin(), character->rows.end(),
                                                       [](std::uint8_t byte) { return byte != 0; });
    };
    const auto space = std::find_if(job.printed.begin(), job.printed.end(), blank);
    ASSERT_EQ(space - job.printed.begin(), 5) << "the space, and only it, is blank";
    const int advance = job.fonts.fonts.at(space->font).printedFor(space->code)->deltaX / 4;
    EXPECT_NEAR(space->x + advance, std::next(space)->x, 2) << "the blank moves on as the space does";
}

// Turned characters near the edges of A4's printable area, one line a
// page, 72-point "W"s of DejaVu Sans, which go as turned bitmaps, and
// accented letters in their place. A character whose bitmap reaches into
// the area (or whose reference point lies in it) is sent; one that crosses
// the area's left or right edge goes as a label, which the printer clips at
// the picture frame; across its top or bottom edge, where the printer's
// engine cuts the page itself, through the cursor; one wholly outside stays
// out. A line at 236 or 200 degrees heads
// left and down, so its second character has its reference point beyond
// the left edge while its bitmap reaches back in.
TEST_F(HostPcl5eText, TurnedCharactersAtThePrintableAreasEdgesAreSentWhenTheyReachIntoIt) {
    struct Case {
        const char* where;
        int x;
        int y;
        const char* text;
        int angle;
        size_t sent;
    };
    const Case plain[] = {
        {"236 degrees, the second character beyond the left edge", 250, 3000, "WW", 236, 2},
        {"200 degrees, the second character beyond the left edge", 450, 2000, "WW", 200, 2},
        {"236 degrees, across the right edge", 4865, 3500, "W", 236, 1},
        {"236 degrees, across the bottom edge", 2000, 6600, "W", 236, 1},
        {"300 degrees, across the right edge", 4600, 2000, "W", 300, 1},
        {"150 degrees, the second character beyond the top edge", 2000, 200, "WW", 150, 2},
        {"236 degrees, wholly beyond the right edge", 5300, 4000, "W", 236, 0},
    };
    // Every angle and edge again in accented letters, whose codes the
    // writer assigns (some with a low byte below 32) and whose composite
    // glyphs reach as far.
    std::vector<Case> cases(std::begin(plain), std::end(plain));
    for (const char* letters : {"ÀÉ", "ÜÑ"}) {
        for (const Case& c : plain) {
            Case accented = c;
            accented.text = std::string(c.text).size() == 2 ? letters : letters + 2;
            cases.push_back(accented);
        }
    }
    std::string script = "document \"t\"\npaper A4\n";
    for (const Case& c : cases)
        script += "page\ntext " + std::to_string(c.x) + " " + std::to_string(c.y) + " \"" + c.text +
                  "\" font \"DejaVu Sans\" size 72 angle " + std::to_string(c.angle) + "\n";
    const ReadTextJob job = playAndRead(script);
    ASSERT_TRUE(job.scalingKnown) << "labels are read in another GL/2 scaling";
    // A4's logical page across, 4676 wide at 600 dpi, and a sixth of an
    // inch in from the top and bottom.
    ASSERT_GT(job.area.width, 4600);
    ASSERT_GT(job.area.height, 6700);
    for (size_t page = 0; page < cases.size(); ++page) {
        const Case& c = cases[page];
        SCOPED_TRACE(testing::Message() << c.where << ", " << c.text);
        size_t sent = 0;
        for (const PrintedPclCharacter& printed : job.printed) {
            if (printed.page != page)
                continue;
            ++sent;
            const auto font = job.fonts.fonts.find(printed.font);
            ASSERT_NE(font, job.fonts.fonts.end());
            const PclSoftCharacter* bitmap = font->second.printedFor(printed.code);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_EQ(bitmap->format, 4);
            const std::int64_t left = printed.x + bitmap->left, right = left + bitmap->width;
            const std::int64_t top = printed.y - bitmap->top, bottom = top + bitmap->height;
            SCOPED_TRACE(testing::Message() << "bitmap " << left << "," << top << " to " << right << "," << bottom);
            const bool reaches = right > 0 && left < job.area.width && bottom > 0 && top < job.area.height;
            const bool originInside =
                printed.x >= 0 && printed.x < job.area.width && printed.y >= 0 && printed.y < job.area.height;
            EXPECT_TRUE(reaches || originInside) << "sent, yet wholly outside";
            const bool insideAcross = left >= 0 && right <= job.area.width;
            EXPECT_TRUE(insideAcross || printed.label) << "crosses the left or right edge, yet placed by the cursor";
        }
        EXPECT_EQ(sent, c.sent);
    }
}

// Turned labels over ink: "AV" at 720 points, turned 20 degrees, runs off
// the page as TrueType labels whose cells overlap each other, and "Ag" at
// 236 degrees by the left edge goes as bitmap labels over the "AV". A
// label's cell is mostly white; with GL/2 transparency off it would erase
// the ink under it, which the engine's own drawing keeps.
TEST_F(HostPcl5eText, TurnedLabelsPrintWithTransparencyOnSoTheirCellsKeepTheInkUnderThem) {
    const ReadTextJob job = playAndRead("document \"t\"\npaper A4\npage\n"
                                    "text 300 3000 \"AV\" font \"DejaVu Sans\" size 720 angle 20\n"
                                    "text 250 3000 \"Ag\" font \"DejaVu Sans\" size 72 angle 236\n");
    std::vector<long> labelFonts;
    for (const PrintedPclCharacter& c : job.printed) {
        if (!c.label)
            continue;
        EXPECT_TRUE(c.transparent) << "code " << c.code << " of font " << c.font << " printed with TR0";
        if (std::find(labelFonts.begin(), labelFonts.end(), c.font) == labelFonts.end())
            labelFonts.push_back(c.font);
    }
    EXPECT_EQ(labelFonts.size(), 2u) << "both lines print labels";
}

}  // namespace
