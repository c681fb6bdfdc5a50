// `host properties --png`: the property sheets of the installed printer,
// opened through the user-interface library and painted page by page.
#include "host/job_text.h"
#include "platform/png/png_image.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/resource_modules.h"
#include "tests/host/host_run.h"
#include "tests/host/installed_printers.h"
#include "tests/platform/temporary_root.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/support/build_paths.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pjl_checker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A page picture the host wrote, decoded by libpng; nothing when it is
/// missing or damaged.
std::optional<RgbSurface> readPicture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return decodePng(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
}

/// Whether the pixel of a Basics page picture lies in its preview picture
/// (dialog units 184, 7 to 289, 112 of the 318 by 216 page).
bool inBasicsPreview(const RgbSurface& page, LONG x, LONG y) {
    return x >= page.width * 184 / 318 && x < page.width * 289 / 318 && y >= page.height * 7 / 216 &&
           y < page.height * 112 / 216;
}

class HostProperties : public ::testing::Test {
protected:
    // The printer is set up in this process as `host install --data` sets
    // it up, without the user-interface library's pause after a set-up,
    // which a host process sleeps (the Host tests run the command itself).
    void SetUp() override {
        const std::string dataFile = (fRoot.path() / "pcl5e.pmd").string();
        std::filesystem::copy_file(kModelFile, dataFile);
        InstallRequest request = *modelInstallRequest("pcl5e");
        request.dataFile = dataFile;
        ASSERT_EQ(installPrinters({request}), "");
    }

    /// The pixel size of a dialog of the library's resource file.
    static std::pair<LONG, LONG> templateSize(WORD dialogId) {
        const std::string resources = std::filesystem::path(kPdui5Path).parent_path().string() + "/pdui5.rc";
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
                       kSheetsDir + "/" + script + "'");
    }
    /// Runs `text`, written to a script file of the test's, on `sheet`.
    HostRun runWrittenScript(const std::string& sheet, const std::string& text, const std::filesystem::path& directory) {
        const std::filesystem::path file = fRoot.path() / "written.sheet";
        std::ofstream(file) << text;
        return runHost("properties --sheet " + sheet + " --png '" + directory.string() + "' --script '" +
                       file.string() + "'");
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

    /// Runs the sheet script, plays a one-line job with the settings it
    /// handed back and answers what the printer reads of the job.
    PclReadResult printWithSheet(const std::string& script) {
        const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                    kSheetsDir + "/" + script + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("host properties:"), std::string::npos) << run.output;
        const std::filesystem::path job = fRoot.path() / "line.job";
        std::ofstream(job) << "document \"a\"\npage\nline 0 0 1200 0 width 4\n";
        const HostRun played =
            runHost("play '" + job.string() + "' --devmode '" + (fSheets / "devmode.bin").string() + "'");
        EXPECT_EQ(played.exitCode, 0) << played.output;
        std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
        path = path.substr(path.find_last_of('\n') + 1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const size_t start = bytes.find("\x1b" "E");
        return readPcl5e(start == std::string::npos ? bytes : bytes.substr(start));
    }

    /// The bytes of the job file a `host play` of a one-line job with
    /// `options` printed; empty when it failed.
    std::string playedBytes(const std::string& options) {
        return playedBytes("document \"a\"\npaper Legal\ncopies 3\npage\nline 0 0 1200 0 width 4\n", options);
    }
    /// The bytes of the job file a `host play` of the job `script` with
    /// `options` printed; empty when it failed.
    std::string playedBytes(const std::string& script, const std::string& options) {
        const std::filesystem::path job = fRoot.path() / "line.job";
        std::ofstream(job) << script;
        const HostRun played = runHost("play '" + job.string() + "' " + options);
        EXPECT_EQ(played.exitCode, 0) << played.output;
        if (played.exitCode != 0)
            return {};
        std::string path = played.output.substr(0, played.output.find_last_not_of('\n') + 1);
        path = path.substr(path.find_last_of('\n') + 1);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryRoot fRoot;
    std::filesystem::path fSheets = fRoot.path() / "sheets";
};

/// The name of the media type the first BeginPage of a job's PCL XL part
/// carries; empty when none does.
std::string firstBeginPageMediaType(const std::string& bytes) {
    const std::string enter = "@PJL ENTER LANGUAGE=PCLXL\r\n";
    const size_t start = bytes.find(enter);
    const size_t end = start == std::string::npos ? start : bytes.find("\x1B%-12345X", start);
    if (end == std::string::npos)
        return {};
    const std::vector<uint8_t> xl(bytes.begin() + static_cast<std::ptrdiff_t>(start + enter.size()),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(end));
    const XLReadResult read = readXL(xl);
    EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
    const auto begin =
        std::find_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kBeginPage; });
    if (begin == read.ops.end())
        return {};
    std::string name;
    for (const XLAttr& attribute : begin->attributes)
        if (attribute.id == xlattr::kMediaType)
            for (const double element : attribute.value.elements)
                name += static_cast<char>(element);
    return name;
}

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

// Each dialog a page opens is painted whole, OK, Cancel and Help row
// included, however small the page that opened it: Watermark Details from
// the Effects page, the About box from the Basics page, Configure Font
// DIMMs and the error list of a damaged font file from the Configure page.
TEST_F(HostProperties, ADialogsPictureIsTheWholeDialog) {
    const std::filesystem::path fonts = fRoot.path() / "fonts";
    std::filesystem::create_directories(fonts);
    std::ofstream(fonts / "broken.pfm") << "not a font";
    const struct {
        WORD dialog;
        const char* sheet;
        std::string script;
    } cases[] = {
        {5000, "document", "page 1\ndialog\npaint\ncancel\nclick 6013\n"},
        {11520, "document", "page 3\ndialog\npaint\nok\nclick 1050\n"},
        {7100, "device", "dialog\npaint\ncancel\nclick 7047\n"},
        {7300, "device", "dialog\nclick 7110\ncancel\ndialog\nfiles 1 " + fonts.string() +
                             " broken.pfm\nclick 7201\nclick 1\nend\ndialog\npaint\nok\nclick 7047\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::filesystem::path out = fRoot.path() / std::to_string(c.dialog);
        const HostRun run = runWrittenScript(c.sheet, c.script, out);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::optional<RgbSurface> picture = readPicture(out / (std::string(c.sheet) + "-dialog-1.png"));
        ASSERT_TRUE(picture);
        const auto [width, height] = templateSize(c.dialog);
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
    }
}

TEST_F(HostProperties, OneSheetAtATimeAndItsOptionsChecked) {
    const HostRun run = runHost("properties --sheet device --png '" + fSheets.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(written(), std::set<std::string>{"device-1-Configure.png"});
    for (const char* arguments : {"properties", "properties --sheet printer --png x", "properties --png"})
        EXPECT_EQ(runHost(arguments).exitCode, 2) << arguments;
    // A directory given as the script once ran as an empty one, an endless
    // script until the machine's memory ran out, and a FIFO held the host
    // for good: a fault of the file itself names no line.
    const std::string fifo = (fRoot.path() / "fifo.sheet").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longer = (fRoot.path() / "long.sheet").string();
    std::ofstream(longer, std::ios::binary) << "page 3\n" << std::string(size_t{1} << 20, '#');
    const std::pair<std::string, std::string> scripts[] = {
        {fRoot.path().string(), fRoot.path().string() + " is a directory"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {fifo, fifo + " is not a regular file"},
        {(fRoot.path() / "none.sheet").string(), "no file named " + (fRoot.path() / "none.sheet").string()},
        {longer, longer + ":1: the script is longer than 1 MiB"},
    };
    for (const auto& [script, fault] : scripts) {
        const HostRun run = runHost("properties --png '" + fSheets.string() + "' --script '" + script + "'");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, fault + "\n");
    }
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
    // The script's `check` leaves a ticked box ticked: run again, as after
    // the main job's manual-duplex job, it once cleared it.
    const std::filesystem::path again = fRoot.path() / "again";
    ASSERT_EQ(runScript("device", "allow-manual-duplex.sheet", again).exitCode, 0);
    EXPECT_EQ(bytes(again / "device-1-Configure.png"), tickedPage);
}

/// Runs each of `arguments` as a host process, all at once; answers their
/// runs in the same order.
std::vector<HostRun> runHostsAtOnce(const std::vector<std::string>& arguments) {
    std::vector<HostRun> runs(arguments.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < arguments.size(); ++i)
        threads.emplace_back([&runs, &arguments, i] { runs[i] = runHost(arguments[i]); });
    for (std::thread& thread : threads)
        thread.join();
    return runs;
}

// Each sheet read the Quick Set pool once and stored it whole at its end:
// of four sheets saved at once only the last one's set was kept, and every
// run reported success.
TEST_F(HostProperties, QuickSetsSavedFromSheetsAtOnceAreAllKept) {
    std::vector<std::string> saves;
    for (int set = 1; set <= 4; ++set) {
        const std::string name = "Set" + std::to_string(set);
        const std::filesystem::path script = fRoot.path() / (name + ".sheet");
        std::ofstream(script) << "page 3\ntype 1011 " << name << "\nclick 1012\nok\n";
        saves.push_back("properties --sheet document --png '" + (fRoot.path() / name).string() + "' --script '" +
                        script.string() + "'");
    }
    for (const HostRun& run : runHostsAtOnce(saves))
        ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int set = 1; set <= 4; ++set) {
        const std::string name = "Set" + std::to_string(set);
        const HostRun chosen = runWrittenScript("document", "page 3\nchoose 1011 " + name + "\nok\n", fSheets);
        EXPECT_EQ(chosen.exitCode, 0) << name << ": " << chosen.output;
    }
}

// The watermark list is one setting, and a sheet that changed it stored
// its whole list over the one stored: of four sheets each making a
// watermark and saving a Quick Set at once, every Quick Set was kept and
// one watermark. Each list entry is merged by its name now.
TEST_F(HostProperties, WatermarksMadeInSheetsAtOnceAreAllKept) {
    std::vector<std::string> saves;
    for (int mark = 1; mark <= 4; ++mark) {
        const std::string number = std::to_string(mark);
        const std::filesystem::path script = fRoot.path() / ("mark" + number + ".sheet");
        std::ofstream(script) << "page 1\ndialog\nclick 5003\ntype 5006 Mark" << number
                              << "\nclick 1\nend\nclick 6013\npage 3\ntype 1011 Set" << number << "\nclick 1012\nok\n";
        saves.push_back("properties --sheet document --png '" + (fRoot.path() / ("mark" + number)).string() +
                        "' --script '" + script.string() + "'");
    }
    for (const HostRun& run : runHostsAtOnce(saves))
        ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int mark = 1; mark <= 4; ++mark) {
        const std::string number = std::to_string(mark);
        const HostRun chosen = runWrittenScript(
            "document", "page 1\nchoose 6011 Mark" + number + "\npage 3\nchoose 1011 Set" + number + "\nok\n", fSheets);
        EXPECT_EQ(chosen.exitCode, 0) << number << ": " << chosen.output;
    }
}

/// The font data file the printer's data names for DIMM `number` (1 to
/// 4), as stored: a name in the user-interface library's directory.
std::string storedDimmFile(int number) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(u"Office Laser", &printer, nullptr))
        return {};
    const std::u16string value = u"DIMMFonts" + std::u16string(1, static_cast<char16_t>(u'0' + number));
    std::vector<BYTE> data(1024);
    DWORD type = 0, needed = 0;
    const bool read = GetPrinterDataW(printer, value.c_str(), &type, data.data(), static_cast<DWORD>(data.size()),
                                      &needed) == ERROR_SUCCESS;
    ClosePrinter(printer);
    return read ? narrowText(reinterpret_cast<const WCHAR*>(data.data()), CP_UTF8) : std::string();
}

// A DIMM's device was chosen when the Add dialog opened and its file named
// there at OK: of two printer sheets adding a DIMM at once, the second took
// the first one's device, and the first one's font data file stayed in the
// library's folder, named by nothing.
TEST_F(HostProperties, FontDimmsAddedInPrinterSheetsAtOnceAreAllKept) {
    std::vector<std::string> adds;
    for (const std::string name : {"DIMM1", "DIMM2"}) {
        const std::filesystem::path script = fRoot.path() / (name + ".sheet");
        std::ofstream(script) << "dialog\nclick 7110\nok\ndialog\ntype 7204 " << name << "\nfiles 2 " << kSheetsDir
                              << "/fonts office-mono.pfm office-mono-bold.pfm\nclick 7201\nclick 1\nend\n"
                              << "click 7047\nok\n";
        adds.push_back("properties --sheet device --png '" + (fRoot.path() / name).string() + "' --script '" +
                       script.string() + "'");
    }
    for (const HostRun& run : runHostsAtOnce(adds))
        EXPECT_EQ(run.exitCode, 0) << run.output;
    const HostRun listed = runWrittenScript(
        "device", "dialog\nchoose 7105 DIMM1\nchoose 7105 DIMM2\nok\nclick 7048\nok\n", fRoot.path() / "listed");
    EXPECT_EQ(listed.exitCode, 0) << "Configure Font DIMMs lists both: " << listed.output;
    const std::filesystem::path folder = std::filesystem::path(kPdui5Path).parent_path();
    const std::set<std::string> files = {storedDimmFile(1), storedDimmFile(2)};
    EXPECT_EQ(files.size(), 2u) << "each DIMM on a device of its own";
    EXPECT_FALSE(files.contains("")) << "both devices name a file";
    EXPECT_EQ(storedDimmFile(3), "");
    for (const std::string& file : files) {
        if (!file.empty()) {
            EXPECT_TRUE(std::filesystem::remove(folder / file)) << file;
        }
    }
}

// The printer's sheet stored its whole settings as it had read them: of two
// sheets saved at once, one's choice was lost. Both are kept, as when the
// sheets run one after the other.
TEST_F(HostProperties, PrinterSheetsSavedAtOnceKeepBothChoices) {
    ASSERT_EQ(installPrinters({*modelInstallRequest("pclxl")}), "");
    const std::string printer = " --printer 'Office Laser XL'";
    const auto save = [&](const char* script, const std::string& folder) {
        return "properties --sheet device" + printer + " --png '" + (fRoot.path() / folder).string() +
               "' --script '" + kSheetsDir + "/" + script + "'";
    };
    const auto configurePage = [&](const std::string& folder) {
        const std::filesystem::path directory = fRoot.path() / folder;
        EXPECT_EQ(runHost("properties --sheet device" + printer + " --png '" + directory.string() + "'").exitCode, 0);
        std::ifstream in(directory / "device-1-Configure.png", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> plain = configurePage("plain");
    for (const HostRun& run : runHostsAtOnce({save("allow-manual-duplex.sheet", "duplex"),
                                              save("printer-memory-16-mb.sheet", "memory")}))
        ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<char> atOnce = configurePage("at-once");
    for (const HostRun& run : {runHost(save("allow-manual-duplex.sheet", "duplex-again")),
                               runHost(save("printer-memory-16-mb.sheet", "memory-again"))})
        ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<char> oneAfterTheOther = configurePage("one-after-the-other");
    ASSERT_FALSE(oneAfterTheOther.empty());
    EXPECT_NE(oneAfterTheOther, plain);
    EXPECT_EQ(atOnce, oneAfterTheOther);
}

// The sheet script of host/sheets sets three copies and landscape on the
// Basics page and closes with OK; the DEVMODE handed back prints that way.
TEST_F(HostProperties, ScriptedSheetHandsBackTheSettingsAJobPrintsWith) {
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                kSheetsDir + "/landscape-three-copies.sheet'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(std::filesystem::exists(fSheets / "devmode.bin"));

    // Only the copies, orientation and Quick Sets groups (the left column;
    // the settings no longer match the factory entry) and the preview,
    // whose sheet turns, look different.
    const std::optional<RgbSurface> plain = readPicture(before / "document-4-Basics.png");
    const std::optional<RgbSurface> set = readPicture(fSheets / "document-4-Basics.png");
    ASSERT_TRUE(plain && set);
    ASSERT_EQ(plain->width, set->width);
    ASSERT_EQ(plain->height, set->height);
    LONG changedRight = -1;
    LONG changedBottom = -1;
    bool previewChanged = false;
    for (LONG y = 0; y < set->height; ++y)
        for (LONG x = 0; x < set->width; ++x)
            if (plain->at(x, y) != set->at(x, y)) {
                if (inBasicsPreview(*set, x, y)) {
                    previewChanged = true;
                    continue;
                }
                changedRight = std::max(changedRight, x);
                changedBottom = std::max(changedBottom, y);
            }
    EXPECT_TRUE(previewChanged) << "the preview turns the sheet";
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
              2);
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
/// between two pictures of one page, leaving out those inside any of the
/// `ignored` boxes: {left, top, right, bottom}, or all -1.
std::array<LONG, 4> changedBox(const RgbSurface& plain, const RgbSurface& set, LONG unitsWide, LONG unitsHigh,
                               std::initializer_list<std::array<LONG, 4>> ignored = {}) {
    const auto isIgnored = [&](LONG ux, LONG uy) {
        return std::any_of(ignored.begin(), ignored.end(), [&](const std::array<LONG, 4>& box) {
            return ux >= box[0] && ux <= box[2] && uy >= box[1] && uy <= box[3];
        });
    };
    std::array<LONG, 4> box{-1, -1, -1, -1};
    for (LONG y = 0; y < set.height; ++y)
        for (LONG x = 0; x < set.width; ++x)
            if (plain.at(x, y) != set.at(x, y)) {
                const LONG ux = x * unitsWide / set.width;
                const LONG uy = y * unitsHigh / set.height;
                if (isIgnored(ux, uy))
                    continue;
                box = box[0] < 0 ? std::array<LONG, 4>{ux, uy, ux, uy}
                                 : std::array<LONG, 4>{std::min(box[0], ux), std::min(box[1], uy),
                                                       std::max(box[2], ux), std::max(box[3], uy)};
            }
    return box;
}

// Pages per sheet with borders, and manual duplex with booklet printing
// (once the printer allows it), change the Finishing page only inside the
// Document Options group (and the Quick Sets group, whose settings no
// longer match the factory entry, and the preview, which shows them).
TEST_F(HostProperties, FinishingSettingsRepaintOnlyTheirGroup) {
    constexpr std::array<LONG, 4> kQuickSetsGroup{129, 134, 245, 182};
    constexpr std::array<LONG, 4> kPreview{251, 28, 356, 133};
    ASSERT_EQ(runScript("device", "allow-manual-duplex.sheet", fRoot.path() / "device").exitCode, 0);
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const std::optional<RgbSurface> plain = readPicture(before / "document-1-Finishing.png");
    ASSERT_TRUE(plain);
    struct Case {
        const char* script;
        std::array<LONG, 4> within;  // the group's controls, in dialog units
    };
    const Case cases[] = {
        // The number, taken on leaving the box, enables the borders and
        // the page order down to the group's bottom edge.
        {"page 0\ntype 3015 4\nleave 3015\nclick 3019\n", {7, 130, 123, 194}},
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
        const std::optional<RgbSurface> set = readPicture(after / "document-1-Finishing.png");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->width, plain->width);
        const std::array<LONG, 4> box = changedBox(*plain, *set, 363, 218, {kQuickSetsGroup, kPreview});
        EXPECT_GE(box[0], c.within[0]) << "something changed";
        EXPECT_GE(box[1], c.within[1]);
        EXPECT_LE(box[2], c.within[2]);
        EXPECT_LE(box[3], c.within[3]);
        const std::array<LONG, 4> withPreview = changedBox(*plain, *set, 363, 218, {kQuickSetsGroup});
        EXPECT_GE(withPreview[2], kPreview[0]) << "the preview shows the change";
    }
}

// The preview scripts of host/sheets: each Basics page differs from the
// plain one in its preview and otherwise only in the left column, whose
// orientation and Quick Sets groups show the same settings.
TEST_F(HostProperties, PreviewScriptsChangeTheBasicsPageInItsPreview) {
    ASSERT_EQ(runScript("device", "allow-manual-duplex.sheet", fRoot.path() / "device").exitCode, 0);
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const std::optional<RgbSurface> plain = readPicture(before / "document-4-Basics.png");
    ASSERT_TRUE(plain);
    for (const char* script : {"preview-4-up-borders.sheet", "preview-landscape-2-up-watermark.sheet",
                               "preview-booklet-duplex.sheet", "preview-saverix.sheet"}) {
        SCOPED_TRACE(script);
        const std::filesystem::path after = fRoot.path() / script;
        const HostRun run = runScript("document", script, after);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::optional<RgbSurface> set = readPicture(after / "document-4-Basics.png");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->width, plain->width);
        ASSERT_EQ(set->height, plain->height);
        LONG inPreview = 0;
        LONG outsideRight = -1;
        for (LONG y = 0; y < set->height; ++y)
            for (LONG x = 0; x < set->width; ++x)
                if (plain->at(x, y) != set->at(x, y)) {
                    if (inBasicsPreview(*set, x, y))
                        ++inPreview;
                    else
                        outsideRight = std::max(outsideRight, x);
                }
        EXPECT_GT(inPreview, 0);
        EXPECT_LT(outsideRight, set->width * 155 / 318);
    }
}

// host/dmc_settings.txt offers landscape and two copies: installed with it,
// the printer's set-up imports them and the Basics page shows them in its
// left column. (The other pages show what else the file imports.)
TEST_F(HostProperties, SettingsImportedAtInstallShowOnTheBasicsPage) {
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const std::string dataFile = (fRoot.path() / "pcl5e.pmd").string();
    const HostRun install =
        runHost("install --data '" + dataFile + "' --dmc '" + kSourceDir + "/host/dmc_settings.txt'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_EQ(runHost("properties --sheet document --png '" + fSheets.string() + "'").exitCode, 0);
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    };
    const std::optional<RgbSurface> plain = decodePng(bytes(before / "document-4-Basics.png"));
    const std::optional<RgbSurface> imported = decodePng(bytes(fSheets / "document-4-Basics.png"));
    ASSERT_TRUE(plain && imported);
    ASSERT_EQ(plain->width, imported->width);
    ASSERT_EQ(plain->height, imported->height);
    LONG changedRight = -1;
    LONG changedBottom = -1;
    bool previewChanged = false;
    for (LONG y = 0; y < imported->height; ++y)
        for (LONG x = 0; x < imported->width; ++x)
            if (plain->at(x, y) != imported->at(x, y)) {
                if (inBasicsPreview(*imported, x, y)) {
                    previewChanged = true;
                    continue;
                }
                changedRight = std::max(changedRight, x);
                changedBottom = std::max(changedBottom, y);
            }
    EXPECT_TRUE(previewChanged) << "the preview shows the imported orientation";
    EXPECT_GE(changedRight, 0) << "the imported copies and orientation show";
    EXPECT_LT(changedRight, imported->width * 155 / 318);
    EXPECT_LT(changedBottom, imported->height * 120 / 216);
}

// The PCL 5e codes: A4 is page size 26, Tray 2 is source 1.
TEST_F(HostProperties, PaperChosenOnThePaperPagePrintsFromItsTrayOnItsType) {
    const PclReadResult read = printWithSheet("a4-tray2-heavy-paper.sheet");
    const auto sizes = read.escapes('&', 'l', 'A');
    const auto sources = read.escapes('&', 'l', 'H');
    const auto types = read.escapes('&', 'n', 'W');
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(sizes[0]->number(), 26);
    EXPECT_EQ(sources[0]->number(), 1);
    EXPECT_EQ(types[0]->data, "dHeavy");

    // Only the left column, where the tabs, size, type and tray are, and
    // the preview, which shows the A4 sheet, look different from the page
    // as it first opens.
    const std::filesystem::path before = fRoot.path() / "before";
    ASSERT_EQ(runHost("properties --sheet document --png '" + before.string() + "'").exitCode, 0);
    const std::optional<RgbSurface> plain = readPicture(before / "document-3-Paper.png");
    const std::optional<RgbSurface> set = readPicture(fSheets / "document-3-Paper.png");
    ASSERT_TRUE(plain && set);
    ASSERT_EQ(plain->width, set->width);
    ASSERT_EQ(plain->height, set->height);
    // The Quick Sets group (left column, under the paper choices) shows
    // that the settings differ from the factory entry.
    constexpr std::array<LONG, 4> kPreview{184, 7, 289, 112};
    const std::array<LONG, 4> box = changedBox(*plain, *set, 318, 236, {kPreview});
    EXPECT_GE(box[2], 0) << "the choices show";
    EXPECT_LT(box[2], 155);
    const std::array<LONG, 4> preview = changedBox(*plain, *set, 318, 236, {{0, 0, 183, 236}, {163, 113, 318, 236}});
    EXPECT_GE(preview[0], kPreview[0]) << "the preview shows the A4 sheet";
}

// The printer's picture stands in its control in the right column of the
// Paper page, under the preview, its background turned into the button
// face all around and in the places inside where it shows through.
TEST_F(HostProperties, ThePaperPageShowsThePrinterOnTheButtonFace) {
    const HostRun run = runScript("document", "paper-printer-picture.sheet", fSheets);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::optional<RgbSurface> page = readPicture(fSheets / "document-3-Paper.png");
    ASSERT_TRUE(page);
    constexpr DWORD kBody = 0xC8C8C8;
    constexpr DWORD kBackground = 0x008080;
    size_t body = 0;
    size_t background = 0;
    for (LONG y = 0; y < page->height; ++y)
        for (LONG x = 0; x < page->width; ++x) {
            const LONG ux = x * 318 / page->width;
            const LONG uy = y * 236 / page->height;
            const bool inControl = ux >= 163 && ux < 163 + 148 && uy >= 116 && uy < 116 + 92;
            body += page->at(x, y) == kBody && inControl;
            background += page->at(x, y) == kBackground;
        }
    EXPECT_GT(body, 5000u) << "the printer shows";
    EXPECT_EQ(background, 0u) << "the picture's background is all button face";
}

// Tray 1 (PCL source 4) takes A4: choosing it there asks nothing (an
// unexpected question would be reported) and the tray stays.
TEST_F(HostProperties, A4ChosenAfterTray1PrintsFromTray1WithoutAQuestion) {
    const PclReadResult read = printWithSheet("a4-tray1.sheet");
    const auto sizes = read.escapes('&', 'l', 'A');
    const auto sources = read.escapes('&', 'l', 'H');
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sizes[0]->number(), 26);
    EXPECT_EQ(sources[0]->number(), 4);
}

// A custom page (size 101) whose length and width (decipoints) are the
// size typed in the dialog: 152 by 102 millimetres.
TEST_F(HostProperties, AUserDefinedPaperSizePrintsAsACustomPage) {
    const PclReadResult read = printWithSheet("photo-4x6.sheet");
    const auto sizes = read.escapes('&', 'l', 'A');
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0]->number(), 101);
    const auto lengths = read.escapes('&', 'f', 'F');
    const auto widths = read.escapes('&', 'f', 'G');
    ASSERT_EQ(lengths.size(), 1u);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_NEAR(static_cast<double>(lengths[0]->number()), 152 / 25.4 * 720, 2.0);
    EXPECT_NEAR(static_cast<double>(widths[0]->number()), 102 / 25.4 * 720, 2.0);
}

// With scaling from large paper allowed, 11x17 is on the Paper page's
// list; chosen with two pages per sheet it asks to print one page per sheet
// (the script's answer is taken, or the run would fail) and the job prints
// on Letter, the paper the printer takes for it.
TEST_F(HostProperties, LargePaperChosenOnThePaperPagePrintsOnItsTargetSize) {
    const HostRun allow = runScript("device", "allow-scaling.sheet", fRoot.path() / "device");
    ASSERT_EQ(allow.exitCode, 0) << allow.output;
    const PclReadResult read = printWithSheet("large-paper-2-up.sheet");
    const auto sizes = read.escapes('&', 'l', 'A');
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0]->number(), 2) << "Letter";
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
        {"page 1\ndialog\nclick 5003\n", "without ok, cancel or end"},
        {"page 1\ndialog\nclick 5003\npage 2\n", ":4: "},
        {"dialog\npage 1\nend\nok\n", ":2: "},
        {"page 1\nleave\nok\n", ":2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const HostRun run = runWrittenScript("document", c.script, fSheets);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    }
}

// A step that fails as the person would see it (nothing to choose, a
// question nobody answered, a dialog nobody closed, an answer no question
// took, a control that is not there) fails the run: exit status 1, the
// fault named with the line that caused it, and no settings handed on, not
// even an earlier run's.
TEST_F(HostProperties, AFailedStepFailsTheRunAndWritesNoSettings) {
    const struct {
        const char* script;
        const char* fault;
    } cases[] = {
        {"page 2\nchoose 2020 Tray 99\nok\n", "written.sheet:2: no item \"Tray 99\" to choose in control 2020"},
        {"page 2\nchoose 2018 Heavy Paper\nok\n", "written.sheet:2: unexpected message box"},
        {"page 2\ndialog\nend\nclick 2016\nok\n", "written.sheet:4: dialog 8000 \"Custom Paper Size\" was left open"},
        // Cancel in a dialog that has Close was blamed on the line that
        // opened it, as a dialog left open.
        {"page 2\ndialog\ncancel\nclick 2016\nok\n", "written.sheet:3: the dialog has no Cancel button"},
        {"page 3\nanswer ok\nclick 1032\nok\n", "written.sheet:2: the answer ok that no message box used"},
        {"page 3\nclick 9999\nok\n", "written.sheet:2: cannot click control 9999"},
        {"page 3\ntype 1032 3\nok\n", "written.sheet:2: cannot type in control 1032"},
        {"page 0\ncheck 3034\nok\n", "written.sheet:2: cannot check control 3034: it is not a check box or radio button"},
        {"dialog\ncancel\npage 3\nok\n", "written.sheet:1: a dialog script that no dialog used"},
        // A dialog block's own step names its line, not the line that
        // opened the dialog.
        {"page 2\ndialog\nclick 9999\ncancel\nclick 2016\nok\n", "written.sheet:3: cannot click control 9999"},
        // Steps once passed over: what follows ok, and a page the sheet does
        // not have, after which the click fell on the Basics page.
        {"page 3\nok\nclick 1032\n", "written.sheet:3: nothing can follow ok"},
        {"page 3\npage 9\nclick 1032\nok\n", "written.sheet:2: cannot select page 9"},
        {"page -1\nclick 1032\nok\n", "written.sheet:1: cannot select page -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::create_directories(fSheets);
        std::ofstream(fSheets / "devmode.bin") << "an earlier run's settings";
        const HostRun run = runWrittenScript("document", c.script, fSheets);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(fSheets / "devmode.bin"));
    }
}

// An answer of yes to a box with OK and Cancel was handed on as a button
// the box does not have, read as "not OK", and the run passed.
TEST_F(HostProperties, AnAnswerTheMessageBoxHasNoButtonForFailsTheRun) {
    const HostRun allow = runScript("device", "allow-scaling.sheet", fRoot.path() / "device");
    ASSERT_EQ(allow.exitCode, 0) << allow.output;
    const std::string largePaper = "page 0\ntype 3015 2\nleave 3015\npage 2\nanswer WORD\nchoose 2015 11x17\nok\n";
    const std::pair<std::string, std::string> answers[] = {
        {"yes", "written.sheet:5: the message box has no Yes button"},
        {"no", "written.sheet:5: the message box has no No button"},
        {"cancel", ""},
    };
    for (const auto& [answer, fault] : answers) {
        SCOPED_TRACE(answer);
        std::string script = largePaper;
        script.replace(script.find("WORD"), 4, answer);
        const HostRun run = runWrittenScript("document", script, fSheets);
        EXPECT_EQ(run.exitCode, fault.empty() ? 0 : 1) << run.output;
        EXPECT_NE(run.output.find(fault), std::string::npos) << run.output;
    }
}

// A run that cancels hands back no settings: an earlier run's devmode.bin
// is removed, since a later `play --devmode` would print with it as if it
// were this run's.
TEST_F(HostProperties, ACancelledRunLeavesNoEarlierSettingsBehind) {
    std::filesystem::create_directories(fSheets);
    std::ofstream(fSheets / "devmode.bin") << "an earlier run's settings";
    const std::filesystem::path cancelling = fRoot.path() / "cancelling.sheet";
    std::ofstream(cancelling) << "page 3\nclick 1032\n";
    const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                cancelling.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(fSheets / "devmode.bin"));
}

// An earlier run's pictures of a sheet were kept beside the new ones (a
// page no longer shown, a dialog this run did not paint) and taken for the
// sheet as it is now: a run removes the pictures of the sheets it shows, and
// leaves those of another sheet and every other file.
TEST_F(HostProperties, ARunRemovesTheEarlierPicturesOfTheSheetItShows) {
    std::filesystem::create_directories(fSheets);
    for (const char* earlier : {"document-9-Gone.png", "document-dialog-3.png", "device-1-Configure.png", "notes.txt"})
        std::ofstream(fSheets / earlier) << "an earlier run's";
    const HostRun run = runHost("properties --sheet document --png '" + fSheets.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(fSheets / "document-9-Gone.png"));
    EXPECT_FALSE(std::filesystem::exists(fSheets / "document-dialog-3.png"));
    EXPECT_TRUE(std::filesystem::exists(fSheets / "document-1-Finishing.png"));
    EXPECT_TRUE(std::filesystem::exists(fSheets / "device-1-Configure.png"));
    EXPECT_TRUE(std::filesystem::exists(fSheets / "notes.txt"));
}

// A page picture whose name is taken by a directory was once reported as
// written.
TEST_F(HostProperties, APagePictureThatCannotBePutInPlaceFailsTheRun) {
    const std::filesystem::path taken = fRoot.path() / "taken";
    std::filesystem::create_directories(taken / "device-1-Configure.png");
    const HostRun blocked = runHost("properties --sheet device --png '" + taken.string() + "'");
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.output.find("cannot write " + (taken / "device-1-Configure.png").string()), std::string::npos)
        << blocked.output;
    EXPECT_EQ(blocked.output.find("written to"), std::string::npos) << blocked.output;
}

// Pictures aimed at a folder that cannot be made were refused once a page,
// nine messages for one fault; now the folder is refused once, before any
// sheet is shown.
TEST_F(HostProperties, AFolderThatCannotTakeThePicturesIsSaidOnce) {
    const std::filesystem::path file = fRoot.path() / "a-file";
    std::ofstream(file) << "not a folder";
    for (const std::filesystem::path& folder : {file, file / "sheets"}) {
        SCOPED_TRACE(folder.string());
        const HostRun run = runHost("properties --png '" + folder.string() + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.find("host properties: cannot write pictures to " + folder.string() + ": "), 0u)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

// A step on a control the page hides fails as one on a disabled control:
// on a fresh printer, which does not allow manual duplexing, the Finishing
// page shows neither "Print on Both Sides" nor "Staple".
TEST_F(HostProperties, AStepOnAHiddenControlFailsTheRunAndWritesNoSettings) {
    const HostRun shipped = runScript("document", "two-sided-best-quality.sheet", fSheets);
    EXPECT_EQ(shipped.exitCode, 1);
    EXPECT_NE(shipped.output.find("two-sided-best-quality.sheet:6: cannot check control 3011: it is hidden"),
              std::string::npos)
        << shipped.output;
    EXPECT_FALSE(std::filesystem::exists(fSheets / "devmode.bin"));
    const struct {
        const char* script;
        const char* fault;
    } cases[] = {
        {"page 0\nclick 3027\nok\n", "written.sheet:2: cannot click control 3027: it is hidden"},
        {"page 0\nuncheck 3011\nok\n", "written.sheet:2: cannot uncheck control 3011: it is hidden"},
        {"page 0\nclick 3012\nok\n", "written.sheet:2: cannot click control 3012: it is hidden"},
        {"page 0\nselect 3025 1\nok\n", "written.sheet:2: cannot select in control 3025: it is hidden"},
        {"page 0\nchoose 3025 Off\nok\n", "written.sheet:2: cannot choose in control 3025: it is hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const HostRun run = runWrittenScript("document", c.script, fSheets);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(fSheets / "devmode.bin"));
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
    std::ifstream shipped(std::string(kSheetsDir) + "/draft-two-watermark.sheet");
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
        {std::filesystem::path(kSheetsDir) / "draft-two-watermark.sheet", {draft, draft}},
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

// A Quick Set saved in one sheet and applied in the next gives the same
// settings: the two DEVMODEs print the same job, byte for byte.
TEST_F(HostProperties, AQuickSetSavedInOneSheetPrintsTheSameInTheNext) {
    const auto runSheet = [&](const char* script, const std::filesystem::path& folder) {
        const HostRun run = runHost("properties --sheet document --png '" + folder.string() + "' --script '" +
                                    kSheetsDir + "/" + script + "'");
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

// The README's flow on each personality's printer: the Paper page's Heavy
// Paper, saved with OK, reaches the printer in the job header and at the
// page start. The PCL XL printer's sheets come from its own library.
TEST_F(HostProperties, HeavyPaperChosenOnThePaperPageReachesEachPrinter) {
    const HostRun install = runHost("install --model pclxl");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const std::string printer : {"Office Laser XL", "Office Laser"}) {
        SCOPED_TRACE(printer);
        const std::filesystem::path sheets = fRoot.path() / printer;
        const HostRun run = runHost("properties --sheet document --printer '" + printer + "' --png '" +
                                    sheets.string() + "' --script '" + kSheetsDir + "/a4-tray2-heavy-paper.sheet'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string bytes =
            playedBytes("--printer '" + printer + "' --devmode '" + (sheets / "devmode.bin").string() + "'");
        EXPECT_NE(bytes.find("@PJL SET MEDIATYPE=HEAVY\r\n"), std::string::npos) << bytes.substr(0, 600);
        if (printer == "Office Laser XL")
            EXPECT_EQ(firstBeginPageMediaType(bytes), "Heavy");
        else
            EXPECT_NE(bytes.find("\x1B&n6WdHeavy"), std::string::npos);
    }
}

// host/dmc_settings.txt gives the printer landscape and two copies at its
// set-up; a job whose DC is made without a DEVMODE prints with them, and
// the script's own paper and copies are not used.
TEST_F(HostProperties, AJobWithoutADevmodePrintsWithThePrintersStoredSettings) {
    const HostRun install = runHost("install --data '" + (fRoot.path() / "pcl5e.pmd").string() + "' --dmc '" +
                                    kSourceDir + "/host/dmc_settings.txt'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::string bytes = playedBytes("--no-devmode");
    EXPECT_NE(bytes.find("\x1B&l1O"), std::string::npos) << "landscape";
    EXPECT_NE(bytes.find("\x1B&l2X"), std::string::npos) << "the printer's two copies";
    EXPECT_NE(bytes.find("\x1B&l2A"), std::string::npos) << "the printer's Letter, not the script's Legal";
    // With a DEVMODE the script's own paper and copies hold.
    const std::string scripted = playedBytes("");
    EXPECT_NE(scripted.find("\x1B&l3A"), std::string::npos);
    EXPECT_NE(scripted.find("\x1B&l3X"), std::string::npos);
    const HostRun both = runHost("play '" + (fRoot.path() / "line.job").string() + "' --no-devmode --devmode x");
    EXPECT_EQ(both.exitCode, 2) << both.output;
}

// A quality preset imported at set-up carries edge-to-edge printing, which
// the printer keeps with its installed options: Best Quality after
// "EdgeToEdge=ON" turns it off again, and the job's pages lose the
// printable-area record that edge-to-edge printing sends.
TEST_F(HostProperties, AnImportedQualityPresetDecidesEdgeToEdgePrinting) {
    const struct {
        const char* settings;
        size_t records;
    } cases[] = {{"printing/EdgeToEdge=ON\n", 1}, {"printing/EdgeToEdge=ON\nprinting/PrintQuality=Best\n", 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.settings);
        const std::filesystem::path dmc = fRoot.path() / "dmc.txt";
        std::ofstream(dmc) << test.settings;
        const HostRun install = runHost("install --data '" + (fRoot.path() / "pcl5e.pmd").string() + "' --dmc '" +
                                        dmc.string() + "'");
        ASSERT_EQ(install.exitCode, 0) << install.output;
        const std::string bytes = playedBytes("");
        const size_t reset = bytes.find("\x1b" "E");
        ASSERT_NE(reset, std::string::npos);
        const PclReadResult read = readPcl5e(std::string_view(bytes).substr(reset));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.escapes('&', 'a', 'W').size(), test.records);
    }
}

// A printer whose data file names pdui5 for its sheets, set up with pdui6:
// pdui6 loads pdui5 for the pages, and the settings that code made are
// deleted with the sheet's record before pdui5 is unloaded.
TEST_F(HostProperties, Pdui6ClosesTheSheetsOfAPrinterWhoseDataNamesPdui5) {
    const std::string pdui6 = (std::filesystem::path(kPdui5Path).parent_path() / "pdui6.so").string();
    const HostRun install =
        runHost("install --data '" + (fRoot.path() / "pcl5e.pmd").string() + "' --ui '" + pdui6 + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::filesystem::path script = fRoot.path() / "paper-ok.sheet";
    std::ofstream(script) << "page 2\nok\n";
    const HostRun document = runHost("properties --sheet document --png '" + fSheets.string() + "' --script '" +
                                     script.string() + "'");
    EXPECT_EQ(document.exitCode, 0) << document.output;
    EXPECT_TRUE(std::filesystem::exists(fSheets / "devmode.bin"));
    std::ofstream(script) << "ok\n";
    const HostRun device = runHost("properties --sheet device --png '" + fSheets.string() + "' --script '" +
                                   script.string() + "'");
    EXPECT_EQ(device.exitCode, 0) << device.output;
}

DWORD bigEndian32(const std::vector<BYTE>& bytes, size_t at) {
    return DWORD(bytes[at]) << 24 | DWORD(bytes[at + 1]) << 16 | DWORD(bytes[at + 2]) << 8 | bytes[at + 3];
}

void putBigEndian32(std::vector<BYTE>& bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<BYTE>(value >> (24 - 8 * i));
}

/// The TrueType file `source` written to `target` with `extra` zero bytes
/// after the last glyph of its glyph data: the same glyphs in a face whose
/// tables take that much more of the printer's memory. False when the file
/// has no glyph data.
bool writeGrownFace(const std::filesystem::path& source, const std::filesystem::path& target, DWORD extra) {
    std::ifstream in(source, std::ios::binary);
    std::vector<BYTE> font(std::istreambuf_iterator<char>(in), {});
    const size_t tables = font.size() < 12 ? 0 : size_t(font[4]) << 8 | font[5];
    for (size_t entry = 12; entry < 12 + 16 * tables && entry + 16 <= font.size(); entry += 16) {
        if (std::string(font.begin() + std::ptrdiff_t(entry), font.begin() + std::ptrdiff_t(entry + 4)) != "glyf")
            continue;
        const DWORD offset = bigEndian32(font, entry + 8);
        const DWORD length = bigEndian32(font, entry + 12);
        if (offset > font.size() || length > font.size() - offset)
            return false;
        // The grown glyph data goes to the end of the file, where it has
        // room; the directory entry follows it.
        std::vector<BYTE> glyphs(font.begin() + offset, font.begin() + offset + length);
        glyphs.resize((size_t(length) + extra + 3) / 4 * 4);
        DWORD sum = 0;
        for (size_t at = 0; at < glyphs.size(); at += 4)
            sum += bigEndian32(glyphs, at);
        font.resize((font.size() + 3) / 4 * 4);
        putBigEndian32(font, entry + 4, sum);
        putBigEndian32(font, entry + 8, static_cast<DWORD>(font.size()));
        putBigEndian32(font, entry + 12, length + extra);
        font.insert(font.end(), glyphs.begin(), glyphs.end());
        std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(font.data()),
                                                      std::streamsize(font.size()));
        return true;
    }
    return false;
}

/// How a PostScript job sent the one face its text needs: "Type 42" (the
/// tables in sfnts strings), "Type 1" (outlines in eexec sections), or what
/// it found instead.
std::string sentFaceKind(const std::string& bytes) {
    const bool type42 = bytes.find("/fontstring") != std::string::npos;
    const bool type1 = bytes.find("eexec") != std::string::npos;
    if (type42 == type1)
        return type42 ? "both" : "neither";
    return type42 ? "Type 42" : "Type 1";
}

/// The PostScript printer alone, set up in this process as `host install
/// --model postscript` sets it up.
class HostPostScriptProperties : public HostProperties {
protected:
    void SetUp() override { ASSERT_EQ(installModels({"postscript"}), ""); }
};

// The printer's memory chosen on the Configure page of the PostScript
// printer's sheet is the font memory its jobs are sent for: a face goes as
// Type 42 only when its tables fit a quarter of it. DejaVu Serif (0.3 MB
// as Type 42) fits a quarter of the base memory; DejaVu Sans grown to
// 1.57 MB does not (a quarter of the base memory is 1.47 MB) but fits a
// quarter of 16 MB's (1.68 MB), and larger sizes give no more than 16 MB
// does. A printer that was only installed prints as with the base memory.
TEST_F(HostPostScriptProperties, ThePrinterMemoryChosenOnTheConfigurePageDecidesWhichFacesGoAsType42) {
    const std::filesystem::path fonts = fRoot.path() / "fonts";
    std::filesystem::create_directory(fonts);
    std::filesystem::copy_file(fontDirectory() + "/DejaVuSerif.ttf", fonts / "DejaVuSerif.ttf");
    ASSERT_TRUE(writeGrownFace(fontDirectory() + "/DejaVuSans.ttf", fonts / "DejaVuSans.ttf", 960000));
    ASSERT_EQ(setenv("PD_FONT_DIR", fonts.c_str(), 1), 0);
    const auto sentAs = [&](const char* family) {
        const std::string job = std::string("document \"a\"\npage\ntext 300 400 \"Memory\" font \"") + family +
                                "\" size 12\n";
        return sentFaceKind(playedBytes(job, "--printer 'Office Laser PS'"));
    };
    struct Case {
        const char* choice;   // the Configure page's text; null: as installed
        const char* shipped;  // the sheet script of host/sheets that chooses it, if one does
        const char* grownSans;
    };
    const Case cases[] = {{nullptr, nullptr, "Type 1"},
                          {"16 MB", "printer-memory-16-mb.sheet", "Type 42"},
                          {"(base)", nullptr, "Type 1"},
                          {"72 MB", nullptr, "Type 42"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "as installed");
        if (c.choice) {
            const std::filesystem::path written = fRoot.path() / "memory.sheet";
            if (!c.shipped)
                std::ofstream(written) << "page 0\nchoose 7066 " << c.choice << "\nok\n";
            const std::string script = c.shipped ? std::string(kSheetsDir) + "/" + c.shipped : written.string();
            const HostRun chosen = runHost("properties --sheet device --printer 'Office Laser PS' --png '" +
                                           fSheets.string() + "' --script '" + script + "'");
            ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
        }
        EXPECT_EQ(sentAs("DejaVu Serif"), "Type 42");
        EXPECT_EQ(sentAs("DejaVu Sans"), c.grownSans);
    }
    unsetenv("PD_FONT_DIR");
}

}  // namespace
