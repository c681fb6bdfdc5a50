// A session of the model printer opened through the driver server, as the
// entry points open it.
#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/services/os_factory.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/services/provider.h"
#include "framework/services/provider_registry.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "fonts/mass_storage_fonts.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_modules.h"
#include "platform/spooler/printers.h"
#include "tests/support/build_paths.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt/services/spooler_form.h"
#include "winnt40/ui_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The bit of dmFields that marks dmDuplex as filled in (DM_DUPLEX in the Windows headers).
constexpr DWORD kSessionFieldDuplex = 0x1000;
// Buffers are filled with this value before a call, so a unit that still holds it afterwards was
// not written. It works only while no expected text or code contains 0xBEEF.
constexpr WCHAR kSessionGuard = 0xBEEF;

// Each test starts with a session already open in fSession, with fUseHandle as the plain handle to
// the same printer. Tests change printer rights, printer data and settings freely, so whatever
// outlives the session has to be put back here or at the end of the test.
class UISessionTest : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        // A fatal failure inside a helper only leaves that helper. The macro makes SetUp return as
        // well, and GoogleTest then skips the test body, so no test runs against a session that
        // failed to open.
        ASSERT_NO_FATAL_FAILURE(openModelSession());
    }
    void TearDown() override {
        // The session is closed while the base fixture's printer still exists. The full rights
        // come back next because a test may end with fewer: the administrator test below finishes
        // on PRINTER_ACCESS_USE.
        closeModelSession();
        grantPrinterRights(PRINTER_ALL_ACCESS);
        UILayerTest::TearDown();
    }
};

TEST_F(UISessionTest, EnsureWritableOpensAnAllAccessHandleOnlyForAnAdministrator) {
    struct Case {
        DWORD rights;
        int answer;
        bool allAccess;
    };
    for (const Case& c : {Case{PRINTER_ALL_ACCESS, 1, true}, Case{PRINTER_ACCESS_USE, 0, false}}) {
        // The first case leaves an all-access handle open. Without this call the second case could
        // find that handle and say nothing about its own rights.
        fSession->closeAllAccess();
        grantPrinterRights(c.rights);
        EXPECT_EQ(fSession->ensureWritable(), c.answer) << c.rights;
        EXPECT_EQ(fSession->allAccessOpen(), c.allAccess) << c.rights;
        // With the all-access handle open, printerHandle gives that one; otherwise it falls back
        // to the handle the session was opened with.
        EXPECT_EQ(fSession->printerHandle() != fUseHandle, c.allAccess) << c.rights;
    }
}

TEST_F(UISessionTest, SynchronizeFormsAddsUncodedMediaAndCustomSizesOnce) {
    ASSERT_TRUE(fSession->openAllAccess());
    fSession->useAllAccess(1);
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    // Two printer media without a platform paper code: one named by a
    // string of the resource module, one whose string is missing.
    constexpr SHORT kLabel = 0x4100;
    constexpr DWORD kConfidentialString = 11074;
    GMediaPool* pool = fSession->mediaPoolForJob();
    ASSERT_NE(pool, nullptr);
    // The size is in dots at 600 per inch, while spooler forms use thousandths of a millimetre.
    // 2400 / 600 is 4 inches or 101600, and 3600 / 600 is 6 inches or 152400, which are the
    // numbers expected for "Confidential" below.
    pool->add(new GMedia("Label", {2400, 3600}, {2300, 3500}, {50, 50}, 0, kLabel, 600, 600, setting::mediaPoolEntry, 0,
                         "", ""));
    pool->add(new GMedia("Nameless", {2000, 3000}, {1900, 2900}, {50, 50}, 0, kLabel + 1, 600, 600,
                         setting::mediaPoolEntry, 0, "", ""));
    // The mapping ties a string number to a paper code, and the form takes its name from that
    // string: the medium added as "Label" is looked up below as "Confidential". String 9999 does
    // not exist, so the second medium has no name to register under.
    fSession->formIndexMap()->insert(new GResourceMapping(kConfidentialString, 0, kLabel, 0));
    fSession->formIndexMap()->insert(new GResourceMapping(9999, 0, kLabel + 1, 0));
    MPersistent* group = fSession->configuration()->findById(setting::defaultSettingsSourceGroup);
    MPersistent* sizes = group ? group->findById(setting::customPaperSizeList) : nullptr;
    ASSERT_NE(sizes, nullptr);
    // A custom size is already in micrometres, so 127000 by 203200 (5 by 8 inches) must reach the
    // spooler unchanged and under its own name.
    sizes->add(new GCustomMediaSize(0, "Card 5x8", kUnitMicrometres, 127000, 203200, 0));

    // Counted before the call because the spooler may already hold forms; the checks below look at
    // the growth, not at a fixed total.
    const size_t before = enumerateSpoolerForms(fPrinter).size();
    EXPECT_EQ(fSession->synchronizeForms(), 1);
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(fPrinter);
    // Three sizes were added above but only two forms may appear, since the medium without a
    // string is passed over.
    ASSERT_EQ(forms.size(), before + 2);
    const struct {
        const char16_t* name;
        LONG width;
        LONG height;
    } expected[] = {{u"Confidential", 101600, 152400}, {u"Card 5x8", 127000, 203200}};
    for (const auto& form : expected) {
        const auto found = getForm(fPrinter, form.name);
        ASSERT_TRUE(found) << narrowText(form.name, CP_UTF8);
        EXPECT_EQ(found->flags, FORM_PRINTER);
        EXPECT_EQ(found->width, form.width);
        EXPECT_EQ(found->height, form.height);
    }
    // The answer tells whether anything was added: 1 on the first run, 0 on the second, when both
    // names are already known.
    EXPECT_EQ(fSession->synchronizeForms(), 0) << "each size is in the spooler once";
    EXPECT_EQ(enumerateSpoolerForms(fPrinter).size(), before + 2);
}

/// A provider that only declares what it can make.
class DeclaringProvider : public GProvider {
public:
    explicit DeclaringProvider(DWORD capabilities) : fCapabilities(capabilities) {}
    // Making another provider yields null both here and in copy, so this class fits only tests
    // that register it and ask for its capabilities.
    DeclaringProvider* newSpecies() const override { return nullptr; }
    DeclaringProvider* copy() const override { return nullptr; }
    DWORD capabilities() const override { return fCapabilities; }

private:
    DWORD fCapabilities;
};

TEST_F(UISessionTest, TheSheetRecordSaysWhetherAnAgentCanConfigureThePrinter) {
    // The status of the printer's last auto-configuration, as a printer
    // that has one holds it.
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    ASSERT_NE(fSession->devmodeConfiguration(), nullptr);
    // The seeded value 2 is neither of the expected answers 0 and 1, so a record that merely
    // carried the old status over would fail every case.
    fSession->devmodeConfiguration()->add(new GValueAttribute(2, 313));
    // The two differ only in their capability bits. That shows the answer depends on what a
    // provider declares and not on whether one is registered.
    DeclaringProvider agent(0x10000), channels(0x1);
    const struct {
        const char* what;
        GProvider* provider;
        SHORT status;
    } cases[] = {{"no provider", nullptr, 0}, {"a channel provider only", &channels, 0}, {"an agent", &agent, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.provider)
            GProviderRegistry::instance().add(c.provider, c.what);
        GUIData* record = fSession->createUIData();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(settings::value(record->documentSettings, 313), c.status);
        fSession->deleteUIData(record);
        // The registry is shared by the whole process while the providers are locals of this test,
        // so each one is taken out again under the name it was added with. This also keeps the
        // channel provider out of the agent's case.
        if (c.provider)
            GProviderRegistry::instance().remove(c.what);
    }
}

TEST_F(UISessionTest, OnlyTheFirstEmfDatatypeCountsAsEmfSpooling) {
    const struct {
        const char16_t* type;
        int emf;
    } cases[] = {{u"NT EMF 1.003", 1}, {u"NT EMF 1.006", 0}, {u"NT EMF 1.008", 0}, {u"RAW", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(narrowText(c.type, CP_UTF8));
        // PRINTER_INFO_2W wants pointers to writable text, so the literals are copied into strings
        // that stay alive until SetPrinterW has returned.
        std::u16string port = u"LPT1:", driver = u"PD Laser", type = c.type;
        PRINTER_INFO_2W info{};
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pDatatype = type.data();
        ASSERT_TRUE(SetPrinterW(fPrinter, 2, reinterpret_cast<BYTE*>(&info), 0));
        // The object is built after the data type has been set, and anew for each case, so no
        // answer can carry over from the previous type.
        GDevModeNT devmode(fSession, fUseHandle);
        EXPECT_EQ(devmode.emfSpooling(), c.emf);
    }
}

TEST_F(UISessionTest, PrintQueryRefusesAnUnofferedDuplexInHalfTheCallersCharacters) {
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    // 1172 bytes are the 220 of the public DEVMODEW and the 952 of the driver's own part, the same
    // sizes the DC_EXTRA test below expects.
    std::vector<BYTE> bytes(1172);
    ASSERT_GT(fSession->devmode()->copyTo(reinterpret_cast<DEVMODEW*>(bytes.data())), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    // A DEVMODE member counts only when its dmFields bit is set, so without this line the odd
    // dmDuplex value could be ignored.
    devmode->dmFields |= kSessionFieldDuplex;
    devmode->dmDuplex = 7;  // no duplex mode the unit offers
    const std::u16string message = u"Mismatch: User selected duplexing when duplex unit not installed.";
    // `capacity` is what the caller passes, `written` is the number of units expected to change,
    // terminator included, and `needed` is the expected cchNeeded.
    struct Case {
        DWORD capacity;
        size_t written;
        DWORD needed;
    };
    // The message has 65 characters, 66 with its terminator. Half the capacity is used: 40 gives
    // 20 units, which is 19 characters and the terminator, and 400 gives 200, enough for all 66. A
    // capacity of 0 or 1 halves to nothing, and then cchNeeded stays 0 too. The top bit does not
    // count, so 0x80000000 acts like 0 and 0x80000000 | 40 like 40.
    const Case cases[] = {
        {40, 20, static_cast<DWORD>(message.size() + 1)},
        {400, message.size() + 1, static_cast<DWORD>(message.size() + 1)},
        {0, 0, 0},
        {1, 0, 0},
        {0x80000000, 0, 0},
        {0x80000000 | 40, 20, static_cast<DWORD>(message.size() + 1)},
    };
    for (const Case& c : cases) {
        std::vector<WCHAR> buffer(512, kSessionGuard);
        // The caller's text starts 8 units into the buffer, so guards lie on both sides and a
        // write before the start shows as clearly as one past the end.
        DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, fUseHandle, devmode, buffer.data() + 8,
                                c.capacity, 0};
        EXPECT_EQ(fSession->devQueryPrintEx(&info), FALSE) << c.capacity;
        EXPECT_EQ(info.cchNeeded, c.needed) << c.capacity;
        // Where nothing is written this is buffer.end(), which is why it is dereferenced only
        // under c.written > 0.
        const auto first = std::find_if(buffer.begin(), buffer.end(), [](WCHAR w) { return w != kSessionGuard; });
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 8, [](WCHAR w) { return w == kSessionGuard; }));
        // The terminating zero differs from the guard as well, so it is part of the count.
        const size_t touched = static_cast<size_t>(
            std::count_if(buffer.begin(), buffer.end(), [](WCHAR w) { return w != kSessionGuard; }));
        EXPECT_EQ(touched, c.written) << c.capacity;
        if (c.written > 0) {
            // The string built from the pointer ends at the terminator. For a capacity of 40 it
            // must equal the first 19 characters of the message.
            EXPECT_EQ(std::u16string(&*first), message.substr(0, c.written - 1)) << c.capacity;
        }
    }
    DEVQUERYPRINT_INFO printable{sizeof(DEVQUERYPRINT_INFO), 1, fUseHandle, nullptr, nullptr, 0, 0};
    EXPECT_EQ(fSession->devQueryPrintEx(&printable), TRUE) << "no DEVMODE is no reason to refuse";
}

TEST_F(UISessionTest, BinNamesFillTwentyFourCharacterSlotsAfterASpace) {
    // Without an output buffer the call only answers the number of bins, which is how a caller
    // learns how much room to provide.
    const LONG count = static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINNAMES, nullptr,
                                                                      nullptr));
    ASSERT_EQ(count, 2);
    // Two bins fill two slots of 24 characters. The third slot is there to catch a write past the
    // last name.
    std::vector<WCHAR> names(24 * 3, kSessionGuard);
    ASSERT_EQ(static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINNAMES, names.data(),
                                                             nullptr)),
              2);
    // Building a string from the pointer stops at the first zero, so this also checks that the
    // name ends where it should and that the second starts exactly 24 characters on.
    EXPECT_EQ(std::u16string(names.data()), u" Tray 1");
    EXPECT_EQ(std::u16string(names.data() + 24), u" Tray 2");
    EXPECT_EQ(names[48], kSessionGuard) << "nothing after the last slot";
    // One word more than there are bins; it must still be 0xFFFF afterwards.
    std::vector<WORD> bins(3, 0xFFFF);
    EXPECT_EQ(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINS, bins.data(), nullptr), 2u);
    EXPECT_EQ(bins[2], 0xFFFF);
}

// The display-order list 1114 decides the order of the bins applications
// see, not which: a tray it leaves out is still installed and follows the
// listed ones, and a tray listed twice comes once, as on the Paper page.
TEST_F(UISessionTest, BinsFollowTheDisplayOrderAndKeepTheTraysItLeavesOut) {
    // The cases edit this list inside the session's own configuration, so each later query sees
    // the new order without anything being stored.
    MPersistent* order = fSession->configuration()->findById(setting::trayOrderList);
    ASSERT_NE(order, nullptr);
    const struct {
        std::vector<SHORT> listed;
        std::vector<WORD> bins;
        std::u16string firstName;
    } cases[] = {{{}, {1, 2}, u" Tray 1"}, {{2}, {2, 1}, u" Tray 2"}, {{2, 2, 1}, {2, 1}, u" Tray 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed.size());
        // The list keeps its entries from one case to the next, so it is emptied before the new
        // order goes in.
        order->clear();
        for (const SHORT tray : c.listed)
            order->add(new GValueAttribute(tray, 0));
        // The extra word gives the call room to overrun without damage. It is dropped once the
        // count has been checked, so that the two vectors can be compared whole.
        std::vector<WORD> bins(c.bins.size() + 1, 0xFFFF);
        ASSERT_EQ(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINS, bins.data(), nullptr), c.bins.size());
        bins.pop_back();
        EXPECT_EQ(bins, c.bins);
        // Names and codes come from separate queries and must follow the same order, because
        // applications pair them by position.
        std::vector<WCHAR> names(24 * c.bins.size(), 0);
        ASSERT_EQ(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINNAMES, names.data(), nullptr),
                  c.bins.size());
        EXPECT_EQ(std::u16string(names.data()), c.firstName);
    }
}

TEST_F(UISessionTest, FormsTiedToTraysMakeFormSelectTheOnlyBinAndListedFormsFollowTheTrays) {
    ASSERT_TRUE(fSession->openAllAccess());
    fSession->useAllAccess(1);
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    // The test owns this copy of the group. It changes the copy and writes it back with storeGroup
    // before every round of questions.
    const std::unique_ptr<MPersistent> stored = fSession->loadStoredGroup(365);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(settings::has(stored.get(), 197));
    // The loop uses the result of the same cast without a check, so a missing or different object
    // has to stop the test here.
    ASSERT_NE(dynamic_cast<GFormToTrayDatabase*>(stored->findById(setting::formToTrayDatabase)), nullptr);
    // Zero stands for an open expectation in two columns. A `count` of 0 means more entries than
    // there are trays, and a `firstCode` of 0 means anything but 15, the Windows code for form
    // selection (DMBIN_FORMSOURCE). The order matters: the first case supplies the tray count for
    // the second, and the tie made in the last one would stay in `stored` for any case after it.
    const struct {
        const char* what;
        SHORT formsAsBins;
        bool tieLetterToTray;
        LONG count;
        std::u16string first;
        WORD firstCode;
    } cases[] = {
        {"the trays", 0, false, 2, u" Tray 1", 0},
        {"the trays, then the forms", 1, false, 0, u" Tray 1", 0},
        {"forms tied to trays", 1, true, 1, u"Form Select", 15},
    };
    LONG trays = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings::setValue(stored.get(), 197, c.formsAsBins);
        auto* database = dynamic_cast<GFormToTrayDatabase*>(stored->findById(setting::formToTrayDatabase));
        if (c.tieLetterToTray)
            database->assign(1, 1, 0);
        ASSERT_TRUE(fSession->storeGroup(*stored));
        fSession->setRefreshWord(-1);
        // Asked again in each case, because the number of entries changes with the settings and
        // the two buffers below are sized from it.
        const auto count = static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINS, nullptr,
                                                                          nullptr));
        if (c.count)
            EXPECT_EQ(count, c.count);
        else
            EXPECT_GT(count, trays) << "each form after the trays";
        // Keeps the count of the first case, the 2 trays; later rounds leave it alone because it
        // is no longer zero.
        trays = trays ? trays : count;
        std::vector<WCHAR> names(24 * static_cast<size_t>(count), 0);
        std::vector<WORD> codes(static_cast<size_t>(count), 0xFFFF);
        ASSERT_EQ(static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINNAMES, names.data(),
                                                                 nullptr)),
                  count);
        ASSERT_EQ(static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_BINS, codes.data(),
                                                                 nullptr)),
                  count);
        EXPECT_EQ(std::u16string(names.data()), c.first);
        if (c.firstCode)
            EXPECT_EQ(codes[0], c.firstCode);
        else
            EXPECT_NE(codes[0], 15);
    }
}

TEST_F(UISessionTest, OrientationAnswersTheTurnOfLandscape) {
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    // The answer is the turn between portrait and landscape, so it is never 0 or 180 here: a
    // rotation of 0 shares the 90 of its landscape, and 180 shares 270.
    for (const auto& [rotation, answer] : {std::pair<SHORT, DWORD>{0, 90}, {90, 90}, {180, 270}, {270, 270}}) {
        ASSERT_TRUE(settings::setValue(fSession->devmodeConfiguration(), 265, rotation));
        EXPECT_EQ(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_ORIENTATION, nullptr, nullptr), answer)
            << rotation;
    }
}

TEST_F(UISessionTest, ResolutionsSkipAFirstZeroEntryAndRepeats) {
    // Asks for the count first and then for the pairs, two LONGs to a resolution. A failed query
    // answers -1, which std::max turns into an empty list instead of an enormous vector size.
    const auto listed = [&] {
        const auto count = static_cast<LONG>(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_ENUMRESOLUTIONS,
                                                                          nullptr, nullptr));
        std::vector<LONG> pairs(2 * static_cast<size_t>(std::max<LONG>(count, 0)));
        fSession->deviceCapabilities(fUseHandle, kPrinter, DC_ENUMRESOLUTIONS, pairs.data(), nullptr);
        return pairs;
    };
    // The untouched model's answer serves as the expected result, so the test needs no resolutions
    // of its own. It must not be empty, or the comparison at the end would prove nothing.
    const std::vector<LONG> model = listed();
    ASSERT_FALSE(model.empty());
    MPersistent* list = fSession->configuration()->findById(setting::resolutionList);
    ASSERT_NE(list, nullptr);
    // The entries are gathered first and removed afterwards, because taking them out during the
    // walk would change the list under its iterator. Removing must leave them alive, since the
    // same objects are added back below.
    std::vector<MPersistent*> entries;
    for (auto it = list->createIterator(); it->advance();)
        entries.push_back(it->current());
    for (MPersistent* entry : entries)
        list->remove(entry);
    // One resolution is a composite holding its horizontal value under 323 and its vertical value
    // under 324.
    const auto entryOf = [](SHORT x, SHORT y) {
        auto* entry = new GAttributeComposite(0);
        entry->add(new GValueAttribute(x, 323));
        entry->add(new GValueAttribute(y, 324));
        return entry;
    };
    // The zero entry has to come first, as that is the position under test. Every real entry then
    // follows twice, itself and a deep copy, so n resolutions become 1 + 2n entries that must
    // still be listed as n.
    list->add(entryOf(0, 0));
    for (MPersistent* entry : entries) {
        list->add(entry);
        list->add(entry->deepCopy());
    }
    EXPECT_EQ(listed(), model);
}

TEST_F(UISessionTest, DriverExtraIsHiddenFromProgramsThatSeeThePublicPartOnly) {
    // Either flag alone hides the driver's part: DC_EXTRA drops from 952 to 0, and the size
    // answered by documentProperties from 1172 to 220, the public DEVMODEW.
    for (const auto& [flags, extra] : {std::pair<DWORD, DWORD>{0, 952}, {0x100, 0}, {0x40000, 0}}) {
        fSession->setFlags(flags);
        EXPECT_EQ(fSession->deviceCapabilities(fUseHandle, kPrinter, DC_EXTRA, nullptr, nullptr), extra) << flags;
        // With no buffers and a mode of 0, the call only answers the number of bytes a caller has
        // to allocate.
        EXPECT_EQ(fSession->documentProperties(nullptr, fUseHandle, kPrinter, nullptr, nullptr, 0),
                  flags ? 220 : 1172);
    }
}

}  // namespace

namespace {

/// A resource module in `directory` named as the printer names it, with
/// the library's texts and the version line given (none when empty).
void writeResources(const std::filesystem::path& directory, const std::string& version) {
    std::ifstream library(kPdui5Resources);
    std::string text{std::istreambuf_iterator<char>(library), {}};
    const size_t line = text.find("version ");
    text.erase(line, text.find('\n', line) + 1 - line);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded straight afterwards.
    std::ofstream(directory / "pdui5.rc") << version << "\n" << text;
}

// A null entry, a missing id and an attribute that is not a string all give "(none)". The driver's
// own text " (none)" starts with a space, so the two cannot be confused in the checks below.
std::string textOf(const MPersistent* entry, DWORD id) {
    const auto* text = entry ? dynamic_cast<const GStringAttribute*>(entry->findById(id)) : nullptr;
    return text ? std::string(text->value().data()) : "(none)";
}

TEST_F(UISessionTest, DefaultWatermarksTakeTheFaceAndCharacterSetOfTheModulesCodePage) {
    struct Case {
        const char* version;
        std::string face;
        SHORT characterSet;
    };
    // Code page 936 leads to character set 134 (GB2312_CHARSET) and its own face, and 1252 to 0
    // (ANSI_CHARSET) with Arial. Without a version line the face is Arial too, but the set is 255
    // (OEM_CHARSET).
    const Case cases[] = {
        {"version 0x804 936", "\xCB\xCE\xCC\xE5", 134},
        {"version 0x409 1252", "Arial", 0},
        {"", "Arial", 255},
    };
    for (const Case& c : cases) {
        // The character sets differ from case to case, so each module gets a directory of its own:
        // cp134, cp0 and cp255.
        const std::filesystem::path directory = fRoot->path() / (std::string("cp") + std::to_string(c.characterSet));
        std::filesystem::create_directories(directory);
        writeResources(directory, c.version);
        HMODULE stand = loadDataModule((directory / "pdui5.rc").string());
        ASSERT_NE(stand, nullptr);
        // The settings and watermarks built from here on must take their texts from this module,
        // so it is installed before buildDocumentSettings runs.
        GOSFactory::instance()->setModuleHandle(stand);
        fSession->setDocumentSettings(fSession->buildDocumentSettings().release());
        MPersistent* list =
            fSession->documentSettings()->findById(setting::printerOptionsGroup)->findById(setting::watermarkList);
        ASSERT_NE(list, nullptr);
        // Defaults go only into an empty list, as the second call below confirms with its answer
        // 0, so whatever the new settings brought along is removed first.
        list->clear();
        ASSERT_EQ(fSession->buildDefaultWatermarks(), 1) << c.version;
        ASSERT_EQ(list->entries(), 4u);
        EXPECT_EQ(fSession->buildDefaultWatermarks(), 0) << "a list with entries stays as it is";
        EXPECT_EQ(list->entries(), 4u);
        const auto entries = list->createIterator();
        std::vector<MPersistent*> all;
        while (entries->advance())
            all.push_back(entries->current());
        EXPECT_EQ(textOf(all[1], 385), "Confidential");
        EXPECT_EQ(textOf(all[1], 384), "Confidential");
        EXPECT_EQ(textOf(all[0], 384), "") << "the first entry has no name";
        EXPECT_EQ(textOf(all[0], 385), " (none)");
        for (MPersistent* entry : all) {
            EXPECT_EQ(entry->objectId(), 380u);
            EXPECT_EQ(textOf(entry, 386), c.face) << c.version;
            // A missing setting reads as -1, which is none of the expected values, so absence
            // cannot pass for a match.
            EXPECT_EQ(settings::valueOr(entry, 387, -1), c.characterSet) << c.version;
            EXPECT_EQ(settings::valueOr(entry, 403, -1), 224);
        }
        EXPECT_EQ(settings::valueOr(all[3], 390, -1), 220);
        EXPECT_EQ(settings::valueOr(all[2], 1112, -1), 3);
        // The usual module goes back in before the temporary one is freed; in the other order the
        // factory would hold a handle to an unloaded module.
        GOSFactory::instance()->setModuleHandle(fResources);
        FreeLibrary(stand);
    }
}

}  // namespace

namespace {

TEST_F(UISessionTest, FontFilesFromTheServerLandOnlyInTheDriverDirectoryUnderPlainNames) {
    // The server's share and this driver's directory, both under the root.
    const std::filesystem::path serverDrivers = fRoot->path() / "server" / "print$" / "w32x86" / "2";
    const std::filesystem::path driverDirectory = fRoot->path() / "driver";
    std::filesystem::create_directories(serverDrivers);
    std::filesystem::create_directories(driverDirectory);
    // A minimal module is enough, because what matters is where it lies: the fonts are expected to
    // land in the directory of the module in use.
    std::ofstream(driverDirectory / "pdui5.rc") << "string 1 \"x\"\n";
    HMODULE stand = loadDataModule((driverDirectory / "pdui5.rc").string());
    ASSERT_NE(stand, nullptr);
    GOSFactory::instance()->setModuleHandle(stand);
    for (const char* name : {"fonts0.fdx", "fonts1.fdx", "evil.fdx"})
        std::ofstream(serverDrivers / name) << name;
    const auto platformPath = [](const std::filesystem::path& path) {
        std::u16string text = widenText(path.string(), CP_UTF8);
        std::replace(text.begin(), text.end(), u'/', u'\\');
        return text;
    };
    struct Device {
        int device;
        std::u16string path;
    };
    // Only the last part of a stored path names the file. "C:\\anywhere\\fonts1.fdx" must arrive
    // as fonts1.fdx, the path into "outside" as evil.fdx in the driver directory, and the last
    // entry, which has no file name, must add nothing.
    const Device devices[] = {
        {0, u"fonts0.fdx"},
        {1, u"C:\\anywhere\\fonts1.fdx"},
        {2, platformPath(fRoot->path() / "outside" / "evil.fdx")},
        {3, u"..\\..\\.."},
    };
    // Registry strings are measured in bytes with their terminator: "fonts0.fdx" has 10
    // characters, so (10 + 1) * 2 = 22.
    for (const Device& d : devices)
        SetPrinterDataW(fPrinter, massStorageFontPathSetting(d.device), REG_SZ,
                        reinterpret_cast<const BYTE*>(d.path.c_str()),
                        static_cast<DWORD>((d.path.size() + 1) * sizeof(WCHAR)));
    EXPECT_EQ(fSession->copyFontFilesFromServer(platformPath(fRoot->path() / "server" / "Office Laser")), 1);
    for (const char* name : {"fonts0.fdx", "fonts1.fdx", "evil.fdx"})
        EXPECT_TRUE(std::filesystem::exists(driverDirectory / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(fRoot->path() / "outside")) << "nothing outside the driver directory";
    // The whole directory is compared, not just the expected names, so a stray file made from the
    // path without a name would show up.
    std::set<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(driverDirectory))
        written.insert(entry.path().filename());
    EXPECT_EQ(written, (std::set<std::filesystem::path>{"pdui5.rc", "fonts0.fdx", "fonts1.fdx", "evil.fdx"}));
    GOSFactory::instance()->setModuleHandle(fResources);
    FreeLibrary(stand);
}

}  // namespace

namespace {

TEST_F(UISessionTest, TheConfigurationsDimmFontFileBecomesTheFirstDimmsAndSwitchesFontsOnWhenAsked) {
    ASSERT_EQ(fSession->ensureWritable(), 1) << "printer data is written with the right to";
    // Establishes the starting point: with no file configured the call answers 0 and device 6,
    // where the checks below look for the DIMM font, has no path.
    EXPECT_EQ(fSession->loadDimmFonts(), 0) << "the model names no DIMM font file";
    EXPECT_TRUE(readMassStorageFontPath(fSession, 6).empty());
    struct Case {
        SHORT enable;
        bool enabled;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        // The switch is turned off before each case, so finding it on afterwards can only come
        // from loadDimmFonts. The path is stored in both cases; setting 317 decides about the
        // switch alone.
        setMassStorageFontsEnabled(fSession, 0);
        ASSERT_TRUE(settings::setText(fSession->configuration(), 445, "C:\\fonts\\dimm.fdx"));
        ASSERT_TRUE(settings::setValue(fSession->configuration(), 317, c.enable));
        EXPECT_EQ(fSession->loadDimmFonts(), 1);
        EXPECT_EQ(readMassStorageFontPath(fSession, 6), u"C:\\fonts\\dimm.fdx");
        EXPECT_EQ(isMassStorageFontsEnabled(fSession), c.enabled) << c.enable;
    }
}

}  // namespace
