// `host properties --png`: the property sheets of the installed printer,
// opened through the user-interface library and painted page by page.
#include "platform/png/png_image.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pjl_checker.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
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

    /// Runs a sheet script of host/sheets on the sheet, writing to `directory`.
    HostRun runScript(const std::string& sheet, const std::string& script, const std::filesystem::path& directory) {
        return runHost("properties --sheet " + sheet + " --png '" + directory.string() + "' --script '" +
                       PD_SHEETS_DIR + "/" + script + "'");
    }
    /// The PJL header of a one-page job played with the DEVMODE of
    /// `directory`, up to its ENTER LANGUAGE line; empty when it failed.
    std::string playedHeader(const std::filesystem::path& directory) {
        const std::filesystem::path job = fRoot.path() / "line.job";
        std::ofstream(job) << "document \"a\"\npage\nline 0 0 1200 0 width 4\n";
        const HostRun played =
            runHost("play '" + job.string() + "' --devmode '" + (directory / "devmode.bin").string() + "'");
        EXPECT_EQ(played.exitCode, 0) << played.output;
        std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
        path = path.substr(path.find_last_of('\n') + 1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const std::string enter = "@PJL ENTER LANGUAGE=PCL\r\n";
        const size_t headerEnd = bytes.find(enter);
        const size_t footerStart = bytes.rfind("\x1b%-12345X@PJL EOJ");
        if (headerEnd == std::string::npos || footerStart == std::string::npos)
            return {};
        const std::string header = bytes.substr(0, headerEnd + enter.size());
        EXPECT_EQ(pjlFramingFault(header, std::string_view(bytes).substr(footerStart)), "");
        return header;
    }
    static bool says(const std::string& header, const std::string& setting) {
        return header.find("@PJL SET " + setting + "\r\n") != std::string::npos;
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

// What OK stores on the printer's sheet is there when it opens again: the
// Configure page then looks as it did with the box just ticked.
TEST_F(HostProperties, ThePrintersSheetKeepsWhatOkStored) {
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path plain = fRoot.path() / "plain";
    ASSERT_EQ(runHost("properties --sheet device --png '" + plain.string() + "'").exitCode, 0);
    const std::filesystem::path ticked = fRoot.path() / "ticked";
    ASSERT_EQ(runScript("device", "allow-manual-duplex.sheet", ticked).exitCode, 0);
    const std::filesystem::path reopened = fRoot.path() / "reopened";
    ASSERT_EQ(runHost("properties --sheet device --png '" + reopened.string() + "'").exitCode, 0);
    const std::vector<BYTE> tickedPage = bytes(ticked / "device-1-Configure.png");
    ASSERT_FALSE(tickedPage.empty());
    EXPECT_NE(bytes(plain / "device-1-Configure.png"), tickedPage) << "the script ticked nothing";
    EXPECT_EQ(bytes(reopened / "device-1-Configure.png"), tickedPage);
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

// With the duplex unit installed and manual duplexing allowed on the
// printer's sheet, the Finishing page's "Flip Pages Up" in portrait binds
// on the short edge, and Best Quality prints at 1200 dpi without Crispel.
TEST_F(HostProperties, TwoSidedAtBestQualityReachesTheJobHeader) {
    const std::filesystem::path dmc = fRoot.path() / "dmc.txt";
    std::ofstream(dmc) << "physical/DuplexUnit=Installed\n";
    const HostRun install = runHost("install --data '" + (fRoot.path() / "pcl5e.pmd").string() + "' --dmc '" +
                                    dmc.string() + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const HostRun allow = runScript("device", "allow-manual-duplex.sheet", fRoot.path() / "device");
    ASSERT_EQ(allow.exitCode, 0) << allow.output;
    const HostRun run = runScript("document", "two-sided-best-quality.sheet", fSheets);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string header = playedHeader(fSheets);
    for (const char* setting : {"DUPLEX=ON", "BINDING=SHORTEDGE", "RESOLUTION=1200", "CRISPEL=OFF"})
        EXPECT_TRUE(says(header, setting)) << setting << " in\n" << header;
}

// The Details dialog's Finedot 1200 and the Saverix box reach the job; the
// defaults print at 600 dpi with Crispel and without toner saving.
TEST_F(HostProperties, ACustomQualityAndSaverixReachTheJobHeader) {
    const std::filesystem::path plain = fRoot.path() / "plain";
    ASSERT_EQ(runScript("document", "landscape-three-copies.sheet", plain).exitCode, 0);
    const std::string before = playedHeader(plain);
    for (const char* setting : {"RESOLUTION=600", "CRISPEL=ON"})
        EXPECT_TRUE(says(before, setting)) << setting << " in\n" << before;
    EXPECT_FALSE(says(before, "SAVERIX=ON"));

    const HostRun run = runScript("document", "custom-quality.sheet", fSheets);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string header = playedHeader(fSheets);
    for (const char* setting : {"RESOLUTION=1200", "SAVERIX=ON", "CRISPEL=OFF"})
        EXPECT_TRUE(says(header, setting)) << setting << " in\n" << header;
}

TEST_F(HostProperties, ADialogBlockMustEndAndHoldNoPageStep) {
    for (const char* script : {"page 0\ndialog\nclick 9026\n", "dialog\npage 1\nok\n"}) {
        const std::filesystem::path path = fRoot.path() / "bad.sheet";
        std::ofstream(path) << script;
        EXPECT_EQ(runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" + path.string() +
                          "'")
                      .exitCode,
                  2)
            << script;
    }
}

/// The box (in the page's dialog units) holding every pixel that differs
/// between two pictures of one page: {left, top, right, bottom}, or all -1.
std::array<LONG, 4> changedBox(const RgbSurface& plain, const RgbSurface& set, LONG unitsWide, LONG unitsHigh) {
    std::array<LONG, 4> box{-1, -1, -1, -1};
    for (LONG y = 0; y < set.height; ++y)
        for (LONG x = 0; x < set.width; ++x)
            if (plain.at(x, y) != set.at(x, y)) {
                const LONG ux = x * unitsWide / set.width;
                const LONG uy = y * unitsHigh / set.height;
                box = box[0] < 0 ? std::array<LONG, 4>{ux, uy, ux, uy}
                                 : std::array<LONG, 4>{std::min(box[0], ux), std::min(box[1], uy),
                                                       std::max(box[2], ux), std::max(box[3], uy)};
            }
    return box;
}

// Pages per sheet with borders, and manual duplex with booklet printing
// (once the printer allows it), change the Finishing page only inside the
// Document Options group.
TEST_F(HostProperties, FinishingSettingsRepaintOnlyTheirGroup) {
    const auto picture = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return decodePng(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
    };
    ASSERT_EQ(runScript("device", "allow-manual-duplex.sheet", fRoot.path() / "device").exitCode, 0);
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const std::optional<RgbSurface> plain = picture(before / "document-1-Finishing.png");
    ASSERT_TRUE(plain);
    struct Case {
        const char* script;
        std::array<LONG, 4> within;  // the group's controls, in dialog units
    };
    const Case cases[] = {
        {"page 0\ntype 3015 4\nclick 3019\n", {7, 130, 123, 182}},
        // Booklet printing also disables the pages-per-sheet row below it.
        {"page 0\nclick 3011\nselect 3025 1\n", {7, 46, 123, 148}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::filesystem::path script = fRoot.path() / "finishing.sheet";
        std::ofstream(script) << c.script;
        const std::filesystem::path after = fRoot.path() / "after";
        ASSERT_EQ(runHost("properties --sheet document --png '" + after.string() + "' --script '" + script.string() +
                          "'")
                      .exitCode,
                  0);
        const std::optional<RgbSurface> set = picture(after / "document-1-Finishing.png");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->width, plain->width);
        const std::array<LONG, 4> box = changedBox(*plain, *set, 252, 218);
        EXPECT_GE(box[0], c.within[0]) << "something changed";
        EXPECT_GE(box[1], c.within[1]);
        EXPECT_LE(box[2], c.within[2]);
        EXPECT_LE(box[3], c.within[3]);
    }
}

}  // namespace
