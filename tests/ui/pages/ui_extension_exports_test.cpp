// The library as a UI extension module of its own sheets: the counting and
// filling calls, the pages' templates, UI_DESTROY, the manual-duplex
// instructions and the copy of what an auto-configured printer reported.
#include "ui/pages/ui_extension_exports.h"

#include "framework/device/accessory_names.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pclxl/lynxel.h"
#include "pipeline/peripheral.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/resource_module_fixture.h"
#include "tests/support/sheet_fixture.h"
#include "ui/pages/duplex_instructions.h"
#include "ui/pages/page_builders.h"
#include "winnt/services/setting_values.h"
#include "winnt40/page_record.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Plays the host that calls the library: it hands out a record of its own, fCopy, and owns the
// page entries and page records the calls fill. TearDown checks after every test that UI_DESTROY
// leaves no use of the resource module behind.
class LibraryModule : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The base fixture's context is dropped, so a context met in these tests comes from the
        // UI_ calls themselves.
        fContext.reset();
        resetUserState();
        ASSERT_TRUE(loadResourceModule(widenText(libraryResources(), CP_UTF8)));
        // The size is checked by UI_INITIALIZE, which refuses a record of 60 bytes. The pointers
        // are shared with fRecord, so a setting changed through fRecord is seen through fCopy as
        // well.
        fCopy.size = sizeof(GUIData);
        fCopy.instance = fRecord->instance;
        fCopy.documentSettings = fRecord->documentSettings;
        fCopy.peripheral = fRecord->peripheral;
        fCopy.sheetKind = kDocumentSheet;
    }
    void TearDown() override {
        // Goes before freeResourceModule because a live context holds a use of the module, and the
        // count checked below has to reach 0. It also runs after tests that have already destroyed
        // their context.
        UI_DESTROY(&fCopy);
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        freeResourceModule();
        EXPECT_EQ(resourceModuleUsers(), 0);
        SheetTest::TearDown();
    }

    /// `count` empty entries, each with its page record, handed to the copy.
    void makeEntries(size_t count) {
        // Both vectors get their full length before addresses are taken: fCopy.pages points into
        // one and each lParam into the other, so neither may grow afterwards.
        fEntries.assign(count, PROPSHEETPAGEW{});
        fPageRecords.assign(count, GHostPageRecord{});
        for (size_t i = 0; i < count; ++i)
            fEntries[i].lParam = reinterpret_cast<LPARAM>(&fPageRecords[i]);
        fCopy.pages = fEntries.data();
        fCopy.pageCount = static_cast<WORD>(count);
    }
    /// The template of each entry, 0 for an empty one.
    std::vector<WORD> templates() const {
        std::vector<WORD> ids;
        // pszTemplate carries a resource number in place of a string address, so it is cast and
        // never read as text.
        for (const PROPSHEETPAGEW& entry : fEntries)
            ids.push_back(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(entry.pszTemplate)));
        return ids;
    }

    GUIData fCopy{};
    std::vector<PROPSHEETPAGEW> fEntries;
    std::vector<GHostPageRecord> fPageRecords;
};

TEST_F(LibraryModule, EachSheetKindGetsItsPagesFromTheGivenIndex) {
    // The answer is larger than the number of pages filled by one for each kind: 5 for four
    // document pages, 2 for one device page, 7 for five pages of both. A sheet of neither kind
    // gets 0.
    const struct {
        DWORD kind;
        WORD count;
        std::vector<WORD> templates;
    } cases[] = {{kDocumentSheet, 5, {0, 3000, 6000, 2000, 1000, 0}},
                 {kDeviceSheet, 2, {0, 7000, 0}},
                 {kDocumentSheet | kDeviceSheet, 7, {0, 3000, 6000, 2000, 1000, 7000, 0, 0}},
                 {0, 0, {0}}};
    EXPECT_EQ(UI_INTERFACEVERSION(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const int users = resourceModuleUsers();
        fCopy.sheetKind = c.kind;
        fCopy.pages = nullptr;
        EXPECT_EQ(UI_INITIALIZE(&fCopy, 0), c.count) << "the counting call";
        // One entry more than the count, as the filling starts at index 1. Entry 0 and the entries
        // after the last page have to stay empty; for the device sheet that leaves {0, 7000, 0}.
        makeEntries(c.count + 1u);
        EXPECT_EQ(UI_INITIALIZE(&fCopy, 1), c.count) << "the filling call";
        EXPECT_EQ(templates(), c.templates);
        for (size_t i = 0; i < fEntries.size(); ++i) {
            const bool filled = c.templates[i] != 0;
            EXPECT_EQ(fEntries[i].hInstance, filled ? resourceModule() : nullptr) << i;
            EXPECT_EQ(fEntries[i].pfnDlgProc, filled ? &PropertyPageProc : nullptr) << i;
            EXPECT_EQ(fPageRecords[i].page != nullptr, filled) << i;
        }
        EXPECT_EQ(fCopy.uiContext != nullptr, c.count > 0);
        EXPECT_EQ(UI_DESTROY(&fCopy), 0);
        for (const GHostPageRecord& pageRecord : fPageRecords)
            EXPECT_EQ(pageRecord.page, nullptr);
        EXPECT_EQ(fCopy.uiContext, nullptr);
        EXPECT_EQ(resourceModuleUsers(), users) << "the module's use goes with the context";
    }
}

TEST_F(LibraryModule, FillsNothingBeyondItsShare) {
    // The document sheet needs 5 entries from the start index on. 3 from 0 and 4 from 1 or 2 are
    // too few, and nothing is filled in part. 0xFFFF + 5 would wrap to 4 in 16 bits, just the
    // number of entries, so a sum kept in a WORD would pass the check by mistake.
    for (const WORD start : {0, 1, 2, 0xFFFF}) {
        SCOPED_TRACE(start);
        makeEntries(start == 0 ? 3 : 4);
        EXPECT_EQ(UI_INITIALIZE(&fCopy, start), 0);
        EXPECT_EQ(templates(), std::vector<WORD>(fEntries.size(), 0));
        EXPECT_EQ(fCopy.uiContext, nullptr);
    }
}

TEST_F(LibraryModule, NullAndShortRecordsAreRefused) {
    EXPECT_EQ(UI_INITIALIZE(nullptr, 0), 0);
    EXPECT_EQ(UI_DESTROY(nullptr), 0);
    EXPECT_EQ(UI_CONFIGTOSETTINGS(nullptr), 0);
    EXPECT_EQ(UI_SETTINGSTOCONFIG(nullptr), 0);
    fCopy.size = 60;
    EXPECT_EQ(UI_INITIALIZE(&fCopy, 0), 0);
    EXPECT_EQ(UI_INITIALIZE(&fCopy, 0x789A), 0);
    fCopy.size = sizeof(GUIData);
    // The record has its full size again, so the refusal below comes from the missing instance and
    // module and not from the length.
    fCopy.instance = nullptr;
    makeEntries(5);
    freeResourceModule();
    EXPECT_EQ(UI_INITIALIZE(&fCopy, 0), 0) << "no resource module, no pages";
    EXPECT_EQ(resourceModuleUsers(), 0);
    EXPECT_EQ(templates(), std::vector<WORD>(5, 0));
    ASSERT_TRUE(loadResourceModule(widenText(libraryResources(), CP_UTF8)));
}

TEST_F(LibraryModule, FinishingPageKnowsItsWritersDetailsDialog) {
    // A GLynxel writer has its own dialog, 13000; the fixture's writer and a null one get 9000.
    GLynxel lynxel;
    EXPECT_EQ(qualityDetailsDialog(&lynxel), 13000);
    EXPECT_EQ(qualityDetailsDialog(fRecord->instance->pdlWriter()), 9000);
    EXPECT_EQ(qualityDetailsDialog(nullptr), 9000);
}

// ---- the manual-duplex instructions ----

class Instructions : public LibraryModule {
protected:
    /// Runs the instructions with the settings given; the dialog, when it
    /// comes, paints itself and is closed with OK.
    WORD show(SHORT manual, SHORT allowed, SHORT straight) {
        // EXPECT is used because an ASSERT cannot leave a function that returns a value. fCopy
        // shares these settings, so the call below reads the three just written.
        MPersistent* settings = fRecord->documentSettings;
        EXPECT_TRUE(settings::setValue(settings, setting::duplex, manual));
        EXPECT_TRUE(settings::setValue(settings, setting::manualDuplexAllowed, allowed));
        EXPECT_TRUE(settings::setValue(settings, setting::straightPaperPath, straight));
        // 0x789A in place of a page index runs the instructions instead of asking for pages.
        return UI_INITIALIZE(&fCopy, 0x789A);
    }
    /// What the dialog showed in each picture control.
    std::vector<std::vector<DWORD>> pictures;
    void queuePainting() {
        // Queued before show(), once for each dialog. The picture is taken before OK is pressed,
        // because the window is gone after it, and each run replaces pictures, so a test copies
        // them between runs.
        queueDialogScript([this](HWND dialog) {
            const auto picture = paintWindow(dialog);
            ASSERT_NE(picture, nullptr);
            pictures.clear();
            // The picture controls' places in dialog units, as the template
            // has them.
            for (RECT place : {RECT{7, 32, 99, 104}, RECT{104, 32, 196, 104}, RECT{201, 32, 293, 104}}) {
                // Dialog units depend on the dialog's font, so the places are turned into pixels
                // with the live window.
                MapDialogRect(dialog, &place);
                std::vector<DWORD> pixels;
                // Points outside the painted picture count as 0, which keeps the vectors of two
                // runs the same length and comparable pixel by pixel.
                for (LONG y = place.top; y < place.bottom; ++y)
                    for (LONG x = place.left; x < place.right; ++x)
                        pixels.push_back(picture->contains(x, y) ? picture->at(x, y) : 0);
                pictures.push_back(pixels);
            }
            clickControl(GetDlgItem(dialog, IDOK));
        });
    }
};

TEST_F(Instructions, WithoutManualDuplexNothingIsShown) {
    // Both settings have to be 1 for the dialog. These three pairs lack one or both, and the call
    // still answers 1 and leaves a context.
    for (const auto& [manual, allowed] : {std::pair<SHORT, SHORT>{0, 1}, {1, 0}, {0, 0}}) {
        EXPECT_EQ(show(manual, allowed, 0), 1);
        EXPECT_NE(fCopy.uiContext, nullptr) << "the context stays for UI_DESTROY";
    }
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{}) << "no dialog without a script was opened";
}

TEST_F(Instructions, FirstPictureShowsThePaperPath) {
    std::vector<std::vector<DWORD>> curved, straight;
    queuePainting();
    EXPECT_EQ(show(1, 1, 0), 1);
    curved = pictures;
    queuePainting();
    EXPECT_EQ(show(1, 1, 1), 1);
    straight = pictures;
    ASSERT_EQ(curved.size(), 3u);
    ASSERT_EQ(straight.size(), 3u);
    EXPECT_NE(curved[0], straight[0]) << "bitmap 2210 or 2211";
    EXPECT_EQ(curved[1], straight[1]);
    EXPECT_EQ(curved[2], straight[2]);
    EXPECT_NE(curved[1], curved[2]) << "bitmaps 2212 and 2213";
    // Uses the context left by the last run, which had the straight path set, so 2070 gives 2211
    // here and not 2210. An id that is no picture control gives 0.
    GDuplexPicturesBinder binder(fCopy.uiContext);
    EXPECT_EQ(binder.bitmapFor(2070), 2211);
    EXPECT_EQ(binder.bitmapFor(2071), 2212);
    EXPECT_EQ(binder.bitmapFor(2072), 2213);
    EXPECT_EQ(binder.bitmapFor(1), 0);
}

// ---- what an auto-configured printer reported ----

class AutoConfiguration : public LibraryModule {
protected:
    void SetUp() override {
        LibraryModule::SetUp();
        auto* stage = dynamic_cast<GPeripheral*>(fRecord->peripheral);
        ASSERT_NE(stage, nullptr);
        fSource = stage->configuration()->findById(setting::paperHandlingGroup);
        fTarget = fRecord->documentSettings->findById(setting::installableGroup);
        ASSERT_NE(fSource, nullptr);
        ASSERT_NE(fTarget, nullptr);
        // What the model does not carry: the status, the media types, the
        // bin list and the copied 441.
        putItem(fSource, new GValueAttribute(2, setting::autoConfigurationStatus));
        auto* types = new GAttributeComposite(setting::reportedMediaNames);
        types->add(new GStringAttribute("Bond", 0));
        putItem(fSource, types);
        putItem(fTarget, new GValueAttribute(0, setting::autoConfigurationStatus));
        putItem(fTarget, new GAttributeComposite(setting::reportedMediaNames));
        // The entry "stale" tells the two outcomes apart: it survives when the status is not 2 and
        // is replaced when it is.
        auto* bins = new GAttributeComposite(setting::accessoryBinList);
        bins->add(new GStringAttribute("stale", 0));
        putItem(fTarget, bins);
        putItem(fTarget, new GValueAttribute(0, setting::jobRetention));
        // The 6 under 441 is expected later under 520, the id that changes on the way.
        for (const auto& [id, value] : {std::pair<DWORD, SHORT>{204, 1}, {231, 1}, {226, 3}, {441, 6}})
            ASSERT_TRUE(settings::setValue(fSource, id, value));
        fillPool();
    }

    static GAttributeComposite* partOf(std::initializer_list<MPersistent*> children) {
        auto* part = new GAttributeComposite(0);
        for (MPersistent* child : children)
            part->add(child);
        return part;
    }
    static GPaperHandlingDevice* device(const char* name, LONG type, LONG active) {
        return new GPaperHandlingDevice(name, type, 1, active, 0, 0, 0);
    }
    void fillPool() {
        MPersistent* pool = fSource->findById(setting::paperHandlingPool);
        ASSERT_NE(pool, nullptr);
        pool->clear();
        // Of these four bins the copy is expected to hold 4 and 17 only; "Top" and "Face up" stay
        // out, as does the bin of the stacker behind it.
        GPaperHandlingDevice* mailbox = device("PD Mailbox", GPaperHandlingDevice::kOutputDevice, 1);
        mailbox->addPart(1, partOf({new GBin("Top", 3, 0), new GBin("Mailbox 1", 4, 0), new GBin("Mailbox 2", 17, 0),
                                    new GBin("Face up", 18, 0)}));
        GPaperHandlingDevice* stacker = device("PD Stacker", GPaperHandlingDevice::kOutputDevice, 1);
        stacker->addPart(1, partOf({new GBin("Stacker", 5, 0)}));
        // The feeder stands ahead of the tray, yet 315 is expected to name the tray, so the feeder
        // does not count as the first input accessory.
        GPaperHandlingDevice* feeder = device(accessory::kFeederPartNumber, GPaperHandlingDevice::kInputDevice, 1);
        feeder->addPart(1, partOf({new GTray("Envelope", 20, 0)}));
        GPaperHandlingDevice* tray = device(accessory::kTrayPartNumber, GPaperHandlingDevice::kInputDevice, 1);
        tray->addPart(1, partOf({new GTray("Tray 3", 21, 0)}));
        GPaperHandlingDevice* other = device("PD4409A", GPaperHandlingDevice::kInputDevice, 1);
        other->addPart(1, partOf({new GTray("Tray 4", 22, 0)}));
        GPaperHandlingDevice* absent = device("PD4410A", GPaperHandlingDevice::kInputDevice, 0);
        absent->addPart(1, partOf({new GTray("Tray 5", 23, 0), new GTray("Tray 6", 24, 0), new GTray("Tray 7", 25, 0)}));
        absent->addPart(2, partOf({new GTray("Tray 5", 23, 0)}));
        // The casts give the list one element type. The order is the pool's order, which makes the
        // mailbox the first output device, named in 316.
        for (MPersistent* each : {static_cast<MPersistent*>(mailbox), static_cast<MPersistent*>(stacker),
                                  static_cast<MPersistent*>(feeder), static_cast<MPersistent*>(tray),
                                  static_cast<MPersistent*>(other), static_cast<MPersistent*>(absent)})
            pool->add(each);
    }
    std::vector<std::string> binNames() const {
        std::vector<std::string> names;
        const auto children = fTarget->findById(setting::accessoryBinList)->createIterator();
        while (children->advance())
            if (const auto* name = dynamic_cast<const GStringAttribute*>(children->current()))
                names.emplace_back(name->value().data(), name->value().length());
        return names;
    }

    MPersistent* fSource = nullptr;
    MPersistent* fTarget = nullptr;
};

TEST_F(AutoConfiguration, AnotherStatusCopiesOnlyTheStatus) {
    // Each status but 2 within 0 to 3. The call answers 0 here as it does after a full copy, so
    // the answer does not tell the two apart.
    for (const SHORT status : {0, 1, 3}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(settings::setValue(fSource, 313, status));
        ASSERT_TRUE(settings::setText(fTarget, 316, "kept"));
        EXPECT_EQ(UI_CONFIGTOSETTINGS(fRecord), 0);
        EXPECT_EQ(settings::value(fTarget, 313), status);
        EXPECT_EQ(settings::value(fTarget, 308), 0);
        EXPECT_EQ(settings::text(fTarget, 316), "kept");
        EXPECT_EQ(binNames(), std::vector<std::string>{"stale"});
    }
}

TEST_F(AutoConfiguration, ConfiguredByThePrinterFillsTheAccessories) {
    EXPECT_EQ(UI_CONFIGTOSETTINGS(fRecord), 0);
    const struct {
        DWORD id;
        SHORT value;
    } values[] = {{313, 2}, {307, 5040}, {308, 1}, {310, 1}, {239, 1}, {213, 4}, {275, 1}, {274, 3}, {520, 6}};
    for (const auto& v : values)
        EXPECT_EQ(settings::value(fTarget, v.id), v.value) << v.id;
    EXPECT_EQ(settings::text(fTarget, 316), "PD Mailbox") << "the first selected output device";
    EXPECT_EQ(settings::text(fTarget, 315), accessory::kTrayListedPartNumber)
        << "the first input accessory, renumbered";
    EXPECT_EQ(binNames(), (std::vector<std::string>{"Mailbox 1", "Mailbox 2"}));
    const MPersistent* types = fTarget->findById(setting::reportedMediaNames);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->entries(), 1u) << "a copy of the printer's media types";
    // The pointers have to differ, so that the two trees do not share one node.
    EXPECT_NE(types, fSource->findById(setting::reportedMediaNames));
}

}  // namespace
