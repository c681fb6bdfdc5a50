// Printer set-up through the built user-interface library, as the spooler
// asks for it once it has installed a printer: a copy of the library's
// directory is the driver directory, with the recording mini installer
// beside the library, and the stand-in printer-registry agent answers.
#include "framework/settings/setting_ids.h"
#include "host/job_devmode.h"
#include "platform/agent/registry_agent.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/wait_clock.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/winnt40/pdsmall_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using PrinterEvent = BOOL (*)(const WCHAR*, int, DWORD, LPARAM);
using DeviceCapabilities = DWORD (*)(HANDLE, const WCHAR*, WORD, void*, const DEVMODEW*);

constexpr DWORD kSetupHoldInterval = 500;
constexpr DWORD kBinNameChars = 24;

// A printer with a third tray of 500 sheets and 64 MB of memory.
constexpr const char* kAgentAnswers =
    "MODEL_NAME sz PD Laser\n"
    "hrMemorySize dword 65536\n"
    "prtInputMaxCapacity1 dword 100\n"
    "prtInputMaxCapacity2 dword 250\n"
    "prtInputMaxCapacity3 dword 500\n";

class PrinterSetUpLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        pinWaitClock();
        fRoot = std::make_unique<TemporaryRoot>();
        const std::filesystem::path driver = fRoot->path() / "driver";
        std::filesystem::create_directories(driver);
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(kPdui5Path).parent_path()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), driver / entry.path().filename());
        std::filesystem::copy_file(kPdsmallPath, driver / "pdsmall.DLL");
        InstalledPrinter printer;
        printer.dataFile = widenText(kModelFile, CP_UTF8);
        ASSERT_TRUE(installPrinter(printer));
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(kPrinter, &fPrinter, &defaults));
        fLibraryPath = widenText((driver / std::filesystem::path(kPdui5Path).filename()).string(), CP_UTF8);
        fModule = LoadLibraryW(fLibraryPath.c_str());
        ASSERT_NE(fModule, nullptr);
        // Held by the test, so that its record outlives the library's unload.
        fInstaller = LoadLibraryW(widenText((driver / "pdsmall.DLL").string(), CP_UTF8).c_str());
        ASSERT_NE(fInstaller, nullptr);
        fCalls = reinterpret_cast<RecordedInstallerCallsFunction>(GetProcAddress(fInstaller, "recordedCalls"))();
        fCalls->clear();
    }
    void TearDown() override {
        stopRegistryAgent();
        unload();
        if (fInstaller)
            FreeLibrary(fInstaller);
        unpinWaitClock();
        ClosePrinter(fPrinter);
        fRoot.reset();
    }

    /// Gives back the test's load and lets the library's hold run out.
    void unload() {
        if (fModule)
            FreeLibrary(fModule);
        fModule = nullptr;
        for (int interval = 0; interval < 2 && awaitPendingWaits(1); ++interval)
            advanceWaitClock(kSetupHoldInterval);
    }
    /// A fresh load, as in the next process: nothing the library cached
    /// about the printer remains.
    void reload() {
        unload();
        fModule = LoadLibraryW(fLibraryPath.c_str());
        ASSERT_NE(fModule, nullptr);
    }
    /// Makes the two set-up settings part of the printer's DEVMODE.
    void askForSetUp(SHORT autoConfigure, SHORT miniInstaller) {
        JobScript script;
        script.settings = {{setting::autoConfigureAtSetup, autoConfigure, std::nullopt, 1}, {setting::miniInstallerAtSetup, miniInstaller, std::nullopt, 2}};
        std::vector<BYTE> devmode = buildJobDevmode(fPrinter, kPrinter, script, std::nullopt);
        ASSERT_FALSE(devmode.empty());
        std::u16string port = u"LPT1:", driver = u"PD Laser";
        PRINTER_INFO_2W info{};
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
        ASSERT_TRUE(SetPrinterW(fPrinter, 2, reinterpret_cast<BYTE*>(&info), 0));
    }
    /// The spooler's initialize event; the pause the library takes for the
    /// spooler and its hold run on the wait clock.
    BOOL initialize() {
        const auto event = reinterpret_cast<PrinterEvent>(GetProcAddress(fModule, "DrvPrinterEvent"));
        std::atomic<bool> done = false;
        BOOL answer = FALSE;
        std::thread caller([&] {
            answer = event(kPrinter, PRINTER_EVENT_INITIALIZE, 0, 0);
            done = true;
        });
        while (!done) {
            if (awaitPendingWaits(1))
                advanceWaitClock(kSetupHoldInterval);
        }
        caller.join();
        return answer;
    }
    /// The input trays the library names for the printer.
    std::vector<std::u16string> binNames() {
        const auto capabilities = reinterpret_cast<DeviceCapabilities>(GetProcAddress(fModule, "DrvDeviceCapabilities"));
        const DWORD count = capabilities(fPrinter, kPrinter, DC_BINNAMES, nullptr, nullptr);
        if (count == DWORD(-1))
            return {};
        std::vector<WCHAR> buffer(count * kBinNameChars);
        capabilities(fPrinter, kPrinter, DC_BINNAMES, buffer.data(), nullptr);
        std::vector<std::u16string> names;
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(buffer.data() + i * kBinNameChars);
        return names;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const MiniInstallerCall& call : *fCalls)
            names.push_back(call.entry);
        return names;
    }

    static constexpr const WCHAR* kPrinter = u"Office Laser";
    std::unique_ptr<TemporaryRoot> fRoot;
    HANDLE fPrinter = nullptr;
    std::u16string fLibraryPath;
    HMODULE fModule = nullptr;
    HMODULE fInstaller = nullptr;
    MiniInstallerCalls* fCalls = nullptr;
};

// The printer was set up once as it was installed, with the agent there;
// the set-up runs again with the mini installer requested.
TEST_F(PrinterSetUpLibrary, AsksTheAgentWhileTheMiniInstallerRunsAndKeepsTheReportedOptions) {
    ASSERT_NE(startRegistryAgent(kPrinter, parseAgentAnswers(kAgentAnswers)), nullptr);
    ASSERT_EQ(initialize(), TRUE);
    ASSERT_TRUE(fCalls->empty());
    reload();
    askForSetUp(1, 1);
    ASSERT_NE(startRegistryAgent(kPrinter, parseAgentAnswers(kAgentAnswers)), nullptr);
    EXPECT_EQ(initialize(), TRUE);
    EXPECT_EQ(agentMessages(), (std::vector<LPARAM>{6, 1}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"InitializeMiniInstaller", "KillMiniInstaller"}));
    DWORD type = 0;
    DWORD request = 0;
    DWORD needed = 0;
    ASSERT_EQ(GetPrinterDataW(fPrinter, u"ZqrdbUpdateRequest", &type, reinterpret_cast<BYTE*>(&request), 4, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(request, 1u) << "delivered";
    EXPECT_EQ(GetPrinterDataW(fPrinter, u"ZEZBinPool", &type, nullptr, 0, &needed), ERROR_MORE_DATA)
        << "the reported devices are kept with the printer";
    reload();
    EXPECT_EQ(binNames(), (std::vector<std::u16string>{u" Tray 1", u" Tray 2", u" Tray 3"}));
}

// The printer got its DEVMODE before any set-up, so no settings are stored
// with it yet: what the agent reports must still be kept.
TEST_F(PrinterSetUpLibrary, TheFirstSetUpOfAPrinterWithADevmodeKeepsTheReportedOptions) {
    askForSetUp(1, 1);
    ASSERT_NE(startRegistryAgent(kPrinter, parseAgentAnswers(kAgentAnswers)), nullptr);
    EXPECT_EQ(initialize(), TRUE);
    EXPECT_EQ(agentMessages(), (std::vector<LPARAM>{6, 1}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"InitializeMiniInstaller", "KillMiniInstaller"}));
    reload();
    EXPECT_EQ(binNames(), (std::vector<std::u16string>{u" Tray 1", u" Tray 2", u" Tray 3"}));
}

TEST_F(PrinterSetUpLibrary, WithoutTheTwoSettingsNeitherTheAgentNorTheMiniInstallerIsAsked) {
    askForSetUp(0, 0);
    ASSERT_NE(startRegistryAgent(kPrinter, parseAgentAnswers(kAgentAnswers)), nullptr);
    EXPECT_EQ(initialize(), TRUE);
    EXPECT_TRUE(agentMessages().empty());
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(binNames(), (std::vector<std::u16string>{u" Tray 1", u" Tray 2"}));
}

}  // namespace
