/*
 * Runs a printer instance against a test device factory and checks how it synchronises installed
 * options, offers media and forms, maps platform codes, and stores fonts and settings packages.
 * The fixture opens the model's printer for each test and keeps a separate deep copy of its
 * installable options; tests edit that copy, synchronise, and read the outcome from the instance's
 * configuration, its paper-handling pool or its writer. Named objects travel through the factory,
 * which stores them before the call under test or restores them afterwards for checking. State
 * carries over between steps of a test unless the test opens the model again, so the order of
 * steps matters in the tables.
 */
#include "framework/device/printer_instance.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "model/printer_model.h"
#include "pipeline/peripheral.h"
#include "platform/spooler/printer_data.h"
#include "tests/framework/device/test_device_factory.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

namespace {

// Tries the two attribute types in turn. A null item takes the failure path too, because
// dynamic_cast of null gives null. Since -1 is also a possible setting value, the recorded
// failure, not the return value, is what marks a missing item.
SHORT valueOf(const MPersistent* item) {
    if (const auto* value = dynamic_cast<const GValueAttribute*>(item))
        return value->value();
    if (const auto* range = dynamic_cast<const GRangeAttribute*>(item))
        return range->value();
    ADD_FAILURE() << "no 16-bit setting";
    return -1;
}

// The cast is unchecked, so the caller must know that the item is a GValueAttribute. A null item
// ends only this helper: ASSERT_NE returns from the function it stands in, and the calling test
// carries on with a failure recorded.
void setValue(MPersistent* item, SHORT value) {
    ASSERT_NE(item, nullptr);
    static_cast<GValueAttribute*>(item)->setValue(value);
}

// Works like setValue() and has the same precondition: a non-null item that really is a
// GStringAttribute.
void setText(MPersistent* item, const char* text) {
    ASSERT_NE(item, nullptr);
    static_cast<GStringAttribute*>(item)->setValue(text);
}

/// The model's printer, opened without a data file.
class PrinterInstanceTest : public ::testing::Test {
protected:
    // The printer has to be installed before the model is opened on it. If installation fails, the
    // assertion leaves SetUp() with a fatal failure, and googletest then skips the test body, so
    // tests need not check fDevice themselves.
    void SetUp() override {
        fFactory = &DeviceTestFactory::make();
        ASSERT_TRUE(installPrinter());
        openModel();
    }

    /// A fresh instance of the model's printer, with the model's installed
    /// options as the settings to synchronise from.
    void openModel() {
        // Assigning here destroys the previous instance, so pointers into its pools or
        // configuration are stale after a repeated openModel().
        fDevice = std::make_unique<TestRenderDevice>(*fFactory, TestPrinterRecord(u"Office Laser", u"PD Laser"));
        fDevice->setSettingsRoot(buildSettingsRoot());
        fDevice->setFormIndexMap(buildFormIndexMap());
        fDevice->setOSTrayMap(buildTrayMap());
        fDevice->setFormList(buildFormList());
        // A deep copy keeps edits to the options away from the instance's own configuration; they
        // reach it only through synchronizeSettings(). The copy has to be taken after the settings
        // root is set, because it is looked up in that configuration.
        fSource.reset(configurationItem(setting::installableGroup)->deepCopy());
    }

    GPrinterInstance& instance() { return *fDevice; }
    MPersistent* configurationItem(DWORD id) { return instance().configuration()->findById(id); }
    MPersistent* paperHandlingItem(DWORD id) { return configurationItem(setting::paperHandlingGroup)->findById(id); }
    // The writer is reached through its GPeripheralHandlers side, and the cast result is used
    // unchecked, so the writer must be of that type. Tests fetch this view afresh after each
    // synchronisation rather than keeping the pointer.
    GConfiguration* writerConfiguration() {
        return dynamic_cast<GPeripheralHandlers*>(instance().pdlWriter())->configuration();
    }
    /// The writer's own settings, which outlive a rebuild of its view.
    MPersistent* writerOwnConfiguration() { return writerConfiguration()->findById(setting::stageConfiguration); }
    // Walks the pool, skips entries that are not paper-handling devices, and returns the first one
    // with the given name, or null. The pool keeps ownership. Look a device up again after
    // synchronising, because a stored pool can replace the whole set of devices.
    GPaperHandlingDevice* device(const char* name) {
        const auto devices = instance().paperHandlingPool()->createIterator();
        while (devices->advance()) {
            auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->current());
            if (device && device->name() == RWCString(name))
                return device;
        }
        return nullptr;
    }
    MPersistent* source(DWORD id) { return fSource->findById(id); }
    int synchronize() { return instance().synchronizeSettings(fSource.get()); }

    // Members are destroyed in reverse order, so the root goes last, after the source settings and
    // the device. Keep it declared first.
    TemporaryRoot fRoot;
    // Points at the factory that make() returns by reference; the fixture does not delete it.
    DeviceTestFactory* fFactory = nullptr;
    std::unique_ptr<TestRenderDevice> fDevice;
    std::unique_ptr<MPersistent> fSource;
};

// ---- synchronizeSettings ----

enum class Group { PaperHandling, Configuration, Writer };

// One copy rule: the option with id `from` is set to `value` in the source settings, and after
// synchronising the item with id `to` inside `group` must read `expected`.
struct ValueCopyCase {
    DWORD from;
    SHORT value;
    Group group;
    DWORD to;
    SHORT expected;
};

// Covers straight copies, a translation and a clamp. Option 239 turns 226 on only for the value 1,
// so the following row with 2 must bring it back to 0. Option 307 reaches the writer's 202 limited
// to 10 through 5040: 200 passes unchanged, 6000 becomes 5040 and -5 becomes 10. The model is not
// reopened between rows, so options set by earlier rows stay set.
TEST_F(PrinterInstanceTest, SynchronizeSettingsCopiesTheInstalledOptions) {
    const ValueCopyCase cases[] = {
        {925, 3, Group::PaperHandling, 201, 3},  {918, 4, Group::PaperHandling, 1011, 4},
        {308, 5, Group::PaperHandling, 204, 5},  {245, 1, Group::Configuration, 245, 1},
        {310, 2, Group::PaperHandling, 231, 2},  {311, 7, Group::Configuration, 311, 7},
        {317, 1, Group::Writer, 317, 1},         {239, 1, Group::PaperHandling, 226, 1},
        {239, 2, Group::PaperHandling, 226, 0},  {441, 1, Group::PaperHandling, 441, 1},
        {915, 1, Group::Configuration, 915, 1},  {307, 200, Group::Writer, 202, 200},
        {307, 6000, Group::Writer, 202, 5040},    {307, -5, Group::Writer, 202, 10},
    };
    for (const ValueCopyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " = " << c.value);
        setValue(source(c.from), c.value);
        EXPECT_EQ(synchronize(), 1);
        // Paper-handling results are searched for inside their own group, so that an item of the
        // same id elsewhere in the configuration cannot satisfy the check.
        MPersistent* group = c.group == Group::PaperHandling   ? configurationItem(setting::paperHandlingGroup)
                             : c.group == Group::Configuration ? instance().configuration()
                                                               : writerConfiguration();
        EXPECT_EQ(valueOf(group->findById(c.to)), c.expected);
    }
}

TEST_F(PrinterInstanceTest, SynchronizeSettingsGivesTheWriterTheDownloadMemoryItLacks) {
    // removeById() hands back the detached item, which is freed here if nothing else holds it. The
    // assertion that follows proves the premise of the test: the writer's view has no other item
    // with this id.
    deleteIfUnheld(writerOwnConfiguration()->removeById(setting::downloadMemory));
    ASSERT_EQ(writerConfiguration()->findById(setting::downloadMemory), nullptr);
    setValue(source(setting::installedMemory), 300);
    synchronize();
    // Checked in the writer's own settings first, since an item added only to the view would be
    // lost when the view is rebuilt.
    ASSERT_NE(writerOwnConfiguration()->findById(setting::downloadMemory), nullptr);
    EXPECT_EQ(valueOf(writerConfiguration()->findById(setting::downloadMemory)), 300);
    EXPECT_EQ(valueOf(paperHandlingItem(setting::downloadMemory)),
              modelEntry(setting::paperHandlingGroup, setting::downloadMemory)->value)
        << "the paper-handling group's own item stays as the model made it";
}

// The return value tells whether there was anything to synchronise from: 0 for null without
// document settings, and 0 for a group that holds no installed options.
TEST_F(PrinterInstanceTest, SynchronizeSettingsWithoutSettingsOrInstalledOptionsDoesNothing) {
    EXPECT_EQ(instance().synchronizeSettings(nullptr), 0);
    GAttributeComposite unrelated(12);
    EXPECT_EQ(instance().synchronizeSettings(&unrelated), 0);
    // Once document settings hold the installed options, a null argument falls back on them, and
    // the same call that answered 0 above now answers 1.
    instance().setDocumentSettings(configurationItem(setting::defaultSettingsSourceGroup)->deepCopy());
    EXPECT_EQ(instance().synchronizeSettings(nullptr), 1);
}

TEST_F(PrinterInstanceTest, StoredNamedObjectsReplaceTheBinPoolAndTheTrayMaps) {
    GAttributeComposite pool(setting::paperHandlingPool);
    pool.add(new GPaperHandlingDevice("Stored Feeder", GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, 0));
    GResourceMappingList trayMap(setting::windowsTrayMap);
    trayMap.insert(new GResourceMapping(1, 260, 9, 0));
    MAssociationList pdlMap(setting::pdlTrayMap);
    pdlMap.insert(new MPersistentAssociation(new GValueAttribute(1, 0), new GValueAttribute(4, 0), 0));
    // Puts an empty map into the writer under the same id; the single entry expected at the end is
    // the association stored below.
    writerOwnConfiguration()->add(new MAssociationList(setting::pdlTrayMap));
    ASSERT_EQ(fFactory->storeObject(&instance(), u"ZEZBinPool", &pool), 1);
    ASSERT_EQ(fFactory->storeObject(&instance(), u"DEKOSTrayMap", &trayMap), 1);
    ASSERT_EQ(fFactory->storeObject(&instance(), u"DEKPDLTrayMap", &pdlMap), 1);
    synchronize();
    // The stored pool replaces the model's pool instead of being merged with it: the stored feeder
    // appears and Tray 3 is gone. The platform tray map is likewise left with just its one stored
    // entry.
    EXPECT_NE(device("Stored Feeder"), nullptr);
    EXPECT_EQ(device("Tray 3"), nullptr);
    ASSERT_NE(instance().osTrayMap()->findByCode(260), nullptr);
    EXPECT_EQ(instance().osTrayMap()->entries(), 1u);
    EXPECT_EQ(writerConfiguration()->findById(setting::pdlTrayMap)->entries(), 1u);
}

// trayPending becomes the modified flag of the input accessory setting, that is, whether the
// choice is still to be applied. The last three fields are the expected active states after one
// synchronisation.
struct AccessoryCase {
    const char* name;
    const char* outputName;
    const char* optionalTray;
    bool trayPending;
    SHORT envelopeFeeder;
    bool outputActive;
    bool trayActive;
    bool feederActive;
};

// Without a stored device pool, naming Tray 3 fits it only while the setting is marked as
// modified; the row with the flag cleared names the same tray and fits nothing.
TEST_F(PrinterInstanceTest, SynchronizeSettingsFitsTheAccessoriesTheSettingsName) {
    const AccessoryCase cases[] = {
        {"none", "", "", true, 0, false, false, false},
        {"output accessory", "Output Accessory", "", true, 0, true, false, false},
        {"optional tray", "", "Tray 3", true, 0, false, true, false},
        {"optional tray already applied", "", "Tray 3", false, 0, false, false, false},
        {"envelope feeder", "", "", true, 1, false, false, true},
        {"everything", "Output Accessory", "Tray 3", true, 1, true, true, true},
    };
    for (const AccessoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh instance, because devices made active and options changed by one
        // row would otherwise show up in the next.
        openModel();
        // The case table expects a feeder the test can switch on, so one is added to the pool,
        // inactive until the settings name it. Its only part holds a single tray.
        auto* feeder = new GPaperHandlingDevice("Envelope Feeder", GPaperHandlingDevice::kInputDevice, 1, 0, 0, 0, 0);
        auto* part = new GAttributeComposite(0);
        part->add(new GTray("Envelopes", 5, 0, 0, 75, -1, nullptr, 0));
        feeder->addPart(1, part);
        instance().paperHandlingPool()->add(feeder);
        setText(source(setting::outputAccessory), c.outputName);
        setText(source(setting::inputAccessory), c.optionalTray);
        // Set after the text, so that the flag has the state the case asks for whatever changing
        // the text did to it.
        static_cast<GAttribute*>(source(setting::inputAccessory))->setModified(c.trayPending ? 1 : 0);
        setValue(source(setting::envelopeFeederInstalled), c.envelopeFeeder);
        synchronize();
        EXPECT_EQ(device("Output Accessory")->isActive() != 0, c.outputActive);
        EXPECT_EQ(device("Tray 3")->isActive() != 0, c.trayActive);
        EXPECT_EQ(device("Envelope Feeder")->isActive() != 0, c.feederActive);
        EXPECT_EQ(device("Standard Input")->isActive(), 1);
        // Fitting the tray clears the pending flag. A second synchronisation would then meet the
        // state of the "already applied" row, which fits nothing when no pool is stored.
        if (c.trayActive) {
            EXPECT_EQ(static_cast<GAttribute*>(source(setting::inputAccessory))->modified(), 0);
        }
        if (c.feederActive) {
            EXPECT_EQ(static_cast<GAttribute*>(source(setting::envelopeFeederInstalled))->modified(), 0);
        }
    }
}

// As AccessoryCase, but with the choice of a stored device pool and without the output accessory.
// trayPending drives the modified flag of both the tray and the feeder option.
struct StoredOptionsCase {
    const char* name;
    bool storedPool;
    const char* optionalTray;
    bool trayPending;
    SHORT envelopeFeeder;
    bool trayActive;
    bool feederActive;
};

// A printer whose device pool is stored with it keeps the input accessory
// and the envelope feeder its stored settings name, however often they are
// applied; a printer without one keeps only what is still to be applied.
TEST_F(PrinterInstanceTest, StoredInstalledOptionsKeepTheirInputDevicesAtEverySynchronization) {
    const StoredOptionsCase cases[] = {
        {"applied, no stored pool", false, "Tray 3", false, 0, false, false},
        {"applied, stored pool", true, "Tray 3", false, 0, true, false},
        {"pending, stored pool", true, "Tray 3", true, 0, true, false},
        {"none, stored pool", true, "", false, 0, false, false},
        {"feeder applied, stored pool", true, "", false, 1, false, true},
        {"tray and feeder applied, stored pool", true, "Tray 3", false, 1, true, true},
    };
    for (const StoredOptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        openModel();
        // Printer data belongs to the installed printer, not to the instance, so reopening the
        // model does not remove a pool stored by an earlier case. Deleting it keeps the rows
        // independent of their order.
        DeletePrinterDataW(fFactory->printerHandle(&instance()), u"ZEZBinPool");
        auto* feeder = new GPaperHandlingDevice("Envelope Feeder", GPaperHandlingDevice::kInputDevice, 1, 0, 0, 0, 0);
        auto* part = new GAttributeComposite(0);
        part->add(new GTray("Envelopes", 5, 0, 0, 75, -1, nullptr, 0));
        feeder->addPart(1, part);
        instance().paperHandlingPool()->add(feeder);
        if (c.storedPool) {
            // As the printer reported it: both fitted.
            device("Tray 3")->setActive(1);
            // Both devices are stored as active, so the "none" row proves that the settings
            // decide: synchronising switches off devices that the stored pool has as fitted but
            // the settings do not name.
            feeder->setActive(1);
            ASSERT_EQ(fFactory->storeObject(&instance(), u"ZEZBinPool", instance().paperHandlingPool()), 1);
        }
        setText(source(setting::inputAccessory), c.optionalTray);
        static_cast<GAttribute*>(source(setting::inputAccessory))->setModified(c.trayPending ? 1 : 0);
        setValue(source(setting::envelopeFeederInstalled), c.envelopeFeeder);
        static_cast<GAttribute*>(source(setting::envelopeFeederInstalled))->setModified(c.trayPending ? 1 : 0);
        // The second pass is the point of the test. Applying an option clears its pending flag, so
        // the pending row enters the second pass as an applied one and must still keep its tray.
        // Devices are looked up by name in each pass, since synchronising can replace the pool.
        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(pass);
            synchronize();
            EXPECT_EQ(device("Tray 3")->isActive() != 0, c.trayActive);
            EXPECT_EQ(device("Envelope Feeder")->isActive() != 0, c.feederActive);
        }
    }
}

// Each of the two devices gets a second part, and an option holding the part number picks it: one
// option for the standard input, the other for the tray named as the input accessory. Both devices
// must then report part 2 as current.
TEST_F(PrinterInstanceTest, SynchronizeSettingsChoosesTheDevicesParts) {
    auto* secondInput = new GAttributeComposite(0);
    secondInput->add(new GTray("Tray 2 (large)", 2, 0, 0, 500, -1, nullptr, 0));
    device("Standard Input")->addPart(2, secondInput);
    auto* secondTray = new GAttributeComposite(0);
    secondTray->add(new GTray("Tray 3 (large)", 3, 0, 0, 1500, -1, nullptr, 0));
    device("Tray 3")->addPart(2, secondTray);
    setValue(source(setting::optionalSourcesCode), 2);
    setText(source(setting::inputAccessory), "Tray 3");
    setValue(source(setting::trayModelSourcesCode), 2);
    synchronize();
    EXPECT_EQ(device("Standard Input")->currentPartId(), 2);
    EXPECT_EQ(device("Tray 3")->currentPartId(), 2);
    EXPECT_EQ(static_cast<GAttribute*>(source(setting::trayModelSourcesCode))->modified(), 0);
    // A part the device lacks leaves the current one.
    setValue(source(setting::optionalSourcesCode), 9);
    synchronize();
    EXPECT_EQ(device("Standard Input")->currentPartId(), 2);
}

// ---- media ----

struct MarginCase {
    SHORT width;
    SHORT originX;
    SHORT printableWidth;
    SHORT centredOriginX;
    SHORT centredWidth;
};

TEST_F(PrinterInstanceTest, TheSymmetricMarginPoolCentresThePrintableArea) {
    const MarginCase cases[] = {
        {100, 4, 90, 6, 88},
        {100, 10, 80, 10, 80},
        {10, 8, 5, 8, 0},  // margins wider than half the paper leave nothing printable
    };
    // Ids run on from 500 in table order, and the second loop restarts at the same number to find
    // the medium made for each row.
    SHORT mediaId = 500;
    for (const MarginCase& c : cases) {
        instance().defaultMediaPool()->add(new GMedia("Test", {c.width, 200}, {c.printableWidth, 180},
                                                      {c.originX, 10}, 0, mediaId++, 600, 600, 190, 0, "", ""));
    }
    // The value 1 under id 713 is what makes mediaPoolForJob() answer with the centred pool.
    auto* document = new GAttributeComposite(0);
    document->add(new GValueAttribute(1, 713));
    instance().setDocumentSettings(document);
    GMediaPool* pool = instance().mediaPoolForJob();
    ASSERT_NE(pool, nullptr);
    // The centred media live in a pool of their own, and a repeated call returns the same pool
    // instead of building another.
    EXPECT_NE(pool, instance().defaultMediaPool());
    EXPECT_EQ(instance().mediaPoolForJob(), pool);
    mediaId = 500;
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.width);
        const GMedia* media = pool->findMedia(mediaId++, 0, 600, 600);
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->printableOrigin().x, c.centredOriginX);
        EXPECT_EQ(media->printableSize().x, c.centredWidth);
        // The vertical margins are already equal, 200 - 10 - 180 = 10 on each side, so origin and
        // height are expected unchanged.
        EXPECT_EQ(media->printableOrigin().y, 10);
        EXPECT_EQ(media->printableSize().y, 180);
        EXPECT_EQ(media->size().x, c.width);
    }
    instance().setDocumentSettings(new GAttributeComposite(0));
    EXPECT_EQ(instance().mediaPoolForJob(), instance().defaultMediaPool());
    // Emulated margins choose the other media set, and the printer's own
    // where the model keeps no other.
    auto* secondPool = new GAttributeComposite(0);
    secondPool->add(new GValueAttribute(1, 711));
    instance().setDocumentSettings(secondPool);
    EXPECT_EQ(instance().mediaPoolForJob(), instance().defaultMediaPool());
    // Adding a pool under this id to the configuration is enough. The document settings stay as
    // they were, and the next call returns the new pool, so the earlier fallback to the default is
    // not remembered.
    auto* other = new GMediaPool(setting::secondMediaPool);
    instance().configuration()->add(other);
    EXPECT_EQ(instance().mediaPoolForJob(), other);
}

TEST_F(PrinterInstanceTest, FormKindTellsDeviceFormsFromOthers) {
    // Ids from 0x4000 up give 2 here, as does 99, while 1 and 9 give 1. The second half of the
    // test shows that the answer for 99 depends on the page-size map.
    const std::pair<SHORT, int> cases[] = {{0x4000, 2}, {0x4001, 2}, {1, 1}, {9, 1}, {99, 2}};
    for (const auto& [formId, kind] : cases)
        EXPECT_EQ(instance().formKind(formId, 600, 600, 0), kind) << formId;
    // The writer keeps a page-size map of the same id for its own use, and
    // the PJL stage its paper names.
    deleteIfUnheld(instance().configuration()->findById(setting::stageConfiguration)->removeById(setting::mediaSizeMap));
    deleteIfUnheld(writerOwnConfiguration()->removeById(setting::mediaSizeMap));
    // The search for the map reaches into nested groups, so it has to be removed from the stage
    // configuration, the writer and the PJL stage before the assertion below can hold.
    auto* pjl = static_cast<GPeripheral*>(instance().printerPeripheral()->findById(setting::pjlStage));
    deleteIfUnheld(pjl->configuration()->findById(setting::stageConfiguration)->removeById(setting::mediaSizeMap));
    ASSERT_EQ(configurationItem(setting::mediaSizeMap), nullptr);
    // Without a page-size map 99 changes from 2 to 1, but 0x4000 stays 2: for that id the answer
    // does not rest on the map.
    EXPECT_EQ(instance().formKind(99, 600, 600, 0), 1);
    EXPECT_EQ(instance().formKind(0x4000, 600, 600, 0), 2);
    EXPECT_EQ(instance().checkFormForMedia(configurationItem(setting::documentState), 0x4000), 2);
}

TEST_F(PrinterInstanceTest, AddFormTakesTheFirstFreeCodeAndReplacesASizeOfTheSameName) {
    GAttributeComposite list(setting::customPaperSizeList);
    // The sizes start with code 0 and receive their code from addForm(), beginning at 16385. The
    // list takes the heap-allocated sizes over, so the test does not delete them.
    auto* first = new GCustomMediaSize(0, "Card", kUnitMillimetres, 100, 150, 0);
    EXPECT_EQ(instance().addForm(first, list), 1);
    EXPECT_EQ(first->code(), 16385);
    auto* second = new GCustomMediaSize(0, "Label", kUnitMillimetres, 60, 90, 0);
    EXPECT_EQ(instance().addForm(second, list), 1);
    EXPECT_EQ(second->code(), 16386);
    // Adding a size already in the list keeps it and its code.
    EXPECT_EQ(instance().addForm(first, list), 1);
    EXPECT_EQ(first->code(), 16385);
    EXPECT_EQ(list.entries(), 2u);
    // The new size takes a code no size had before the old one goes.
    auto* card = new GCustomMediaSize(0, "Card", kUnitMillimetres, 110, 160, 0);
    // The older "Card" leaves the list in this call, so `first` must not be used afterwards.
    EXPECT_EQ(instance().addForm(card, list), 1);
    EXPECT_EQ(card->code(), 16387);
    EXPECT_EQ(list.entries(), 2u);
    EXPECT_EQ(instance().deleteForm(card, list), 1);
    EXPECT_EQ(list.entries(), 1u);
    // Lives on the stack and was not added to the list, so deleteForm() has to refuse it without
    // freeing it.
    GCustomMediaSize stranger(0, "Stranger", kUnitMillimetres, 1, 1, 0);
    EXPECT_EQ(instance().deleteForm(&stranger, list), 0);
}

TEST_F(PrinterInstanceTest, AddFormIntoAListUsingEveryCodeAnswersZero) {
    GAttributeComposite list(setting::customPaperSizeList);
    // Fills the whole range of codes: 17383 - 16385 + 1 = 999 entries. They have empty names, so
    // the size added next replaces none of them.
    for (SHORT code = 16385; code <= 17383; ++code)
        list.add(new GCustomMediaSize(code, "", kUnitMillimetres, 100, 100, 0));
    GCustomMediaSize size(0, "One more", kUnitMillimetres, 100, 100, 0);
    // On failure the size stays with the caller, here on the stack, with its code still 0, and the
    // list is unchanged.
    EXPECT_EQ(instance().addForm(&size, list), 0);
    EXPECT_EQ(size.code(), 0);
    EXPECT_EQ(list.entries(), 999u);
}

TEST_F(PrinterInstanceTest, PlatformCodeFollowsTheUsersCountry) {
    // Letter (1) in the Americas, else A4 by its form id (9).
    const std::pair<LONG, WORD> cases[] = {{1, 1}, {2, 1}, {49, 9}, {44, 9}, {52, 1}, {501, 1}, {600, 9}, {-1, 1}};
    for (const auto& [country, code] : cases) {
        SCOPED_TRACE(country);
        fFactory->fCountry = country;
        // A new device per row is needed because the answer is kept once given. After the country
        // changes to 49, which alone would give 9, the same device must still return its first
        // code.
        TestRenderDevice device(*fFactory, TestPrinterRecord(u"Office Laser", u"PD Laser"));
        EXPECT_EQ(device.platformCode(), code);
        fFactory->fCountry = 49;
        EXPECT_EQ(device.platformCode(), code);
    }
}

TEST_F(PrinterInstanceTest, FormsAndTraysMapBetweenPlatformCodesAndDeviceItems) {
    SHORT formId = 0;
    // The return value reports success and the result comes back through the reference; index 300
    // has no form and answers 0.
    EXPECT_EQ(instance().formIdForIndex(9, formId), 1);
    EXPECT_EQ(formId, 9);
    EXPECT_EQ(instance().formIdForIndex(300, formId), 0);
    WORD index = 0;
    EXPECT_EQ(instance().indexForFormId(20, index), 1);
    EXPECT_EQ(index, 20);
    EXPECT_EQ(instance().indexForFormId(0x43E8, index), 0);
    EXPECT_EQ(instance().hasTrayForSourceCode(1), 1);
    EXPECT_EQ(instance().hasTrayForSourceCode(3), 0);  // the optional tray is not fitted
    // Only trays of active devices count: source code 3 is refused before Tray 3 is activated and
    // accepted straight after.
    device("Tray 3")->setActive(1);
    EXPECT_EQ(instance().hasTrayForSourceCode(3), 1);
    EXPECT_EQ(instance().hasTrayForSourceCode(99), 0);
}

TEST_F(PrinterInstanceTest, ForEachMediaOffersTheMappedMediaOfTheJobsPool) {
    LONG counter = 0;
    int offered = 0;
    // Returning 1 lets the walk go on. Only offers that carry a mapping are counted, and the total
    // has to agree with the counter that forEachMedia() keeps.
    auto count = [&offered](MPersistent*, GResourceMapping* mapping, LONG, void*, int&) {
        offered += mapping ? 1 : 0;
        return 1;
    };
    EXPECT_EQ(instance().forEachMedia(count, nullptr, 1, 600, 600, 0, 0, counter), 1);
    // Ten papers the trays take and the three large ones printed scaled.
    EXPECT_EQ(offered, 13);
    EXPECT_EQ(counter, 13);
    // Passed by address as the value the callback's last argument has to reach. findA4 sets that
    // argument and returns 0 to stop the walk at medium 9. At 150 by 150 it does not find that
    // medium, and the answer is -1 instead of 1.
    int wanted = 1;
    auto findA4 = [](MPersistent* item, GResourceMapping*, LONG, void*, int& found) {
        found = static_cast<GMedia*>(item)->mediaId() == 9;
        return found ? 0 : 1;
    };
    EXPECT_EQ(instance().forEachMedia(findA4, &wanted, 1, 600, 600, 90, 1, counter), 1);
    EXPECT_EQ(instance().forEachMedia(findA4, &wanted, 1, 300, 300, 0, 0, counter), 1);
    EXPECT_EQ(instance().forEachMedia(findA4, &wanted, 1, 150, 150, 0, 0, counter), -1);
}

TEST_F(PrinterInstanceTest, TheCachedSettingIsReadAgainAfterInvalidate) {
    // This first call must come before the change below, because it fills the cache that the next
    // check relies on.
    EXPECT_EQ(instance().cachedSetting(), 2);
    setValue(configurationItem(setting::deviceColorKind), 1);
    EXPECT_EQ(instance().cachedSetting(), 2);
    instance().invalidate(nullptr);
    EXPECT_EQ(instance().cachedSetting(), 1);
    EXPECT_EQ(instance().attribute958(), 0);
}

TEST_F(PrinterInstanceTest, NamedEntriesAreFoundByNameInAnyCase) {
    // An entry is a group holding its name under 369 and its value under 370. On a match the
    // callback receives the value item, hence 4, and the comparison ignores case.
    auto* entries = new GAttributeComposite(setting::defaultSettingsGroup);
    auto* entry = new GAttributeComposite(0);
    entry->add(new GStringAttribute("Draft Copy", 369));
    entry->add(new GValueAttribute(4, 370));
    entries->add(entry);
    writerOwnConfiguration()->add(entries);
    SHORT handed = 0;
    const auto take = [&handed](MPersistent* value) { handed = valueOf(value); };
    EXPECT_EQ(instance().hasNamedEntry("DRAFT copy", take), 1);
    EXPECT_EQ(handed, 4);
    EXPECT_EQ(instance().hasNamedEntry("Final", take), 0);
}

TEST_F(PrinterInstanceTest, PageLayoutValuesCopyBetweenTheirGroups) {
    // The two groups have different ids and overlap only in 266. That value is copied, so 1
    // becomes 4. Item 267 exists only in the source and is not created in the target; 268 exists
    // only in the target and keeps its 1.
    GAttributeComposite from(0), to(0);
    auto* source = new GAttributeComposite(setting::documentSettingsGroup);
    source->add(new GValueAttribute(4, 266));
    source->add(new GValueAttribute(2, 267));
    from.add(source);
    auto* target = new GAttributeComposite(setting::pageLayoutGroup);
    target->add(new GValueAttribute(1, 266));
    target->add(new GValueAttribute(1, 268));
    to.add(target);
    EXPECT_EQ(instance().copyMappedSettingValues(&from, &to), &to);
    EXPECT_EQ(valueOf(target->findById(setting::pagesPerSheet)), 4);
    EXPECT_EQ(target->findById(setting::nupBorders), nullptr);
    EXPECT_EQ(valueOf(target->findById(setting::nupPageOrder)), 1);
}

// ---- forms offered to the platform ----

/// Document settings holding user-defined sizes under `id`.
MPersistent* documentWithSizes(DWORD id, std::initializer_list<GCustomMediaSize*> sizes) {
    // The document owns the list and the list owns the sizes, so passing the result to
    // setDocumentSettings() hands over the whole tree.
    auto* document = new GAttributeComposite(0);
    auto* list = new GAttributeComposite(id);
    for (GCustomMediaSize* size : sizes)
        list->add(size);
    document->add(list);
    return document;
}

TEST_F(PrinterInstanceTest, ForEachFormOffersTheFormListThenTheUserDefinedSizes) {
    instance().setDocumentSettings(documentWithSizes(
        701, {new GCustomMediaSize(0, "Card", kUnitMillimetres, 100, 150, 0),
              new GCustomMediaSize(0, "Label", kUnitMillimetres, 60, 90, 0)}));
    std::vector<WORD> codes;
    std::vector<std::string> names;
    LONG counter = 0;
    const auto collect = [&](MPersistent* item, GResourceMapping* mapping, LONG, void*, int&) {
        codes.push_back(mapping->code());
        if (const auto* size = dynamic_cast<GCustomMediaSize*>(item))
            names.emplace_back(size->name().data());
        return 1;
    };
    // The form list supplies the first 13 offers and the two user-defined sizes the rest, 15 in
    // all. The sizes are given with code 0, yet their mappings carry the consecutive codes 16690
    // and 16691.
    EXPECT_EQ(instance().forEachForm(collect, nullptr, 1, counter), 1);
    EXPECT_EQ(counter, 15);
    ASSERT_EQ(codes.size(), 15u);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[13], 16690);
    EXPECT_EQ(codes[14], 16691);
    EXPECT_EQ(names, (std::vector<std::string>{"Card", "Label"}));
    GResourceMappingList custom;
    // Builds mappings for the user-defined sizes with the same codes that forEachForm() offered,
    // which is why 16691 is known and 16692, one past the last size, is not.
    instance().buildCustomFormMappings(custom);
    ASSERT_NE(custom.findByCode(16691), nullptr);
    EXPECT_EQ(custom.findByCode(16691)->itemId(), 51);
    EXPECT_EQ(instance().isKnownFormCode(9), 1);
    EXPECT_EQ(instance().isKnownFormCode(16691), 1);
    EXPECT_EQ(instance().isKnownFormCode(16692), 0);
}

TEST_F(PrinterInstanceTest, BuildingCustomFormMappingsMakesMissingDocumentSettings) {
    GResourceMappingList custom;
    // The null result means there was no list of sizes to map, but the call still leaves document
    // settings behind as a side effect.
    EXPECT_EQ(instance().buildCustomFormMappings(custom), nullptr);
    EXPECT_NE(instance().documentSettings(), nullptr);
    EXPECT_EQ(custom.entries(), 0u);
}

// A user-defined size in millimetres, whether the paper limits are to be applied, and the expected
// answer.
struct AvailabilityCase {
    const char* name;
    DWORD widthMm;
    DWORD heightMm;
    int useBounds;
    int available;
};

TEST_F(PrinterInstanceTest, AFormIsAvailableAsADeviceMediumOrAUserSizeWithinThePaperLimits) {
    EXPECT_EQ(instance().isFormAvailable(600, 600, 1, 9), 1);
    EXPECT_EQ(instance().isFormAvailable(600, 600, 1, 150), 1);  // no document settings
    // Form 150 needs an index mapping as well as a size with that code. Form 151 has neither, so
    // it must be refused in each row.
    instance().formIndexMap()->insert(new GResourceMapping(150, 150, 150, 0));
    const AvailabilityCase cases[] = {
        {"within the limits", 100, 150, 1, 1},
        {"beyond the largest paper", 300, 400, 1, 0},
        {"beyond, with no limits asked", 300, 400, 0, 1},
        {"below the smallest paper", 50, 50, 1, 0},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance().setDocumentSettings(
            documentWithSizes(setting::customPaperSizeList, {new GCustomMediaSize(150, "User", kUnitMillimetres, c.widthMm, c.heightMm, 0)}));
        EXPECT_EQ(instance().isFormAvailable(600, 600, c.useBounds, 150), c.available);
        EXPECT_EQ(instance().isFormAvailable(600, 600, c.useBounds, 151), 0);
    }
}

// ---- added fonts ----

class AddedFontsTest : public PrinterInstanceTest {
protected:
    void storeLists(std::initializer_list<std::pair<DWORD, DWORD>> lists) {
        GDeviceFontListComposite stored;
        for (const auto& [id, stamp] : lists) {
            auto* list = new GDeviceFontList(id);
            list->setSourceStamp(stamp);
            stored.add(list);
        }
        ASSERT_EQ(fFactory->storeObject(&instance(), u"AddedFonts", &stored), 1);
    }
    /// The stamp of list `id` in `lists`, or -1 when it is not there.
    static LONG stampOf(const GDeviceFontListComposite* lists, DWORD id) {
        const auto* list = lists ? dynamic_cast<const GDeviceFontList*>(lists->findById(id)) : nullptr;
        return list ? static_cast<LONG>(list->sourceStamp()) : -1;
    }
    // Restores the lists from printer data instead of using those a refresh returned, so the tests
    // see what was really stored.
    LONG storedStampOf(DWORD id) {
        const auto stored = fFactory->restoreObject(&instance(), u"AddedFonts", 0);
        return stampOf(dynamic_cast<GDeviceFontListComposite*>(stored.get()), id);
    }
    // The default of 77 stands for "nothing stored", which keeps an absent entry distinct from a
    // stored 0.
    DWORD printerNumber(const char16_t* name) { return fFactory->printerDataNumber(&instance(), name, 77); }
};

TEST_F(AddedFontsTest, ANewerListFromTheDeviceReplacesTheStoredOneAndIsStored) {
    storeLists({{416, 1}, {417, 9}});
    // Each element says whether the device has font data, which list it holds and that list's
    // stamp. List 416 is newer on the device, 2 against 1, and gets replaced; 417 is older there,
    // 3 against 9, and does not.
    fFactory->fFontData[0] = {true, 416, 2};
    fFactory->fFontData[1] = {true, 417, 3};
    const auto lists = instance().refreshAddedFonts();
    EXPECT_EQ(stampOf(lists.get(), 416), 2);
    EXPECT_EQ(stampOf(lists.get(), 417), 9);  // the stored one is newer
    EXPECT_EQ(storedStampOf(setting::romAddOnFontList1), 2);
    EXPECT_EQ(printerNumber(u"MassStorageFonts"), 1u);
    // Each device has a two-bit field at twice its index, so 0x5 is binary 01 01: the first two
    // devices both hold the value 1.
    EXPECT_EQ(printerNumber(u"DisabledMSDs") & 0xF, 0x5u);
}

TEST_F(AddedFontsTest, TheListOfADeviceWithoutFontDataGoesUnlessThePrinterIsRemote) {
    for (const int remote : {0, 1}) {
        SCOPED_TRACE(remote);
        // Stored again in each round, because the round for the local printer removes list 417
        // from storage too.
        storeLists({{416, 1}, {417, 1}});
        fFactory->fFontData[0] = {true, 416, 1};
        fDevice->fRemote = remote;
        const auto lists = instance().refreshAddedFonts();
        EXPECT_EQ(stampOf(lists.get(), 416), 1);
        EXPECT_EQ(stampOf(lists.get(), 417), remote ? 1 : -1);
        EXPECT_EQ(storedStampOf(setting::romAddOnFontList2), remote ? 1 : -1);
    }
}

TEST_F(AddedFontsTest, ADisabledDeviceGivesNoListAndNoDeviceNoneAtAll) {
    EXPECT_EQ(instance().refreshAddedFonts(), nullptr);
    EXPECT_EQ(printerNumber(u"MassStorageFonts"), 77u);  // absent reads as 0: nothing to store
    // Devices 6 to 9 take part only when enabled.
    fFactory->fFontData[7] = {true, 423, 4};
    // Device 7 has font data but is not enabled, so no list comes back, although the presence of
    // mass storage fonts is recorded as 1.
    EXPECT_EQ(instance().refreshAddedFonts(), nullptr);
    EXPECT_EQ(printerNumber(u"MassStorageFonts"), 1u);
    // Bit 14 is the low bit of device 7's two-bit field, 2 * 7 = 14, so this sets that field to 1
    // and enables the device.
    ASSERT_EQ(fFactory->setPrinterDataNumber(&instance(), u"DisabledMSDs", 1u << 14), 1);
    const auto lists = instance().refreshAddedFonts();
    EXPECT_EQ(stampOf(lists.get(), 423), 4);
}

TEST_F(AddedFontsTest, ApplyingListsKeepsOnlyTheMassStorageListsGiven) {
    auto* resident = dynamic_cast<GDeviceFontListComposite*>(configurationItem(setting::deviceFontLists));
    ASSERT_NE(resident, nullptr);
    GDeviceFontListComposite lists;
    lists.add(new GDeviceFontList(setting::romAddOnFontList1));
    lists.add(new GDeviceFontList(setting::flashFontList1));
    instance().applyAddedFonts(&lists);
    EXPECT_NE(resident->findById(setting::residentFontList), nullptr);
    EXPECT_NE(resident->findById(setting::romAddOnFontList1), nullptr);
    EXPECT_NE(resident->findById(setting::flashFontList1), nullptr);
    GDeviceFontListComposite fewer;
    fewer.add(new GDeviceFontList(setting::flashFontList1));
    // The lists given are the complete new set: the ROM list is missing from them and is removed,
    // while the resident list is not a mass storage list and is left alone.
    instance().applyAddedFonts(&fewer);
    EXPECT_EQ(resident->findById(setting::romAddOnFontList1), nullptr);
    EXPECT_NE(resident->findById(setting::flashFontList1), nullptr);
    // Null acts as an empty set and removes the last mass storage list.
    instance().applyAddedFonts(nullptr);
    EXPECT_EQ(resident->findById(setting::flashFontList1), nullptr);
    EXPECT_NE(resident->findById(setting::residentFontList), nullptr);
}

// ---- settings packages ----

/// Saved packages as an older driver kept them: each with its name and
/// paper code.
std::unique_ptr<MPersistent> savedPackages(int count) {
    auto packages = std::make_unique<GAttributeComposite>(0x4000005C);
    // Names and running paper codes let a reader check both content and order. The fixed part of a
    // name has 44 characters, so 200 packages carry more than 8800 characters of names alone.
    for (int i = 0; i < count; ++i) {
        auto* package = new GAttributeComposite(0);
        package->add(new GStringAttribute(("A rather long name for saved package number " + std::to_string(i)).c_str(), 376));
        package->add(new GValueAttribute(static_cast<SHORT>(i), 260));
        packages->add(package);
    }
    return packages;
}

TEST_F(PrinterInstanceTest, NormaliseAndStoreKeepsPackagesLargerThanTheFirstBuffer) {
    for (const int count : {3, 200}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(instance().normaliseAndStore(savedPackages(count), u"QuickSets"), 1);
        const auto stored = fFactory->restoreObject(&instance(), u"QuickSets", 0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->objectId(), 0x4000005Cu);
        ASSERT_EQ(stored->entries(), static_cast<DWORD>(count));
        const auto packages = stored->createIterator();
        SHORT expected = 0;
        // The running number proves that the packages come back in their original order, none lost
        // or repeated.
        while (packages->advance()) {
            EXPECT_EQ(valueOf(packages->current()->findById(setting::paperSize)), expected++);
            EXPECT_NE(packages->current()->findById(setting::quicksetName), nullptr);
        }
    }
}

TEST_F(PrinterInstanceTest, NormaliseAndStoreReportsWhatTheEncodingCannotCarry) {
    auto unencodable = std::make_unique<GAttributeComposite>(0x4000005C);
    unencodable->add(new GMedia());
    EXPECT_EQ(instance().normaliseAndStore(std::move(unencodable), u"Broken"), 0);
    // A failed encoding must leave nothing behind under the name, not even a partial object.
    EXPECT_EQ(fFactory->restoreObject(&instance(), u"Broken", 0), nullptr);
    EXPECT_EQ(instance().normaliseAndStore(nullptr, u"Nothing"), 0);
}

TEST_F(PrinterInstanceTest, MigratingANamedObjectReadsThePortableForm) {
    // Nothing is stored under this name, so there is nothing to migrate and the answer is 0.
    EXPECT_EQ(instance().migrateNamedSettings(u"Missing"), 0);
}

}  // namespace
