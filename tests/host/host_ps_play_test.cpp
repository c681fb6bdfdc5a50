// Jobs played by the host on the PostScript printer, in this process with
// the clock pinned: the job file's PostScript runs in Ghostscript and keeps
// the structuring conventions.
#include "host/install.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/pcl5e_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace {


class HostPSPlay : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        for (const char* model : {"pcl5e", "postscript"}) {
            const std::optional<InstallRequest> request = modelInstallRequest(model);
            ASSERT_TRUE(request.has_value());
            std::ostringstream out, errors;
            ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
        }
    }
    void TearDown() override {
        limitWritePrinter({});
        unpinClock();
    }

    PlayedJob play(const std::string& script, const char* printer = "Office Laser PS") {
        return playOnPrinter(fRoot.path(), script, printer);
    }

    TemporaryRoot fRoot;
};

TEST(HostPSInstall, ThePostScriptModelInstallsItsOwnDriverAndPrinter) {
    const TemporaryRoot root;
    const std::optional<InstallRequest> request = modelInstallRequest("postscript");
    ASSERT_TRUE(request.has_value());
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
    EXPECT_EQ(out.str(), "Installed printer \"Office Laser PS\" on FILE: with driver \"PD Laser PS\"\n");
    EXPECT_NE(request->dataFile, modelInstallRequest("pcl5e")->dataFile);
}

TEST_F(HostPSPlay, TheSampleJobIsFramedPostScriptThatGhostscriptRunsPageForPage) {
    const PlayedJob played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\r\n"), std::string::npos)
        << played.bytes.substr(0, 400);
    EXPECT_NE(played.bytes.find("%%Title: Sample letter\r\n"), std::string::npos);
    const std::string program = postScriptOf(played.bytes);
    EXPECT_EQ(dscFault(program), "");
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.pages, 3);
    EXPECT_EQ(play(sampleScript()).bytes, played.bytes) << "two runs, equal bytes";
}

/// Four pages of forty lines in three families at sizes from 6 to 65
/// points, bold, italic and (unless `upright`) turned lines among them,
/// each line with Greek and Cyrillic.
std::string manyFontScript(bool upright = false) {
    static constexpr const char* kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    std::string script = "document \"Many fonts\"\npaper A4\n";
    for (int page = 0, line = 0; page < 4; ++page) {
        script += "page\n";
        for (int row = 0; row < 40; ++row, ++line) {
            script += "text 300 " + std::to_string(300 + row * 160) + " \"Line " + std::to_string(line) +
                      " \u03A9mega \u0416\u0443\u043A\" font \"" + kFamilies[line % 3] + "\" size " +
                      std::to_string(6 + line * 7 % 60);
            script += line % 5 == 1 ? " bold" : "";
            script += line % 4 == 2 ? " italic" : "";
            script += line % 16 == 9 && !upright ? " angle 90" : "";
            script += "\n";
        }
    }
    return script;
}

// Ghostscript reads the Latin runs back (the glyph names of the other
// sub-fonts say nothing of the characters). The fonts of the first text
// page serve the second: its outline fonts and the turned line's bitmap
// font are not sent again, since their downloads fit the printer's font
// memory.
TEST_F(HostPSPlay, TheSampleJobsTextReadsBackAndItsLastPageSendsNoFonts) {
    const PlayedJob played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const std::string program = postScriptOf(played.bytes);
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_EQ(text.fault(), "");
    for (const char* line : {"Quarterly report", "Serif: The quick brown fox jumps over the lazy dog.",
                             "Mono: int main() { return 0; }", "This line runs over the right edge of the page"}) {
        const size_t first = text.output.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << text.output;
        EXPECT_NE(text.output.find(line, first + 1), std::string::npos) << "on both text pages: " << line;
    }
    const size_t start = program.find("%%Page: 3 3");
    ASSERT_NE(start, std::string::npos);
    const std::string lastPage = program.substr(start, program.find("%%PageTrailer", start) - start);
    for (const char* download : {"fontstring", "eexec", "DefineNewType1Font", "DefineNewFont", "AddImg", "Font Delete"})
        EXPECT_EQ(lastPage.find(download), std::string::npos) << download;
}

// The header declares clean 8-bit data: no control byte but CR, LF and tab.
TEST_F(HostPSPlay, TheSampleJobHoldsNoControlByteItsHeaderForbids) {
    const PlayedJob played = play(sampleScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const std::string program = postScriptOf(played.bytes);
    ASSERT_NE(program.find("%%DocumentData: Clean8Bit\r\n"), std::string::npos);
    for (size_t at = 0; at < program.size(); ++at) {
        const auto byte = static_cast<unsigned char>(program[at]);
        if (byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\t') {
            ADD_FAILURE() << "byte " << int(byte) << " at " << at << ": " << program.substr(at > 40 ? at - 40 : 0, 80);
            break;
        }
    }
}

// The size travels in the font matrix: three words at 12, 13 and 12 points
// are one download and a job barely larger than the one word's.
TEST_F(HostPSPlay, OneFaceAtThreeSizesIsOneDownload) {
    const std::string head = "document \"Sizes\"\npaper A4\npage\n";
    const std::string word = "text 300 400 \"Word\" font \"DejaVu Sans\" size 12\n";
    const PlayedJob one = play(head + word);
    const PlayedJob three = play(head + word + "text 300 700 \"Word\" font \"DejaVu Sans\" size 13\n" +
                              "text 300 1000 \"Word\" font \"DejaVu Sans\" size 12\n");
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    ASSERT_EQ(three.exitCode, 0) << three.errors;
    EXPECT_LT(three.bytes.size(), one.bytes.size() + 400) << "one word: " << one.bytes.size();
    EXPECT_EQ(occurrences(three.bytes, "DefineNewType1Font\r\n") + occurrences(three.bytes, "/fontstring"),
              occurrences(one.bytes, "DefineNewType1Font\r\n") + occurrences(one.bytes, "/fontstring"));
    const GhostscriptRun text = runGhostscript(postScriptOf(three.bytes), "txtwrite", {"-sOutputFile=-"});
    EXPECT_EQ(text.fault(), "");
    EXPECT_EQ(occurrences(text.output, "Word"), 3u) << text.output;
}

// Many faces and sizes stay within the printer's font memory: each face is
// one download for all its sizes, and fonts pushed out leave the printer.
TEST_F(HostPSPlay, AManyFontJobFitsThePrintersMemory) {
    const PlayedJob played = play(manyFontScript());
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_LT(played.bytes.size(), 8u << 20);
    const std::string program = postScriptOf(played.bytes);
    EXPECT_EQ(dscFault(program), "");
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.pages, 4);
    EXPECT_GT(run.memoryUsed, 0);
    EXPECT_LE(run.memoryUsed, 24l << 20);
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    for (int line = 0; line < 160; ++line) {
        if (line % 16 != 9) {
            EXPECT_NE(text.output.find("Line " + std::to_string(line) + " "), std::string::npos) << line;
        }
    }
    std::cout << "many-font job: " << played.bytes.size() << " bytes, Ghostscript memory " << run.memoryUsed
              << " bytes\n";
}

/// The names of the Type 42 fonts a PostScript program defines strings for
/// ("fontstring007"), once for each definition.
std::vector<std::string> type42StringNames(const std::string& program) {
    std::vector<std::string> names;
    const std::string head = "\n/fontstring";
    for (size_t at = program.find(head); at != std::string::npos; at = program.find(head, at + 1)) {
        const size_t end = program.find(' ', at);
        if (end != std::string::npos && program.compare(end, 2, " [") == 0)
            names.push_back(program.substr(at + 2, end - at - 2));
    }
    return names;
}

/// The soft fonts a PCL 5e job deletes (ESC*c2F) before its last page ends.
size_t fontsDeletedBeforeTheLastPage(const PclReadResult& pcl) {
    size_t lastPageEnd = 0;
    for (size_t i = 0; i < pcl.tokens.size(); ++i)
        if (pcl.tokens[i].kind == PclToken::Kind::Byte && pcl.tokens[i].byte == 0x0C)
            lastPageEnd = i;
    size_t deleted = 0;
    for (size_t i = 0; i < lastPageEnd; ++i) {
        const PclToken& token = pcl.tokens[i];
        if (token.kind == PclToken::Kind::Escape && token.parameter == '*' && token.group == 'c' &&
            token.terminator == 'F' && token.number() == 2)
            ++deleted;
    }
    return deleted;
}

// The many-font job's twelve faces and styles, upright, fit the memory a
// printer is installed with: the PostScript printer sends each face once
// (as Type 42, but for the engine's simulated italics, whose slant only
// their outlines carry), the PCL 5e printer each soft font once, and
// neither removes a font before the last page ends.
TEST_F(HostPSPlay, TheMemoryAPrinterIsInstalledWithHoldsEveryFaceOfAManyFontJob) {
    const PlayedJob played = play(manyFontScript(true));
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const std::string program = postScriptOf(played.bytes);
    const std::string pages = program.substr(0, program.rfind("%%PageTrailer"));
    EXPECT_EQ(occurrences(pages, "%Font Delete"), 0u);
    const std::vector<std::string> type42 = type42StringNames(program);
    EXPECT_EQ(std::set<std::string>(type42.begin(), type42.end()).size(), type42.size()) << "a face sent twice";
    EXPECT_GE(type42.size(), 6u) << "the three families' regular and bold files";
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_EQ(text.fault(), "");
    for (int line = 0; line < 160; ++line)
        EXPECT_NE(text.output.find("Line " + std::to_string(line) + " "), std::string::npos) << line;

    const PlayedJob pcl5e = play(manyFontScript(true), "Office Laser");
    ASSERT_EQ(pcl5e.exitCode, 0) << pcl5e.errors;
    const PclReadResult pcl = readPcl5e(languagePart(pcl5e.bytes, "@PJL ENTER LANGUAGE=PCL\r\n"));
    ASSERT_TRUE(pcl.ok) << pcl.error;
    EXPECT_EQ(fontsDeletedBeforeTheLastPage(pcl), 0u);
}

TEST_F(HostPSPlay, AFullDiskFailsThePlay) {
    limitWritePrinter({false, 0xFFFFFFFF, false, 20000});
    const PlayedJob played = play(sampleScript());
    limitWritePrinter({});
    EXPECT_NE(played.exitCode, 0) << played.errors;
    EXPECT_FALSE(played.errors.empty());
    EXPECT_EQ(play(sampleScript()).exitCode, 0) << "the next job prints";
}

// The device once kept an application's copy count under the number the
// writer reads as form output: the job lost its header and its page.
TEST_F(HostPSPlay, AnApplicationsCopyCountKeepsTheJobFramedAndItsPage) {
    const PlayedJob played = play("document \"Three copies\"\nsetcopies 3\npage\nrect 100 100 900 900 grey 50\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("%!PS-Adobe-3.0\r\n"), std::string::npos) << played.bytes.substr(0, 400);
    EXPECT_NE(played.bytes.find("%%Title: Three copies\r\n"), std::string::npos);
    EXPECT_NE(played.bytes.find("/NumCopies 3"), std::string::npos);
    const std::string program = postScriptOf(played.bytes);
    EXPECT_EQ(dscFault(program), "");
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_GE(run.pages, 1);
}

// On a printer whose collation unit makes the copies (the Configure page's
// unit, with collation left to the printer), both the job language's QTY
// line and the page device's /NumCopies asked for them: a printer that
// honours both printed three times three.
TEST_F(HostPSPlay, APrinterThatCollatesIsAskedForTheCopiesOnce) {
    const PlayedJob played = play("document \"Copies\"\nsetting 310 1\nsetting 451 1\ncopies 3\npage\n"
                               "rect 100 100 900 900 grey 50\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(occurrences(played.bytes, "@PJL SET QTY=3\r\n"), 1u);
    const std::string program = postScriptOf(played.bytes);
    EXPECT_EQ(program.find("/NumCopies 3"), std::string::npos);
    EXPECT_EQ(occurrences(program, "/NumCopies"), occurrences(program, "/NumCopies 1\r\n"));
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.pages, 1);
}

TEST_F(HostPSPlay, LandscapeA4IsALandscapePageSize) {
    const PlayedJob played = play("document \"wide\"\npaper A4\norientation landscape\npage\nrect 10 10 20 20 grey 50\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("/PageSize [842 595] /ImagingBBox null"), std::string::npos);
    EXPECT_EQ(runJob(played.bytes).fault(), "");
}

TEST_F(HostPSPlay, TheFirstPrinterStillWritesPcl5e) {
    const PlayedJob played = play(sampleScript(), "Office Laser");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL ENTER LANGUAGE=PCL\r\n"), std::string::npos);
    EXPECT_EQ(played.bytes.find("%!PS"), std::string::npos);
}

}  // namespace
