// Installing and removing device extensions: the two lists in the document
// settings, the devices in the printer's pool, the tray and bin maps, and
// what is kept as the printer's named objects.
#include "tests/framework/device/extension_fixture.h"

#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "model/printer_model.h"

#include <cstring>
#include <memory>

namespace {

using Entries = std::vector<std::pair<SHORT, std::string>>;

// Walks the direct children and returns the first paper handling device of that name, or null. The
// class check comes before name() is called, since the pool may hold other objects.
const GPaperHandlingDevice* deviceNamed(const MPersistent* pool, const char* name) {
    const auto devices = pool->createIterator();
    while (devices->advance()) {
        const auto* device = static_cast<const GPaperHandlingDevice*>(devices->current());
        if (device->isKindOf(GPaperHandlingDevice::kClassNumber) && device->name() == RWCString(name))
            return device;
    }
    return nullptr;
}

// Collects tray and bin ids in the order the device holds them; parts of another class are
// skipped, so a comparison also shows which records were dropped.
std::vector<SHORT> itemIds(const GPaperHandlingDevice& device) {
    std::vector<SHORT> ids;
    const auto parts = device.createIterator();
    while (parts->advance()) {
        if (parts->current()->isKindOf(GTray::kClassNumber))
            ids.push_back(static_cast<GTray*>(parts->current())->trayId());
        if (parts->current()->isKindOf(GBin::kClassNumber))
            ids.push_back(static_cast<GBin*>(parts->current())->binId());
    }
    return ids;
}

}  // namespace

// Runs installations and removals through changeExtension, whose second argument is 0 to install
// and 1 to remove. The module's script decides what the driver is told.
class ExtensionInstall : public ExtensionTest {
protected:
    // Sets the script anew for each call, so one module can pose as several extensions that differ
    // by key. Empty data means that no private data is offered.
    WORD install(const std::string& key, const std::string& data = "") {
        ExtensionScript& a = script(kModuleA);
        a.description = description(key);
        a.hasPrivateData = !data.empty();
        a.privateData = data;
        return fPrinter.changeExtension(kModuleA, 0);
    }
    MPersistent* pool() { return fPrinter.configuration()->findById(setting::paperHandlingGroup)->findById(setting::paperHandlingPool); }
};

TEST_F(ExtensionInstall, ChangeExtensionAnswersTheModelsFlagForNoNameAndFiveWhenItIsOff) {
    EXPECT_EQ(fPrinter.changeExtension("", 0), 1);
    // The attribute carries the value 0. Once it replaces the model's flag, the empty name answers
    // 0, and a real module is turned away with 5 before its installed call is made.
    const GValueAttribute off(0, 984);
    fPrinter.configuration()->replaceById(setting::extensionsInstallable, &off);
    EXPECT_EQ(fPrinter.changeExtension("", 0), 0);
    EXPECT_EQ(fPrinter.changeExtension(kModuleA, 0), 5);
    EXPECT_EQ(script(kModuleA).installedCalls, 0);
}

TEST_F(ExtensionInstall, ThePlaceholderListCountsAsEmptyAndTheFirstExtensionTakesIndexZero) {
    // The list is not really empty at the start: it holds one entry with index 100 and no key. The
    // first extension must replace that entry and take index 0, not be added behind it.
    ASSERT_EQ(entries(987, 989), (Entries{{100, "-"}}));
    EXPECT_EQ(install("first", "secret"), 0);
    EXPECT_EQ(entries(987, 989), (Entries{{0, "first"}}));
    EXPECT_EQ(entries(997, 998), (Entries{{0, "secret"}}));
    EXPECT_EQ(script(kModuleA).installedCalls, 1);
    EXPECT_EQ(script(kModuleA).writerKindSeen, 11u) << "the model's writer is the PCL 5e writer";
    EXPECT_FALSE(isMapped("pdext-none.so"));
}

TEST_F(ExtensionInstall, AFifthExtensionAnswersNineAndChangesNoList) {
    // Four extensions fill the list. Copies of both lists are taken then, so the fifth attempt can
    // be checked against the whole contents and not just the number of entries. The installed
    // count stays at 4.
    for (const char* key : {"a", "b", "c", "d"})
        ASSERT_EQ(install(key, std::string("data ") + key), 0) << key;
    const std::unique_ptr<MPersistent> extensions(list(setting::extensionList)->deepCopy());
    const std::unique_ptr<MPersistent> data(list(setting::extensionDataList)->deepCopy());
    EXPECT_EQ(install("e", "data e"), 9);
    EXPECT_TRUE(list(setting::extensionList)->equalContents(extensions.get()));
    EXPECT_TRUE(list(setting::extensionDataList)->equalContents(data.get()));
    EXPECT_EQ(script(kModuleA).installedCalls, 4);
}

TEST_F(ExtensionInstall, RefusalsLeaveNothingListed) {
    ASSERT_EQ(install("taken"), 0);
    // One way to spoil an otherwise good description, and the status the driver must answer with.
    // The lambdas capture nothing, so they fit a plain function pointer.
    struct Case {
        const char* name;
        void (*change)(ExtensionScript&);
        WORD status;
    };
    // The base key is already listed, so the cases also fix the order of the checks: a missing
    // string answers 14 although the key would answer 13, and a refusal by the module itself comes
    // through with its own status.
    const Case cases[] = {
        {"listed key", [](ExtensionScript&) {}, 13},
        {"no string1", [](ExtensionScript& s) { s.description.string1[0] = 0; }, 14},
        {"no key", [](ExtensionScript& s) { s.description.key[0] = 0; }, 14},
        {"no string3", [](ExtensionScript& s) { s.description.string3[0] = 0; }, 14},
        {"no string4", [](ExtensionScript& s) { s.description.string4[0] = 0; }, 14},
        {"no string6", [](ExtensionScript& s) { s.description.string6[0] = 0; }, 14},
        {"no string7", [](ExtensionScript& s) { s.description.string7[0] = 0; }, 14},
        {"no job module with flag 8",
         [](ExtensionScript& s) {
             // The job module name is emptied together with setting the flag that calls for it.
             s.description.jobModule[0] = 0;
             s.description.flags = ExtensionDescription::kJobModule;
         },
         14},
        {"51 bytes of private data",
         [](ExtensionScript& s) {
             // A fresh key gets past the duplicate check, which would otherwise answer 13 before
             // the data length is looked at. 51 bytes is one more than the longest data accepted.
             std::strcpy(s.description.key, "new");
             s.hasPrivateData = true;
             s.privateData.assign(51, 'x');
         },
         15},
        {"describe refuses", [](ExtensionScript& s) { s.describeStatus = 42; }, 42},
        {"entry point refuses", [](ExtensionScript& s) { s.installEntryStatus = 3; }, 3},
        {"input devices absent",
         [](ExtensionScript& s) {
             // The key is fresh here too, so the refusal comes from the promised input devices and
             // not from the duplicate check.
             std::strcpy(s.description.key, "new");
             s.description.flags = ExtensionDescription::kInputDevices;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtensionScript& a = script(kModuleA);
        // Starting from a new script clears what the previous case changed, including the
        // installed count, which must still be 0 after the refusal.
        a = ExtensionScript();
        a.description = description("taken");
        c.change(a);
        const std::unique_ptr<MPersistent> before(list(setting::extensionList)->deepCopy());
        EXPECT_EQ(fPrinter.changeExtension(kModuleA, 0), c.status);
        EXPECT_TRUE(list(setting::extensionList)->equalContents(before.get()));
        // The extension installed at the start brought no private data, so the data list still
        // holds just its placeholder, and a refused case must not alter that.
        EXPECT_EQ(entries(997, 998), (Entries{{100, "-"}}));
        EXPECT_EQ(a.installedCalls, 0);
    }
    EXPECT_EQ(fPrinter.changeExtension("pdext-none.so", 0), 1) << "no module";
}

TEST_F(ExtensionInstall, PrivateDataOfFiftyBytesIsKeptAndNoTerminatorIsAdded) {
    // Zero bytes are the hard case: code that treated the data as a C string would keep nothing.
    // 50 is the longest length accepted.
    const std::string data(50, '\0');
    ExtensionScript& a = script(kModuleA);
    a.description = description("zeros");
    a.hasPrivateData = true;
    a.privateData = data;
    ASSERT_EQ(fPrinter.changeExtension(kModuleA, 0), 0);
    const auto* stored = static_cast<GStringAttribute*>(list(setting::extensionDataList)->findById(setting::extensionData));
    ASSERT_NE(stored, nullptr);
    // Built from pointer and length, because a plain C string conversion would stop at the first
    // zero.
    EXPECT_EQ(std::string(stored->value().data(), stored->value().length()), data);
}

TEST_F(ExtensionInstall, RemovingTheSecondOfThreeRenumbersTheThirdInBothLists) {
    ASSERT_EQ(install("a", "A"), 0);
    ASSERT_EQ(install("b", "B"), 0);
    ASSERT_EQ(install("c", "C"), 0);
    ExtensionScript& a = script(kModuleA);
    // Removal finds the extension by the key in the description, so the script has to name b
    // again; c was the last one installed.
    a.description = description("b");
    a.hasPrivateData = false;  // the data goes by index, offered or not
    EXPECT_EQ(fPrinter.changeExtension(kModuleA, 1), 0);
    // Before the removal a, b and c have 0, 1 and 2. Taking out b moves c down to 1, in step in
    // both lists, so an index still pairs a key with its data.
    EXPECT_EQ(entries(987, 989), (Entries{{0, "a"}, {1, "c"}}));
    EXPECT_EQ(entries(997, 998), (Entries{{0, "A"}, {1, "C"}}));
    EXPECT_EQ(a.removedCalls, 1);
    EXPECT_EQ(fPrinter.changeExtension(kModuleA, 1), 10) << "no longer listed";
    EXPECT_EQ(install("d", "D"), 0);
    // The next index equals the number of entries left, so d gets 2 and the numbering has no gaps.
    EXPECT_EQ(entries(987, 989), (Entries{{0, "a"}, {1, "c"}, {2, "d"}}));
}

TEST_F(ExtensionInstall, TraysAndBinsJoinThePrinterWithinTheExtensionRanges) {
    storeDeviceMaps();
    DeviceArray inputs;
    // One tray of three survives. Code 19 becomes tray id 47, code 20 would become 48 and is past
    // the range, and the third has no name, so it is dropped although its code is low.
    inputs.device("Deck").tray("Deck 1", 19, 7).tray("Deck 2", 20, 8).tray(nullptr, 3, 9);
    DeviceArray outputs;
    // Bins have the same upper edge one code apart: 29 is kept as bin id 70, and 30 is dropped.
    outputs.device("Sorter").bin("Sorter 1", 29, "BIN29").bin("Sorter 2", 30, "BIN30");
    ExtensionScript& a = script(kModuleA);
    a.description = description("deck", ExtensionDescription::kInputDevices | ExtensionDescription::kOutputDevices);
    a.hasInputDevices = a.hasOutputDevices = true;
    // The bytes carry spare room at the end, so the number of devices is passed separately and
    // does not follow from the array's size.
    a.inputArray = inputs.bytes();
    a.inputCount = inputs.count();
    a.outputArray = outputs.bytes();
    a.outputCount = outputs.count();
    ASSERT_EQ(fPrinter.changeExtension(kModuleA, 0), 0);

    const GPaperHandlingDevice* deck = deviceNamed(pool(), "Deck");
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->deviceType(), 0);
    EXPECT_EQ(itemIds(*deck), (std::vector<SHORT>{47}));
    const GPaperHandlingDevice* sorter = deviceNamed(pool(), "Sorter");
    ASSERT_NE(sorter, nullptr);
    EXPECT_EQ(itemIds(*sorter), (std::vector<SHORT>{70}));
    EXPECT_EQ(fPrinter.osTrayMap()->findByItemId(47)->code(), 303);
    EXPECT_EQ(fPrinter.osTrayMap()->findByItemId(48), nullptr);
    EXPECT_EQ(static_cast<GStringAttribute*>(fPrinter.documentSettings()->findById(setting::installableGroup)->findById(setting::inputAccessory))->value(),
              RWCString("Deck"));
    EXPECT_EQ(static_cast<GStringAttribute*>(fPrinter.documentSettings()->findById(setting::installableGroup)->findById(setting::outputAccessory))->value(),
              RWCString("Sorter"));

    // What is stored as named objects comes back into another instance of
    // the printer with the settings synchronisation.
    const auto pdlTrays = fFactory->restoreObject(&fPrinter, u"DEKPDLTrayMap", 0);
    ASSERT_NE(pdlTrays, nullptr);
    // These serve as search keys: findValue matches on the value, 47 or 48, and the stored
    // association then yields the 7 given to the first tray.
    const GValueAttribute tray47(47, 0), tray48(48, 0);
    auto* pdl = static_cast<MAssociationList*>(pdlTrays.get());
    ASSERT_NE(pdl->findValue(&tray47), nullptr);
    EXPECT_EQ(static_cast<GValueAttribute*>(pdl->findValue(&tray47))->value(), 7);
    EXPECT_EQ(pdl->findValue(&tray48), nullptr);
    const auto pjlBins = fFactory->restoreObject(&fPrinter, u"DEKPJLBinMap", 0);
    ASSERT_NE(pjlBins, nullptr);
    // The bin map is keyed differently from the bin ids: code 29 is stored under 59, while its bin
    // id is 70. Key 60 would belong to the dropped code 30.
    const GValueAttribute key59(59, 0), key60(60, 0);
    auto* pjl = static_cast<MAssociationList*>(pjlBins.get());
    ASSERT_NE(pjl->findValue(&key59), nullptr);
    EXPECT_EQ(static_cast<GSelectionString*>(pjl->findValue(&key59))->string(), RWCString("BIN29"));
    EXPECT_EQ(pjl->findValue(&key60), nullptr);

    // The second instance gets a fresh settings root and tray map, and just the document settings
    // are copied. Its pool and tray map can therefore show the deck only if synchronising brings
    // in the stored objects.
    TestPrinterInstance other;
    other.setPrinterName(u"Office Laser");
    other.setSettingsRoot(buildSettingsRoot());
    other.setOSTrayMap(buildTrayMap());
    other.setDocumentSettings(fPrinter.documentSettings()->deepCopy());
    ASSERT_EQ(other.synchronizeSettings(nullptr), 1);
    const MPersistent* otherPool = other.configuration()->findById(setting::paperHandlingGroup)->findById(setting::paperHandlingPool);
    EXPECT_NE(deviceNamed(otherPool, "Deck"), nullptr);
    EXPECT_NE(deviceNamed(otherPool, "Sorter"), nullptr);
    EXPECT_NE(other.osTrayMap()->findByItemId(47), nullptr);

    // Removal takes it all out again.
    ASSERT_EQ(fPrinter.changeExtension(kModuleA, 1), 0);
    // Checks the stored pool and not the one in memory, since another instance would pick up the
    // stored one. The local name hides the pool() helper from here on.
    const auto pool = fFactory->restoreObject(&fPrinter, u"ZEZBinPool", 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(deviceNamed(pool.get(), "Deck"), nullptr);
    EXPECT_EQ(deviceNamed(pool.get(), "Sorter"), nullptr);
    const auto osTrays = fFactory->restoreObject(&fPrinter, u"DEKOSTrayMap", 0);
    ASSERT_NE(osTrays, nullptr);
    EXPECT_EQ(static_cast<GResourceMappingList*>(osTrays.get())->findByItemId(47), nullptr);
    EXPECT_EQ(static_cast<GStringAttribute*>(fPrinter.documentSettings()->findById(setting::installableGroup)->findById(setting::inputAccessory))->value(),
              RWCString(""));
}

TEST_F(ExtensionInstall, AMissingMapFailsTheInstallationWhichThenLeavesNothingBehind) {
    DeviceArray inputs;
    inputs.device("Deck").tray("Deck 1", 0, 1);
    ExtensionScript& a = script(kModuleA);
    a.description = description("deck", ExtensionDescription::kInputDevices);
    a.hasInputDevices = true;
    a.inputArray = inputs.bytes();
    a.inputCount = inputs.count();
    // The device maps have not been stored yet, so the installation fails part way, after the deck
    // was added to the pool. The answer is 7, and the list must still show its placeholder.
    EXPECT_EQ(fPrinter.changeExtension(kModuleA, 0), 7) << "no PDL tray map";
    EXPECT_EQ(entries(987, 989), (Entries{{100, "-"}}));
    // A pool is found in storage even after the failure, so its contents are checked for the deck
    // as well as the lists.
    const auto stored = fFactory->restoreObject(&fPrinter, u"ZEZBinPool", 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(deviceNamed(stored.get(), "Deck"), nullptr) << "the devices added are taken out again";
    storeDeviceMaps();
    // The key was not left listed by the failed attempt; otherwise this call would answer 13. With
    // the maps stored, the extension takes index 0.
    EXPECT_EQ(fPrinter.changeExtension(kModuleA, 0), 0) << "a retry does not meet its own key";
    EXPECT_EQ(entries(987, 989), (Entries{{0, "deck"}}));
}

TEST_F(ExtensionInstall, ADescriptionWithoutTerminatorsIsReadWithinItsFields) {
    ExtensionScript& a = script(kModuleA);
    // Fills the whole struct, so no string field has a terminator. A read that ran past its field
    // would go on into the neighbour and give a longer run of the same letter.
    std::memset(&a.description, 'k', sizeof a.description);
    // The fill would leave the flags non-zero as well and ask for parts this script does not
    // offer, so they are cleared again.
    a.description.flags = 0;
    ASSERT_EQ(fPrinter.changeExtension(kModuleA, 0), 0);
    // Each text ends exactly at its field's size: 40 for the key, 60 and 30 for the other two.
    EXPECT_EQ(entries(987, 989), (Entries{{0, std::string(40, 'k')}}));
    EXPECT_EQ(entries(987, 994), (Entries{{0, std::string(60, 'k')}}));
    EXPECT_EQ(entries(987, 992), (Entries{{0, std::string(30, 'k')}}));
}
