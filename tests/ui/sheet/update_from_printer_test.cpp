/*
 * Follows updateFromPrinter from the status tool it starts, through an optional installer, to the
 * reload of the settings. A recording reload object stands in for the printer side and writes down
 * the order of the calls, while the fixture collects the command lines of started programs. The OS
 * family and two items of the device description choose the path, so each test arranges these
 * before it makes the call. The last test covers how the help file's path is put together.
 */
#include "framework/services/os_factory.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/image_name.h"
#include "tests/support/sheet_fixture.h"
#include "ui/sheet/printer_reload.h"

namespace {

const std::u16string kUpdateRequest = u"ZqrdbUpdateRequest";

/// Records what the context asks and what the printer data held meanwhile.
class RecordingReload : public GPrinterReload {
public:
    explicit RecordingReload(const GPrinterInstance* instance) : fInstance(instance) {}
    bool startMiniInstaller() override {
        fEvents += "start;";
        return fStarts;
    }
    void stopMiniInstaller() override { fEvents += "stop;"; }
    WORD loadSettingsObject(int flag) override {
        fEvents += "load " + std::to_string(flag) + ";";
        // Read while the load is running, the only moment at which the request is expected to be
        // up. The default of 99 tells a missing entry from a stored 0.
        fRequestDuringLoad = GOSFactory::instance()->printerDataNumber(fInstance, kUpdateRequest, 99);
        return 603;
    }
    WORD configToSettings(GUIData&) override {
        fEvents += "config;";
        return 0;
    }

    const GPrinterInstance* fInstance;
    bool fStarts = true;
    std::string fEvents;
    DWORD fRequestDuringLoad = 99;
};

/// The first platform code of an OS family.
LONG codeOfFamily(int family) {
    // Tries the codes 0 to 31 in rising order, so the lowest code of the family wins; -1 means
    // that none of them belongs to it.
    for (LONG code = 0; code < 32; ++code) {
        if (GOSVersion::family(code) == family)
            return code;
    }
    return -1;
}

class UpdateFromPrinterTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        fReload = std::make_unique<RecordingReload>(fSession.get());
        fContext->setPrinterReload(fReload.get());
        pinFamily(4);
        // Throws away starts collected so far, so that a test sees only those of its own call.
        takeProgramStarts();
    }
    void pinFamily(int family) {
        GOSVersion version;
        version.platformCode = codeOfFamily(family);
        fFactory->fPinnedVersion = version;
    }
    /// The device description asks for the reload through the installer.
    void reloadThroughInstaller() {
        putItem(device(), new GValueAttribute(1, setting::reloadThroughInstaller));
        putItem(device()->findById(setting::jobSettingsGroup), new GValueAttribute(1, setting::miniInstallerAtSetup));
    }
    std::string expectedCommand() const {
        return narrowText(GOSFactory::instance()->moduleDirectory(), CP_ACP) +
               "\\pdstatus.exe  /G /P \"Office Laser\" /D \"USB001\"";
    }

    std::unique_ptr<RecordingReload> fReload;
};

TEST_F(UpdateFromPrinterTest, StartsTheStatusToolWithItsExactCommandLineAndReloads) {
    fContext->setRefreshPending(0);
    EXPECT_EQ(fContext->updateFromPrinter(), 603);
    EXPECT_EQ(takeProgramStarts(), std::vector<std::string>({expectedCommand()}));
    // Without the reload item the installer is left out: no start and no stop, just the load and
    // then the configuration step.
    EXPECT_EQ(fReload->fEvents, "load 1;config;");
    EXPECT_EQ(fContext->refreshPending(), 1);
}

TEST_F(UpdateFromPrinterTest, TheInstallerReloadRaisesTheUpdateRequestOnlyWhileItRuns) {
    reloadThroughInstaller();
    EXPECT_EQ(fContext->updateFromPrinter(), 603);
    EXPECT_EQ(fReload->fEvents, "start;load 1;stop;config;");
    EXPECT_EQ(fReload->fRequestDuringLoad, 1u);
    // The entry exists after the reload and has gone back to 0; had it been removed, the default
    // 99 would come back.
    EXPECT_EQ(GOSFactory::instance()->printerDataNumber(fSession.get(), kUpdateRequest, 99), 0u);
}

TEST_F(UpdateFromPrinterTest, NothingIsReloadedWhenTheInstallerPathFails) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"installer fails", [&] { fReload->fStarts = false; }},
        {"no agent item",
         [&] { removeItem(device()->findById(setting::jobSettingsGroup), setting::miniInstallerAtSetup); }},
        {"another OS family", [&] { pinFamily(3); }},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        // Arranged anew in each round, since one case removes an item again. The failure has to be
        // arranged after this, or it would be overwritten.
        reloadThroughInstaller();
        fReload->fEvents.clear();
        failure.arrange();
        EXPECT_EQ(fContext->updateFromPrinter(), 0);
        EXPECT_EQ(fReload->fEvents.find("load"), std::string::npos);
        // "config;" has 7 characters, so this looks at the last event: the configuration step
        // still runs when the load is skipped.
        EXPECT_EQ(fReload->fEvents.substr(fReload->fEvents.size() - 7), "config;");
        fReload->fStarts = true;
        pinFamily(4);
    }
}

TEST_F(UpdateFromPrinterTest, OSFamilyTwoStartsNoStatusTool) {
    pinFamily(2);
    fContext->updateFromPrinter();
    EXPECT_TRUE(takeProgramStarts().empty());
    EXPECT_EQ(fReload->fEvents, "load 1;config;");
}

// A quote in a name once split the tool's arguments where the name said.
TEST_F(UpdateFromPrinterTest, ANameWithADoubleQuoteStartsNoStatusTool) {
    // Put between the quotes of /P, this name would read as "Office " followed by a separate /X
    // argument. The tool is left out, yet the reload goes on.
    fSession->setPrinterName(u"Office \" /X \"Laser");
    fContext->updateFromPrinter();
    EXPECT_TRUE(takeProgramStarts().empty());
    EXPECT_EQ(fReload->fEvents, "load 1;config;");
}

using HelpFileTest = SheetTest;

TEST_F(HelpFileTest, TheHelpFileLiesBesideTheModuleOrStandsAloneWithoutAPath) {
    putItem(device(), new GStringAttribute(RWCString("laser.hlp"), setting::helpFileName));
    GOSFactory::instance()->setModuleHandle(nullptr);
    // What follows the last backslash of the module's path is replaced by the help file's name. A
    // path without a backslash leaves the bare name.
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"C:\\Drivers\\pdui5.dll", "C:\\Drivers\\laser.hlp"},
        {u"pdui5.dll", "laser.hlp"},
    };
    for (const auto& [module, expected] : cases) {
        setProgramFileName(module);
        EXPECT_EQ(fContext->helpFilePath(), expected);
    }
    setProgramFileName(u"");
}

}  // namespace
