/*
 * Renders small job scripts and reads the resulting page files back pixel by pixel, so that
 * geometry, copies, grey levels and exit codes are held to exact values. The fixture writes a
 * script into a temporary folder and builds a 64 by 48 pixel request for it; renderJob draws the
 * pages and Picture loads them. One test runs the built host command through a shell instead, and
 * the last hands randomly damaged scripts straight to drawPageWithEngine.
 */
#include "host/render.h"

#include "host/job_script.h"
#include "host/job_text.h"
#include "platform/gdi/surfaces.h"

#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// A netpbm page read as the format defines it: P4 bits with 1 for black,
/// P5 bytes of grey with 255 for white.
struct Picture {
    std::string magic;
    LONG width = 0;
    LONG height = 0;
    std::vector<BYTE> data;

    // A missing or short file raises nothing here: the data comes out empty or short, and the
    // bounds-checked at() in black and grey then throws, which fails the test.
    explicit Picture(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        file >> magic >> width >> height;
        if (magic == "P5") {
            int maximum = 0;
            file >> maximum;
        }
        // One whitespace byte parts the header from the pixels. It has to be taken with get(),
        // since >> would also swallow pixel bytes that happen to look like spaces, and leaving it
        // would shift the picture by a byte.
        file.get();
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool black(LONG x, LONG y) const {
        // Rows are padded to whole bytes, with the leftmost pixel in the highest bit. At width 64
        // a row takes 8 bytes, so pixel (10, 10) is in byte 10 * 8 + 1 = 81, shifted right by 7 -
        // 2 = 5.
        if (magic == "P4")
            return (data.at(static_cast<size_t>(y * ((width + 7) / 8) + x / 8)) >> (7 - x % 8) & 1) != 0;
        return grey(x, y) == 0;
    }
    BYTE grey(LONG x, LONG y) const { return data.at(static_cast<size_t>(y * width + x)); }
};

class RenderTest : public testing::Test {
protected:
    // Each call overwrites the same job.txt, so a job must be rendered before the next one is
    // written.
    std::filesystem::path script(const std::string& text) {
        const std::filesystem::path path = fRoot.path() / "job.txt";
        std::ofstream(path) << "document \"test\"\n" << text;
        return path;
    }
    RenderRequest request(const std::filesystem::path& job, int depth) const {
        RenderRequest made;
        made.scriptPath = job.string();
        made.directory = fRoot.path().string();
        made.depth = depth;
        made.size = std::pair<LONG, LONG>{64, 48};
        return made;
    }

    TemporaryRoot fRoot;
};

TEST(PaperPixels, PaperSizesAtTheResolution) {
    struct Case {
        SHORT paper;
        SHORT orientation;
        LONG resolution;
        LONG width;
        LONG height;
    };
    // Sizes in millimetres are expected rounded down: A4's 210 mm at 600 dpi is 4960.6 pixels and
    // stands as 4960, its 297 mm is 7015.7 and stands as 7015.
    const Case cases[] = {
        {0, 1, 600, 5100, 6600},  // none: Letter
        {1, 1, 600, 5100, 6600},  {1, 2, 600, 6600, 5100}, {9, 1, 600, 4960, 7015},
        {5, 1, 300, 2550, 4200},  {11, 1, 600, 3496, 4960}, {20, 1, 600, 2475, 5700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        const auto size = paperPixels(c.paper, c.orientation, c.resolution);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->first, c.width);
        EXPECT_EQ(size->second, c.height);
    }
    EXPECT_FALSE(paperPixels(999, 1, 600));
}

TEST_F(RenderTest, EachPageIsDrawnByTheEngineIntoItsOwnFile) {
    const auto job = script(
        "page\n"
        "rect 10 10 20 15 grey 0\n"
        "line 0 40 64 40 width 1\n"
        "page 2\n"
        "clip rect 30 0 64 48\n"
        "paint grey 0\n");
    std::ostringstream out, errors;
    ASSERT_EQ(renderJob(request(job, 1), out, errors), 0) << errors.str();
    const Picture first(fRoot.path() / "page-1.pbm");
    ASSERT_EQ(first.magic, "P4");
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 48);
    // The right and bottom of a rect are excluded: 10 10 20 15 blackens columns 10 to 19 and rows
    // 10 to 14, hence the white pixel at (20, 14).
    EXPECT_TRUE(first.black(10, 10));
    EXPECT_TRUE(first.black(19, 14));
    EXPECT_FALSE(first.black(20, 14));
    EXPECT_FALSE(first.black(9, 10));
    EXPECT_TRUE(first.black(0, 40));
    EXPECT_TRUE(first.black(63, 40));
    EXPECT_FALSE(first.black(5, 39));
    // "page 2" asks for two copies, and each copy gets a file and a number of its own, so the
    // script's second page becomes page-2 and page-3 with the same content.
    for (const char* name : {"page-2.pbm", "page-3.pbm"}) {
        SCOPED_TRACE(name);
        const Picture page(fRoot.path() / name);
        EXPECT_FALSE(page.black(29, 0));
        EXPECT_TRUE(page.black(30, 0));
        EXPECT_TRUE(page.black(63, 47));
        EXPECT_FALSE(page.black(10, 10));  // each page starts white
    }
    EXPECT_EQ(out.str(), (fRoot.path() / "page-1.pbm").string() + "\n" + (fRoot.path() / "page-2.pbm").string() +
                             "\n" + (fRoot.path() / "page-3.pbm").string() + "\n");
}

TEST_F(RenderTest, EightBitPagesKeepTheGreyOfEachFill) {
    const auto job = script(
        "page\n"
        "rect 0 0 32 48 grey 40\n"
        "rect 32 0 64 48 grey 100\n");
    std::ostringstream out, errors;
    ASSERT_EQ(renderJob(request(job, 8), out, errors), 0) << errors.str();
    const Picture page(fRoot.path() / "page-1.pgm");
    ASSERT_EQ(page.magic, "P5");
    EXPECT_EQ(page.grey(5, 5), 40 * 255 / 100);
    EXPECT_EQ(page.grey(40, 5), 255);
}

TEST_F(RenderTest, RefusesWhatItCannotRender) {
    std::ostringstream out, errors;
    // What it was given is at fault: bad input.
    RenderRequest missing = request(fRoot.path() / "none.txt", 1);
    EXPECT_EQ(renderJob(missing, out, errors), 2);
    RenderRequest depth = request(script("page\n"), 4);
    EXPECT_EQ(renderJob(depth, out, errors), 2);
    RenderRequest huge = request(script("page\n"), 1);
    huge.size = std::pair<LONG, LONG>{0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_EQ(renderJob(huge, out, errors), 2);
    // A folder that cannot be made: a file stands where it would go.
    std::ofstream(fRoot.path() / "file") << "not a folder";
    RenderRequest nowhere = request(script("page\n"), 1);
    nowhere.directory = (fRoot.path() / "file" / "pages").string();
    EXPECT_EQ(renderJob(nowhere, out, errors), 1);
    EXPECT_NE(errors.str().find("cannot make the directory " + nowhere.directory), std::string::npos) << errors.str();
    EXPECT_TRUE(out.str().empty());
}

// The README's command, run where `pages` does not exist yet (as in a
// fresh clone): render makes its folder.
TEST_F(RenderTest, TheHostCommandRendersTheSampleJob) {
    // Changing into the temporary folder first makes `pages` relative to it, which is why the
    // listed paths start with "pages/". Folding the error stream into the output lets a failure
    // show its reason.
    const std::string command = "cd '" + fRoot.path().string() + "' && '" + kHostPath + "' render '" +
                                kSourceDir + "/host/jobs/sample.job' pages 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, count);
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_TRUE(output.starts_with("pages/page-1.pbm\n")) << output;
    const Picture page(fRoot.path() / "pages" / "page-1.pbm");
    EXPECT_EQ(page.width, 4960);  // A4 at 600 dpi
    EXPECT_EQ(page.height, 7015);
    EXPECT_TRUE(page.black(1000, 800));  // the dashed line's first dash
    EXPECT_TRUE(std::filesystem::exists(fRoot.path() / "pages" / "page-3.pbm"));
}

// Seeded mutations of the sample scripts: every script that still reads
// is drawn by the engine alone on a small page, its coordinates, sizes,
// clips and fills however damaged (the sanitizers watch every access).
TEST(RenderPage, DamagedScriptsDrawWithoutAFault) {
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(kJobScriptsDir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(seeds.empty());
    // 28 is the row length in bytes: 200 pixels at one bit are 25 bytes, rounded up to a multiple
    // of four.
    const HBITMAP bitmap = EngCreateBitmap(SIZEL{200, 150}, 28, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* page = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(page, nullptr);
    HostFonts fonts(72, nullptr);
    std::mt19937 random(38);
    const char replacements[] = {'-', '0', '9', ' ', '\n'};
    int drawn = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text = seeds[random() % seeds.size()];
        // Makes one to four edits. An edit replaces or inserts but never removes, so the emptiness
        // check matters only for an empty seed, where the modulo below would divide by zero.
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = random() % text.size();
            // An inserted run repeats one digit, so "10" can turn into "19990" and push a
            // coordinate far off the page.
            if (random() % 2)
                text[at] = replacements[random() % sizeof replacements];
            else
                text.insert(at, std::string(1 + random() % 3, static_cast<char>('0' + random() % 10)));
        }
        const JobScriptReading reading = readJobScript(text, "j.job");
        if (!reading.script)
            continue;
        SCOPED_TRACE(round);
        std::ostringstream errors;
        for (const JobPage& job : reading.script->pages)
            drawPageWithEngine(job, page, fonts, "j.job", errors);
        ++drawn;
    }
    // Without this the test would pass even if the reader refused all 300 damaged scripts and
    // nothing was drawn.
    EXPECT_GT(drawn, 0);
    EngUnlockSurface(page);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

}  // namespace
