/*
 * Drives a model printer instance against the spooler and the registry, and checks what ends up in
 * its settings, its DEVMODE buffer and those two stores. Tests that need a DEVMODE call
 * applyDevmode(nullptr) first; devmodeWith then copies the resulting buffer, edits one field, and
 * the copy is applied again. Results are read back through devmodeConfiguration,
 * buildDocumentSettings or buildSettingsGroup360. Persistence is shown by making a second
 * instance, which can know only what the first one stored. Forms, printer data and registry values
 * are written by the tests directly, so the instance must pick up changes it did not make.
 */
#include "winnt/services/printer_instance_nt.h"

#include "framework/core/persistent.h"
#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/registry.h"
#include "tests/support/model_printer_nt.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace devmode;

class PrinterInstanceNTTest : public ModelPrinterTest {
protected:
    void SetUp() override {
        ModelPrinterTest::SetUp();
        fPrinter = makePrinter();
        ASSERT_NE(fPrinter, nullptr);
    }
    void TearDown() override {
        // Released here because a member of the derived fixture would otherwise be destroyed only
        // after the base TearDown has run, when the set-up it was made from may be gone.
        fPrinter.reset();
        ModelPrinterTest::TearDown();
    }

    /// A copy of the printer's DEVMODE with one public field changed.
    std::vector<BYTE> devmodeWith(size_t offset, WORD value, DWORD field) {
        std::vector<BYTE> bytes(kTotalSize);
        // Dereferences devmode(), so a test must have applied a DEVMODE successfully before it
        // calls this helper.
        fPrinter->devmode()->copyTo(reinterpret_cast<DEVMODEW*>(bytes.data()));
        putWord(bytes.data(), offset, value);
        // The bit is ORed in, so fields already announced stay announced. Passing 0 writes the
        // value without announcing a further field.
        putDword(bytes.data(), kFields, getDword(bytes.data(), kFields) | field);
        return bytes;
    }

    std::unique_ptr<ModelPrinterNT> fPrinter;
};

TEST_F(PrinterInstanceNTTest, AFreshPrinterStoresItsGroupsForTheNextProcess) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    ASSERT_NE(fPrinter->devmode(), nullptr);
    // A fresh printer has no DEVMODE of its own for the instance to accept, so the count starts at
    // 0; AMissingStoredGroupTakesTheModelsDefaults covers the case where it is 1.
    EXPECT_EQ(fPrinter->devmode()->printerDevmodeAccepted(), 0);
    // Another process: a new instance reads what this one stored.
    const std::unique_ptr<ModelPrinterNT> other = makePrinter();
    // The ids double as the names of the printer data values: other tests remove the same groups
    // with DeletePrinterDataW under "365", "366" and "368".
    for (const DWORD id : {365u, 366u, 368u}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<MPersistent> group = other->loadStoredGroup(id);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->objectId(), id);
        EXPECT_TRUE(group->isKindOf(GAttributeComposite::kClassNumber));
    }
    // An id that was not stored answers null rather than an empty group.
    EXPECT_EQ(other->loadStoredGroup(283), nullptr);
}

// Compares the addresses of the DEVMODE objects: an unchanged address means that the instance kept
// its object instead of building another.
TEST_F(PrinterInstanceNTTest, DefaultingTwiceRebuildsTheDevmodeOnce) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    const GDevModeNT* first = fPrinter->devmode();
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    EXPECT_EQ(fPrinter->devmode(), first);
    // Portrait with no additional field bit. The result of applying it is not checked here, only
    // that a DEVMODE exists afterwards.
    const std::vector<BYTE> same = devmodeWith(kOrientation, DMORIENT_PORTRAIT, 0);
    fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(same.data()));
    const GDevModeNT* second = fPrinter->devmode();
    EXPECT_NE(second, nullptr);
    // The bytes are copied out so that the input of the next call is a separate buffer with equal
    // content. Keeping the object must then rest on comparing content, not on being handed the
    // same pointer.
    const std::vector<BYTE> again(second->buffer(), second->buffer() + kTotalSize);
    fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(again.data()));
    EXPECT_EQ(fPrinter->devmode(), second);
}

// Follows one orientation through three places: DMORIENT_LANDSCAPE in the input becomes 90 in
// setting 265 of the DEVMODE's configuration, is carried into the document settings, and is still
// DMORIENT_LANDSCAPE in the instance's own buffer.
TEST_F(PrinterInstanceNTTest, ALandscapeDevmodeTurnsTheJob) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    const std::vector<BYTE> landscape = devmodeWith(kOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION);
    ASSERT_EQ(fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(landscape.data())), 1);
    EXPECT_EQ(settings::value(fPrinter->devmodeConfiguration(), 265), 90);
    const std::unique_ptr<MPersistent> document = fPrinter->buildDocumentSettings();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(settings::value(document.get(), 265), 90);
    EXPECT_NE(document->findById(setting::installableGroup), nullptr);
    EXPECT_EQ(getShort(fPrinter->devmode()->buffer(), kOrientation), DMORIENT_LANDSCAPE);
}

TEST_F(PrinterInstanceNTTest, CopiesReachTheSettingsWithinTheirRange) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    // Values outside 1 to 999 are clamped, not refused. -5 is stored as the WORD 0xFFFB and must
    // be read back as signed: taken as unsigned it would be 65531 and end at 999 instead of 1.
    const struct {
        SHORT copies;
        SHORT expected;
    } cases[] = {{3, 3}, {0, 1}, {-5, 1}, {30000, 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        const std::vector<BYTE> bytes = devmodeWith(kCopies, static_cast<WORD>(c.copies), DM_COPIES);
        fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(bytes.data()));
        EXPECT_EQ(settings::value(fPrinter->devmodeConfiguration(), 291), c.expected);
    }
}

}  // namespace

namespace {

// Sizes are in thousandths of a millimetre, and the imageable area is set to the whole sheet. The
// name is taken by value because FORM_INFO_1W wants a writable pointer. A failed assertion leaves
// only this helper, so the calling test goes on.
void addUserForm(HANDLE printer, std::u16string name, LONG width, LONG height) {
    FORM_INFO_1W form{FORM_USER, name.data(), {width, height}, {0, 0, width, height}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form)));
}

// Gathers the names that enumerateForms hands to its visitor, which returns 1 each time so as not
// to end the walk. A check of 1 applies the fit test and 0 leaves it out.
std::vector<std::u16string> offeredForms(GPrinterInstanceNT& printer, int check) {
    std::vector<std::u16string> names;
    printer.enumerateForms(
        [&](LONG, SHORT, const std::u16string& name, void*) {
            names.push_back(name);
            return 1;
        },
        nullptr, check);
    return names;
}

bool offers(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Poster is 400 by 600 mm and too large for the model; Card is 100 by 150 mm and fits. Asking for
// both under the same check shows that Poster is left out for its size and not because it is a
// user form.
TEST_F(PrinterInstanceNTTest, AnOversizeUserFormIsOfferedOnlyWithoutTheFitTest) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    addUserForm(fHandle, u"Poster", 400000, 600000);
    addUserForm(fHandle, u"Card", 100000, 150000);
    EXPECT_FALSE(offers(offeredForms(*fPrinter, 1), u"Poster"));
    EXPECT_TRUE(offers(offeredForms(*fPrinter, 1), u"Card"));
    EXPECT_TRUE(offers(offeredForms(*fPrinter, 0), u"Poster"));

    std::unique_ptr<MPersistent> group = fPrinter->buildSettingsGroup360();
    EXPECT_EQ(group->findById(setting::customPaperSizeList)->entries(), 2u);  // the custom size and the card
    // With setting 915 at 1 the rebuilt list keeps the oversize form as well, so the count goes
    // from 2 to 3. The group has to be built again, since the earlier one was made under the old
    // value.
    settings::setValue(fPrinter->configuration(), 915, 1);
    group = fPrinter->buildSettingsGroup360();
    EXPECT_EQ(group->findById(setting::customPaperSizeList)->entries(), 3u);
    // A user form is found under 0x4000 plus a number: 0x4000 + 20 is 0x4014, which is also the
    // code the object reports. Poster was the first form added, and the first size added in
    // AddedAndDeletedCustomSizesFollowTheSpooler gets the same code.
    const auto* poster = dynamic_cast<const GCustomMediaSize*>(group->findById(0x4000 + 20));
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ(poster->code(), 0x4014);
}

// A form is given upright whatever the page's orientation, and the sheet
// feeds the same way when the page is printed across it: landscape pages
// keep every paper of the portrait ones.
TEST_F(PrinterInstanceNTTest, AnUprightFormMeetsUprightLimitsInEveryOrientation) {
    const GSpoolerForm legal{FORM_USER, u"Legal", 215900, 355600};
    // Wide is 300 mm across and 200 mm long, so it would fit if it were turned. Were the width and
    // length limits exchanged for orientation 90, Wide would pass there and Legal would fail.
    const GSpoolerForm wide{FORM_USER, u"Wide", 300000, 200000};
    const GSpoolerForm tiny{FORM_USER, u"Tiny", 50000, 50000};
    for (const LONG orientation : {0, 90, 180}) {
        SCOPED_TRACE(orientation);
        EXPECT_EQ(fPrinter->formFits(legal, 600, 600, orientation, 1), 1);
        EXPECT_EQ(fPrinter->formFits(wide, 600, 600, orientation, 1), 0);
        EXPECT_EQ(fPrinter->formFits(wide, 600, 600, orientation, 0), 1);
        // The fit test has a lower limit too: 50 by 50 mm is refused.
        EXPECT_EQ(fPrinter->formFits(tiny, 600, 600, orientation, 1), 0);
    }
}

TEST_F(PrinterInstanceNTTest, PublicOnlyApplicationsHaveTheirUserEntryTrimmed) {
    // Without the flag the full size is reported: 220 public bytes and 952 driver bytes make 1172.
    EXPECT_EQ(fPrinter->devmodeSize(1), 1172);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModes2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              0);
    // The filler 0x11 makes untouched bytes recognisable after the trim. The two size words are
    // then set so that the entry describes its own length, 220 + 952.
    std::vector<BYTE> entry(1172, 0x11);
    putWord(entry.data(), kSize, 220);
    putWord(entry.data(), kDriverExtraAt, 952);
    ASSERT_EQ(RegSetValueExW(key, u"Office Laser", 0, REG_BINARY, entry.data(), 1172), 0);
    fPrinter->setFlags(0x100);
    // An argument of 0 only asks for the size: the answer drops to 220, but the stored entry must
    // still be 1172 bytes long.
    EXPECT_EQ(fPrinter->devmodeSize(0), 220);
    DWORD type = 0, size = 2000;
    std::vector<BYTE> read(2000);
    ASSERT_EQ(RegQueryValueExW(key, u"Office Laser", nullptr, &type, read.data(), &size), 0);
    EXPECT_EQ(size, 1172u);
    // An argument of 1 gives the same answer and also trims the user's registry entry.
    EXPECT_EQ(fPrinter->devmodeSize(1), 220);
    // RegQueryValueExW overwrites size with the length it found, so the buffer's capacity has to
    // be set again before the next query.
    size = 2000;
    ASSERT_EQ(RegQueryValueExW(key, u"Office Laser", nullptr, &type, read.data(), &size), 0);
    EXPECT_EQ(size, 220u);
    EXPECT_EQ(getWord(read.data(), kSize), 220);
    // The driver part must be declared empty once its bytes are gone, or a reader would look for
    // 952 bytes past the end. The public part keeps its content, as byte 100 shows.
    EXPECT_EQ(getWord(read.data(), kDriverExtraAt), 0);
    EXPECT_EQ(read[100], 0x11);
    RegCloseKey(key);
}

TEST_F(PrinterInstanceNTTest, TheUsersAppFlagSettingBeatsTheMachines) {
    // With neither value present the flag counts as enabled.
    EXPECT_EQ(fPrinter->isDevmodeAppFlagEnabled(), 1);
    // RegCreateKeyExW opens the key if it already exists, so repeated calls replace the same
    // value, including its type.
    const auto set = [](HKEY root, DWORD type, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, u"SOFTWARE\\Morvane-Tellick\\ZQ Orin Drivers", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  0);
        ASSERT_EQ(RegSetValueExW(key, u"EnableDevmodeAppflag", 0, type, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value),
                  0);
        RegCloseKey(key);
    };
    set(HKEY_LOCAL_MACHINE, REG_DWORD, 1);
    // The user has no value yet, so the machine's decides.
    EXPECT_EQ(fPrinter->isDevmodeAppFlagEnabled(), 1);
    set(HKEY_CURRENT_USER, REG_DWORD, 0);
    // The user's 0 wins although the machine's value is still 1.
    EXPECT_EQ(fPrinter->isDevmodeAppFlagEnabled(), 0);
    set(HKEY_CURRENT_USER, REG_BINARY, 0);
    // A user value that is not a REG_DWORD is passed over, and the machine's 1 applies again. Had
    // its bytes been read regardless of type, the answer would be 0.
    EXPECT_EQ(fPrinter->isDevmodeAppFlagEnabled(), 1);
    set(HKEY_LOCAL_MACHINE, REG_DWORD, 0);
    // The user's value still has the wrong type, so this 0 comes from the machine.
    EXPECT_EQ(fPrinter->isDevmodeAppFlagEnabled(), 0);
}

TEST_F(PrinterInstanceNTTest, APrinterOnAServerIsRemote) {
    EXPECT_EQ(fPrinter->isRemotePrinter(), 0);
    // Port and driver are filled in beside the server because a level 2 SetPrinterW carries the
    // printer's whole description.
    std::u16string port = u"LPT1:", driver = u"PD Laser", server = u"\\\\PRINTSERVER";
    PRINTER_INFO_2W info{};
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    ASSERT_TRUE(SetPrinterW(fHandle, 2, reinterpret_cast<BYTE*>(&info), 0));
    // The same instance now answers differently, so the result is looked up at the call and not
    // fixed when the instance was made.
    EXPECT_EQ(fPrinter->isRemotePrinter(), 1);
}

TEST_F(PrinterInstanceNTTest, AddedAndDeletedCustomSizesFollowTheSpooler) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    GAttributeComposite list(276);
    auto* size = new GCustomMediaSize(0, RWCString("Half Letter"), kUnitMicrometres, 139700, 215900, 0);
    // The size goes in with code 0 and comes out with the code of the form that the spooler now
    // holds.
    ASSERT_EQ(fPrinter->addForm(size, list), 1);
    EXPECT_EQ(size->code(), 0x4014);
    const auto form = getForm(fHandle, u"Half Letter");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->width, 139700);
    EXPECT_FALSE(form->builtIn());
    EXPECT_EQ(fPrinter->customSizeMatchesForm(*form, *size, 100), 1);
    // Only built-in forms count as defined here: Half Letter exists in the spooler at this point
    // and still answers 0.
    EXPECT_EQ(fPrinter->isFormDefined(u"Half Letter"), 0);
    EXPECT_EQ(fPrinter->isFormDefined(u"Letter"), 1);
    auto* bigger = new GCustomMediaSize(0, RWCString("Half Letter"), kUnitMicrometres, 140000, 216000, 0);
    // A size with the name of an existing user form replaces it: the list stays at one entry and
    // the spooler's width goes from 139700 to 140000. The test does not use the replaced object
    // again.
    ASSERT_EQ(fPrinter->addForm(bigger, list), 1);
    EXPECT_EQ(list.entries(), 1u);
    EXPECT_EQ(getForm(fHandle, u"Half Letter")->width, 140000);
    auto* builtIn = new GCustomMediaSize(0, RWCString("Letter"), kUnitMicrometres, 1000, 1000, 0);
    // A built-in name is refused, and the spooler's form keeps its own width of 215900.
    EXPECT_EQ(fPrinter->addForm(builtIn, list), 0);
    EXPECT_EQ(getForm(fHandle, u"Letter")->width, 215900);
    ASSERT_EQ(fPrinter->deleteForm(bigger, list), 1);
    EXPECT_FALSE(getForm(fHandle, u"Half Letter").has_value());
    EXPECT_EQ(list.entries(), 0u);
}

TEST_F(PrinterInstanceNTTest, BuiltInFormNamesAreVisitedUntilTheVisitorStops) {
    int visited = 0;
    // The visitor returns 0 on its third call, which ends the walk there and also becomes the
    // result of forEachFormName.
    EXPECT_EQ(fPrinter->forEachFormName(
                  [&](const std::u16string&, void*) {
                      ++visited;
                      return visited < 3 ? 1 : 0;
                  },
                  nullptr),
              0);
    EXPECT_EQ(visited, 3);
}

TEST_F(PrinterInstanceNTTest, DocumentSettingsKeepTheApplicationsWhenAGroupIsMissing) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    // Removes one stored group after set-up, so the document settings have to be built while it
    // cannot be read back.
    ASSERT_EQ(DeletePrinterDataW(fHandle, u"368"), 0u);
    const std::vector<BYTE> landscape = devmodeWith(kOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION);
    fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(landscape.data()));
    const std::unique_ptr<MPersistent> document = fPrinter->buildDocumentSettings();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(settings::value(document.get(), 265), 90);
    EXPECT_NE(document->findById(setting::extensionSectionGroup), nullptr);
    // Bit 0 of the refresh word must stay clear even though a stored group was missing.
    EXPECT_EQ(fPrinter->refreshWord() & 1, 0);
}

// A printer that was given a DEVMODE (landscape) before its first set-up has
// no stored groups: each takes the model's defaults, which the set-up then
// fills and stores. A stored group is taken as it is.
TEST_F(PrinterInstanceNTTest, AMissingStoredGroupTakesTheModelsDefaults) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    // Kept for its entry counts, against which the groups in the document are measured below.
    const std::unique_ptr<MPersistent> defaults = fPrinter->buildSettingsGroup360();
    ASSERT_NE(defaults, nullptr);
    std::unique_ptr<MPersistent> stored = fPrinter->loadStoredGroup(365);
    ASSERT_NE(stored, nullptr);
    // 32 serves as a marker: setting 925 is 0 in the defaults, so its value later tells which
    // source the group came from.
    ASSERT_TRUE(settings::setValue(stored.get(), 925, 32));
    const std::vector<BYTE> turned = devmodeWith(kOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION);
    ASSERT_EQ(fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(turned.data())), 1);
    std::vector<BYTE> landscape(kTotalSize);
    fPrinter->devmode()->copyTo(reinterpret_cast<DEVMODEW*>(landscape.data()));
    std::u16string port = u"LPT1:", driver = u"PD Laser";
    PRINTER_INFO_2W info{};
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    // The landscape DEVMODE becomes the printer's own, so an instance made later starts from it
    // even when it is given null.
    info.pDevMode = reinterpret_cast<DEVMODEW*>(landscape.data());
    ASSERT_TRUE(SetPrinterW(fHandle, 2, reinterpret_cast<BYTE*>(&info), 0));
    // The first pass has no stored group at all; the second has only 365, so 366 and 368 still
    // come from the defaults.
    for (const bool storedBefore : {false, true}) {
        SCOPED_TRACE(storedBefore);
        // Needed in both passes, because setting up the printer in the first one stores the groups
        // again.
        for (const char16_t* name : {u"365", u"366", u"368"})
            DeletePrinterDataW(fHandle, name);
        if (storedBefore) {
            ASSERT_EQ(fPrinter->storeGroup(*stored), 1);
        }
        // A new instance, so nothing that fPrinter holds in memory can stand in for a missing
        // group.
        const std::unique_ptr<ModelPrinterNT> printer = makePrinter();
        ASSERT_EQ(printer->applyDevmode(nullptr), 1);
        ASSERT_EQ(printer->devmode()->printerDevmodeAccepted(), 1);
        const std::unique_ptr<MPersistent> document = printer->buildDocumentSettings();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(settings::value(document.get(), 265), 90) << "the printer's DEVMODE holds";
        for (const DWORD id : {365u, 366u, 368u}) {
            SCOPED_TRACE(id);
            const MPersistent* group = document->findById(id);
            ASSERT_NE(group, nullptr);
            EXPECT_GT(group->entries(), 0u);
            // Equal counts show that a group taken from the defaults is complete and not merely
            // present.
            EXPECT_EQ(group->entries(), defaults->findById(id)->entries());
        }
        EXPECT_EQ(settings::value(document->findById(setting::installableGroup), 925), storedBefore ? 32 : 0);
        EXPECT_TRUE(settings::text(document.get(), 315).has_value());
        EXPECT_TRUE(settings::text(document.get(), 316).has_value());
    }
}

}  // namespace

namespace {

TEST_F(PrinterInstanceNTTest, SettingsBackedByPrinterDataTakeThePrintersValues) {
    auto* list = dynamic_cast<MAssociationList*>(fPrinter->configuration()->findById(setting::printerDataSettingsMap));
    ASSERT_NE(list, nullptr);
    // Each association ties a setting id to the name of a printer data value. Missing gets no
    // printer data below, so setting 253 has to keep its 0.
    list->insert(new MPersistentAssociation(new GValueAttribute(265, 0), new GStringAttribute("Orientation", 0), 0));
    list->insert(new MPersistentAssociation(new GValueAttribute(203, 0), new GStringAttribute("DuplexLimit", 0), 0));
    list->insert(new MPersistentAssociation(new GValueAttribute(253, 0), new GStringAttribute("Missing", 0), 0));
    GOSFactory* factory = GOSFactory::instance();
    ASSERT_EQ(factory->setPrinterDataNumber(fPrinter.get(), u"Orientation", 90), 1);
    ASSERT_EQ(factory->setPrinterDataNumber(fPrinter.get(), u"DuplexLimit", 7), 1);
    // Set to 1 beforehand so that the 0 found after the build proves that the build wrote it.
    settings::setValue(fPrinter->configuration(), 958, 1);
    std::unique_ptr<MPersistent> group = fPrinter->buildSettingsGroup360();
    EXPECT_EQ(settings::value(group.get(), 265), 90);
    EXPECT_EQ(settings::value(group.get(), 253), 0);
    // A Western OEM code page is no double-byte one.
    EXPECT_EQ(settings::value(fPrinter->configuration(), 958), 0);
    // A range takes only a number within it.
    fPrinter->refreshFromPrinterData(fPrinter->configuration());
    // 7 lies outside the range of setting 203, so the setting keeps its old 0 and is not clamped;
    // the 2 stored next is accepted.
    EXPECT_EQ(settings::value(fPrinter->configuration(), 203), 0);
    ASSERT_EQ(factory->setPrinterDataNumber(fPrinter.get(), u"DuplexLimit", 2), 1);
    fPrinter->refreshFromPrinterData(fPrinter->configuration());
    EXPECT_EQ(settings::value(fPrinter->configuration(), 203), 2);
}

}  // namespace
