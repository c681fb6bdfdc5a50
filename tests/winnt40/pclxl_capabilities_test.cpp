// The further device capabilities the PCL XL library answers, on a session
// of the model printer.
#include "framework/device/driver_server.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printers.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_session.h"

#include <array>
#include <string>
#include <vector>

namespace {

// DeviceCapabilities answers -1 for a query it does not support; this is that value as a DWORD.
constexpr DWORD kNoAnswer = 0xFFFFFFFF;

// Opens a session on the model printer with the extended capabilities switched on; the tests
// change settings through that session and look at what ask() then answers.
class PclXlCapabilities : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
        fSession = GDriverServer::instance()->openSession(
            std::make_unique<GPrinterRecordNT>(fPrinter, kPrinter, nullptr), fHandle);
        ASSERT_NE(fSession, nullptr);
        // The switch belongs to the class and not to the session, so TearDown has to turn it off
        // for tests that follow.
        GUISession::enableExtendedCapabilities(true);
    }
    void TearDown() override {
        GUISession::enableExtendedCapabilities(false);
        // TearDown also runs after a failed assertion in SetUp, so there may be no session to
        // close.
        if (fSession)
            GDriverServer::instance()->closeSession(fHandle);
        UILayerTest::TearDown();
    }

    DWORD ask(WORD index, void* output = nullptr) {
        return fSession->deviceCapabilities(fPrinter, kPrinter, index, output, nullptr);
    }
    /// Sets the configuration's value `id`, adding it when the model has none;
    /// also in the device description (365), which the settings are
    /// synchronized from.
    void configure(DWORD id, SHORT value) {
        MPersistent* config = fSession->configuration();
        MPersistent* device = config->findById(setting::installableGroup);
        if (device && !settings::setValue(device, id, value))
            device->add(new GValueAttribute(value, id));
        if (!settings::setValue(config, id, value))
            config->add(new GValueAttribute(value, id));
    }
    // Writes to the document's job settings, unlike configure(), which writes to the
    // configuration. A failed assertion here leaves just this helper, not the calling test.
    void setColourMode(SHORT mode) {
        ask(DC_DUPLEX);
        MPersistent* settings = fSession->documentSettings();
        ASSERT_NE(settings, nullptr);
        MPersistent* group = settings->findById(setting::jobSettingsGroup);
        ASSERT_NE(group, nullptr);
        if (!settings::setValue(group, 296, mode))
            group->add(new GValueAttribute(mode, 296));
    }

    GUISession* fSession = nullptr;
    DWORD fHandle = 0;
};

TEST_F(PclXlCapabilities, NupListsTheChoicesBeyondOne) {
    EXPECT_EQ(ask(DC_NUP), 5u);
    // The sixth slot keeps its marker, which shows that the query writes five numbers and no more.
    std::array<DWORD, 6> choices{};
    choices.fill(0xAAAA);
    EXPECT_EQ(ask(DC_NUP, choices.data()), 5u);
    EXPECT_EQ(choices, (std::array<DWORD, 6>{2, 4, 6, 9, 16, 0xAAAA}));
    EXPECT_EQ(ask(DC_PRINTRATEUNIT), PRINTRATEUNIT_PPM);
}

TEST_F(PclXlCapabilities, ValuesOfTheConfiguration) {
    configure(311, 1);
    // 32 MB is 32768 KB, one more than a SHORT holds, so it is stored as -32768. It has to be
    // widened as an unsigned 16-bit number: sign extension would give 4294934528.
    configure(925, -32768);
    configure(976, 24);
    EXPECT_EQ(ask(DC_STAPLE), 1u);
    EXPECT_EQ(ask(DC_PRINTERMEM), 32768u) << "32 MB is no negative number";
    EXPECT_EQ(ask(DC_PRINTRATE), 24u);
    // The staple query is no plain test for zero: 1 answers 1, but 2 answers 0.
    configure(311, 2);
    EXPECT_EQ(ask(DC_STAPLE), 0u);
}

TEST_F(PclXlCapabilities, PrintRatePpmFollowsGreyPrinting) {
    // The grey rate counts when it is not 0 and the mode is 1 or 3: mode 3 gives 30 with a grey
    // rate of 30 but 24 with 0. Modes 0 and 2 stay at the ordinary rate of 24.
    const struct {
        SHORT mode;
        SHORT greyRate;
        DWORD answer;
    } cases[] = {{3, 0, 24}, {0, 30, 24}, {1, 30, 30}, {3, 30, 30}, {2, 30, 24}};
    configure(976, 24);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        configure(1024, c.greyRate);
        setColourMode(c.mode);
        EXPECT_EQ(ask(DC_PRINTRATEPPM), c.answer);
    }
}

TEST_F(PclXlCapabilities, PersonalityNameFillsItsSlot) {
    EXPECT_EQ(ask(DC_PERSONALITY), 1u);
    // A slot is 32 characters with the closing null, so 40 letters are cut to 31.
    const struct {
        std::string name;
        std::u16string written;
    } cases[] = {{"PCL XL", u"PCL XL"},
                 {std::string(40, 'P'), std::u16string(31, u'P')}};
    for (const auto& c : cases) {
        MPersistent* config = fSession->configuration();
        if (!settings::setText(config, 560, c.name))
            config->add(new GStringAttribute(c.name.c_str(), 560));
        std::array<WCHAR, 40> slot{};
        slot.fill(u'#');
        EXPECT_EQ(ask(DC_PERSONALITY, slot.data()), 1u);
        std::u16string expected = c.written;
        // Filling up with nulls makes the test demand a slot cleared to its end, not just a closed
        // string.
        expected.resize(32, u'\0');
        EXPECT_EQ(std::u16string(slot.data(), 32), expected);
        EXPECT_EQ(slot[32], u'#') << "nothing past the slot";
    }
}

TEST_F(PclXlCapabilities, MediaReadyWithoutAssignmentsIsZero) {
    std::array<WCHAR, 64> names{};
    names.fill(u'#');
    // Zero is an answer here, not the failure value, and the buffer stays as it was. The model
    // does have paper names, so the 0 comes from the lack of assignments; the signed cast below
    // keeps a -1 from passing as a large count.
    EXPECT_EQ(ask(DC_MEDIAREADY, names.data()), 0u);
    EXPECT_EQ(names[0], u'#');
    EXPECT_GT(static_cast<LONG>(ask(DC_PAPERNAMES)), 0);
}

// A form tied to a tray makes every paper name ready, as DC_PAPERNAMES
// lists them ("Custom Size" last).
TEST_F(PclXlCapabilities, MediaReadyWithAnAssignmentListsThePaperNames) {
    ASSERT_TRUE(fSession->openAllAccess());
    fSession->useAllAccess(1);
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    // The loaded group belongs to the test, so the assignment has to be written back with
    // storeGroup before the queries.
    const std::unique_ptr<MPersistent> stored = fSession->loadStoredGroup(365);
    ASSERT_NE(stored, nullptr);
    auto* database = dynamic_cast<GFormToTrayDatabase*>(stored->findById(setting::formToTrayDatabase));
    ASSERT_NE(database, nullptr);
    database->assign(1, 1, 0);
    ASSERT_TRUE(fSession->storeGroup(*stored));
    fSession->setRefreshWord(-1);

    const auto count = static_cast<LONG>(ask(DC_PAPERNAMES));
    ASSERT_GT(count, 1);
    EXPECT_EQ(static_cast<LONG>(ask(DC_MEDIAREADY)), count);
    std::vector<WCHAR> papers(64 * static_cast<size_t>(count), 0);
    // Names take 64 characters each. One more element behind them catches a write past the last
    // name.
    std::vector<WCHAR> ready(64 * static_cast<size_t>(count) + 1, u'#');
    ASSERT_EQ(static_cast<LONG>(ask(DC_PAPERNAMES, papers.data())), count);
    ASSERT_EQ(static_cast<LONG>(ask(DC_MEDIAREADY, ready.data())), count);
    // Reading stops at the first null, so this compares the first name only; the last one starts
    // at 64 * (count - 1).
    EXPECT_EQ(std::u16string(ready.data()), std::u16string(papers.data()));
    EXPECT_EQ(std::u16string(ready.data() + 64 * (count - 1)), u"Custom Size");
    EXPECT_EQ(ready.back(), u'#') << "nothing past the last name";
}

TEST_F(PclXlCapabilities, SharedQueriesAnswerAsInTheOtherLibrary) {
    const DWORD collate = ask(DC_COLLATE);
    const DWORD colour = ask(DC_COLORDEVICE);
    EXPECT_EQ(ask(DC_MEDIATYPES), kNoAnswer);
    // The session is the same and only the switch changes: the shared queries must keep their
    // answers, and the eight extended ones must fall to the no-answer value.
    GUISession::enableExtendedCapabilities(false);
    EXPECT_EQ(ask(DC_COLLATE), collate);
    EXPECT_EQ(ask(DC_COLORDEVICE), colour);
    EXPECT_EQ(ask(DC_MEDIATYPES), kNoAnswer);
    for (const WORD index : {DC_PERSONALITY, DC_PRINTRATE, DC_PRINTRATEUNIT, DC_PRINTERMEM, DC_MEDIAREADY, DC_STAPLE,
                             DC_PRINTRATEPPM, DC_NUP})
        EXPECT_EQ(ask(index), kNoAnswer) << index;
}

TEST_F(PclXlCapabilities, SaveRefreshesOnlyAPublishedPrinter) {
    fSession->refreshPublication();
    EXPECT_EQ(directoryUpdateCount(fPrinter), 0u) << "never published";
    PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
    ASSERT_TRUE(SetPrinterW(fPrinter, 7, reinterpret_cast<BYTE*>(&publish), 0));
    fSession->refreshPublication();
    EXPECT_EQ(directoryUpdateCount(fPrinter), 1u);
    EXPECT_FALSE(fSession->allAccessOpen());
    ASSERT_TRUE(fSession->openAllAccess());
    fSession->refreshPublication();
    EXPECT_EQ(directoryUpdateCount(fPrinter), 1u) << "an open all-access handle is left alone";
    // Closed first, so that the last refresh is held back by the withdrawal and not by the open
    // handle.
    fSession->closeAllAccess();
    PRINTER_INFO_7W withdraw{nullptr, DSPRINT_UNPUBLISH};
    ASSERT_TRUE(SetPrinterW(fPrinter, 7, reinterpret_cast<BYTE*>(&withdraw), 0));
    fSession->refreshPublication();
    EXPECT_EQ(directoryUpdateCount(fPrinter), 1u);
}

TEST_F(PclXlCapabilities, PublicationRecordNeedsRoomForItsGuid) {
    PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
    ASSERT_TRUE(SetPrinterW(fPrinter, 7, reinterpret_cast<BYTE*>(&publish), 0));
    std::array<BYTE, 8> small{};
    DWORD needed = 0;
    // The first call fails but reports the size needed. That size exceeds the structure, because
    // the text of the GUID lies behind it in the same buffer.
    EXPECT_FALSE(GetPrinterW(fPrinter, 7, small.data(), 8, &needed));
    ASSERT_GT(needed, sizeof(PRINTER_INFO_7W));
    std::vector<BYTE> record(needed);
    ASSERT_TRUE(GetPrinterW(fPrinter, 7, record.data(), needed, &needed));
    const auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(record.data());
    EXPECT_EQ(info->dwAction, DSPRINT_PUBLISH);
    EXPECT_NE(info->pszObjectGUID, nullptr);
}

}  // namespace
