// The host's job scripts: what a script says, the exact message for each
// fault, and that no damaged script crashes the reader.
#include "host/job_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

TEST(JobScript, ReadsEveryWord) {
    const JobScriptReading reading = readJobScript(
        "# a job\n"
        "document \"Quarterly #1 report\"  # its name\n"
        "paper A4\n"
        "orientation Landscape\n"
        "copies 12\n"
        "page 3\n"
        "\trect 10 20 30 40 grey 50\n"
        "  line 1 2 3 4 width 7\n"
        "page\n"
        "abort",
        "q.job");
    ASSERT_TRUE(reading.script) << reading.error;
    const JobScript& script = *reading.script;
    EXPECT_EQ(script.documentName, u"Quarterly #1 report");
    EXPECT_EQ(script.paper, 9);
    EXPECT_EQ(script.orientation, 2);
    EXPECT_EQ(script.copies, 12);
    ASSERT_EQ(script.pages.size(), 2u);
    EXPECT_EQ(script.pages[0].count, 3u);
    ASSERT_EQ(script.pages[0].drawings.size(), 2u);
    const JobDrawing& rect = script.pages[0].drawings[0];
    EXPECT_EQ(rect.kind, JobDrawing::Kind::kRect);
    EXPECT_EQ((std::vector<LONG>{rect.x0, rect.y0, rect.x1, rect.y1, rect.value, rect.line}),
              (std::vector<LONG>{10, 20, 30, 40, 50, 7}));
    EXPECT_EQ(script.pages[0].drawings[1].kind, JobDrawing::Kind::kLine);
    EXPECT_EQ(script.pages[0].drawings[1].value, 7);
    EXPECT_EQ(script.pages[1].count, 1u);
    EXPECT_TRUE(script.pages[1].drawings.empty());
    EXPECT_TRUE(script.abort);
}

TEST(JobScript, AScriptWithoutSettingsOrPagesIsADocumentOfDefaults) {
    const JobScriptReading reading = readJobScript("document \"\"", "e.job");
    ASSERT_TRUE(reading.script) << reading.error;
    EXPECT_EQ(reading.script->documentName, u"");
    EXPECT_FALSE(reading.script->paper || reading.script->orientation || reading.script->copies);
    EXPECT_TRUE(reading.script->pages.empty());
    EXPECT_FALSE(reading.script->abort);
}

TEST(JobScript, EachFaultIsReportedWithItsFileAndLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const std::string name(300, 'n');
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
        {"document \"a\"\npage\nrect 0 0 1 1 width 5\n", "j.job:3: rect needs x0 y0 x1 y1 grey value"},
        {"document \"a\"\npage\nline 0 0 1\n", "j.job:3: line needs x0 y0 x1 y1 width value"},
        {"document \"a\"\npage\nrect 0 -1 1 1 grey 5\n", "j.job:3: a coordinate must be from 0 to 32767"},
        {"document \"a\"\npage\nrect 0 0 40000 1 grey 5\n", "j.job:3: a coordinate must be from 0 to 32767"},
        {"document \"a\"\npage\nrect 0 0 1 1 grey 101\n", "j.job:3: grey must be from 0 to 100"},
        {"document \"a\"\npage\nline 0 0 1 1 width 0\n", "j.job:3: width must be from 1 to 1000"},
        {"document \"a\"\nabort now\n", "j.job:2: abort takes no value"},
        {"document \"a\"\nabort\npage\n", "j.job:3: nothing may follow abort"},
        {"\"document\" \"a\"\n", "j.job:1: a line begins with a word, not a quoted name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JobScriptReading reading = readJobScript(c.text, "j.job");
        EXPECT_FALSE(reading.script);
        EXPECT_EQ(reading.error, c.error);
    }
}

TEST(JobScript, CarriageReturnsAndAMissingFinalNewlineAreFine) {
    const JobScriptReading reading = readJobScript("document \"a\"\r\npage 2\r\npage", "j.job");
    ASSERT_TRUE(reading.script) << reading.error;
    EXPECT_EQ(reading.script->pages.size(), 2u);
}

TEST(JobScript, AFileThatCannotBeReadIsAFault) {
    EXPECT_EQ(readJobScriptFile("/nonexistent/x.job").error, "/nonexistent/x.job:0: the file cannot be read");
}

/// Either a script or a "name:line: reason" message, never both or neither.
void expectWellFormedAnswer(const JobScriptReading& reading) {
    if (reading.script) {
        EXPECT_TRUE(reading.error.empty());
        return;
    }
    const std::string prefix = "j.job:";
    const size_t digitsEnd = reading.error.find_first_not_of("0123456789", prefix.size());
    EXPECT_TRUE(reading.error.starts_with(prefix) && digitsEnd > prefix.size() && digitsEnd != std::string::npos &&
                reading.error.compare(digitsEnd, 2, ": ") == 0 && reading.error.size() > digitsEnd + 2)
        << reading.error;
}

// Seeded mutations of the sample scripts in tests/data/job_scripts (bytes
// flipped, dropped, doubled or replaced by quotes, digits and NULs); the
// saved scripts themselves, past crash inputs included, are replayed first.
TEST(JobScript, DamagedScriptsGetAnAnswerAndNeverACrash) {
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(PD_JOB_SCRIPTS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        seeds.push_back(text.str());
        expectWellFormedAnswer(readJobScript(seeds.back(), "j.job"));
    }
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(22);
    const char replacements[] = {'"', '\0', '\n', '#', '9', '-', ' ', '\xFF', '\xC3'};
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[random() % seeds.size()];
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8))); break;
            case 1: text.erase(at, 1 + random() % 8); break;
            case 2: text.insert(at, text.substr(at, 1 + random() % 16)); break;
            default: text[at] = replacements[random() % sizeof replacements]; break;
            }
        }
        SCOPED_TRACE(round);
        expectWellFormedAnswer(readJobScript(text, "j.job"));
    }
}

}  // namespace
