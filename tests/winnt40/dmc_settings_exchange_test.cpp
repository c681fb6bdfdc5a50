#include "winnt40/dmc_settings_exchange.h"

#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/registry.h"
#include "tests/winnt40/dmc_stand_in.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt40/ui_session.h"
#include "winnt40/uniform_adaptor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ends in a backslash so that a printer or connection name can be appended directly.
constexpr const char16_t* kPrinterKey = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";

// A null `stale` creates the key without the value, which is a state of its own for the tests. The
// assertion returns from this helper only, so the calling test carries on after a failed create.
void writeKey(HKEY hive, const std::u16string& key, const char16_t* stale) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), 0);
    if (stale) {
        // The byte count includes the terminating 0: FALSE is 5 characters, so (5 + 1) * 2 = 12
        // bytes are written.
        const std::u16string value(stale);
        RegSetValueExW(opened, u"Stale", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(opened);
}

// Cuts each UTF-16 unit to one char, which keeps the text intact only for ASCII such as the key
// names.
std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Every uniform key listed once, with no option.
std::string everyUniformKey() {
    // An empty option still lists the feature, which is what an export needs to find it.
    std::string file;
    for (const GUniformKey& key : uniformKeys())
        file += narrow(key.key) + "=\n";
    return file;
}

// Every key with logic of its own, and their sub-keys, with no option.
std::string everySpecialKey() {
    // These keys are spelled out because they are handled outside the uniform table; a new key of
    // this kind has to be added here to be covered by the round-trip and random-answer tests.
    std::string file;
    for (const char* key :
         {"physical/Bundles", "printing/UseDiffFirstPageChoice", "printing/UseDiffFirstPageChoice/BackCoverChoice",
          "printing/UseDiffFirstPageChoice/MediaTypeRest", "printing/UseDiffFirstPageChoice/InputBinRest",
          "printing/Watermarks", "printing/Watermarks/WMColor", "printing/Watermarks/WMFont",
          "printing/Watermarks/WMFontEscapement", "printing/Watermarks/WMFontEscapement/WMCustomAngle",
          "printing/Watermarks/WMShadeLevel", "printing/NUpChoice", "printing/NUpChoice/NUpBordersChoice",
          "printing/BookletPrintingChoice", "printing/PaperSize", "printing/FitToOtherSizeChoice",
          "printing/InputBin", "printing/MediaType", "printing/Duplex", "printing/Duplex/DuplexEdge",
          "printing/OutputBin", "printing/StaplerChoice", "printing/StaplerChoice/Stapling",
          "printing/PrintColorAsGray", "physical/AccessoryOutputBins", "physical/OptionalPaperSources",
          "printing/PrintQuality", "printing/Resolution", "printing/ZQHuewise",
          "printing/ZQHuewise/ZQHuewise_Text_Halftone", "printing/ZQHuewise/ZQHuewise_ColorOptions_EdgeControl"})
        file += std::string(key) + "=\n";
    return file;
}

// Compares whole log entries, so the call's arguments must be given along with its name.
bool logged(const DMCCallLog& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The model printer's session; the library offers what a test writes.
class DMCExchangeTest : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openModelSession());
        // All-access must be open before the session is told to use it, and the settings are
        // looked up after that switch.
        ASSERT_TRUE(fSession->openAllAccess());
        fSession->useAllAccess(1);
        fSettings = fSession->configuration()->findById(359);
        ASSERT_NE(fSettings, nullptr);
        // The printer's key exists but has no Stale value, so imports for this printer are not
        // held back unless a test writes one.
        writeKey(HKEY_LOCAL_MACHINE, std::u16string(kPrinterKey) + kPrinter, nullptr);
    }
    // Neither lookup is checked for null and the cast is not checked either, so the group and the
    // value setting must both exist.
    SHORT value(DWORD group, DWORD id) {
        auto* setting = static_cast<GValueAttribute*>(fSettings->findById(group)->findById(id));
        return setting->value();
    }
    int runImport(const std::string& file, int mode = 0) {
        fStandIn.rewrite(file);
        GDMCPrinterExchange exchange(fSettings, fSession, fStandIn.directory());
        return exchange.runImport(kPrinter, mode);
    }

    // Exports `settings` through every key, then imports what was written:
    // the library's text for that import.
    std::string exportedFile(MPersistent* settings) {
        // Listing the keys without options makes the export walk through both kinds of key and
        // supply the options itself.
        fStandIn.rewrite(everyUniformKey() + everySpecialKey());
        {
            // The exchange is destroyed at the end of this scope, before its exports are
            // collected.
            GDMCPrinterExchange exchange(settings, fSession, fStandIn.directory());
            EXPECT_EQ(exchange.exportFactorySettings(kPrinter), 1);
        }
        std::string file;
        // An export may use another spelling than the import: DuplexUnit goes out as
        // physical/duplexunit and must be offered again as physical/DuplexUnit. Keys with no entry
        // in the uniform table, such as the special ones, keep the spelling they were exported
        // with.
        for (const auto& [exportKey, option] : fStandIn.takeExports()) {
            std::string importKey = exportKey;
            for (const GUniformKey& key : uniformKeys()) {
                if (narrow(key.exportKey) == exportKey)
                    importKey = narrow(key.key);
            }
            file += importKey + "=" + option + "\n";
        }
        return file;
    }

    DMCStandIn fStandIn{""};
    // Points at group 359 inside the session's configuration and is not owned here; it is null
    // until SetUp has found the group.
    MPersistent* fSettings = nullptr;
};

TEST(DMCPrinterName, ServerQueueAndPortGiveTheThreeNames) {
    DMCStandIn standIn("");
    // Null settings and session are enough because the test touches nothing but the names.
    GDMCPrinterExchange exchange(nullptr, nullptr, standIn.directory());
    // The part after the comma is dropped as the port. The connection name is the full name with
    // each backslash turned into a comma, so the two leading ones give two commas.
    exchange.setPrinterName(u"\\\\server\\queue,port");
    EXPECT_EQ(exchange.shortName(), u"queue");
    EXPECT_EQ(exchange.fullName(), u"\\\\server\\queue");
    EXPECT_EQ(exchange.connectionName(), u",,server,queue");
    EXPECT_EQ(exchange.exchangePrinterName(), u"\\\\server\\queue");
}

TEST_F(DMCExchangeTest, ImportTakesInstalledOptionsThenDocumentSettingsAndStoresTheQuickSet) {
    // No quick set exists yet, which proves that the one found at the end was stored by this
    // import.
    EXPECT_EQ(GOSFactory::instance()->restoreObject(fSession, u"DMCQuickset", 0), nullptr);
    // The unknown physical key is in the offer to show that it is passed over without failing the
    // import.
    EXPECT_EQ(runImport("physical/DuplexUnit=Installed\nphysical/Unknown=x\nprinting/Orientation=Landscape\n"
                        "printing/Copies=3\n"),
              1);
    EXPECT_EQ(value(setting::installableGroup, setting::duplexUnitInstalled), 1);
    EXPECT_EQ(value(364, 291), 3);
    const DMCCallLog calls = fStandIn.takeCalls();
    EXPECT_EQ(calls.front(), "DMCStartConfig Office Laser 0 DMC_DRIVER 0");
    EXPECT_EQ(calls.back(), "DMCEndConfig");
    // Installed options have to be enumerated before document settings.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "DMCEnumFeatures physical"),
              std::find(calls.begin(), calls.end(), "DMCEnumFeatures printing"));
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("unprep"); }));
    const std::unique_ptr<MPersistent> quickset = GOSFactory::instance()->restoreObject(fSession, u"DMCQuickset", 0);
    ASSERT_NE(quickset, nullptr);
    EXPECT_EQ(quickset->objectId(), 1101u);
    ASSERT_NE(quickset->findById(setting::copiesAsked), nullptr);
    EXPECT_EQ(static_cast<GValueAttribute*>(quickset->findById(setting::copiesAsked))->value(), 3);
    // The quick set carries more than document settings: 308 is the id that the auto-configured
    // test below reads from group 365.
    EXPECT_NE(quickset->findById(308), nullptr);
}

TEST_F(DMCExchangeTest, BundlesComeBeforeTheListedInstalledOptions) {
    runImport("physical/Bundles=ZQ Laser 4000\nphysical/DuplexUnit=Installed\n");
    const DMCCallLog calls = fStandIn.takeCalls();
    // The expected order is the listing, then Bundles, then DuplexUnit. The count of 1 shows that
    // Bundles is not handled a second time when the walk through the list reaches it.
    const auto listed = std::find(calls.begin(), calls.end(), "DMCEnumFeatures physical");
    const auto bundles = std::find(calls.begin(), calls.end(), "DMCSetContext physical/Bundles");
    const auto duplex = std::find(calls.begin(), calls.end(), "DMCSetContext physical/DuplexUnit");
    ASSERT_NE(bundles, calls.end());
    EXPECT_LT(listed, bundles);
    EXPECT_LT(bundles, duplex);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DMCSetContext physical/Bundles"), 1);
}

TEST_F(DMCExchangeTest, NoMatchedDocumentSettingStoresNoQuickSet) {
    // Zero copies is not taken and Orientation has no match either, so nothing is left to store.
    // The import as a whole still answers 1.
    EXPECT_EQ(runImport("printing/Copies=0\nprinting/Orientation=Landscape\n"), 1);
    EXPECT_EQ(GOSFactory::instance()->restoreObject(fSession, u"DMCQuickset", 0), nullptr);
}

TEST_F(DMCExchangeTest, AutoConfiguredPrinterSkipsInstalledOptions) {
    // Status 2 in setting 313 marks the printer as configured automatically. The physical features
    // are then not even enumerated, and the installed option keeps its 0 although the offer says
    // Installed.
    auto* status = new GValueAttribute(2, 313);
    fSettings->add(status);
    EXPECT_EQ(runImport("physical/DuplexUnit=Installed\n"), 1);
    EXPECT_FALSE(logged(fStandIn.takeCalls(), "DMCEnumFeatures physical"));
    EXPECT_EQ(value(365, 308), 0);
}

TEST_F(DMCExchangeTest, RefusedStartOrUnhandledModeImportsNothing) {
    // A refused start leaves no configuration open, so no end call may follow. Mode 3 is turned
    // down after the start succeeded, so there the end call is required although the answer is 0
    // as well.
    EXPECT_EQ(runImport("refuse start\nprinting/Orientation=Landscape\n"), 0);
    EXPECT_FALSE(logged(fStandIn.takeCalls(), "DMCEndConfig"));
    EXPECT_EQ(runImport("printing/Orientation=Landscape\n", 3), 0);
    EXPECT_TRUE(logged(fStandIn.takeCalls(), "DMCEndConfig"));
    EXPECT_EQ(value(364, 291), 1);
}

TEST_F(DMCExchangeTest, StaleRegistryStatesStopTheImport) {
    // `name` serves just as a flag for whether DMCStartConfig is expected. In the first case the
    // import stops before the library is started; in the third, with mode 1, the library is
    // started and the import still answers 0.
    const struct {
        const char16_t* stale;
        int mode;
        int answer;
        const char* name;
    } cases[] = {{u"TRUE", 0, 0, nullptr},
                 {u"FALSE", 0, 1, "Office Laser"},
                 {u"true", 1, 0, "Office Laser"}};
    for (const auto& test : cases) {
        writeKey(HKEY_LOCAL_MACHINE, std::u16string(kPrinterKey) + kPrinter + u"\\PrinterDriverData", test.stale);
        // Empties the log of the previous pass, because the check below looks at the first entry.
        fStandIn.takeCalls();
        EXPECT_EQ(runImport("printing/Orientation=Landscape\n", test.mode), test.answer);
        const DMCCallLog calls = fStandIn.takeCalls();
        EXPECT_EQ(!calls.empty() && calls.front().starts_with("DMCStartConfig"), test.name != nullptr);
    }
}

TEST_F(DMCExchangeTest, StaleKeysAreLookedForByShortAndConnectionName) {
    DMCStandIn standIn("");
    GDMCPrinterExchange exchange(fSettings, fSession, standIn.directory());
    exchange.setPrinterName(u"\\\\host\\nowhere");
    // With no key under either name the printer counts as stale, and creating one of them clears
    // that. The check also settles the exchange name: a key under the connection name leaves the
    // full name in place, while a key under the short name switches to the short name, even though
    // the connection key is still there.
    EXPECT_EQ(exchange.isStale(), 1) << "neither key";
    writeKey(HKEY_LOCAL_MACHINE, std::u16string(kPrinterKey) + u",,host,nowhere", u"FALSE");
    EXPECT_EQ(exchange.isStale(), 0);
    EXPECT_EQ(exchange.exchangePrinterName(), u"\\\\host\\nowhere");
    writeKey(HKEY_LOCAL_MACHINE, std::u16string(kPrinterKey) + u"nowhere", nullptr);
    EXPECT_EQ(exchange.isStale(), 0);
    EXPECT_EQ(exchange.exchangePrinterName(), u"nowhere");
}

TEST_F(DMCExchangeTest, ConnectionModeReadsTheUserHive) {
    fStandIn.rewrite("printing/Orientation=Landscape\n");
    GDMCPrinterExchange exchange(fSettings, fSession, fStandIn.directory());
    // Mode 2 looks under the current user's connections, where no key exists yet, so the first
    // import answers 0. The key made next uses the comma form of the name.
    EXPECT_EQ(exchange.runImport(u"\\\\host\\queue", 2), 0);
    writeKey(HKEY_CURRENT_USER, u"Printers\\Connections\\,,host,queue", u"FALSE");
    exchange.runImport(u"\\\\host\\queue", 2);
    EXPECT_EQ(exchange.exchangePrinterName(), u"\\\\host\\queue");
}

TEST_F(DMCExchangeTest, ExportWritesEveryListedFeatureOfBothFactoryContexts) {
    fStandIn.rewrite("physical/DuplexUnit=\nprinting/Orientation=\nprinting/Copies=\n");
    {
        GDMCPrinterExchange exchange(fSettings, fSession, fStandIn.directory());
        EXPECT_EQ(exchange.exportFactorySettings(kPrinter), 1);
    }
    // The comparison is exact, so it also shows that Orientation, though listed, produces no
    // export. The installed option goes out under its lower-case export key, and the values are
    // the defaults: not installed, and 1 copy.
    EXPECT_EQ(fStandIn.takeExports(), (std::vector<std::pair<std::string, std::string>>{
                                          {"physical/duplexunit", "NotInstalled"},
                                          {"printing/Copies", "1"}}));
    EXPECT_TRUE(logged(fStandIn.takeCalls(), "DMCEndExport"));
}

TEST_F(DMCExchangeTest, MissingLibraryImportsAndExportsNothing) {
    // The directory holds no library, so both directions answer 0 and the copies stay at their
    // default of 1.
    GDMCPrinterExchange exchange(fSettings, fSession, u"/no library here");
    EXPECT_EQ(exchange.runImport(kPrinter, 0), 0);
    EXPECT_EQ(exchange.exportFactorySettings(kPrinter), 0);
    EXPECT_EQ(value(364, 291), 1);
}

// The library learns the export keys as the import keys of the same
// features, so what was exported imports back unchanged (the default
// watermark colour, which no option names, is not exported at all).
// Each key reaches the setting where the settings the sheets edit keep it
// and the job reads it: whether a mailbox printer makes the copies, the
// rendering mode, edge-to-edge printing and text printed black.
TEST_F(DMCExchangeTest, KeysReachTheGroupTheirSettingLivesIn) {
    // `exported` is the option for the starting value 0, and `imported` is the one that must move
    // the setting to `value`. RasterizationRaster, for example, takes the rendering mode from 0 to
    // 3.
    const struct {
        const char* key;
        const char* exported;
        const char* imported;
        DWORD group;
        DWORD id;
        SHORT value;
    } cases[] = {
        {"printing/IgnoreCollationChoice", "OFF", "ON", setting::installableGroup, setting::ignoreCollation, 1},
        {"printing/RasterizationChoice", "RasterizationAuto", "RasterizationRaster", setting::jobSettingsGroup,
         setting::renderingMode, 3},
        {"printing/EdgeToEdge", "OFF", "ON", setting::installableGroup, setting::edgeToEdge, 1},
        {"printing/TextAsBlack", "FALSE", "TRUE", setting::jobSettingsGroup, setting::textAsBlack, 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.key);
        const std::unique_ptr<MPersistent> settings = fSession->buildSettingsGroup360();
        // The pointer is read again after the import, so the import has to change this setting in
        // place and not replace it.
        auto* held = static_cast<GValueAttribute*>(settings->findById(test.group)->findById(test.id));
        ASSERT_NE(held, nullptr);
        // Without a start at 0 the exported option would be a different one, and a later match
        // with `value` might prove nothing.
        ASSERT_EQ(held->value(), 0);
        const std::string exported = exportedFile(settings.get());
        EXPECT_NE(exported.find(std::string(test.key) + "=" + test.exported + "\n"), std::string::npos) << exported;
        // The new offer holds the tested key alone, so no other key can be what changes the
        // setting.
        fStandIn.rewrite(std::string(test.key) + "=" + test.imported + "\n");
        GDMCPrinterExchange(settings.get(), fSession, fStandIn.directory()).runImport(kPrinter, 0);
        EXPECT_EQ(held->value(), test.value);
    }
}

TEST_F(DMCExchangeTest, ExportedDefaultsImportBackUnchanged) {
    const std::unique_ptr<MPersistent> before(fSettings->deepCopy());
    EXPECT_EQ(runImport(exportedFile(fSettings)), 1);
    EXPECT_TRUE(before->equalContents(fSettings));
    EXPECT_EQ(value(364, 291), 1);
}

// The settings the sheets edit hold the document group: every key with a
// setting there goes out and comes back. The defaults are the middle
// quality preset's values.
TEST_F(DMCExchangeTest, EditedSettingsGoThroughEveryKeyAndBack) {
    const std::unique_ptr<MPersistent> settings = fSession->buildSettingsGroup360();
    // The document keys have their settings in group 362; without it they would have nothing to
    // export and the comparison at the end would pass too easily.
    ASSERT_NE(settings->findById(362), nullptr);
    const std::unique_ptr<MPersistent> before(settings->deepCopy());
    const std::string file = exportedFile(settings.get());
    // Named options are checked as well, since an export that wrote nothing would also leave the
    // tree unchanged on import.
    for (const char* key : {"printing/PaperSize=LETTER", "printing/Resolution=600dpi",
                            "printing/Watermarks=None",
                            "printing/NUpChoice=OneUp", "printing/PrintQuality=Normal"})
        EXPECT_NE(file.find(key), std::string::npos) << key << " in\n" << file;
    fStandIn.rewrite(file);
    GDMCPrinterExchange(settings.get(), fSession, fStandIn.directory()).runImport(kPrinter, 0);
    EXPECT_TRUE(before->equalContents(settings.get())) << file;
}

// Best Quality prints at 1200 dpi without Crispel or edge-to-edge printing,
// the middle preset at 600 dpi with Crispel; anything else is a custom
// quality, which imports as nothing.
TEST_F(DMCExchangeTest, EditedQualityGoesOutAsItsPresetAndComesBackUnchanged) {
    // The resolution follows the dots alone, while the quality depends on all three values: 0,
    // 1200 and 0 give Best, but edge-to-edge set to 1 makes it Custom with FINEDOT_1200 unchanged.
    const struct {
        SHORT crispel;
        SHORT dots;
        SHORT edgeToEdge;
        const char* quality;
        const char* resolution;
    } cases[] = {{0, 1200, 0, "Best", "FINEDOT_1200"}, {4, 600, 0, "Normal", "600dpi"},
                 {0, 600, 0, "Custom", "600dpi"},      {4, 1200, 0, "Custom", "FINEDOT_1200"},
                 {0, 1200, 1, "Custom", "FINEDOT_1200"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.quality);
        const std::unique_ptr<MPersistent> settings = fSession->buildSettingsGroup360();
        MPersistent* document = settings->findById(362);
        ASSERT_NE(document, nullptr);
        static_cast<GValueAttribute*>(document->findById(250))->setValue(test.crispel);
        static_cast<GValueAttribute*>(settings->findById(setting::installableGroup)->findById(setting::edgeToEdge))
            ->setValue(test.edgeToEdge);
        // The resolution is held in two settings of group 249, and both get the same dots here.
        for (const DWORD id : {323u, 324u})
            static_cast<GValueAttribute*>(document->findById(249)->findById(id))->setValue(test.dots);
        const std::unique_ptr<MPersistent> before(settings->deepCopy());
        const std::string file = exportedFile(settings.get());
        EXPECT_NE(file.find(std::string("printing/PrintQuality=") + test.quality + "\n"), std::string::npos) << file;
        EXPECT_NE(file.find(std::string("printing/Resolution=") + test.resolution + "\n"), std::string::npos) << file;
        fStandIn.rewrite(file);
        GDMCPrinterExchange(settings.get(), fSession, fStandIn.directory()).runImport(kPrinter, 0);
        // For the Custom cases this shows that importing the quality does not pull the settings to
        // one of the presets.
        EXPECT_TRUE(before->equalContents(settings.get())) << file;
    }
}

TEST_F(DMCExchangeTest, ImportedQualityTakesThePrinterPreset) {
    const std::unique_ptr<MPersistent> settings = fSession->buildSettingsGroup360();
    MPersistent* document = settings->findById(362);
    ASSERT_NE(document, nullptr);
    const auto valueIn = [&](MPersistent* group, DWORD id) {
        return static_cast<GValueAttribute*>(group->findById(id))->value();
    };
    const struct {
        const char* quality;
        SHORT crispel;
        SHORT dots;
    } cases[] = {{"Best", 0, 1200}, {"Normal", 4, 600}};
    // The tree is shared by both passes. It starts at the middle preset, so Best has to move it to
    // 0 and 1200 dots, and Normal then has to bring it back to 4 and 600.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.quality);
        fStandIn.rewrite(std::string("printing/PrintQuality=") + test.quality + "\n");
        GDMCPrinterExchange(settings.get(), fSession, fStandIn.directory()).runImport(kPrinter, 0);
        EXPECT_EQ(valueIn(document, 250), test.crispel);
        EXPECT_EQ(valueIn(document->findById(249), 323), test.dots);
        EXPECT_EQ(valueIn(document->findById(249), 324), test.dots);
    }
}

// Pseudo-random answers of every length, with or without their 0, for every
// key: nothing is written outside a buffer and every buffer is prepared.
TEST_F(DMCExchangeTest, RandomAnswersNeverOverrunABuffer) {
    // Seeds run from 1 to 40, and 0 is left for the reset after the loop. The answers of the
    // import and export are not checked, because random library answers may make either one fail.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        fStandIn.mutate(seed);
        runImport(everyUniformKey() + everySpecialKey());
        fStandIn.rewrite(everyUniformKey() + everySpecialKey());
        GDMCPrinterExchange(fSettings, fSession, fStandIn.directory()).exportFactorySettings(kPrinter);
        // The log is taken once per seed and covers both directions, so a failure is traced to its
        // seed.
        const DMCCallLog calls = fStandIn.takeCalls();
        EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("unprep"); }));
    }
    fStandIn.mutate(0);
}

TEST_F(DMCExchangeTest, AFullFeatureListIsReadToItsEnd) {
    std::string file;
    // The names Unknown0 to Unknown199 come to 10 * 8 + 90 * 9 + 100 * 10 = 1890 characters even
    // without separators, so Copies, listed last, lies beyond the list's room. Its 5 is never
    // imported, yet the import answers 1.
    for (int feature = 0; feature < 200; ++feature)
        file += "printing/Unknown" + std::to_string(feature) + "=x\n";
    EXPECT_EQ(runImport(file + "printing/Copies=5\n"), 1);
    EXPECT_EQ(value(364, 291), 1) << "listed past the list's 1023 characters";
    const DMCCallLog calls = fStandIn.takeCalls();
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("unprep"); }));
}

}  // namespace
