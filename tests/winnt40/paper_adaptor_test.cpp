/*
 * Checks the adaptors that translate print options, given as lines of text, to settings in a tree
 * and back. A test puts the settings it needs into fTree, hands the option text to offer(), runs
 * importValue or exportValue, and then reads the settings or the exported pairs. Settings often
 * start at a marker such as kUntouched, so that a refused import can be told from one that wrote.
 * The offer has to come before the import that reads it, and exports() gives just the pairs
 * written since it was last read. Some adaptors also take the session, whose forms and device pool
 * shape the result.
 */
#include "framework/settings/setting_ids.h"
#include "winnt40/finishing_adaptors.h"
#include "winnt40/paper_adaptors.h"

#include "framework/device/accessory_names.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/winnt40/adaptor_fixture.h"
#include "winnt40/ui_session.h"

#include <gtest/gtest.h>

namespace {

// Prepares fTree with the option and lock groups; a test that replaces the tree loses them and
// adds again what it needs. The helpers replace or search the session's device pool.
class PaperAdaptorTest : public AdaptorTest {
protected:
    void SetUp() override {
        AdaptorTest::SetUp();
        group(setting::printerOptionsGroup);
        group(setting::lockedSettingsList);
    }
    /// Only an active input device with these trays (name, id) in the pool.
    void onlyInputDevice(std::initializer_list<std::pair<const char*, SHORT>> trays) {
        // The model's own devices go first, so that only the trays given here can match an option.
        MPersistent* pool = fSession->paperHandlingPool();
        pool->clear();
        auto* device = new GPaperHandlingDevice("Test Input", GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, 0);
        auto* part = new GAttributeComposite(0);
        for (const auto& [name, id] : trays)
            part->add(new GTray(name, id, 0));
        device->addPart(1, part);
        pool->add(device);
    }
    // Gives null for an unknown name, without recording a failure. The static cast relies on the
    // pool holding paper-handling devices and nothing else.
    GPaperHandlingDevice* device(const char* name) {
        const auto devices = fSession->paperHandlingPool()->createIterator();
        while (devices->advance()) {
            auto* found = static_cast<GPaperHandlingDevice*>(devices->current());
            if (std::string(found->name().data(), found->name().length()) == name)
                return found;
        }
        return nullptr;
    }
};

// The options name the printer's paper numbers (A4 23, B5 (JIS) 40); the
// setting holds form ids (A4 9, B5 (JIS) 13, Legal 5).
TEST_F(PaperAdaptorTest, PaperSizeGoesThroughTheFormIndexAndExportsTheFirstRowOfItsValue) {
    GValueAttribute* paper = value(setting::documentSettingsGroup, setting::paperSize, kUntouched);
    offer("printing/PaperSize=A4\n");
    EXPECT_EQ(GPaperSizeAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    // The expected id is worked out with the session's own lookups, from form id 9 to an index and
    // back to an id, because the stored value is the one that belongs to that index. Starting
    // mapped at 9 leaves 9 as the expectation if the second lookup writes nothing.
    WORD index = 0;
    fSession->indexForFormId(9, index);
    SHORT mapped = 9;
    fSession->formIdForIndex(index, mapped);
    EXPECT_EQ(paper->value(), mapped);
    // The import also reports in the second tree: paperChanged has to be there with the value 0.
    ASSERT_NE(fImported.findById(setting::paperChanged), nullptr);
    EXPECT_EQ(static_cast<GValueAttribute*>(fImported.findById(setting::paperChanged))->value(), 0);

    paper->setValue(kUntouched);
    offer("printing/PaperSize=B5\n");
    EXPECT_EQ(GPaperSizeAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 0)
        << "B5 (ISO) is no form of this printer";
    EXPECT_EQ(paper->value(), kUntouched);

    // Export goes by form id: 13 gives B5_JIS, while 23, which is A4's number on the options'
    // side, is no id it can name, so it answers 0 and writes nothing. 56 and 0 end the same way.
    const struct {
        SHORT value;
        int answer;
        const char* written;
    } cases[] = {{9, 1, "A4"}, {13, 1, "B5_JIS"}, {5, 1, "LEGAL"}, {1, 1, "LETTER"},
                 {23, 0, nullptr}, {56, 0, nullptr}, {0, 0, nullptr}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        paper->setValue(test.value);
        EXPECT_EQ(GPaperSizeAdaptor(&fBridge, fSession).exportValue(fTree.get()), test.answer);
        EXPECT_EQ(exports(), (test.written ? DMCExports{{"printing/PaperSize", test.written}} : DMCExports{}));
    }
}

// The choice sets the fit flag and the nested TargetSizeChoice sets the size, two settings from
// one import; export writes both options again, the choice first.
TEST_F(PaperAdaptorTest, FitToOtherSizeBringsTheTargetSize) {
    value(setting::documentSettingsGroup, setting::fitToPaper, 0);
    GValueAttribute* target = value(setting::documentSettingsGroup, setting::fitPaperSize, kUntouched);
    offer("printing/FitToOtherSizeChoice=FitToOtherSize\nprinting/FitToOtherSizeChoice/TargetSizeChoice=LEGAL\n");
    EXPECT_EQ(GFitToOtherSizeChoiceAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::fitToPaper), 1);
    // Import is only required to change the target. The test then stores 5 itself, so that the
    // export has a known form id behind LEGAL.
    EXPECT_NE(target->value(), kUntouched);
    target->setValue(5);
    EXPECT_EQ(GFitToOtherSizeChoiceAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/FitToOtherSizeChoice", "FitToOtherSize"},
                                     {"printing/FitToOtherSizeChoice/TargetSizeChoice", "LEGAL"}}));
}

TEST_F(PaperAdaptorTest, TraysMatchByNameInPoolOrder) {
    // The order in the pool decides: Tray1 stores 10 and not 11, because Tray 10 stands before
    // Tray 1 and already counts as a match. An exact comparison would have given 11.
    onlyInputDevice({{"Tray 10", 10}, {"Tray 1", 11}, {"Manual Feed", 12}});
    // Two kinds of miss differ: Tray7 ends on 19, the code of PrinterSelect, but Mystery ends on
    // 10, the id of the first tray here. Both imports still answer 1.
    const struct {
        const char* option;
        SHORT code;
    } cases[] = {{"Tray1", 10}, {"ManualFeed", 12}, {"PrinterSelect", 19}, {"Tray7", 19}, {"Mystery", 10}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        fTree = std::make_unique<GConfiguration>(198);
        value(setting::jobSettingsGroup, setting::paperSource, kUntouched);
        offer(std::string("printing/InputBin=") + test.option + "\n");
        EXPECT_EQ(GInputBinAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
        EXPECT_EQ(valueAt(setting::jobSettingsGroup, setting::paperSource), test.code);
    }
    // Export looks for the exact id, so 10 and 11 give their own trays. Import and export are
    // therefore no mirror images: Tray1 comes in as 10 and goes out as Tray10. An id without a
    // tray, such as 44, goes out as PrinterSelect.
    const struct {
        SHORT code;
        const char* written;
    } exported[] = {{19, "PrinterSelect"}, {12, "ManualFeed"}, {10, "Tray10"}, {11, "Tray1"}, {44, "PrinterSelect"}};
    for (const auto& test : exported) {
        static_cast<GValueAttribute*>(fTree->findById(setting::paperSource))->setValue(test.code);
        EXPECT_EQ(GInputBinAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
        EXPECT_EQ(exports(), (DMCExports{{"printing/InputBin", test.written}}));
    }
}

// The device is there but its part holds no trays, so Tray3 finds nothing and ends on 19, as
// PrinterSelect does. The import still answers 1 and overwrites the marker.
TEST_F(PaperAdaptorTest, UnmatchedTrayWithoutActiveInputGivesPrinterSelect) {
    onlyInputDevice({});
    value(setting::jobSettingsGroup, setting::paperSource, kUntouched);
    offer("printing/InputBin=Tray3\n");
    EXPECT_EQ(GInputBinAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(valueAt(setting::jobSettingsGroup, setting::paperSource), 19);
}

// With differentFirstPage 0, tray 2 and Bond also go to the other pages and the back cover; with
// 1, those four settings keep their markers while the document's own media is still written.
TEST_F(PaperAdaptorTest, TheDocumentTrayAndMediaCarryToTheOtherPagesOnlyWithASameFirstPage) {
    onlyInputDevice({{"Tray 2", 2}});
    for (const SHORT different : {0, 1}) {
        SCOPED_TRACE(different);
        fTree = std::make_unique<GConfiguration>(198);
        group(setting::printerOptionsGroup);
        value(setting::jobSettingsGroup, setting::differentFirstPage, different);
        value(setting::jobSettingsGroup, setting::paperSource, kUntouched);
        value(setting::jobSettingsGroup, setting::otherPagesPaperSource, kUntouched);
        value(setting::documentSettingsGroup, setting::backCoverTray, kUntouched);
        text(setting::jobSettingsGroup, setting::mediaType, "x");
        text(setting::jobSettingsGroup, setting::otherPagesMediaType, "x");
        text(setting::documentSettingsGroup, setting::backCoverMediaType, "x");
        offer("printing/InputBin=Tray2\nprinting/MediaType=BOND\n");
        GInputBinAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported);
        EXPECT_EQ(GMediaTypeAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
        const SHORT carried = different ? kUntouched : 2;
        EXPECT_EQ(valueAt(setting::jobSettingsGroup, setting::otherPagesPaperSource), carried);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::backCoverTray), carried);
        EXPECT_EQ(textAt(setting::jobSettingsGroup, setting::mediaType), "Bond");
        EXPECT_EQ(textAt(setting::jobSettingsGroup, setting::otherPagesMediaType), different ? "x" : "Bond");
        EXPECT_EQ(textAt(setting::documentSettingsGroup, setting::backCoverMediaType), different ? "x" : "Bond");
    }
}

TEST_F(PaperAdaptorTest, MediaNamesAndTheirOptions) {
    // The stored name and the exported option need not match the option read: CARDSTOCK is stored
    // as Card Stock and goes out as CARDSTOCK_GP. AUTO is stored as empty text, and empty text
    // goes out as AUTO. Velvet is unknown, so the marker stays, and the marker in turn has no
    // option to export.
    const struct {
        const char* option;
        int answer;
        const char* stored;
        const char* exported;
    } cases[] = {{"AUTO", 1, "", "AUTO"},
                 {"CARDSTOCK", 1, "Card Stock", "CARDSTOCK_GP"},
                 {"ZQ_GLOSSY_PHOTO", 1, "ZQ Glossy Photo", "ZQ_GLOSSY_PHOTO"},
                 {"Velvet", 0, "x", nullptr}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        fTree = std::make_unique<GConfiguration>(198);
        text(setting::jobSettingsGroup, setting::mediaType, "x");
        fImported.clear();
        offer(std::string("printing/MediaType=") + test.option + "\n");
        EXPECT_EQ(GMediaTypeAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(textAt(setting::jobSettingsGroup, setting::mediaType), test.stored);
        EXPECT_EQ(GMediaTypeAdaptor(&fBridge).exportValue(fTree.get()), test.exported ? 1 : 0);
        EXPECT_EQ(exports(), (test.exported ? DMCExports{{"printing/MediaType", test.exported}} : DMCExports{}));
    }
    static_cast<GStringAttribute*>(fTree->findById(setting::mediaType))->setValue("Card Stock");
    offer("refuse printing/MediaType\n");
    EXPECT_EQ(GMediaTypeAdaptor(&fBridge).exportValue(fTree.get()), 0);
    const DMCCallLog calls = fStandIn.takeCalls();
    // A refused CARDSTOCK_GP leads to one try with CARDSTOCK. Both are refused here, so each has
    // to show up exactly once in the call log and the export answers 0.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DMCSetExport printing/MediaType=CARDSTOCK_GP"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DMCSetExport printing/MediaType=CARDSTOCK"), 1);
}

TEST_F(PaperAdaptorTest, LocksAreRecordedOnlyForTrueInEitherCase) {
    // A lock counts when its word is all capitals or all small letters; True in mixed case is
    // treated like FALSE.
    const struct {
        const char* lock;
        bool recorded;
    } cases[] = {{"TRUE", true}, {"true", true}, {"True", false}, {"FALSE", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.lock);
        fTree = std::make_unique<GConfiguration>(198);
        group(setting::printerOptionsGroup);
        group(setting::lockedSettingsList);
        value(setting::documentSettingsGroup, setting::outputBin, 0);
        value(setting::installableGroup, setting::duplexUnitInstalled, 1);
        value(setting::documentSettingsGroup, setting::duplex, 0);
        value(setting::jobSettingsGroup, setting::colorMode, 0);
        text(setting::jobSettingsGroup, setting::mediaType, "");
        value(setting::jobSettingsGroup, setting::paperSource, 0);
        const std::string lock = std::string("=") + test.lock + "\n";
        offer("printing/OutputBin=Top\nprinting/Duplex=FALSE\nprinting/PrintColorAsGray=Enable\n"
              "printing/MediaType=PLAIN\nprinting/InputBin=PrinterSelect\n"
              "lock printing/OutputBin" + lock + "lock printing/Duplex" + lock + "lock printing/PrintColorAsGray" +
              lock + "lock printing/MediaType" + lock + "lock printing/InputBin" + lock);
        GOutputBinAdaptor(&fBridge).importValue(fTree.get(), &fImported);
        GDuplexAdaptor(&fBridge).importValue(fTree.get(), &fImported);
        GPrintColorAsGrayAdaptor(&fBridge).importValue(fTree.get(), &fImported);
        GMediaTypeAdaptor(&fBridge).importValue(fTree.get(), &fImported);
        GInputBinAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported);
        // The ids stand in the order of the five import calls above, 248 for the output bin first
        // and 258 for the input bin last, so changing the order of those calls breaks the
        // expectation.
        EXPECT_EQ(locked(), (test.recorded ? std::vector<SHORT>{248, 253, 296, 261, 258} : std::vector<SHORT>{}));
    }
}

TEST_F(PaperAdaptorTest, DuplexNeedsTheUnitAndTakesTheEdge) {
    // The answer and the write are separate: Duplex=TRUE without an edge answers 0 yet stores 2,
    // the long edge. Without the unit the answer is also 0, but the marker stays, so the stored
    // value has to be checked as well.
    const struct {
        SHORT unit;
        const char* file;
        int answer;
        SHORT stored;
    } cases[] = {{0, "printing/Duplex=TRUE\nprinting/Duplex/DuplexEdge=ShortEdge\n", 0, kUntouched},
                 {1, "printing/Duplex=TRUE\nprinting/Duplex/DuplexEdge=ShortEdge\n", 1, 1},
                 {1, "printing/Duplex=TRUE\n", 0, 2},
                 {1, "printing/Duplex=FALSE\n", 1, 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        fTree = std::make_unique<GConfiguration>(198);
        value(setting::installableGroup, setting::duplexUnitInstalled, test.unit);
        value(setting::documentSettingsGroup, setting::duplex, kUntouched);
        offer(test.file);
        EXPECT_EQ(GDuplexAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::duplex), test.stored);
    }
    // A stored 2 needs two exported options, the switch and LongEdge; a stored 0 gives the switch
    // alone, with no edge option.
    static_cast<GValueAttribute*>(fTree->findById(setting::duplex))->setValue(2);
    EXPECT_EQ(GDuplexAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/Duplex", "TRUE"}, {"printing/Duplex/DuplexEdge", "LongEdge"}}));
    static_cast<GValueAttribute*>(fTree->findById(setting::duplex))->setValue(0);
    EXPECT_EQ(GDuplexAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/Duplex", "FALSE"}}));
}

TEST_F(PaperAdaptorTest, StackerBinDependsOnTheInstalledAccessory) {
    // One option maps to two bins: Stacker is 15 with PD4404A installed and 13 with the other
    // accessory or with none. Both bins go out as Stacker again, so the accessory and not the
    // option text keeps them apart.
    const struct {
        const char* accessory;
        SHORT bin;
    } cases[] = {{accessory::kStackerPartNumber, 13}, {"PD4404A", 15}, {nullptr, 13}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.accessory ? test.accessory : "none");
        fTree = std::make_unique<GConfiguration>(198);
        value(setting::documentSettingsGroup, setting::outputBin, 0);
        // For the case without an accessory the setting is absent from the tree, not empty, and
        // the import has to cope with that.
        if (test.accessory)
            text(setting::installableGroup, setting::outputAccessory, test.accessory);
        offer("printing/OutputBin=Stacker\n");
        EXPECT_EQ(GOutputBinAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::outputBin), test.bin);
        EXPECT_EQ(GOutputBinAdaptor(&fBridge).exportValue(fTree.get()), 1);
        EXPECT_EQ(exports(), (DMCExports{{"printing/OutputBin", "Stacker"}}));
    }
}

TEST_F(PaperAdaptorTest, StaplingNeedsTheStaplerAndDefaultsItsPosition) {
    // Without the stapler nothing is written. TRUE alone takes position 1 and 2parallel gives
    // position 3; FALSE stores 0 for stapling and leaves the position at its marker, so an earlier
    // choice of position is kept.
    const struct {
        SHORT stapler;
        const char* file;
        int answer;
        SHORT stapling;
        SHORT position;
    } cases[] = {{0, "printing/StaplerChoice=TRUE\n", 0, kUntouched, kUntouched},
                 {1, "printing/StaplerChoice=TRUE\nprinting/StaplerChoice/Stapling=2parallel\n", 1, 1, 3},
                 {1, "printing/StaplerChoice=TRUE\n", 1, 1, 1},
                 {1, "printing/StaplerChoice=FALSE\n", 1, 0, kUntouched}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        fTree = std::make_unique<GConfiguration>(198);
        value(setting::installableGroup, setting::staplerInstalled, test.stapler);
        value(setting::documentSettingsGroup, setting::staple, kUntouched);
        value(setting::documentSettingsGroup, setting::stapleOption, kUntouched);
        offer(test.file);
        EXPECT_EQ(GStaplerChoiceAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::staple), test.stapling);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::stapleOption), test.position);
    }
}

// Colour mode 1 goes out as Enable. When that is refused, the adaptor tries TRUE, and it answers 0
// once TRUE is refused too.
TEST_F(PaperAdaptorTest, ColourAsGreyExportsTheSecondSpellingOnRefusal) {
    value(setting::jobSettingsGroup, setting::colorMode, 1);
    offer("refuse printing/PrintColorAsGray\n");
    EXPECT_EQ(GPrintColorAsGrayAdaptor(&fBridge).exportValue(fTree.get()), 0);
    const DMCCallLog calls = fStandIn.takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DMCSetExport printing/PrintColorAsGray=TRUE"), calls.end());
    offer("");
    EXPECT_EQ(GPrintColorAsGrayAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/PrintColorAsGray", "Enable"}}));
}

TEST_F(PaperAdaptorTest, AccessoriesActivateTheirDeviceAndNotInstalledKeepsTheSetting) {
    GStringAttribute* bins = text(setting::installableGroup, setting::outputAccessory, "Earlier");
    GStringAttribute* sources = text(setting::installableGroup, setting::inputAccessory, "");
    value(setting::installableGroup, setting::staplerInstalled, 0);
    // The words for no accessory answer 0 and leave the stored text as it is, so Earlier survives;
    // they do not clear the setting.
    offer("physical/AccessoryOutputBins=NotInstalled\nphysical/OptionalPaperSources=None\n");
    EXPECT_EQ(GAccessoryOutputBinsAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(GOptionalPaperSourcesAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(textAt(setting::installableGroup, setting::outputAccessory), "Earlier");

    ASSERT_NE(device("Output Accessory"), nullptr);
    EXPECT_EQ(device("Output Accessory")->isActive(), 0);
    offer("physical/AccessoryOutputBins=Output Accessory\nphysical/OptionalPaperSources=Tray 3\n");
    EXPECT_EQ(GAccessoryOutputBinsAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(GOptionalPaperSourcesAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(device("Output Accessory")->isActive(), 1);
    EXPECT_EQ(device("Tray 3")->isActive(), 1);
    // Output Accessory does not switch the stapler on, so the setting stays at 0. The second tree
    // stays empty as well, because the results go to fTree and the pool.
    EXPECT_EQ(valueAt(setting::installableGroup, setting::staplerInstalled), 0);
    EXPECT_EQ(fImported.entries(), 0u);

    offer(std::string("physical/AccessoryOutputBins=") + accessory::kStackerPartNumber + "\n");
    // The stacker's part number also sets the stapler setting, a second effect of importing only
    // the accessory.
    GAccessoryOutputBinsAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported);
    EXPECT_EQ(valueAt(setting::installableGroup, setting::staplerInstalled), 1);
    EXPECT_EQ(GAccessoryOutputBinsAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    // Empty text goes out as None, although None coming in does not make the text empty.
    sources->setValue("");
    EXPECT_EQ(GOptionalPaperSourcesAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"physical/AccessoryOutputBins", accessory::kStackerPartNumber},
                                     {"physical/OptionalPaperSources", "None"}}));
    (void)bins;
}

// Each accessory with a stapler switches the stapler on; one without
// leaves it as it was.
TEST_F(PaperAdaptorTest, EveryStaplingAccessorySwitchesTheStaplerOn) {
    const struct {
        const char* accessory;
        SHORT stapler;
    } cases[] = {{accessory::kStackerPartNumber, 1},
                 {accessory::kMailboxWithStapler, 1},
                 {accessory::kBookletMaker, 1},
                 {accessory::kSevenBinMailbox, 0},
                 {accessory::kEightBinMailbox, 0},
                 {accessory::kStacker, 0}};
    GValueAttribute* stapler = value(setting::installableGroup, setting::staplerInstalled, 0);
    text(setting::installableGroup, setting::outputAccessory, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessory);
        // Reset for each case, so that a final 0 means left alone and an earlier accessory's 1
        // cannot carry over.
        stapler->setValue(0);
        offer(std::string("physical/AccessoryOutputBins=") + c.accessory + "\n");
        EXPECT_EQ(GAccessoryOutputBinsAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
        EXPECT_EQ(textAt(setting::installableGroup, setting::outputAccessory), c.accessory);
        EXPECT_EQ(valueAt(setting::installableGroup, setting::staplerInstalled), c.stapler);
    }
}

TEST_F(PaperAdaptorTest, BundlesMergeTheNamedEntrysSettingsAndExportByNumber) {
    // The entry is added to the session's bundle list, not to fTree: the adaptor looks bundles up
    // there, by name on import and by number on export.
    MPersistent* list = fSession->configuration()->findById(setting::bundleList);
    ASSERT_NE(list, nullptr) << "the model's bundle list";
    // An entry holds its number (927), its name (370) and a settings group. The number stands
    // again inside the installable options, so that the merge also records which bundle was
    // chosen. The value 1 under 308 is what turns up as duplexUnitInstalled.
    auto* entry = new GAttributeComposite(0);
    entry->add(new GValueAttribute(4, 927));
    entry->add(new GStringAttribute(bundleModels()[3], 370));
    auto* settings = new GAttributeComposite(setting::defaultSettingsGroup);
    auto* options = new GAttributeComposite(setting::installableGroup);
    options->add(new GValueAttribute(1, 308));
    options->add(new GValueAttribute(4, 927));
    settings->add(options);
    entry->add(settings);
    list->add(entry);

    value(setting::installableGroup, setting::duplexUnitInstalled, 0);
    value(setting::installableGroup, setting::bundleNumber, 0);
    offer(std::string("physical/Bundles=") + bundleModels()[3] + "\n");
    EXPECT_EQ(GBundlesAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(valueAt(setting::installableGroup, setting::duplexUnitInstalled), 1);
    EXPECT_EQ(valueAt(setting::installableGroup, setting::bundleNumber), 4);
    // Still two entries: the merge overwrites settings that are present and adds no second copy of
    // them.
    EXPECT_EQ(fTree->findById(setting::installableGroup)->entries(), 2u);
    EXPECT_EQ(fImported.entries(), 0u);

    EXPECT_EQ(GBundlesAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"physical/Bundles", bundleModels()[3]}}));
    // No entry has the number 5, so there is no name to write and the export answers 0.
    static_cast<GValueAttribute*>(fTree->findById(setting::bundleNumber))->setValue(5);
    EXPECT_EQ(GBundlesAdaptor(&fBridge, fSession).exportValue(fTree.get()), 0);

    // A model of the table without an entry still answers 1 and changes nothing.
    offer(std::string("physical/Bundles=") + bundleModels()[0] + "\n");
    EXPECT_EQ(GBundlesAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
    // The 5 set above is still there, which shows that nothing was merged.
    EXPECT_EQ(valueAt(setting::installableGroup, setting::bundleNumber), 5);
    offer("physical/Bundles=Other\n");
    EXPECT_EQ(GBundlesAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 0);
}

}  // namespace
