// A job with device extensions: job modules loaded at document start, their
// strings in document attributes 985 and 986, their page bytes around page
// starts and ends, and everything finished and unloaded at document end.
#include "tests/framework/device/extension_fixture.h"

#include "framework/device/extension_interface.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "pjl/pjl.h"
#include "tests/support/memory_channel.h"

#include <cstring>
#include <memory>
#include <thread>

namespace {

// A null composite gives an empty list, so a missing attribute and an empty group look alike here;
// a test that must tell them apart compares findById() with nullptr itself. Children are cast
// without a check, so pass only groups made up of GStringAttribute.
std::vector<std::string> stringsOf(const MPersistent* composite) {
    std::vector<std::string> strings;
    if (!composite)
        return strings;
    const auto children = composite->createIterator();
    while (children->advance()) {
        const RWCString& text = static_cast<GStringAttribute*>(children->current())->value();
        strings.emplace_back(text.data(), text.length());
    }
    return strings;
}

/// Each command of a page answer: the page command itself or the bytes of a
/// pass-through command.
std::vector<std::string> commandsOf(MPersistent* answer, const MPersistent* page) {
    std::vector<std::string> commands;
    const auto children = answer->createIterator();
    while (children->advance()) {
        MPersistent* command = children->current();
        // Compared by address: "page" in the result proves that the answer holds the very command
        // handed in and not a copy of it.
        if (command == page) {
            commands.emplace_back("page");
        } else {
            const auto* bytes = static_cast<GPassThroughCommand*>(command);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and does not
            // compile in a function with a result. A wrong target is reported and the bytes are
            // still collected.
            EXPECT_EQ(bytes->targetClass(), 788u) << "the model's writer";
            commands.emplace_back(reinterpret_cast<const char*>(bytes->data()), bytes->length());
        }
    }
    return commands;
}

}  // namespace

// Two installed job modules share each test's job. Their scripts stay reachable after set-up, so a
// test changes flags, answers or statuses first and calls documentStart() afterwards. Every job
// started is also ended with documentEnd(), which finishes and unloads the modules.
class ExtensionJob : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        install(kModuleA, "a", "private a");
        install(kModuleB, "b", "");
        ExtensionScript& a = script(kModuleA);
        // Each flag bit is the request code used as key in answers below, so the two must be kept
        // in step: a code flagged but not listed is answered with status 1, and a code listed but
        // not flagged brings no bytes.
        a.requestFlags = 32 | 128 | 64 | 256 | 512 | 1024;
        a.answers = {{32, "@PJL SET A=1"}, {128, "raw a"}, {64, "@PJL SET A=0"}, {256, "end a"},
                     {512, "page start a"}, {1024, "page end a"}};
        ExtensionScript& b = script(kModuleB);
        // Only 32 is shared with module a, which lets the tests see the order of two answers to
        // one request. The page codes differ: 512 and 1024 belong to position 0, 2048 and 4096 to
        // position 1.
        b.requestFlags = 32 | 2048 | 4096;
        b.answers = {{32, "@PJL SET B=1"}, {2048, "page start b"}, {4096, "page end b"}};
    }

    void install(const char* module, const std::string& key, const std::string& data) {
        ExtensionScript& s = script(module);
        // Replaces the whole description, so the job module's name has to be copied in after it.
        // That name is the module's own, which makes one module serve both the installation and
        // the job.
        s.description = description(key, ExtensionDescription::kJobModule);
        std::strcpy(s.description.jobModule, module);
        // Empty data means that the module offers no private data at all, as for key "b"; asking
        // for it later gives status 10.
        s.hasPrivateData = !data.empty();
        s.privateData = data;
        ASSERT_EQ(fPrinter.changeExtension(module, 0), 0);
    }
};

TEST_F(ExtensionJob, DocumentStartAddsTheModulesStringsToTheCommandsBundle) {
    // One type for each outcome, answered in this order: 10 gives 11, 11 is refused with 3, 260
    // gives 0, and 30 fails with 1 because this start command carries no paper. The value -12345
    // stands beside both failures.
    script(kModuleA).valueTypes = {10, 11, 260, 30};
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    // Asked from within `start`, through the services the module was given.
    const std::vector<std::pair<WORD, SHORT>> answers = {{0, 11}, {3, -12345}, {0, 0}, {1, -12345}};
    EXPECT_EQ(script(kModuleA).valueAnswers, answers) << "type 30 needs the command's paper";
    // Answers to 32 are gathered module by module in the order of installation, a before b.
    // Answers to 128 go to the other attribute, and only module a flags that code.
    EXPECT_EQ(stringsOf(start.peekAttributes()->findById(setting::extensionJobLines)), (std::vector<std::string>{"@PJL SET A=1", "@PJL SET B=1"}));
    EXPECT_EQ(stringsOf(start.peekAttributes()->findById(setting::extensionWriterBytes)), (std::vector<std::string>{"raw a"}));
    EXPECT_EQ(script(kModuleA).startCalls, 1);
    // One release for each answer taken from module a at document start: the one to 32 and the one
    // to 128.
    EXPECT_EQ(script(kModuleA).releaseCalls, 2);
    EXPECT_EQ(manager().extensionContext()->count, 2);
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
}

// Bytes for a page start follow the page command, and bytes for a page end precede it. The second
// argument picks the position: 0 asks with 512 or 1024, which only module a flags, and 1 asks with
// 2048 or 4096, which only module b flags.
TEST_F(ExtensionJob, PageCommandsAreWrappedInTheOrderOfTheirPositions) {
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    struct Case {
        bool end;
        int second;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {false, 0, {"page", "page start a"}},
        {false, 1, {"page", "page start b"}},
        {true, 0, {"page end a", "page"}},
        {true, 1, {"page end b", "page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end << c.second);
        // The cast gives both arms of the conditional a common type; pointers to two sibling
        // classes would not convert to each other.
        MPersistent* page = c.end ? static_cast<MPersistent*>(new GPageEnd(0)) : new GPageStart(0);
        MPersistent* answer = c.end ? manager().pageEnd(page, c.second) : manager().pageStart(page, c.second);
        // Must hold before the walk below: a page returned by itself is no composite and has no
        // commands to iterate.
        ASSERT_NE(answer, page);
        ASSERT_TRUE(answer->isKindOf(GCommandComposite::kClassNumber));
        EXPECT_EQ(commandsOf(answer, page), c.commands);
        // Deletes the page as well, since the composite has taken it over; a separate delete of
        // the page would free it twice.
        delete answer;
    }
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
}

// Covers both ways to end up without bytes. At position 0 module a is still asked, as flag 512
// stays set, but has no answer; at position 1 no module has the flag.
TEST_F(ExtensionJob, APageCommandNoModuleAnswersIsPassedOnItself) {
    script(kModuleA).answers.erase(512);
    script(kModuleB).requestFlags = 0;
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    // May live on the stack because no composite is built around it, so nothing else comes to own
    // it.
    GPageStart page(0);
    EXPECT_EQ(manager().pageStart(&page, 0), &page);
    EXPECT_EQ(manager().pageStart(&page, 1), &page);
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
}

TEST_F(ExtensionJob, DocumentEndCollectsTheLastStringsFinishesAndUnloadsEveryModule) {
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    EXPECT_TRUE(isMapped(kModuleA));
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
    // Code 64 supplies the job lines and code 256 the writer bytes at the end. Module b flags
    // neither, so one string from module a is the whole list.
    EXPECT_EQ(stringsOf(end.peekAttributes()->findById(setting::extensionJobLines)), (std::vector<std::string>{"@PJL SET A=0"}));
    EXPECT_EQ(stringsOf(end.peekAttributes()->findById(setting::extensionWriterBytes)), (std::vector<std::string>{"end a"}));
    // The counters are read before closeModule(), because each script is kept inside its module
    // and goes away with it.
    EXPECT_EQ(script(kModuleA).finishCalls, 1);
    EXPECT_EQ(script(kModuleB).finishCalls, 1);
    // With the test's own handles closed, nothing holds the modules.
    closeModule(kModuleA);
    closeModule(kModuleB);
    EXPECT_FALSE(isMapped(kModuleA));
    EXPECT_FALSE(isMapped(kModuleB));
}

// The modules fail at different steps: module a's start call answers 4, while module b's job entry
// already answers 2, so its start is not reached.
TEST_F(ExtensionJob, AModuleThatFailsToStartTakesNoPartAndTheOtherIsUnaffected) {
    script(kModuleA).startStatus = 4;
    script(kModuleB).jobEntryStatus = 2;
    script(kModuleB).requestFlags = 32;
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    // With no lines to store the attribute is absent, not an empty group.
    EXPECT_EQ(start.peekAttributes()->findById(setting::extensionJobLines), nullptr);
    EXPECT_EQ(script(kModuleB).startCalls, 0) << "its table was refused";
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
}

TEST_F(ExtensionJob, PrivateDataIsCopiedByKeyWithoutATerminator) {
    struct Case {
        const char* key;
        DWORD size;
        WORD status;
        // An empty string means that the bytes are not compared, as for the 65545-byte size.
        std::string read;
    };
    // Nine bytes. Each expected read is one byte longer than the size asked for, and 0xEE marks
    // bytes left unwritten. Size 4 copies "priv" with status 2; size 12 copies nine bytes, leaves
    // 3 + 1 marks and gives 11; 65536 + 9 counts as 9, its low 16 bits. Keys are case-sensitive,
    // so "A" finds nothing.
    const std::string data = "private a";
    const Case cases[] = {
        {"a", 9, 0, data + "\xEE"},
        {"a", 4, 2, "priv\xEE"},
        {"a", 12, 11, data + "\xEE\xEE\xEE\xEE"},
        {"a", 65536 + 9, 0, ""},
        {"b", 9, 10, std::string(10, '\xEE')},
        {"A", 9, 10, std::string(10, '\xEE')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.size);
        ExtensionScript& a = script(kModuleA);
        a.settingsKey = c.key;
        a.settingsBufferSize = c.size;
        // Each case runs a complete job, since the script asks for its settings during the start
        // call.
        GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
        manager().documentStart(&start);
        EXPECT_EQ(a.settingsStatus, c.status);
        if (!c.read.empty()) {
            EXPECT_EQ(a.settingsRead, c.read);
        }
        GDocumentEnd end(u"job", u"LPT1:", 0);
        manager().documentEnd(&end);
    }
    // After the job the descriptions are gone while the count stays.
    char buffer[16];
    EXPECT_EQ(ZQDrv_GetExtSettings(buffer, sizeof buffer, "a", &manager()), 10);
    EXPECT_EQ(ZQDrv_GetExtSettings(buffer, sizeof buffer, "a", buffer), 1) << "not a manager";
}

TEST_F(ExtensionJob, StoredStringsLongerThanTheirFieldsAreCutToFit) {
    const auto children = list(setting::extensionList)->createIterator();
    ASSERT_TRUE(children->advance());
    MPersistent* entry = children->current();
    const GStringAttribute longName(RWCString(std::string(100, 'n')), 988);
    ASSERT_EQ(entry->replaceById(setting::extensionName, &longName), 1);
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    manager().documentStart(&start);
    const ExtensionDescription* description = manager().extensionContext()->descriptions[0];
    ASSERT_NE(description, nullptr);
    // 39 characters and the terminator fill the field; a copy without the cut would run on into
    // key, which is checked next.
    EXPECT_EQ(std::string(description->string1), std::string(39, 'n'));
    EXPECT_EQ(std::string(description->key), "a") << "the next field is untouched";
    GDocumentEnd end(u"job", u"LPT1:", 0);
    manager().documentEnd(&end);
}

// The lines the modules answer become lines of the job's PJL header and
// footer, before the language is entered and before the job ends.
TEST_F(ExtensionJob, TheModulesLinesReachTheJobHeaderAndFooterThroughThePjlStage) {
    GPJL stage(106);
    // The stage's name is the language in the ENTER LANGUAGE line searched for below.
    stage.workingAttributes()->add(new GStringAttribute("PCL", setting::stageName));
    MemoryChannel channel;
    channel.open(u"job");
    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, 0);
    start->setOutputChannel(&channel);
    // Has to come before stage.process(): the manager puts the modules' lines into the command's
    // bundle, and the stage writes its header from there.
    manager().documentStart(start);
    ASSERT_EQ(stage.process(start), start);
    delete start;
    const std::string header = channel.fBytes;
    const size_t language = header.find("@PJL ENTER LANGUAGE=PCL\r\n");
    ASSERT_NE(language, std::string::npos) << header;
    // Searching for both lines as one string also checks that they are adjacent and in module
    // order.
    const size_t first = header.find("@PJL SET A=1\r\n@PJL SET B=1\r\n");
    EXPECT_NE(first, std::string::npos) << header;
    EXPECT_LT(first, language);

    auto* end = new GDocumentEnd(u"job", u"LPT1:", 0);
    manager().documentEnd(end);
    ASSERT_EQ(stage.process(end), end);
    delete end;
    // The channel keeps collecting, so the header's length marks where the footer begins.
    const std::string footer = channel.fBytes.substr(header.size());
    // Nine bytes open the footer; the module's line follows them at once and stands directly
    // before the EOJ line.
    EXPECT_EQ(footer.find("@PJL SET A=0\r\n@PJL EOJ"), 9u) << footer;
}

TEST(ExtensionInterface, QueryInterfaceTakesVersionFiftyAsSixteenBits) {
    DriverServiceTable table{};
    EXPECT_EQ(ZQDrv_QueryInterface(49, &table), 5);
    EXPECT_EQ(table.getValue, nullptr);
    // 65586 is 65536 + 50, so its low 16 bits are the accepted version. The refused 49 above left
    // the table unfilled.
    EXPECT_EQ(ZQDrv_QueryInterface(65586, &table), 0);
    EXPECT_EQ(table.getValue, &ZQDrv_GetValue);
    EXPECT_EQ(table.getExtSettings, &ZQDrv_GetExtSettings);
    EXPECT_EQ(table.setExtSettings, &ZQDrv_SetExtSettings);
    EXPECT_EQ(ZQDrv_SetExtSettings("x", 1, "a", nullptr), 5);
    // A marker: the refused call with a wrong context must leave it at 7.
    SHORT value = 7;
    EXPECT_EQ(ZQDrv_GetValue(10, nullptr, nullptr), 1);
    EXPECT_EQ(ZQDrv_GetValue(10, &value, &table), 1) << "not a manager";
    EXPECT_EQ(value, 7);
}

// Printers come and go on the engine's and the spooler's threads while
// modules on them hand their contexts back.
TEST(ExtensionInterface, ContextsAreRecognisedWhilePrintersComeAndGoOnOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int round = 0; round < kRounds; ++round) {
                auto printer = std::make_unique<TestPrinterInstance>();
                void* context = printer->extensionHost();
                SHORT value = 0;
                // Type 245 is answered with status 0 even when there is no current command, so a
                // failure here means that the context was not recognised.
                EXPECT_EQ(ZQDrv_GetValue(245, &value, context), 0);
                // Destroyed within the round, so that printers disappear while other threads are
                // creating theirs and looking up contexts.
                printer.reset();
            }
        });
    }
    // Joining is required: destroying a std::thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
}
