/*
 * Runs the host program as a user would, with a line of arguments in a process of its own, and
 * checks its exit code, its words and what is left behind. A typical test installs a printer with
 * one run, then looks at it through a second run or through spooler calls made in the test process
 * itself. State passes between the processes through the files below the fixture's temporary root,
 * so the order of runs within a test matters. Exit code 2 goes with arguments or files that are
 * refused, 1 with a command that was understood but could not be carried out. Refusal tests
 * therefore also check that the earlier printer, or the absence of one, is unchanged.
 */
#include "platform/png/png_image.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/resource_modules.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/window_calls.h"
#include "tests/host/host_run.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Counts lines, not occurrences: a line that holds the part twice adds one. An empty part is found
// in each line, so callers pass "" to count the lines of a text: "a\nb\n" gives 2, and an empty
// text gives 0.
size_t countLines(const std::string& text, const std::string& part) {
    size_t count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text, which is what the npos length
        // asks for.
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        count += line.find(part) != std::string::npos;
        // After a closing newline, end + 1 equals the size and the loop stops, so no empty line is
        // counted behind it.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return count;
}

// GoogleTest builds a new fixture object for each test, so each has its own root and its own model
// copy. Tests that expect no printer rely on starting from nothing.
class Host : public ::testing::Test {
protected:
    // The copy has a path other than kModelFile, so a test can tell the file it named from the one
    // install takes by default. A copy that fails throws, and GoogleTest reports that as a failure
    // of the test.
    void SetUp() override {
        fDataFile = (fRoot.path() / "pcl5e.pmd").string();
        std::filesystem::copy_file(kModelFile, fDataFile);
    }

    // The quotes keep a path with blanks one word, but extra is appended as it is, so callers must
    // quote the paths they put in it. Extra may name --data again: the refusal test below counts
    // on the later one being the one that is looked at.
    std::string installArguments(const std::string& extra = "") const {
        return "install --data '" + fDataFile + "' " + extra;
    }

    TemporaryRoot fRoot;
    std::string fDataFile;
};

/// The printer's port and driver names as the spooler reports them.
std::pair<std::u16string, std::u16string> portAndDriver(HANDLE printer) {
    // The first call has no buffer and serves to learn the size; the second fills the buffer. When
    // that one fails the pair comes back empty, so the comparison in the test fails without
    // reading an unfilled structure.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return {};
    // The structure's string pointers are good only while the buffer lives, so the names are
    // copied into the returned strings before it is freed.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return {info->pPortName, info->pDriverName};
}

// The second install asks for another port, which shows that it took effect, while the value
// stored between the two shows that the printer was updated in place and not deleted and made
// anew.
TEST_F(Host, InstallingAgainUpdatesThePrinterAndKeepsItsData) {
    const HostRun first = runHost(installArguments());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output, "Installed printer \"Office Laser\" on FILE: with driver \"PD Laser PCL 5e\"\n");

    // Storing printer data takes more access than the default open gives, so this handle asks for
    // it by name. The reading handle further down passes null defaults.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, &all));
    const DWORD kept = 1234;
    ASSERT_EQ(SetPrinterDataW(printer, u"Kept", 4, reinterpret_cast<const BYTE*>(&kept), sizeof kept),
              ERROR_SUCCESS);
    ClosePrinter(printer);

    const HostRun second = runHost(installArguments("--port LPT1:"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    EXPECT_EQ(portAndDriver(printer), std::make_pair(std::u16string(u"LPT1:"), std::u16string(u"PD Laser PCL 5e")));
    // Starts at a value other than 1234, so a read that stored nothing cannot pass for the kept
    // one.
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, u"Kept", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(value, kept);
    ClosePrinter(printer);
}

// Gives no option at all, so the library, the model file and the port seen here are the defaults.
// The model must be kModelFile itself, not the fixture's copy, which this run never names.
TEST_F(Host, InstallsTheBuiltLibraryAndModelByDefault) {
    const HostRun install = runHost("install");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    EXPECT_EQ(narrowText(info->pDriverPath, CP_UTF8), kPdgr5Path);
    EXPECT_EQ(narrowText(info->pDataFile, CP_UTF8), kModelFile);
    EXPECT_EQ(portAndDriver(printer).first, u"FILE:");
    ClosePrinter(printer);
}

TEST_F(Host, ProbeListsTheDriversTableAndItsInformation) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    const HostRun probe = runHost("probe");
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_NE(probe.output.find(std::string("driver library ") + kPdgr5Path), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("DDI version 0x20000, 28 functions:"), std::string::npos) << probe.output;
    // The blanks around the word tie the count to the rows of the table. It must agree with the 28
    // functions that the heading announces.
    EXPECT_EQ(countLines(probe.output, "  index "), 28u) << probe.output;
    EXPECT_NE(probe.output.find("  1  index  0  DrvEnablePDEV\n"), std::string::npos) << probe.output;
    // The first number is the row and the second the function's index. They part ways because the
    // table has gaps: row 28 holds index 75. Both are padded, so the blanks in the expected text
    // matter.
    EXPECT_NE(probe.output.find(" 28  index 75  DrvQueryPerBandInfo\n"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("Driver information: user mode 1 (4 bytes)"), std::string::npos) << probe.output;
}

// What GDIINFO reports for a paper and orientation, in device pixels: the
// PCL 5e printer prints across its logical page (a quarter inch in on
// Letter upright, 71 dots at 300 dpi on A4, a fifth of an inch and 59 dots
// turned), the PCL XL printer a sixth of an inch in from every edge.
TEST_F(Host, ProbeReportsThePhysicalOffsetAndPrintableSizeOfThePaper) {
    // The two models install under different names, "Office Laser" and "Office Laser XL", so both
    // printers stand side by side and the cases can choose between them with --printer.
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    ASSERT_EQ(runHost("install --model pclxl").exitCode, 0);
    // The sizes follow from the offsets at 600 dots per inch. Letter upright is 5100 x 6600 dots;
    // a quarter inch off both sides leaves 5100 - 2 * 150 = 4800, and a sixth off top and bottom
    // leaves 6600 - 2 * 100 = 6400. Turned, 6600 - 2 * 120 = 6360 and 5100 - 2 * 100 = 4900. The
    // two lines are one string, so the size has to follow the offset directly. The mixed spellings
    // a4, A4, landscape and Landscape show that case does not matter.
    const struct {
        const char* arguments;
        const char* lines;
    } cases[] = {
        {"", "physical offset 150 100\nprintable size 4800 6400\n"},
        {"--orientation landscape", "physical offset 120 100\nprintable size 6360 4900\n"},
        {"--paper a4", "physical offset 142 100\nprintable size 4676 6816\n"},
        {"--paper A4 --orientation Landscape", "physical offset 118 100\nprintable size 6778 4761\n"},
        {"--paper Com10", "physical offset 150 100\nprintable size 2174 5500\n"},
        {"--printer 'Office Laser XL' --paper A4", "physical offset 100 100\nprintable size 4761 6816\n"},
        {"--printer 'Office Laser XL' --orientation landscape", "physical offset 100 100\nprintable size 6400 4900\n"},
    };
    for (const auto& probeCase : cases) {
        SCOPED_TRACE(probeCase.arguments);
        const HostRun probe = runHost(std::string("probe ") + probeCase.arguments);
        ASSERT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_NE(probe.output.find(probeCase.lines), std::string::npos) << probe.output;
    }
}

TEST_F(Host, MissingFilesAndPrintersFailWithAMessage) {
    // Written out instead of using installArguments, which would name the good data file first.
    const HostRun noData = runHost("install --data '" + (fRoot.path() / "missing.pmd").string() + "'");
    EXPECT_EQ(noData.exitCode, 2);
    EXPECT_NE(noData.output.find("the data file"), std::string::npos) << noData.output;

    const HostRun noLibrary = runHost(installArguments("--library '" + (fRoot.path() / "missing.so").string() + "'"));
    EXPECT_EQ(noLibrary.exitCode, 2);
    EXPECT_NE(noLibrary.output.find("the driver library"), std::string::npos) << noLibrary.output;

    // Comes before any install has succeeded, so it also shows that the two refused runs above
    // stored no printer.
    const HostRun noPrinter = runHost("probe");
    EXPECT_EQ(noPrinter.exitCode, 1);
    EXPECT_NE(noPrinter.output.find("no printer \"Office Laser\""), std::string::npos) << noPrinter.output;

    // The installed library emptied later: the probe cannot load it.
    const std::string emptied = (fRoot.path() / "emptied.so").string();
    // The library is installed from a copy, since it has to be whole when install examines it and
    // spoiled afterwards, and the built one serves the other tests.
    std::filesystem::copy_file(kPdgr5Path, emptied);
    ASSERT_EQ(runHost(installArguments("--library '" + emptied + "'")).exitCode, 0);
    std::ofstream(emptied, std::ios::trunc) << "";
    const HostRun unloadable = runHost("probe");
    EXPECT_EQ(unloadable.exitCode, 1);
    EXPECT_NE(unloadable.output.find("cannot be loaded"), std::string::npos) << unloadable.output;
    // Cut short later, inside the code the loader maps: the host died of
    // SIGBUS as it loaded it.
    {
        // The inner block closes both streams at its end, so the shortened file is completely
        // written before the host is started on it.
        std::ifstream whole(kPdgr5Path, std::ios::binary);
        const std::string image{std::istreambuf_iterator<char>(whole), {}};
        std::ofstream(emptied, std::ios::binary | std::ios::trunc) << image.substr(0, 65536);
    }
    // A small job that parses, so that play gets as far as loading the library and fails there and
    // not on the script.
    const std::string job = (fRoot.path() / "one.job").string();
    std::ofstream(job) << "document \"a\"\npage\n";
    for (const std::string& command : {std::string("probe"), "play '" + job + "'"}) {
        SCOPED_TRACE(command);
        const HostRun cut = runHost(command);
        EXPECT_EQ(cut.exitCode, 1);
        EXPECT_NE(cut.output.find("cannot be loaded"), std::string::npos) << cut.output;
    }
}

/// One of the files the driver of the open printer names, as the spooler
/// reports it (`&DRIVER_INFO_2W::pDataFile`, `pDriverPath`).
std::string driverFileOf(HANDLE printer, decltype(DRIVER_INFO_2W::pDataFile) DRIVER_INFO_2W::*file) {
    // Asks for the size and then for the data, as portAndDriver does, and answers an empty string
    // when the second call fails, which matches none of the paths the tests expect.
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return {};
    // The member pointer chooses which of the structure's names is read. The text lies inside the
    // buffer and is converted to a string of its own before the buffer goes.
    return narrowText(reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->*file, CP_UTF8);
}

// A library the engine cannot drive was stored, and every printer of its
// driver then failed to print; a copy cut short killed the host as it
// loaded it; a FIFO held the host for good, /dev/zero and an empty name
// were said not to exist.
TEST_F(Host, InstallRefusesAFileTheEngineOrSpoolerCannotUseAndKeepsWhatWasInstalled) {
    const std::string fifo = (fRoot.path() / "fifo").string();
    // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does here.
    // A host that opened the file before looking at its type would never return, and the test
    // would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Makes a shortened copy named after its source, so the graphics and the interface library get
    // separate files. The output stream is a temporary that closes at the end of its statement, so
    // the copy is complete when its path is returned.
    const auto cutShort = [&](const std::string& library) {
        const std::string copy = (fRoot.path() / ("cut-" + std::filesystem::path(library).filename().string())).string();
        std::ifstream whole(library, std::ios::binary);
        const std::string image{std::istreambuf_iterator<char>(whole), {}};
        // Its first 64 KiB: the headers, and part of the code the loader
        // maps from the file.
        std::ofstream(copy, std::ios::binary) << image.substr(0, 65536);
        return copy;
    };
    const std::string cutGraphics = cutShort(kPdgr5Path);
    const std::string cutInterface = cutShort(kPdui5Path);
    const std::string past = " cannot be loaded: a segment it loads lies past the end of the file";
    // Each fault is the full message without the "host install: " in front and the newline behind,
    // and is compared exactly. The cases go from what cannot be opened as a library, through
    // libraries that load but lack an entry point, to one whose entry point answers a table
    // without a function the engine needs.
    const struct {
        const char* option;
        std::string file;
        std::string fault;
    } cases[] = {
        {"--library", "/etc", "the driver library /etc is a directory"},
        {"--library", "/etc/passwd", "the driver library /etc/passwd cannot be loaded"},
        {"--library", kPdui5Path, "the driver library " + std::string(kPdui5Path) + " has no DrvEnableDriver"},
        {"--library", kHalfDriverPath,
         "the driver library " + std::string(kHalfDriverPath) +
             " has no DrvEnablePDEV in the table its DrvEnableDriver answers"},
        {"--library", cutGraphics, "the driver library " + cutGraphics + past},
        {"--library", fifo, "the driver library " + fifo + " is not a regular file"},
        {"--library", "/dev/zero", "the driver library /dev/zero is not a regular file"},
        {"--library", "", "no file named \"\" for the driver library"},
        {"--data", fifo, "the data file " + fifo + " is not a regular file"},
        {"--ui", "/etc/passwd", "the user-interface library /etc/passwd cannot be loaded"},
        {"--ui", kPdgr5Path, "the user-interface library " + std::string(kPdgr5Path) + " has no DrvPrinterEvent"},
        {"--ui", cutInterface, "the user-interface library " + cutInterface + past},
        {"--ui", fifo, "the user-interface library " + fifo + " is not a regular file"},
        {"--dmc", fifo, "the settings file " + fifo + " is not a regular file"},
        {"--dmc", "/dev/zero", "the settings file /dev/zero is not a regular file"},
        {"--agent", fifo, "the agent file " + fifo + " is not a regular file"},
    };
    // A good install on the default port comes first, so the loop has something that a refused run
    // could damage.
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    for (const auto& c : cases) {
        // The parentheses are needed: option is a plain char pointer, and adding a literal to it
        // directly would add two pointers, which does not compile.
        SCOPED_TRACE(c.option + (" " + c.file));
        // Each refused run also asks for LPT1:. If install stored anything before it found the
        // fault, the port read back below would no longer be FILE:.
        const HostRun run = runHost(installArguments(c.option + (" '" + c.file + "' --port LPT1:")));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "host install: " + c.fault + "\n");
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
        EXPECT_EQ(portAndDriver(printer).first, u"FILE:");
        EXPECT_EQ(driverFileOf(printer, &DRIVER_INFO_2W::pDriverPath), kPdgr5Path);
        EXPECT_EQ(driverFileOf(printer, &DRIVER_INFO_2W::pConfigFile), kPdui5Path);
        ClosePrinter(printer);
    }
    // Has to come after the loop, because this install succeeds and so moves the printer to LPT1:
    // and leaves it without a user-interface library, both of which the loop checks.
    EXPECT_EQ(runHost(installArguments("--ui '' --port LPT1:")).exitCode, 0) << "no user-interface library is allowed";
}

// The spooler keeps a printer under its name as a key, where "a\b" and
// "a,b" are one: installing the second silently replaced the first.
TEST_F(Host, InstallRefusesPrinterNamesHoldingABackslashOrComma) {
    for (const std::string name : {"a\\b", "a,b", "Office, 2nd floor"}) {
        SCOPED_TRACE(name);
        const HostRun run = runHost(installArguments("--printer '" + name + "'"));
        EXPECT_EQ(run.exitCode, 2);
        // Each name holds just one of the two characters, so looking for the backslash settles
        // which one the message must quote. "Office, 2nd floor" has none, so the comma is
        // expected.
        const char held = name.find('\\') == std::string::npos ? ',' : '\\';
        EXPECT_EQ(run.output, "host install: the printer name \"" + name + "\" holds \"" + held +
                                  "\", which no printer name may hold\n");
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(widenText(name, CP_UTF8).c_str(), &printer, nullptr));
    }
    // The default name is looked up as well, in case a run had passed over the refused name and
    // installed under the usual one.
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"Office Laser", &printer, nullptr)) << "nothing was stored";
}

// Tries the damaged file in both situations: with nothing installed, where no printer may appear,
// and over a good printer, where port and data file must stay as they were.
TEST_F(Host, InstallRefusesADataFileTheDriverCannotLoadAndKeepsWhatWasInstalled) {
    const std::string damaged = (fRoot.path() / "damaged.pmd").string();
    {
        // Half of a good model file still begins as a real one does, so the file passes as present
        // and regular and the refusal has to come from the driver's attempt to load it. The block
        // closes the streams before the host reads the copy.
        std::ifstream good(fDataFile, std::ios::binary);
        const std::string image{std::istreambuf_iterator<char>(good), {}};
        std::ofstream(damaged, std::ios::binary) << image.substr(0, image.size() / 2);
    }
    const HostRun onNothing = runHost("install --data '" + damaged + "'");
    EXPECT_EQ(onNothing.exitCode, 2);
    EXPECT_EQ(onNothing.output,
              "host install: the driver cannot load the data file " + damaged + " (error 13: the data is invalid)\n");
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"Office Laser", &printer, nullptr)) << "no printer was installed";

    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    // Names the damaged file and a new port together, so that either of them getting through would
    // show in the checks below.
    const HostRun overGood = runHost("install --data '" + damaged + "' --port LPT1:");
    EXPECT_EQ(overGood.exitCode, 2);
    EXPECT_NE(overGood.output.find(damaged), std::string::npos) << overGood.output;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    EXPECT_EQ(portAndDriver(printer).first, u"FILE:");
    EXPECT_EQ(driverFileOf(printer, &DRIVER_INFO_2W::pDataFile), fDataFile);
    ClosePrinter(printer);
}

// An agent file that cannot be read once left the printer installed (and
// said so) before the install failed; now it is refused as a missing data
// file is, and what was installed stays as it was.
TEST_F(Host, InstallReadsTheAgentFileBeforeStoringAnything) {
    const std::string missing = (fRoot.path() / "missing.txt").string();
    const std::string folder = fRoot.path().string();
    // One path with nothing at it and one that is there but is a folder: each has wording of its
    // own, and both are tried while no printer is installed.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "no file named " + missing + " for the agent file"},
        {folder, "the agent file " + folder + " is a directory"},
    };
    for (const auto& [agent, fault] : cases) {
        SCOPED_TRACE(agent);
        const HostRun onNothing = runHost(installArguments("--agent '" + agent + "'"));
        EXPECT_EQ(onNothing.exitCode, 2);
        EXPECT_EQ(onNothing.output, "host install: " + fault + "\n");
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(u"Office Laser", &printer, nullptr)) << "no printer was installed";
    }
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    // The port is the witness again: had the printer been stored before the agent file was read,
    // it would now be on LPT1:.
    EXPECT_EQ(runHost(installArguments("--port LPT1: --agent '" + missing + "'")).exitCode, 2);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    EXPECT_EQ(portAndDriver(printer).first, u"FILE:");
    ClosePrinter(printer);
}

// Agent and settings files with lines that do not parse once installed
// without a word; now the first such line is named as FILE:LINE: reason
// and nothing is stored, as with the job and sheet readers.
TEST_F(Host, InstallNamesTheFirstBadLineOfAnAgentOrSettingsFileAndStoresNothing) {
    // The fixed seed gives the same 3000 bytes on each run, so a failure with the noise can be
    // repeated.
    std::mt19937 random(98);
    std::string noise(3000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const struct {
        const char* option;
        std::string text;
        std::string fault;  // after "FILE:"
    } cases[] = {
        {"--agent", "hrMemorySize dword 64MB\n", "1: \"64MB\" is not a 32-bit number"},
        {"--agent", "MODEL_NAME sz PD Laser\nhrMemorySize dword 64MB\nMEDIA1-NAME dwrod 3\nPHD1 binary zz\n",
         "2: \"64MB\" is not a 32-bit number"},
        {"--agent", "# a comment\n\nMEDIA1-NAME dwrod 3\n", "3: unknown type \"dwrod\""},
        {"--agent", "PHD1 binary 0A zz\n", "1: \"zz\" is not a byte in hex"},
        {"--agent", "hrMemorySize\n", "1: a name without a type"},
        {"--agent", noise, ""},
        {"--dmc", "physical/DuplexUnit=Installed\nhrMemorySize dword 64MB\n", "2: \"hrMemorySize dword 64MB\" is no statement"},
        {"--dmc", "lock =TRUE\n", "1: a statement without its key"},
        {"--dmc", "printing/Orientation=Landscape\x01\n", "1: a control character (byte 1)"},
        {"--dmc", noise, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + (" " + c.fault));
        const std::string file = (fRoot.path() / "answers.txt").string();
        // Binary mode writes the noise byte for byte. The same file is used for each case and is
        // emptied on opening, so nothing of the previous text remains.
        std::ofstream(file, std::ios::binary) << c.text;
        const HostRun run = runHost(installArguments(std::string(c.option) + " '" + file + "'"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.output.starts_with(file + ":" + c.fault)) << run.output;
        // With an empty part each line counts, so the message about the bad line must be the whole
        // output.
        EXPECT_EQ(countLines(run.output, ""), 1u) << run.output;
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(u"Office Laser", &printer, nullptr)) << "no printer was installed";
        // A settings file that is accepted leaves this file in the root, as the next test shows,
        // so its absence means that nothing was handed over.
        EXPECT_FALSE(std::filesystem::exists(fRoot.path() / "pdcomm32.txt"));
    }
    const std::string good = (fRoot.path() / "good.txt").string();
    // The counterpart to the refusals: a comment, carriage returns before the newlines, a number
    // in hex and hex digits of both cases must all be taken.
    std::ofstream(good) << "# fine\r\nMODEL_NAME sz PD Laser\r\nhrMemorySize dword 0x10000\r\nPHD1 binary 0a FF\r\n";
    EXPECT_EQ(runHost(installArguments("--agent '" + good + "'")).exitCode, 0);
}

// A settings line of an unknown key or option installed without a word. Each
// such line is named; the file is handed over all the same, and the shipped
// one draws no word.
TEST_F(Host, InstallNamesEachSettingsLineThatDoesNothing) {
    const std::string file = (fRoot.path() / "settings.txt").string();
    std::ofstream(file) << "# the driver reads the first two\nphysical/DuplexUnit=Installed\nprinting/Copies=2\n"
                           "nosuch/Key=Value\nphysical/DuplexUnit=Maybe\nphysical/Orientation=Landscape\n"
                           "printing/Orientation=Sideways\nprinting/Duplex/DuplexEdge=Long\n";
    const HostRun run = runHost(installArguments("--dmc '" + file + "'"));
    EXPECT_EQ(run.exitCode, 0);
    const std::string nothing = ": the line does nothing\n";
    // What comes before the closing "Installed printer" line is compared as a whole, so a missing,
    // added or reordered message fails. A key that nothing reads and an option that its key lacks
    // have different wording, and the latter lists the options there are.
    EXPECT_EQ(run.output.substr(0, run.output.find("Installed printer")),
              file + ":4: nothing in the driver reads nosuch/Key" + nothing + file +
                  ":5: physical/DuplexUnit has no option Maybe (NotInstalled, Installed)" + nothing + file +
                  ":6: nothing in the driver reads physical/Orientation" + nothing + file +
                  ":7: printing/Orientation has no option Sideways (Portrait, Landscape, RotatedLandscape, RotatedPortrait)" + nothing);
    EXPECT_TRUE(std::filesystem::exists(fRoot.path() / "pdcomm32.txt"));
    const HostRun shipped = runHost(installArguments("--dmc '" + std::string(kSourceDir) + "/host/dmc_settings.txt'"));
    EXPECT_EQ(shipped.exitCode, 0);
    // The one line is the report of the install itself; a second would mean that the shipped file
    // drew a message.
    EXPECT_EQ(countLines(shipped.output, ""), 1u) << shipped.output;
}

// `host play --printer NAME JOB` once took the printer's name for an
// unknown option; `host --help` was an error.
TEST_F(Host, PlayTakesItsOptionsBeforeTheJobAndHelpPrintsTheUsage) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    const std::string job = "'" + std::string(kSourceDir) + "/host/jobs/sample.job'";
    const HostRun before = runHost("play --printer 'Office Laser' --render vector " + job);
    EXPECT_EQ(before.exitCode, 0) << before.output;
    // The path of the spooled job is the last thing printed, which shows that the play ran to its
    // end with its options in front of the script.
    EXPECT_TRUE(before.output.ends_with("/data\n")) << before.output;
    const HostRun noJob = runHost("play --printer 'Office Laser'");
    EXPECT_EQ(noJob.exitCode, 2);
    EXPECT_NE(noJob.output.find("host: play needs one job script\n"), std::string::npos) << noJob.output;
    // The first job is a real one, so the refusal is about the second word, and the message has to
    // name that word.
    const HostRun twoJobs = runHost("play " + job + " other.job");
    EXPECT_EQ(twoJobs.exitCode, 2);
    EXPECT_NE(twoJobs.output.find("not other.job"), std::string::npos) << twoJobs.output;
    for (const char* help : {"--help", "-h", "help"}) {
        // runHost also collects the error messages, so the command is run directly here with its
        // error stream dropped. The usage must then have come from standard output, where help
        // that was asked for belongs.
        const std::string command = std::string("'") + kHostPath + "' " + help + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[256];
        // fread answers 0 at the end of the pipe, which ends the loop. A shorter read before that
        // is appended with its real length.
        while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, count);
        // pclose waits for the program and answers its wait status, which is 0 just when it exited
        // normally with code 0.
        EXPECT_EQ(::pclose(pipe), 0) << help;
        EXPECT_TRUE(output.starts_with("usage: host install")) << output;
    }
}

TEST_F(Host, RefusesUnknownCommandsAndOptions) {
    // Covers no command, an unknown one, options of another command, values that are not known,
    // options that end the line without their value, and words too many or too few. Each must
    // print the usage along with exit code 2.
    for (const std::string arguments :
         {"", "print", "probe --port FILE:", "probe --paper Tabloid", "probe --orientation sideways", "probe --paper",
          "install --printer", "install extra", "play", "play x.job --port FILE:",
          "play x.job --render", "play x.job --render bands"}) {
        SCOPED_TRACE(arguments);
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
    }
}

// `--resolution 0` and `--depth 4` drew the one message about both
// options; each is named alone now.
TEST_F(Host, RenderNamesTheOptionAtFault) {
    // Ends in a blank so that each case's options can be appended. Script and folder are both
    // good, which leaves the option as the one thing to refuse.
    const std::string job = "render '" + std::string(kSourceDir) + "/host/jobs/sample.job' '" + fRoot.path().string() + "' ";
    // 0 and 4801 lie just outside the range on either side. In the last case the resolution is
    // good and the depth is not, so blaming the resolution would fail.
    const std::pair<std::string, std::string> cases[] = {
        {"--resolution 0", "host: --resolution takes 1 to 4800, not 0\n"},
        {"--resolution 4801", "host: --resolution takes 1 to 4800, not 4801\n"},
        {"--depth 4", "host: --depth takes 1 or 8, not 4\n"},
        {"--resolution 300 --depth x", "host: --depth takes 1 or 8, not x\n"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(options);
        const HostRun run = runHost(job + options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.output.starts_with(message)) << run.output;
    }
}

// The main job's path: install, then play the bundled sample; the job
// file's path is all that goes to standard output.
TEST_F(Host, PlaysTheSampleJobAndPrintsItsJobFile) {
    ASSERT_EQ(runHost("install").exitCode, 0);
    const std::string command = std::string("'") + kHostPath + "' play '" + kSourceDir +
                                "/host/jobs/sample.job' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, count);
    ASSERT_EQ(::pclose(pipe), 0) << output;
    ASSERT_TRUE(output.ends_with("/data\n")) << output;
    // Drops the closing newline, and what is left is the path of the job file. It is opened after
    // pclose, when the host has finished writing.
    std::ifstream job(output.substr(0, output.size() - 1), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(job), std::istreambuf_iterator<char>()};
    // The hex escape ends at the percent sign, as that is no hex digit. With a character from 0 to
    // 9 or A to F in its place, the compiler would read a longer escape.
    EXPECT_TRUE(bytes.starts_with("\x1B%-12345X@PJL JOB NAME=\"Sample letter\"")) << bytes.substr(0, 40);
    // Plays the job once more through runHost, because the page lines go to the error stream that
    // the command above threw away. One line is expected for each of the three pages.
    EXPECT_EQ(countLines(runHost("play '" + std::string(kSourceDir) + "/host/jobs/sample.job'").output,
                         "host play: page "),
              3u);
}

// `host dialog` paints a dialog of a resource file into a PNG.
class HostDialog : public ::testing::Test {
protected:
    std::string controls() const { return std::string(kSourceDir) + "/tests/data/ui/controls.rc"; }
    // A file that cannot be opened gives an empty vector, which decodePng is then handed like any
    // other content.
    std::vector<BYTE> readBytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TemporaryRoot fRoot;
};

// Two runs must give the same bytes, so the picture may not depend on time or chance. The same
// dialog is then painted in the test process, and its pixels are the measure for those read back
// from the file.
TEST_F(HostDialog, WritesThePaintedDialogAsAPngThatReadsBackToItsPixels) {
    const std::filesystem::path first = fRoot.path() / "first.png", second = fRoot.path() / "second.png";
    const HostRun run = runHost("dialog '" + controls() + "' 100 --png '" + first.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(runHost("dialog '" + controls() + "' 100 --png '" + second.string() + "'").exitCode, 0);
    const std::vector<BYTE> bytes = readBytes(first);
    EXPECT_EQ(bytes, readBytes(second));
    const std::optional<RgbSurface> decoded = decodePng(bytes);
    ASSERT_TRUE(decoded);

    const HMODULE module = LoadLibraryExW(widenText(controls(), CP_UTF8).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(100), nullptr, showAsIs, 0);
    ASSERT_NE(dialog, nullptr);
    const auto painted = paintWindow(dialog);
    // The picture has been taken by now, so the window can go. The module it was made from is
    // freed after the window, not before.
    DestroyWindow(dialog);
    FreeLibrary(module);
    ASSERT_TRUE(painted);
    EXPECT_EQ(decoded->width, painted->width);
    EXPECT_EQ(decoded->height, painted->height);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole pictures of pixels.
    EXPECT_TRUE(decoded->pixels == painted->pixels);
}

TEST_F(HostDialog, RefusesWhatItCannotShow) {
    const std::filesystem::path broken = fRoot.path() / "broken.rc";
    std::ofstream(broken) << "string 1 \"fine\"\ndialog 5 0 0 10 10 0 \"open\n";
    const std::string out = "'" + (fRoot.path() / "out.png").string() + "'";
    // A picture that cannot be put in place was once reported as written.
    const std::filesystem::path taken = fRoot.path() / "taken";
    std::filesystem::create_directories(taken);
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"dialog '" + broken.string() + "' 5 --png " + out, 2, "line 2: unterminated text"},
        {"dialog '" + controls() + "' 101 --png " + out, 2, "has no dialog 101"},
        {"dialog '" + controls() + "' x --png " + out, 2, "dialog id must be a number"},
        {"dialog '" + controls() + "' 100", 2, "needs a resource file"},
        {"dialog /dev/zero 100 --png " + out, 2, "host: /dev/zero is not a regular file"},
        {"dialog '" + (fRoot.path() / "none.rc").string() + "' 100 --png " + out, 2, "host: no file named "},
        {"dialog '" + controls() + "' 100 --png '" + taken.string() + "'", 1, "cannot write " + taken.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const HostRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // The failed runs may leave nothing behind: no picture at the usual path, nothing inside the
    // folder that was in the way, and no temporary file next to it.
    EXPECT_FALSE(std::filesystem::exists(fRoot.path() / "out.png"));
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    EXPECT_FALSE(std::filesystem::exists(fRoot.path() / "taken.tmp"));
}

}  // namespace

namespace {

TEST_F(Host, InstallNamesTheUserInterfaceLibraryAsTheConfigurationFile) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    EXPECT_EQ(narrowText(info->pConfigFile, CP_UTF8), kPdui5Path);
    ClosePrinter(printer);

    // The message has to say which library is meant, since --library names another one that can be
    // missing just as well.
    const HostRun missing = runHost(installArguments("--ui '" + (fRoot.path() / "none.so").string() + "'"));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("the user-interface library"), std::string::npos) << missing.output;
}

TEST_F(Host, UiDocumentPropertiesPrintsTheMergedSettingsAndTheQueryVerdict) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    // The words after the entry point are pairs of a setting and its value. Paper A4 has to come
    // out as dmPaperSize 9, the number that Windows gives that paper, and the copies as 3.
    const HostRun run = runHost("ui DrvDocumentProperties paper A4 copies 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each piece is looked for on its own, so their order and the lines between them are left
    // open.
    for (const char* line : {"size 1172\n", "answer 1\n", "dmPaperSize 9\n", "dmCopies 3\n",
                             "DevQueryPrintEx: printable\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    // The driver leaves the form name out of dmFields for a paper given by
    // number; the stale "Letter" it holds was once shown as if it applied.
    EXPECT_NE(run.output.find("dmFormName (not in dmFields)\n"), std::string::npos) << run.output;
}

TEST_F(Host, UiCallsEachEntryAndRefusesWhatItDoesNotKnow) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    struct Case {
        const char* arguments;
        int exitCode;
        const char* expected;
    };
    // The exit code tells whether the call was made, not what the driver said: convert351 is
    // answered with 0 and still exits with 0. Words that an entry point does not take give 2, and
    // a printer that is not installed gives 1.
    const Case cases[] = {
        {"ui DrvDeviceCapabilities 2", 0, "  256\n"},
        {"ui DrvDeviceCapabilities 13", 0, "DC_ENUMRESOLUTIONS (13): 3\n  600 x 600 dpi\n"},
        {"ui DrvConvertDevMode default", 0, "answer 1, error 0, needed 1172\n"},
        {"ui DrvConvertDevMode convert351", 0, "answer 0, error 0"},
        {"ui DrvUpgradePrinter", 0, "answer 1"},
        {"ui DrvUpgradePrinter x", 2, "DrvUpgradePrinter takes no words, not \"x\""},
        {"ui DrvPrinterEvent 3", 0, "answer 1\n"},
        {"ui DrvDocumentProperties paper Z9", 2, "takes paper P"},
        {"ui DrvConvertDevMode sideways", 2, "default or convert351"},
        {"ui DrvFly", 2, "unknown entry point"},
        {"ui DrvPrinterEvent 3 --printer Nobody", 1, "Nobody"},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// A usage error after the user-interface library was loaded ended now and
// then in SIGSEGV at exit: the library's watchdog thread, between two of
// its waits, took the semaphore that exit was deleting. Exit stops the
// watchdog first (the stand-in's threads test shows the order); a few runs
// here are the command as the user met it.
TEST_F(Host, AUsageErrorAfterTheLibraryLoadedExitsWithItsMessageEveryTime) {
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    // The outcome depended on how threads happened to be timed, so a single run would prove
    // little.
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        const HostRun usage = runHost("ui DrvDeviceCapabilities abc");
        EXPECT_EQ(usage.exitCode, 2);
        // Compared in full, so anything printed beyond the message on the way out fails the test
        // too.
        EXPECT_EQ(usage.output, "host ui: DrvDeviceCapabilities takes one index or DC_ name\n");
    }
}

// The capabilities went out as bare numbers ("index 4: 83231482" for a
// 76.2 x 127 mm extent), paper sizes as a count only, indexes 3, 14, 15 and
// 19 to 35 not at all, and the PCL XL library's personality and pages per
// sheet without their lists: each now goes by its DC_ name with its list or
// what its value means.
TEST_F(Host, UiDeviceCapabilitiesNamesEveryStandardIndexWithItsListOrMeaning) {
    ASSERT_EQ(runHost("install --model pclxl").exitCode, 0);
    const HostRun all = runHost("ui DrvDeviceCapabilities --printer 'Office Laser XL'");
    ASSERT_EQ(all.exitCode, 0) << all.output;
    // The place in this list gives the index, so the names must stay in the order of their
    // numbers: DC_FIELDS stands first and is 1, DC_NUP stands 33rd and is 33. A name left out
    // would shift those behind it.
    const char* names[] = {"DC_FIELDS", "DC_PAPERS", "DC_PAPERSIZE", "DC_MINEXTENT", "DC_MAXEXTENT", "DC_BINS",
                           "DC_DUPLEX", "DC_SIZE", "DC_EXTRA", "DC_VERSION", "DC_DRIVER", "DC_BINNAMES",
                           "DC_ENUMRESOLUTIONS", "DC_FILEDEPENDENCIES", "DC_TRUETYPE", "DC_PAPERNAMES",
                           "DC_ORIENTATION", "DC_COPIES", "DC_BINADJUST", "DC_EMF_COMPLIANT",
                           "DC_DATATYPE_PRODUCED", "DC_COLLATE", "DC_MANUFACTURER", "DC_MODEL", "DC_PERSONALITY",
                           "DC_PRINTRATE", "DC_PRINTRATEUNIT", "DC_PRINTERMEM", "DC_MEDIAREADY", "DC_STAPLE",
                           "DC_PRINTRATEPPM", "DC_COLORDEVICE", "DC_NUP", "DC_MEDIATYPENAMES", "DC_MEDIATYPES"};
    size_t at = 0;
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string line = std::string(names[i]) + " (" + std::to_string(i + 1) + "): ";
        // Each search starts where the last name was found, which is what checks the order. Once a
        // name is missing, the position is npos and the later ones fail too, so the first failure
        // reported is the one to look at.
        at = all.output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "missing or out of order\n" << all.output;
    }
    // An extent packs two sizes in tenths of a millimetre, the height in the upper 16 bits: 1270 *
    // 65536 + 762 = 83231482, shown as 76.2 x 127.0 mm. In the same way DC_MAXEXTENT below is 3556
    // * 65536 + 2159 = 233048175. The texts that span several lines also pin where a list begins.
    for (const char* shown : {"DC_PAPERSIZE (3): 8\n  2159 x 2794 (215.9 x 279.4 mm)\n",
                              "DC_MINEXTENT (4): 83231482 (76.2 x 127.0 mm)\n",
                              "DC_FIELDS (1): 0x", "(DM_ORIENTATION | DM_PAPERSIZE | ",
                              "DC_PAPERNAMES (16): 8\n  \"Letter\"\n", "DC_BINADJUST (19): -1 (not answered)\n",
                              "DC_PERSONALITY (25): 1\n  \"PCL XL\"\n",
                              "DC_PRINTRATEUNIT (27): 1 (pages per minute)\n",
                              "DC_NUP (33): 5\n  2\n  4\n  6\n  9\n  16\n"})
        EXPECT_NE(all.output.find(shown), std::string::npos) << shown << "\n" << all.output;

    // One index asked for by name, one by number, and one outside the standard names, which is
    // then shown by its bare number.
    const struct {
        const char* word;
        const char* shown;
    } asked[] = {{"DC_MAXEXTENT", "DC_MAXEXTENT (5): 233048175 (215.9 x 355.6 mm)\n"},
                 {"33", "DC_NUP (33): 5\n  2\n"},
                 {"20552", "index 20552: 1538\n"}};
    for (const auto& one : asked) {
        const HostRun run = runHost(std::string("ui DrvDeviceCapabilities ") + one.word + " --printer 'Office Laser XL'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Found at 0, so the answer opens the output: a single index prints nothing of the others
        // before it.
        EXPECT_EQ(run.output.find(one.shown), 0u) << one.word << "\n" << run.output;
    }
}

// The page benchmark's generator refused a folder that did not exist yet
// ("cannot write text.job or text.ps in DIR"): it makes it, as `render`
// makes its own, and says so once when it cannot.
TEST_F(Host, WritePagesMakesTheFolderItIsGiven) {
    // Neither of the two levels exists, so making just the last one would not be enough.
    const std::filesystem::path folder = fRoot.path() / "new" / "pages";
    // Hands back the raw status of std::system, good for telling success from failure but not an
    // exit code to compare with a number.
    const auto run = [](const std::filesystem::path& where) {
        const std::string command = std::string("'") + kWritePagesPath + "' '" + where.string() + "' 2>&1";
        return std::system(command.c_str());
    };
    ASSERT_EQ(run(folder), 0);
    for (const char* file : {"text.job", "text.ps", "vectors.job", "vectors.ps", "image.job", "image.ps", "image.pgm"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
    // A regular file stands where a parent folder is needed, so the folder cannot be made whatever
    // rights the test runs with.
    const std::filesystem::path aFile = fRoot.path() / "a-file";
    std::ofstream(aFile) << "not a folder";
    EXPECT_NE(run(aFile / "pages"), 0);
    EXPECT_FALSE(std::filesystem::exists(aFile / "pages"));
}

// What the printer-registry agent reported at install is the printer's
// from then on: the next process lists the tray it found by its capacity.
TEST_F(Host, TheTrayTheAgentReportedAtInstallIsListedByTheNextProcess) {
    const struct {
        const char* what;
        std::string options;
        const char* binNames;
    } cases[] = {
        {"without the agent", "", "DC_BINNAMES (12): 2\n  \" Tray 1\"\n  \" Tray 2\"\nDC_ENUMRESOLUTIONS"},
        {"with the agent", "--agent '" + std::string(kSourceDir) + "/host/sample_agent.txt'",
         "DC_BINNAMES (12): 3\n  \" Tray 1\"\n  \" Tray 2\"\n  \" Tray 3\"\nDC_ENUMRESOLUTIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun install = runHost(installArguments(c.options));
        ASSERT_EQ(install.exitCode, 0) << install.output;
        // The process that read the agent file has ended, so the tray can reach this one through
        // what install stored.
        const HostRun run = runHost("ui DrvDeviceCapabilities");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.binNames), std::string::npos) << run.output;
    }
}

}  // namespace

namespace {

/// The bytes of spooled job `id` without the lines that name the clock,
/// the machine, the user and the program: the job-accounting attributes
/// and the system and program comments, which the user-interface library's
/// job strings fill in and the graphics library alone words otherwise.
std::string jobWithoutClock(const std::filesystem::path& root, int id) {
    // A job that was not spooled gives an empty string here, not an error, so a caller has to
    // check for that itself.
    std::ifstream file(root / "jobs" / std::to_string(id) / "data", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    for (const char* prefix : {"@PJL SET JOBATTR=\"JobAcct", "@PJL COMMENT \"OS Info", "@PJL COMMENT \"Application Info",
                               "@PJL COMMENT \"Username: "}) {
        // After an erase, the position is the start of the following line, so the search goes on
        // from there and finds neighbouring lines with the same prefix.
        for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at))
            bytes.erase(at, bytes.find('\n', at) + 1 - at);
    }
    return bytes;
}

// The job is the rest of a command line behind an opening quote that the test supplies, so it has
// to hold the closing quote itself, with options after it: sample.job' --render vector. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MergedJob {
    const char* name;
    std::string job;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// MergedJob. Without it, a parameter would be shown as raw bytes.
void PrintTo(const MergedJob& job, std::ostream* out) {
    *out << job.name;
}

// One job each, so that the jobs run side by side.
class HostMergedJob : public Host, public ::testing::WithParamInterface<MergedJob> {};

// Plays the same script twice in one root, first with the user-interface library installed and
// then, after a second install, without one. The two spooled files must agree once the lines that
// differ by nature are taken out.
TEST_P(HostMergedJob, JobsMergedByTheUserInterfaceLibraryPrintAsTheHostBuiltThem) {
    const std::string& job = GetParam().job;
    ASSERT_EQ(runHost(installArguments()).exitCode, 0);
    const HostRun merged = runHost("play '" + job);
    ASSERT_EQ(runHost(installArguments("--ui ''")).exitCode, 0);
    const HostRun direct = runHost("play '" + job);
    // The codes are compared with each other and not with 0; what has to hold is that both ways
    // end alike.
    ASSERT_EQ(merged.exitCode, direct.exitCode) << job << "\n" << merged.output;
    // The root is new for each test, so the spooler's numbers are 1 for the merged play and 2 for
    // the direct one. Another play in between would shift them.
    EXPECT_EQ(jobWithoutClock(fRoot.path(), 1), jobWithoutClock(fRoot.path(), 2)) << job;
    // Two files that are both missing would compare as equal, so this makes sure there was
    // something to compare.
    EXPECT_FALSE(jobWithoutClock(fRoot.path(), 2).empty()) << job;
}

// Both folders end in a slash and hold no quote, since the test writes the opening one in front of
// them.
const std::string kJobs = std::string(kSourceDir) + "/host/jobs/";
const std::string kScripts = std::string(kJobScriptsDir) + "/";

// The function at the end names each test after its job instead of its number, so a filter or a
// report can single out Nup or Text.
INSTANTIATE_TEST_SUITE_P(Jobs, HostMergedJob,
                         ::testing::Values(MergedJob{"SampleInGraphics", kJobs + "sample.job' --render graphics"},
                                           MergedJob{"SampleInVectors", kJobs + "sample.job' --render vector"},
                                           MergedJob{"Nup", kJobs + "nup.job'"},
                                           MergedJob{"EveryWord", kScripts + "every_word.job'"},
                                           MergedJob{"Text", kScripts + "text.job'"}),
                         [](const ::testing::TestParamInfo<MergedJob>& info) { return info.param.name; });

}  // namespace
