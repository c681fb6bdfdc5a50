// `host properties --png`: the property sheets of the installed printer,
// opened through the user-interface library and painted page by page.
#include "platform/png/png_image.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/platform/temporary_root.h"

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

    // Only the copies, orientation and Quick Sets groups (the left column;
    // the settings no longer match the factory entry) look different.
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
    EXPECT_LT(changedBottom, set->height * 174 / 216);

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

// A Quick Set saved in one sheet and applied in the next gives the same
// settings: the two DEVMODEs print the same job, byte for byte.
TEST_F(HostProperties, AQuickSetSavedInOneSheetPrintsTheSameInTheNext) {
    const auto runSheet = [&](const char* script, const std::filesystem::path& folder) {
        const HostRun run = runHost("properties --sheet document --png '" + folder.string() + "' --script '" +
                                    PD_SHEETS_DIR + "/" + script + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return folder / "devmode.bin";
    };
    const std::filesystem::path saved = runSheet("save-draft-2-up.sheet", fRoot.path() / "saved");
    const std::filesystem::path applied = runSheet("apply-draft-2-up.sheet", fRoot.path() / "applied");
    const std::filesystem::path job = fRoot.path() / "line.job";
    std::ofstream(job) << "document \"a\"\npage\nline 0 0 1200 0 width 4\n";
    const auto printed = [&](const std::filesystem::path& devmode) {
        const HostRun played = runHost("play '" + job.string() + "' --devmode '" + devmode.string() + "'");
        EXPECT_EQ(played.exitCode, 0) << played.output;
        std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
        path = path.substr(path.find_last_of('\n') + 1);
        std::ifstream in(path, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // The accounting stamp is the time the job ran, not a setting.
        const size_t stamp = bytes.find("JobAcct4=");
        if (stamp != std::string::npos)
            bytes.replace(stamp, bytes.find('"', stamp) - stamp, "JobAcct4=");
        return bytes;
    };
    const std::string first = printed(saved);
    const std::string second = printed(applied);
    EXPECT_NE(first.find("\x1b&l1O"), std::string::npos) << "landscape";
    EXPECT_NE(first.find("\x1b&l3X"), std::string::npos) << "three copies";
    EXPECT_EQ(first, second);
}

}  // namespace
