// `host properties --png`: the property sheets of the installed printer,
// opened through the user-interface library and painted page by page.
#include "platform/png/png_image.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/platform/temporary_root.h"
#include "host/job_text.h"
#include "tests/support/pcl5e_reader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct HostRun {
    int exitCode;
    std::string output;
};

HostRun runHost(const std::string& arguments) {
    const std::string command = std::string("'") + PD_HOST_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string output;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, count);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

INT_PTR showAsIs(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class HostProperties : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dataFile = (fRoot.path() / "pcl5e.pmd").string();
        std::filesystem::copy_file(PD_MODEL_FILE, dataFile);
        const HostRun install = runHost("install --data '" + dataFile + "'");
        ASSERT_EQ(install.exitCode, 0) << install.output;
    }

    /// The pixel size of a dialog of the library's resource file.
    static std::pair<LONG, LONG> templateSize(WORD dialogId) {
        const std::string resources = std::filesystem::path(PD_PDUI5_PATH).parent_path().string() + "/pdui5.rc";
        const HMODULE module = loadDataModule(resources);
        const HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(dialogId), nullptr, showAsIs, 0);
        RECT client{};
        GetClientRect(dialog, &client);
        DestroyWindow(dialog);
        FreeLibrary(module);
        return {client.right - client.left, client.bottom - client.top};
    }
    /// The names of the files the host wrote.
    std::set<std::string> written() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fSheets))
            names.insert(entry.path().filename().string());
        return names;
    }

    TemporaryRoot fRoot;
    std::filesystem::path fSheets = fRoot.path() / "sheets";
};

TEST_F(HostProperties, WritesEveryPageOfBothSheetsAtItsTemplatesSize) {
    const HostRun run = runHost("properties --png '" + fSheets.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const struct {
        const char* file;
        WORD dialog;
    } pages[] = {{"document-1-Finishing.png", 3000}, {"document-2-Effects.png", 6000}, {"document-3-Paper.png", 2000},
                 {"document-4-Basics.png", 1000},    {"device-1-Configure.png", 7000}};
    std::set<std::string> expected;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        expected.insert(page.file);
        std::ifstream in(fSheets / page.file, std::ios::binary);
        const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::optional<RgbSurface> picture = decodePng(bytes);
        ASSERT_TRUE(picture);
        const auto [width, height] = templateSize(page.dialog);
        EXPECT_GT(width, 0);
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(HostProperties, OneSheetAtATimeAndItsOptionsChecked) {
    const HostRun run = runHost("properties --sheet device --png '" + fSheets.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(written(), std::set<std::string>{"device-1-Configure.png"});
    for (const char* arguments : {"properties", "properties --sheet printer --png x", "properties --png"})
        EXPECT_EQ(runHost(arguments).exitCode, 2) << arguments;
    EXPECT_EQ(runHost("properties --printer 'No Such Printer' --png '" + fSheets.string() + "'").exitCode, 1);
}

// The sheet script of host/sheets sets three copies and landscape on the
// Basics page and closes with OK; the DEVMODE handed back prints that way.
TEST_F(HostProperties, ScriptedSheetHandsBackTheSettingsAJobPrintsWith) {
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                PD_SHEETS_DIR + "/landscape-three-copies.sheet'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(std::filesystem::exists(fSheets / "devmode.bin"));

    // Only the copies and orientation groups (the left column's upper half)
    // look different.
    const auto picture = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return decodePng(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
    };
    const std::optional<RgbSurface> plain = picture(before / "document-4-Basics.png");
    const std::optional<RgbSurface> set = picture(fSheets / "document-4-Basics.png");
    ASSERT_TRUE(plain && set);
    ASSERT_EQ(plain->width, set->width);
    ASSERT_EQ(plain->height, set->height);
    LONG changedRight = -1;
    LONG changedBottom = -1;
    for (LONG y = 0; y < set->height; ++y)
        for (LONG x = 0; x < set->width; ++x)
            if (plain->at(x, y) != set->at(x, y)) {
                changedRight = std::max(changedRight, x);
                changedBottom = std::max(changedBottom, y);
            }
    EXPECT_GE(changedRight, 0) << "the settings show";
    EXPECT_LT(changedRight, set->width * 155 / 318);
    EXPECT_LT(changedBottom, set->height * 120 / 216);

    const std::filesystem::path job = fRoot.path() / "line.job";
    std::ofstream(job) << "document \"a\"\npage\nline 0 0 1200 0 width 4\n";
    const HostRun played = runHost("play '" + job.string() + "' --devmode '" + (fSheets / "devmode.bin").string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.output;
    // The job file's path is the last line the host prints.
    std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
    path = path.substr(path.find_last_of('\n') + 1);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(bytes.find("\x1b&l1O"), std::string::npos) << "landscape; " << played.output;
    EXPECT_NE(bytes.find("\x1b&l3X"), std::string::npos) << "three copies";
    EXPECT_EQ(runHost("play '" + job.string() + "' --devmode '" + (fRoot.path() / "none.bin").string() + "'").exitCode,
              1);
}

/// The characters each page of a PCL 5e job prints in runs turned by 45
/// degrees counter-clockwise: each placed one step right and as far up as
/// the one before it, five or more in a row.
std::vector<std::string> turnedRuns(const std::string& bytes) {
    const size_t start = bytes.find("\x1B" "E");
    const size_t end = bytes.rfind("\x1B%-12345X@PJL EOJ");
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const PclReadResult pcl = readPcl5e(std::string_view(bytes).substr(start, end - start));
    if (!pcl.ok)
        return {"unreadable: " + pcl.error};
    std::vector<std::string> pages{""};
    std::int64_t x = 0;
    std::int64_t y = 0;
    struct Placed {
        std::int64_t x, y;
        char c;
    };
    std::vector<Placed> run;
    const auto close = [&] {
        if (run.size() >= 5) {
            for (const Placed& placed : run)
                pages.back() += placed.c;
            pages.back() += ' ';
        }
        run.clear();
    };
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Escape && token.parameter == '*' && token.group == 'p') {
            (token.terminator == 'X' ? x : y) = token.number();
            continue;
        }
        if (token.kind != PclToken::Kind::Byte)
            continue;
        if (token.byte == 0x0C) {
            close();
            pages.emplace_back();
            continue;
        }
        if (!run.empty()) {
            const std::int64_t dx = x - run.back().x;
            const std::int64_t dy = run.back().y - y;
            if (dx <= 0 || std::abs(dx - dy) > 2)
                close();
        }
        run.push_back({x, y, static_cast<char>(token.byte)});
    }
    close();
    if (pages.back().empty())
        pages.pop_back();
    return pages;
}

TEST_F(HostProperties, ADialogBlockNeedsItsEndAndHoldsNoPageLine) {
    const struct {
        const char* script;
        const char* fault;
    } cases[] = {
        {"page 1\ndialog\nclick 5003\n", "without its end"},
        {"page 1\ndialog\nclick 5003\nok\n", ":4: "},
        {"dialog\npage 1\nend\nok\n", ":2: "},
        {"page 1\nleave\nok\n", ":2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::filesystem::path sheet = fRoot.path() / "bad.sheet";
        std::ofstream(sheet) << c.script;
        const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                    sheet.string() + "'");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    }
}

/// The codes the driver's soft font gives the text's characters, which are
/// their glyph indexes in the font (FreeType's reading of DejaVu Sans).
std::string glyphCodes(const std::string& text) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string codes;
    const std::string path = fontDirectory() + "/" + fontFileName("DejaVu Sans", false);
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        for (const char c : text)
            codes += static_cast<char>(FT_Get_Char_Index(face, static_cast<FT_ULong>(c)));
        FT_Done_Face(face);
    }
    if (library)
        FT_Done_FreeType(library);
    return codes;
}

// A person makes a new watermark on the Effects page (named "Draft #2",
// since "Draft" exists) at 45 degrees in a light shade and chooses it; the
// job prints it, turned, on every page, or with First Page Only on the
// first alone.
TEST_F(HostProperties, AWatermarkMadeOnTheEffectsPagePrintsTurnedOnTheJobsPages) {
    const std::filesystem::path job = fRoot.path() / "two.job";
    std::ofstream(job) << "document \"a\"\npage 2\nline 0 0 1200 0 width 4\n";
    std::ifstream shipped(std::string(PD_SHEETS_DIR) + "/draft-two-watermark.sheet");
    const std::string script(std::istreambuf_iterator<char>(shipped), {});
    const std::filesystem::path firstOnly = fRoot.path() / "first-only.sheet";
    std::ofstream(firstOnly) << script.substr(0, script.rfind("ok")) << "click 6012\nok\n";
    struct Case {
        std::filesystem::path sheet;
        std::vector<std::string> pages;
    };
    const std::string draft = glyphCodes("Draft") + " ";
    ASSERT_EQ(draft.size(), 6u);
    const Case cases[] = {
        {std::filesystem::path(PD_SHEETS_DIR) / "draft-two-watermark.sheet", {draft, draft}},
        {firstOnly, {draft, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet.filename().string());
        const std::filesystem::path out = fRoot.path() / c.sheet.stem();
        const HostRun run = runHost("properties --sheet document --png '" + out.string() + "' --script '" +
                                    c.sheet.string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const HostRun played = runHost("play '" + job.string() + "' --devmode '" + (out / "devmode.bin").string() + "'");
        ASSERT_EQ(played.exitCode, 0) << played.output;
        std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
        path = path.substr(path.find_last_of('\n') + 1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(turnedRuns(bytes), c.pages);
    }
}

}  // namespace
