#include "tests/support/build_paths.h"
#include "winnt40/mini_installer.h"

#include "framework/services/os_factory.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_modules.h"
#include "tests/winnt40/pdsmall_calls.h"
#include "tests/winnt40/ui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

class MiniInstaller : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
        // The library's directory: its resource file stands in for it.
        const auto directory = fRoot->path() / "driver";
        std::filesystem::create_directories(directory);
        std::filesystem::copy_file(kPdui5Resources, directory / "pdui5.rc");
        fStandIn = loadDataModule((directory / "pdui5.rc").string());
        ASSERT_NE(fStandIn, nullptr);
        GOSFactory::instance()->setModuleHandle(fStandIn);
        std::filesystem::copy_file(kPdsmallPath, directory / "pdsmall.DLL");
        // Held by the test, so that its record outlives the object's unload.
        fLibrary = LoadLibraryW(widenText((directory / "pdsmall.DLL").string(), CP_UTF8).c_str());
        ASSERT_NE(fLibrary, nullptr);
        fCalls = reinterpret_cast<RecordedInstallerCallsFunction>(GetProcAddress(fLibrary, "recordedCalls"))();
        fCalls->clear();
    }
    void TearDown() override {
        ::unsetenv("PD_PDSMALL_ANSWER");
        if (fLibrary)
            FreeLibrary(fLibrary);
        FreeLibrary(fStandIn);
        UILayerTest::TearDown();
    }

    void setUpdateRequest(std::optional<DWORD> value) {
        if (value)
            SetPrinterDataW(fPrinter, u"ZqrdbUpdateRequest", REG_DWORD, reinterpret_cast<const BYTE*>(&*value), 4);
        else
            DeletePrinterDataW(fPrinter, u"ZqrdbUpdateRequest");
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const MiniInstallerCall& call : *fCalls)
            names.push_back(call.entry);
        return names;
    }

    HMODULE fStandIn = nullptr;
    HMODULE fLibrary = nullptr;
    MiniInstallerCalls* fCalls = nullptr;
};

TEST_F(MiniInstaller, StartsOnlyWhenAnUpdateIsRequested) {
    const struct {
        std::optional<DWORD> request;
        bool started;
    } cases[] = {{0, false}, {std::nullopt, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.value_or(0xFFFF));
        fCalls->clear();
        setUpdateRequest(c.request);
        {
            GMiniInstaller installer(kPrinter, fPrinter);
            EXPECT_EQ(installer.isLoaded(), c.started ? 1u : 0u);
        }
        const std::vector<std::string> expected =
            c.started ? std::vector<std::string>{"InitializeMiniInstaller", "KillMiniInstaller"}
                      : std::vector<std::string>{};
        EXPECT_EQ(entries(), expected);
    }
}

TEST_F(MiniInstaller, MadeFromANameOpensAndClosesItsOwnHandle) {
    setUpdateRequest(std::nullopt);
    { GMiniInstaller installer(kPrinter, nullptr); }
    ASSERT_EQ(entries(), (std::vector<std::string>{"InitializeMiniInstaller", "KillMiniInstaller"}));
    const HANDLE own = (*fCalls)[0].printer;
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, fPrinter);
    EXPECT_EQ((*fCalls)[0].name, u"(null)");
    EXPECT_EQ((*fCalls)[0].flag, 1);
    EXPECT_EQ((*fCalls)[1].printer, own);
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(own, u"ZqrdbUpdateRequest", &type, nullptr, 0, &needed), ERROR_INVALID_HANDLE)
        << "the handle is closed";
}

TEST_F(MiniInstaller, RefusedStartUnloadsAndCallsNothingAtDeletion) {
    setUpdateRequest(1);
    ::setenv("PD_PDSMALL_ANSWER", "2", 1);
    {
        GMiniInstaller installer(kPrinter, fPrinter);
        EXPECT_EQ(installer.isLoaded(), 0u);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"InitializeMiniInstaller"}));
}

}  // namespace
