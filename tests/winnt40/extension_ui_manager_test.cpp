// The built-in module of the device-extension pages and the query table the
// add-ons call back through, over the test add-on in the driver directory.
#include "framework/device/extension_lists.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/dialogs.h"
#include "tests/winnt40/glue_fixture.h"
#include "tests/winnt40/test_add_on.h"
#include "winnt/services/setting_values.h"
#include "winnt40/extension_ui_manager.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests drive the manager through `fCopy`, a call record that borrows the session's document
// settings. Extensions added to those settings are therefore what the next counting call sees.
class ExtensionPages : public GlueTest {
protected:
    void SetUp() override {
        GlueTest::SetUp();
        fAddOn = LoadLibraryW(driverPath("test_add_on").c_str());
        ASSERT_NE(fAddOn, nullptr);
        // The zero script: the add-on accepts the table, counts no pages and reports no failure.
        script({});
        fCopy.size = sizeof(GUIData);
        fCopy.instance = fRecord->instance;
        fCopy.documentSettings = fRecord->documentSettings;
        fCopy.sheetKind = kDocumentSheet;
    }
    void TearDown() override {
        FreeLibrary(fAddOn);
        GlueTest::TearDown();
    }

    void script(AddOnScript script) {
        reinterpret_cast<ScriptAddOnFunction>(GetProcAddress(fAddOn, "ScriptAddOn"))(&script);
    }
    std::string calls() const {
        return reinterpret_cast<AddOnCallsFunction>(GetProcAddress(fAddOn, "AddOnCalls"))();
    }

    /// Lists an extension in slot `slot` of list 987; `key` may be longer
    /// than its field.
    void addExtension(SHORT slot, const std::string& key, DWORD flags, const std::string& file) {
        // The description starts zeroed and the copies stop one short of each field, so both
        // strings stay terminated however long the source is.
        ExtensionDescription description{};
        std::strncpy(description.string1, "Test extension", sizeof description.string1 - 1);
        std::strncpy(description.string4, file.c_str(), sizeof description.string4 - 1);
        description.flags = flags;
        GAttributeComposite* entry = extension::newListEntry(description, slot);
        // The key made from the description is taken out of the entry and freed here. Its
        // replacement is a string attribute without a fixed width, which is how a key longer than
        // the description's field gets into the list.
        std::unique_ptr<MPersistent> shortKey(entry->removeById(setting::extensionKey));
        entry->add(new GStringAttribute(RWCString(key.c_str(), key.size()), setting::extensionKey));
        MPersistent* section = fRecord->documentSettings->findById(setting::extensionSectionGroup);
        ASSERT_NE(section, nullptr);
        extension::addToList(*section, setting::extensionList, entry);
    }
    void addSettingsString(SHORT slot, const std::string& text) {
        auto* entry = new GAttributeComposite(0);
        // The index ties the string to the extension in the same slot of the other list; the key
        // isn't stored here.
        entry->add(new GValueAttribute(slot, setting::extensionIndex));
        entry->add(new GStringAttribute(RWCString(text.c_str(), text.size()), setting::extensionData));
        MPersistent* section = fRecord->documentSettings->findById(setting::extensionDataGroup);
        ASSERT_NE(section, nullptr);
        extension::addToList(*section, setting::extensionDataList, entry);
    }
    /// The counting call of a document sheet; answers the page count.
    WORD count(GExtensionUIManager& manager) {
        // No entries and a zero count make this the counting call. Both are reset because an
        // earlier `fill` leaves its own vector's address in the record.
        fCopy.pages = nullptr;
        fCopy.pageCount = 0;
        return manager.initialize(&fCopy, 0);
    }
    /// The filling call into `entries` from `start`.
    WORD fill(GExtensionUIManager& manager, std::vector<PROPSHEETPAGEW>& entries, WORD start) {
        fCopy.pages = entries.data();
        // The count covers the whole vector, including the entries before `start`.
        fCopy.pageCount = static_cast<WORD>(entries.size());
        return manager.initialize(&fCopy, start);
    }
    /// The templates of the entries, "-" for an empty one: "300 301 -".
    std::string templates(const std::vector<PROPSHEETPAGEW>& entries) const {
        std::string text;
        for (const PROPSHEETPAGEW& entry : entries) {
            if (!text.empty())
                text += ' ';
            // The add-on names its templates by number, so the pointer holds a resource id such as
            // 300 and must not be read as a string.
            text += entry.pszTemplate ? std::to_string(reinterpret_cast<std::uintptr_t>(entry.pszTemplate)) : "-";
            // A filled entry has to carry the add-on's own module, where its template lives; an
            // empty one carries none.
            EXPECT_EQ(entry.hInstance, entry.pszTemplate ? fAddOn : nullptr);
        }
        return text;
    }

    HMODULE fAddOn = nullptr;
    GUIData fCopy{};
};

TEST_F(ExtensionPages, QueryInterfaceFillsTheTableOnlyForFifty) {
    // A recognisable non-null value that is never called: if it survives the refused query, the
    // table was left alone.
    const auto sentinel = reinterpret_cast<decltype(UIQueryTable::getValue)>(0x1);
    UIQueryTable table{sentinel, nullptr, nullptr};
    EXPECT_EQ(uiQueryInterface(51, &table), 5);
    EXPECT_EQ(table.getValue, sentinel);
    EXPECT_EQ(table.getExtSettings, nullptr);
    // Only the low word is the version: 0x10032 has 0x32, which is 50, in its low word and is
    // accepted.
    EXPECT_EQ(uiQueryInterface(0x10032, &table), 0);
    EXPECT_EQ(table.getValue, &ZQDrv_UIGetValue);
    EXPECT_EQ(table.getExtSettings, &ZQDrv_UIGetExtSettings);
    EXPECT_EQ(table.setExtSettings, &ZQDrv_UISetExtSettings);
    EXPECT_EQ(uiQueryInterface(50, nullptr), 1);
}

TEST_F(ExtensionPages, SettingsStringIsCopiedWithoutTerminator) {
    addExtension(0, "ext1", 0, "");
    addExtension(1, "ext2", 0, "");
    addSettingsString(0, "abc");
    GExtensionUIManager manager;
    EXPECT_EQ(count(manager), 0);
    // The stored string is "abc". Length 3 takes it whole and answers 0; length 2 copies "ab" and
    // answers 2; length 5 copies the three characters there are and answers 11. 0x10003 counts as
    // 3, its low word. An extension without a string and an unknown name both answer 10, and a
    // zero length answers 2.
    const struct {
        DWORD length;
        const char* name;
        WORD answer;
        const char* copied;
    } cases[] = {{3, "ext1", 0, "abc"},  {2, "ext1", 2, "ab"},    {5, "ext1", 11, "abc"}, {0x10003, "ext1", 0, "abc"},
                 {3, "ext2", 10, ""},    {3, "other", 10, ""},    {0, "ext1", 2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.length));
        char buffer[8];
        // The fill character shows where copying stopped. The buffer is longer than the longest
        // copy, so there is always a '#' left to check behind it.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, c.length, c.name, &manager), c.answer);
        const size_t copied = std::strlen(c.copied);
        EXPECT_EQ(std::string(buffer, copied), c.copied);
        EXPECT_EQ(buffer[copied], '#') << "no terminator";
    }
    char buffer[4];
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, "ext1", nullptr), 1);
    EXPECT_EQ(ZQDrv_UIGetExtSettings(nullptr, 3, "ext1", &manager), 2) << "no buffer takes nothing";
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, nullptr, &manager), 10);
    // The address is valid memory but no manager was ever made there, so the call has to recognise
    // its handles without reading through them.
    auto* stranger = reinterpret_cast<GExtensionUIManager*>(buffer);
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, "ext1", stranger), 1) << "only a live manager is a handle";
}

TEST_F(ExtensionPages, SettingsStringIsReplacedInTheListAndTheHolder) {
    addExtension(0, "ext1", 0, "");
    addSettingsString(0, "abc");
    GExtensionUIManager manager;
    count(manager);
    // Fifty characters are the most a settings string may have; 51 answers 15.
    const std::string longest(50, 'x'), tooLong(51, 'x');
    EXPECT_EQ(ZQDrv_UISetExtSettings(tooLong.data(), 51, "ext1", &manager), 15);
    EXPECT_EQ(ZQDrv_UISetExtSettings(longest.data(), 50, "ext1", &manager), 0);
    EXPECT_EQ(ZQDrv_UISetExtSettings("xyz", 3, "ext1", &manager), 0);
    char buffer[3];
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, "ext1", &manager), 0);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    // The read above went through the manager. This one looks at the document settings themselves,
    // which must have received the same replacement.
    const MPersistent* list = fRecord->documentSettings->findById(setting::extensionDataList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(settings::text(list, setting::extensionData), "xyz");
    EXPECT_EQ(ZQDrv_UISetExtSettings("xyz", 3, "other", &manager), 1) << "an unknown name writes nothing";
    EXPECT_EQ(settings::text(list, setting::extensionData), "xyz");
    EXPECT_EQ(ZQDrv_UISetExtSettings(nullptr, 3, "ext1", &manager), 1);
    EXPECT_EQ(ZQDrv_UISetExtSettings("xyz", 3, "ext1", nullptr), 1);
}

TEST_F(ExtensionPages, ValueQueriesNeedAHandleAndSettings) {
    GExtensionUIManager manager;
    count(manager);
    SHORT value = 77;
    EXPECT_EQ(ZQDrv_UIGetValue(0xFFFF, &value, &manager), 3) << "an unknown type";
    EXPECT_EQ(ZQDrv_UIGetValue(0, nullptr, &manager), 1);
    EXPECT_EQ(ZQDrv_UIGetValue(0, &value, nullptr), 1);
    // The settings go away after the counting call, when the manager has already been given this
    // record.
    fCopy.documentSettings = nullptr;
    EXPECT_EQ(ZQDrv_UIGetValue(0, &value, &manager), 1);
    // One check covers all the calls above: a refused query leaves the caller's value as it was.
    EXPECT_EQ(value, 77);
}

TEST_F(ExtensionPages, AnAddOnsPagesFillTheirEntries) {
    struct Case {
        const char* what;
        AddOnScript script;
        DWORD flags;
        const char* file;
        size_t entries;
        WORD start;
        WORD counted, filled;
        std::string templates;
        std::string calls;
    };
    // A script starts with refuse, page count, count answer, fill answer and reported fill; a
    // non-zero answer is a failure. COUNT appears twice because the counting call and the filling
    // call each ask the add-on again. With one entry for two pages, the add-on still fills both
    // and the last one, 301, is kept. When filling fails, the call still answers the counted 2 but
    // the entries stay empty. Flags of 0 or a file name with a path keep the add-on from being
    // asked at all.
    const Case cases[] = {
        {"two pages", {0, 2}, 4, "test_add_on", 3, 1, 2, 2, "- 300 301", "QUERY;COUNT;COUNT;FILL 2;"},
        {"short of entries: the last ones", {0, 2}, 4, "test_add_on", 1, 0, 2, 2, "301", "QUERY;COUNT;COUNT;FILL 2;"},
        {"refuses the table", {1, 2}, 4, "test_add_on", 2, 0, 0, 0, "- -", "QUERY;"},
        {"count fails", {0, 2, 1}, 4, "test_add_on", 2, 0, 0, 0, "- -", "QUERY;COUNT;COUNT;"},
        {"fill fails", {0, 2, 0, 1}, 4, "test_add_on", 2, 0, 2, 2, "- -", "QUERY;COUNT;COUNT;FILL 2;"},
        {"claims too many", {0, 200}, 4, "test_add_on", 2, 0, 0, 0, "- -", "QUERY;COUNT;COUNT;"},
        {"reports more when filling", {0, 2, 0, 0, 9}, 4, "test_add_on", 2, 0, 2, 2, "300 301",
         "QUERY;COUNT;COUNT;FILL 2;"},
        {"brings no pages", {0, 2}, 0, "test_add_on", 2, 0, 0, 0, "- -", ""},
        {"named with a path", {0, 2}, 4, "../driver/test_add_on", 2, 0, 0, 0, "- -", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MPersistent* list = fRecord->documentSettings->findById(setting::extensionList);
        // The cases share one record, so the previous case's extension has to go before slot 0 is
        // used again. Before the first case the list may not exist yet.
        if (list)
            list->clear();
        addExtension(0, "ext1", c.flags, c.file);
        script(c.script);
        GExtensionUIManager manager;
        EXPECT_EQ(count(manager), c.counted);
        std::vector<PROPSHEETPAGEW> entries(c.entries);
        EXPECT_EQ(fill(manager, entries, c.start), c.filled);
        EXPECT_EQ(templates(entries), c.templates);
        EXPECT_EQ(calls(), c.calls);
    }
}

TEST_F(ExtensionPages, DeviceSheetsGetNoExtensionPages) {
    addExtension(0, "ext1", 4, "test_add_on");
    script({0, 2});
    GExtensionUIManager manager;
    // The same extension and script would bring two pages on a document sheet, so the sheet kind
    // alone decides here. The empty call log shows that the add-on isn't even queried.
    fCopy.sheetKind = kDeviceSheet;
    EXPECT_EQ(count(manager), 0);
    std::vector<PROPSHEETPAGEW> entries(2);
    EXPECT_EQ(fill(manager, entries, 0), 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(ExtensionPages, DestroyTellsEachAddOnAndAnswersItsRelease) {
    addExtension(0, "ext1", 4, "test_add_on");
    // An answer of 7 is passed on by `destroy`. With -1 the log shows no RELEASE and `destroy`
    // answers 1, the same as when there is no add-on to tell.
    for (const int release : {7, -1}) {
        SCOPED_TRACE(release);
        script({0, 1, 0, 0, 0, 0, release});
        GExtensionUIManager manager;
        count(manager);
        EXPECT_EQ(manager.destroy(&fCopy), release < 0 ? 1 : release);
        EXPECT_EQ(calls(), release < 0 ? "QUERY;COUNT;" : "QUERY;COUNT;RELEASE;");
        // The first call has dropped the add-ons, so a second one doesn't release them again.
        EXPECT_EQ(manager.destroy(&fCopy), 1) << "nothing is left to tell";
    }
}

TEST_F(ExtensionPages, OverlongKeysAreCutAtTheirField) {
    const std::string key(60, 'k');
    addExtension(0, key, 0, "");
    addSettingsString(0, "abc");
    GExtensionUIManager manager;
    count(manager);
    // The 60-character key is kept as its first 39 characters. A lookup isn't cut in the same way:
    // the full key finds nothing and answers 10, while the 39-character one matches.
    EXPECT_EQ(manager.slotOf(key.substr(0, 39)), 0);
    char buffer[3];
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, key.c_str(), &manager), 10);
    EXPECT_EQ(ZQDrv_UIGetExtSettings(buffer, 3, key.substr(0, 39).c_str(), &manager), 0);
}

// Whatever an add-on answers, only the entries from the start index to the
// record's count are written.
TEST_F(ExtensionPages, SeededAnswersOfTheAddOnStaySafe) {
    addExtension(0, "ext1", 4, "test_add_on");
    // Slot 1 stays free, so the slots in use aren't consecutive.
    addExtension(2, "ext2", 4, "test_add_on");
    // The fixed seed repeats the same sequence of answers on each run, so the round number in a
    // failure message is enough to find it again.
    std::mt19937 random(107);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        AddOnScript s;
        s.refuse = number(0, 4) == 0;
        s.pages = static_cast<WORD>(number(0, 40));
        s.countAnswer = static_cast<WORD>(number(0, 5) == 0);
        s.fillAnswer = static_cast<WORD>(number(0, 5) == 0);
        // Three rounds in four leave this at 0; the others report any number up to 0xFFFF, usually
        // far more than the pages counted.
        s.reportedFill = static_cast<WORD>(number(0, 3) == 0 ? number(0, 0xFFFF) : 0);
        s.flags = static_cast<DWORD>(number(0, 0xFFFF));
        script(s);
        GExtensionUIManager manager;
        count(manager);
        const WORD start = static_cast<WORD>(number(0, 6));
        // Adding `start` keeps the start index within the vector. When the drawn part is 0 there
        // is no room for any page.
        std::vector<PROPSHEETPAGEW> entries(static_cast<size_t>(number(0, 8)) + start);
        fill(manager, entries, start);
        // The entries start zeroed, so a template found before `start` can only have been written
        // by the call.
        for (WORD i = 0; i < start; ++i)
            EXPECT_EQ(entries[i].pszTemplate, nullptr) << i;
        manager.destroy(&fCopy);
    }
}

/// The library's detach deletes its cached sessions, and their managers, on
/// the watchdog's thread, which exit stops only after it has destroyed what
/// was made later than the watchdog started. Here an exit handler registered
/// before the first manager plays the detach.
[[noreturn]] void deleteAManagerAfterExitBegan() {
    // Static, because the exit handler captures nothing and still has to reach the pointer.
    static GExtensionUIManager* late = nullptr;
    // Exit handlers and the destructors of static objects run in reverse order of registration.
    // Registered before the first manager exists, this one runs after the destruction of whatever
    // static objects the manager's construction brings into being.
    std::atexit([] { delete late; });
    late = new GExtensionUIManager;
    std::exit(0);
}

TEST(ExtensionManagersAtExit, AManagerDeletedAfterExitDestroyedLaterObjectsEndsCleanly) {
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it. A forked child would inherit statics built by earlier tests, and the handler would then
    // run before their destruction instead of after it. The test uses no fixture for the same
    // reason: its set-up would run in the child first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(deleteAManagerAfterExitBegan(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
