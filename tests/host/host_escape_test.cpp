// The host's escape words played through the graphics library: the
// watermark job's job strings and its mark in the red's dither pattern on
// each page, and the forms job, whose PostScript Ghostscript runs with its
// RAM disk standing in for the printer's.
#include "host/install.h"
#include "host/job_script.h"

#include "platform/spooler/print_jobs.h"
#include "platform/win32/local_time.h"
#include "tests/host/played_job.h"
#include "tests/host/shipped_jobs.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pjl_checker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Plays shipped or one-line jobs on printers installed for each test and searches what comes back:
// the printer's bytes for job strings and page commands, the play's messages for the answers to
// escapes. The fixture must pin the clock and install the PCL 5e and PostScript printers before a
// test plays anything; the PCL XL printer is added by the one test that needs it. The later tests
// need neither clock nor printer, as they hand script text to readJobScript and compare the escape
// records it builds byte by byte.
class HostEscapes : public ::testing::Test {
protected:
    void SetUp() override {
        // The third field of SYSTEMTIME is the day of the week, counted from Sunday as 0, and the
        // day of the month follows it.
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        for (const char* model : {"pcl5e", "postscript"}) {
            const std::optional<InstallRequest> request = modelInstallRequest(model);
            // A fatal failure here ends SetUp, and GoogleTest then skips the test's body, so no
            // test plays on a printer that failed to install.
            ASSERT_TRUE(request.has_value());
            std::ostringstream out, errors;
            ASSERT_EQ(installPrinter(*request, out, errors), 0) << errors.str();
        }
    }
    // GoogleTest runs this even after SetUp failed, so a pinned clock does not leak into the next
    // test.
    void TearDown() override { unpinClock(); }

    TemporaryRoot fRoot;
};

// The user-interface library takes part as an application's job goes
// through GDI: its job strings reach the header and the job still reads.
TEST_F(HostEscapes, TheSampleJobCarriesTheLibrarysJobStringsAndStillReads) {
    const char* user = std::getenv("USER");
    // The value is copied before setenv, which may overwrite or free what getenv returned.
    // Afterwards the pointer serves only to tell whether the variable was set at all.
    const std::string savedUser = user ? user : "";
    ::setenv("USER", "carol", 1);
    const PlayedJob played = playOnPrinter(fRoot.path(), shippedJob("sample.job"), "Office Laser");
    // USER is put back before the first assertion, since a failing ASSERT leaves the test at once
    // and would leave "carol" in place for the tests after it.
    if (user)
        ::setenv("USER", savedUser.c_str(), 1);
    else
        ::unsetenv("USER");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    // The literal is split because a hex escape takes every hex digit that follows: "\x1BE" would
    // be read as one character, not as escape and E. The first reset marks where the PJL header
    // ends and the PCL begins.
    const size_t start = played.bytes.find("\x1B" "E");
    // Searched from the back, so that the trailer is the last such line in the stream.
    const size_t end = played.bytes.rfind("\x1B%-12345X@PJL EOJ");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string header = played.bytes.substr(0, start);
    for (const char* line : {"@PJL SET JOBATTR=\"JobAcct1=carol\"", "@PJL COMMENT \"OS Info: 5.0;2195;\"",
                             "@PJL COMMENT \"Application Info: Application Context not Available\""})
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    // The framing check gets header and trailer without the PCL between them, which the PCL reader
    // takes on its own below.
    EXPECT_EQ(pjlFramingFault(header, std::string_view(played.bytes).substr(end)), "");
    const PclReadResult pcl = readPcl5e(std::string_view(played.bytes).substr(start, end - start));
    ASSERT_TRUE(pcl.ok) << pcl.error;
}

TEST_F(HostEscapes, TheWatermarkJobCarriesItsJobStringsAndAPatternMarkOnEachPage) {
    const PlayedJob played = playOnPrinter(fRoot.path(), shippedJob("watermark.job"), "Office Laser");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    for (const char* line : {"@PJL SET JOBATTR=\"JobAcct1=alice\"", "@PJL SET JOBATTR=\"JobAcct2=DESK-7\"",
                             "@PJL SET JOBATTR=\"JobAcct3=OFFICE\"", "@PJL COMMENT \"OS Info: WinNT Kernel;5.0;2195;\""})
        EXPECT_NE(played.bytes.find(line), std::string::npos) << line;
    const size_t start = played.bytes.find("\x1B" "E");
    const size_t end = played.bytes.rfind("\x1B%-12345X@PJL EOJ");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const PclReadResult pcl = readPcl5e(std::string_view(played.bytes).substr(start, end - start));
    ASSERT_TRUE(pcl.ok) << pcl.error;
    // Each page defines the red's pattern, fills the mark with it and goes
    // back to solid black for its own text.
    std::string patternTypes;
    // Joining the values checks count and order at once: each of three pages must give 4 (the
    // user-defined pattern), then 0 (solid black). A page that stayed on the pattern, or a mark
    // without one, would break the alternation.
    for (const PclToken* token : pcl.escapes('*', 'v', 'T'))
        patternTypes += token->value;
    EXPECT_EQ(patternTypes, "404040");
    // One pattern download for each page, so no page relies on a pattern defined on an earlier
    // one.
    EXPECT_EQ(pcl.escapes('*', 'c', 'W').size(), 3u);
    ASSERT_FALSE(pcl.patterns.empty());
    // The orientation command stands in for a page count here, one for each page.
    EXPECT_EQ(pcl.escapes('&', 'l', 'O').size(), 3u) << "three pages";
}

TEST_F(HostEscapes, TheFormsJobInksBothPlacementsAndDeletesItsFile) {
    const PlayedJob played = playOnPrinter(fRoot.path(), shippedJob("forms.job"), "Office Laser PS");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    // The answers to a job's escapes arrive in the error text even when the play succeeds with
    // exit code 0.
    EXPECT_NE(played.errors.find("host play: form caps: 1 3"), std::string::npos) << played.errors;
    EXPECT_NE(played.errors.find("host play: form end Frame: 1 \"Frame\""), std::string::npos) << played.errors;
    // The same rewritten job goes to both Ghostscript runs: the first for its messages, the second
    // for the picture.
    const std::string job = onRamDisk(postScriptOf(played.bytes));
    const GhostscriptRun run = runGhostscript(job);
    EXPECT_EQ(run.fault(), "") << run.output;
    EXPECT_NE(run.output.find("form file deleted"), std::string::npos) << run.output;
    std::string fault;
    const GreyPage page = renderGreyPage(job, 36, fault);
    ASSERT_EQ(fault, "");
    // Points from the bottom left at 36 dpi: two to a pixel.
    const auto inkAt = [&page](int x, int y) { return page.at(x / 2, page.height - 1 - y / 2) < 128; };
    // The point (142, 636) falls in column 71, and its row counts up from the bottom: on a page
    // 396 pixels high, 396 - 1 - 318 = 77 from the top.
    EXPECT_TRUE(inkAt(72 + 70, 600 + 36)) << "the first placement";
    EXPECT_TRUE(inkAt(300 + 70, 200 + 36)) << "the second placement";
    // Without a blank point, a page that came out dark all over would pass both checks above.
    EXPECT_FALSE(inkAt(450, 100)) << "between them";
}

// An application asking each printer for its technology is told the name
// of the printer's language.
TEST_F(HostEscapes, EachPrinterNamesItsLanguageAsItsTechnology) {
    // SetUp leaves this printer out, so it is installed here, beside the other two.
    const std::optional<InstallRequest> xl = modelInstallRequest("pclxl");
    ASSERT_TRUE(xl.has_value());
    std::ostringstream out, errors;
    ASSERT_EQ(installPrinter(*xl, out, errors), 0) << errors.str();
    const struct {
        const char* printer;
        const char* answer;
    } cases[] = {{"Office Laser", "\"PCL 5e\""},
                 {"Office Laser XL", "\"PCL XL\""},
                 {"Office Laser PS", "\"PostScript\""}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.printer);
        const PlayedJob played =
            playOnPrinter(fRoot.path(), "document \"t\"\ntechnology\npage\nrect 0 0 10 10 grey 0\n", test.printer);
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        // The line end is part of the text sought, so an answer with anything after the closing
        // quote fails.
        EXPECT_NE(played.errors.find(std::string("host play: technology: 1 ") + test.answer + "\n"), std::string::npos)
            << played.errors;
    }
}

TEST(JobScriptEscapes, EscapeWordsAreReadIntoTheirRecords) {
    const JobScriptReading reading = readJobScript("document \"x\"\n"
                                                   "jobinfo user \"ann\"\n"
                                                   "force 0A0B0C\n"
                                                   "page\n"
                                                   "query 19\n"
                                                   "rect 0 0 10 10 grey 0\n"
                                                   "unforce\n"
                                                   "form place Logo 1 0 0 1 0.5 -2\n",
                                                   "t.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const JobScript& script = *reading.script;
    // Words before the first "page" belong to the document, kept in script order: jobinfo, then
    // force.
    ASSERT_EQ(script.escapes.size(), 2u);
    EXPECT_EQ(script.escapes[0].code, 0x303EB8EFu);
    // The text's closing zero is part of the record.
    EXPECT_EQ(script.escapes[0].input, (std::vector<BYTE>{'a', 'n', 'n', 0}));
    // After four leading bytes comes a 32-bit switch, low byte first, here 1 for on, then the
    // colour: 0A0B0C gives 0A, 0B, 0C and a zero.
    EXPECT_EQ(script.escapes[1].input,
              (std::vector<BYTE>{0x12, 0x47, 0xC1, 0xCF, 1, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0}))
        << "the colour with red in the low byte";
    const JobPage& page = script.pages.at(0);
    ASSERT_EQ(page.escapes.size(), 3u);
    // beforeDrawing counts the page's drawings read so far: the query stands before the rectangle
    // and gets 0, unforce after it and gets 1.
    EXPECT_EQ(page.escapes[0].beforeDrawing, 0u);
    EXPECT_EQ(page.escapes[1].beforeDrawing, 1u);
    EXPECT_EQ(page.escapes[1].input[4], 0) << "unforce ends the forcing";
    // The unforce line names no colour, so the reader has to remember the one forced before the
    // page began.
    EXPECT_EQ(page.escapes[1].input[8], 0x0A) << "and repeats the colour";
    EXPECT_EQ(page.escapes[2].input.size(), 76u);
}

// The pass-through escapes carry a 16-bit count of their bytes first; a text
// longer than the count can announce is refused, not cut short by the count.
TEST(JobScriptEscapes, PassThroughBytesFollowTheirCount) {
    // The line end the reader adds makes this 65535 bytes, the most a 16-bit count can hold.
    const std::string longest(65534, 'x');
    const JobScriptReading reading = readJobScript("document \"x\"\n"
                                                   "passthrough 1B45\n"
                                                   "postscript \"1 2 add\"\n"
                                                   "postscript \"" + longest + "\"\n",
                                                   "t.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const std::vector<JobEscape>& escapes = reading.script->escapes;
    ASSERT_EQ(escapes.size(), 3u);
    // Hex bytes go in as they are, with no line end: the count is 2, low byte first.
    EXPECT_EQ(escapes[0].input, (std::vector<BYTE>{2, 0, 0x1B, 0x45}));
    // Seven characters and the added line end make the count 8.
    EXPECT_EQ(escapes[1].input, (std::vector<BYTE>{8, 0, '1', ' ', '2', ' ', 'a', 'd', 'd', '\n'}));
    ASSERT_EQ(escapes[2].input.size(), 2u + 65535u);
    EXPECT_EQ(escapes[2].input[0], 0xFF);
    EXPECT_EQ(escapes[2].input[1], 0xFF);

    // One character more makes 65536, which would wrap to a count of 0 in 16 bits.
    const JobScriptReading tooLong = readJobScript("document \"x\"\npostscript \"" + longest + "x\"\n", "t.job");
    EXPECT_FALSE(tooLong.script) << "65536 bytes with the line end";
    EXPECT_TRUE(tooLong.error.starts_with("t.job:2: ")) << tooLong.error;
}

// The end of a manual-duplex first pass comes after the last page's end,
// where the user-interface library sends it; among a page's drawings it
// could not be placed there.
TEST(JobScriptEscapes, AtEndKeepsAnEscapeForAfterTheLastPage) {
    const JobScriptReading reading = readJobScript("document \"x\"\n"
                                                   "atend duplexpass\n"
                                                   "page\n"
                                                   "rect 0 0 10 10 grey 0\n"
                                                   "atend query 19\n",
                                                   "t.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const JobScript& script = *reading.script;
    // The word atend works both before the first page and inside one, and in neither place may the
    // escape also land in the document's or the page's own list.
    EXPECT_TRUE(script.escapes.empty());
    EXPECT_TRUE(script.pages.at(0).escapes.empty());
    ASSERT_EQ(script.endingEscapes.size(), 2u);
    EXPECT_EQ(script.endingEscapes[0].code, 0x303EB8EEu);
    EXPECT_EQ(script.endingEscapes[0].what, "duplexpass");
    // Twelve bytes laid out as for a forced colour, but with 0x11 in front and the last four left
    // at zero.
    EXPECT_EQ(script.endingEscapes[0].input,
              (std::vector<BYTE>{0x11, 0x47, 0xC1, 0xCF, 1, 0, 0, 0, 0, 0, 0, 0}));
    // GDI's QUERYESCSUPPORT is 8; the 19 in the script is the escape asked about.
    EXPECT_EQ(script.endingEscapes[1].code, 8u);
}

TEST(JobScriptEscapes, BadEscapeLinesNameTheirFault) {
    // Among these, "1B4" has an odd number of hex digits, the long form name has 33 characters,
    // and "nan" is text that the C library's number parsing accepts, so a reader has to refuse it
    // by itself.
    const char* lines[] = {
        "atend",                    "atend page",           "atend setcopies 0",
        "jobinfo user alice",       "jobinfo nobody \"x\"", "setcopies 0",   "passthrough 1B4",
        "passthrough zz",           "force red",            "unforce 1",     "query",
        "devcaps 70000",            "form define Logo 9 0 0 1 1", "form define " "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 1 0 0 1 1",
        "form place Logo 1 0 0 1 0", "form place Logo 1 0 0 1 0 nan", "form stretch Logo", "postscript 12",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const JobScriptReading reading = readJobScript(std::string("document \"x\"\n") + line + "\n", "t.job");
        EXPECT_FALSE(reading.script);
        EXPECT_TRUE(reading.error.starts_with("t.job:2: ")) << reading.error;
    }
}

}  // namespace
