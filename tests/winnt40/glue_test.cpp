// The property-sheet glue between the host and the UI extension modules,
// over scripted modules in the test's driver directory.
#include "framework/core/persistent.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/build_paths.h"
#include "tests/winnt40/glue_fixture.h"
#include "winnt40/cps_os_ui.h"
#include "winnt40/page_record.h"

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

/// What the host callback was asked: the entries added (each answered with
/// its own handle unless refused) and the other calls.
struct HostLog {
    std::vector<const PROPSHEETPAGEW*> added;
    std::vector<std::string> calls;
    // Zero-based positions in the order of adding: {2} refuses the third page.
    std::set<size_t> refused;
};
// Global because the host callback is a plain function and is given nothing that leads back to the
// test.
HostLog gHost;

// Not zero, since zero is the host's refusal. The page added third gets 0x7003.
constexpr std::uintptr_t kFirstHandle = 0x7001;

LONG_PTR recordingHost(HANDLE, UINT function, LPARAM lParam1, LPARAM lParam2) {
    if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
        // Taken before the entry is pushed, so it is this page's own position. Refused pages are
        // logged and counted too, which keeps later handles in step with their positions.
        const size_t order = gHost.added.size();
        // The address is kept, not a copy, so a test can check that the host saw the very entries
        // of the module copy. It's good only until the glue is destroyed.
        gHost.added.push_back(reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
        return gHost.refused.contains(order) ? 0 : static_cast<LONG_PTR>(kFirstHandle + order);
    }
    gHost.calls.push_back(std::to_string(function) + " " + std::to_string(lParam1) + " " + std::to_string(lParam2));
    return 1;
}

GHostPageRecord& pageRecordOf(const PROPSHEETPAGEW& entry) {
    // The glue keeps its record for a page in the entry's `lParam`. Use this only on entries the
    // glue has prepared; a zeroed entry would give a null reference.
    return *reinterpret_cast<GHostPageRecord*>(entry.lParam);
}

class Glue : public GlueTest {
protected:
    void SetUp() override {
        GlueTest::SetUp();
        // The log outlives each test, so entries and refusals of the previous one are cleared
        // here.
        gHost = {};
        fRecord->comPropSheetCallback = recordingHost;
        useModules({"uimod_a", "uimod_b"});
    }

    /// Which module filled each entry of the copy: 'A', 'B' or '-'.
    std::string fillers() const {
        std::string text;
        const GUIData* copy = fRecord->moduleCopy;
        // Without a module copy the text is empty, which the cases below tell apart from entries
        // nobody filled.
        for (WORD i = 0; copy && i < copy->pageCount; ++i) {
            const HMODULE instance = copy->pages[i].hInstance;
            text += instance == fA.handle() ? 'A' : instance == fB.handle() ? 'B' : '-';
        }
        return text;
    }

    ScriptedModule fA{"uimod_a"};
    ScriptedModule fB{"uimod_b"};
};

TEST_F(Glue, EachModuleFillsItsShareOfTheEntries) {
    struct Case {
        const char* what;
        ScriptedModuleScript a, b;
        WORD answer;
        std::string fillers;
        std::string aCalls, bCalls;
    };
    // A script gives version, pages counted and pages filled. With 5 and 3, the counting round
    // adds up to 8 entries; then the first module gets 0 to 5 and the second 5 to 8. A module that
    // reports 6 filled out of 5 is destroyed, and the next one starts at 0 again, giving
    // "BBB-----". One that fills only 2 of its 5 moves the next one up to 2 of 5. A version 1
    // module is neither called nor counted.
    const Case cases[] = {
        {"5 and 3", {2, 5, 5}, {2, 3, 3}, 1, "AAAAABBB", "INITIALIZE 0 of 0;INITIALIZE 0 of 5;",
         "INITIALIZE 0 of 0;INITIALIZE 5 of 8;"},
        {"the first claims more than its share", {2, 5, 6}, {2, 3, 3}, 1, "BBB-----",
         "INITIALIZE 0 of 0;INITIALIZE 0 of 5;DESTROY;", "INITIALIZE 0 of 0;INITIALIZE 0 of 3;"},
        {"the last claims more than remain", {2, 5, 5}, {2, 3, 4}, 1, "AAAAA---",
         "INITIALIZE 0 of 0;INITIALIZE 0 of 5;", "INITIALIZE 0 of 0;INITIALIZE 5 of 8;DESTROY;"},
        {"one fills less than it counted", {2, 5, 2}, {2, 3, 3}, 1, "AABBB---",
         "INITIALIZE 0 of 0;INITIALIZE 0 of 5;", "INITIALIZE 0 of 0;INITIALIZE 2 of 5;"},
        {"version 1 is not used", {1, 5, 5}, {2, 3, 3}, 1, "BBB", "", "INITIALIZE 0 of 0;INITIALIZE 0 of 3;"},
        {"no module brings a page", {2, 0, 0}, {2, 0, 0}, 0, "", "INITIALIZE 0 of 0;", "INITIALIZE 0 of 0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fA.script(c.a);
        fB.script(c.b);
        gHost = {};
        GCPSOSUI glue;
        EXPECT_EQ(glue.create(fRecord, 0), c.answer);
        EXPECT_EQ(fillers(), c.fillers);
        EXPECT_EQ(gHost.added.size(), c.fillers.size()) << "every entry is handed to the host";
        EXPECT_EQ(fA.calls(), c.aCalls);
        EXPECT_EQ(fB.calls(), c.bCalls);
        glue.destroy(fRecord);
        EXPECT_EQ(fRecord->moduleCopy, nullptr);
    }
}

TEST_F(Glue, EntriesGoToTheHostWithTheCallbackAndKeepItsAnswer) {
    // Seven of the eight counted entries get filled. The checks below run over all eight, so the
    // one left over must be prepared like the rest.
    fA.script({2, 5, 4});
    fB.script({2, 3, 3});
    gHost.refused = {2, 5};
    GCPSOSUI glue;
    ASSERT_EQ(glue.create(fRecord, 0), 1);
    const GUIData* copy = fRecord->moduleCopy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->uiRecord, fRecord);
    EXPECT_EQ(copy->documentSettings, fRecord->documentSettings);
    EXPECT_EQ(copy->printerName, kPrinter);
    EXPECT_EQ(copy->dlgProcHook, &GCPSOSUI::DlgProcHook);
    ASSERT_EQ(gHost.added.size(), 8u);
    for (size_t i = 0; i < gHost.added.size(); ++i) {
        SCOPED_TRACE(i);
        const PROPSHEETPAGEW& entry = copy->pages[i];
        EXPECT_EQ(gHost.added[i], &entry);
        EXPECT_EQ(entry.dwSize, sizeof(PROPSHEETPAGEW));
        EXPECT_TRUE(entry.dwFlags & PSP_USECALLBACK);
        EXPECT_EQ(entry.pfnCallback, &GCPSOSUI::PropPageCallback);
        const GHostPageRecord& pageRecord = pageRecordOf(entry);
        EXPECT_EQ(pageRecord.size, sizeof(GHostPageRecord));
        EXPECT_EQ(pageRecord.record, copy);
        const bool refused = gHost.refused.contains(i);
        // A refusal leaves a null handle without shifting the others: with page 2 refused, page 3
        // still gets 0x7004.
        EXPECT_EQ(pageRecord.pageHandle, refused ? nullptr : reinterpret_cast<HANDLE>(kFirstHandle + i));
    }
    gHost = {};
    gHost.refused = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(glue.create(fRecord, 0), 0) << "a host refusing every page adds none";
}

TEST_F(Glue, ModulesLoadOnlyFromTheDriverDirectoryByPlainName) {
    fA.script({2, 5, 5});
    const std::string absolute = std::string(kTestDriverDir) + "/uimod_a";
    // Most of these spell a path to the real uimod_a, with either separator, a drive, or the full
    // directory. If one of them were loaded, the call log or the module count would show it.
    for (const char* name : {"../driver/uimod_a", "driver/uimod_a", "driver\\uimod_a", "C:uimod_a", absolute.c_str(),
                             "uimod_a..", "", "no_such_module"}) {
        SCOPED_TRACE(name);
        useModules({name});
        GCPSOSUI glue;
        EXPECT_EQ(glue.create(fRecord, 0), 0);
        EXPECT_EQ(glue.moduleCount(), 0u);
        EXPECT_EQ(fA.calls(), "");
    }
    useModules({"uimod_a"});
    GCPSOSUI glue;
    EXPECT_EQ(glue.create(fRecord, 0), 1) << "a plain name without extension is the library beside this one";
}

TEST_F(Glue, WithoutModulesNothingIsAdded) {
    useModules({});
    GCPSOSUI glue;
    EXPECT_EQ(glue.create(fRecord, 0), 0);
    EXPECT_TRUE(gHost.added.empty());
    // A list entry that names nothing is skipped.
    MPersistent* list = fRecord->documentSettings->findById(setting::uiModuleList);
    // A value attribute has no text to take a module name from. The real module added after it
    // must still load, so one bad entry doesn't end the list.
    list->add(new GValueAttribute(5, 0));
    fA.script({2, 2, 2});
    list->add(new GStringAttribute("uimod_a", 0));
    GCPSOSUI second;
    EXPECT_EQ(second.create(fRecord, 0), 1);
    EXPECT_EQ(second.moduleCount(), 1u);
}

TEST_F(Glue, InstructionsCodeAsksTheFirstModuleForOneEntry) {
    fA.script({2, 5, 5});
    fB.script({2, 3, 3});
    // This callback hands back its first argument, so the page handle becomes the address of the
    // entry itself, as checked below.
    fRecord->comPropSheetCallback = NonPropPageSheet;
    GCPSOSUI glue;
    EXPECT_EQ(glue.create(fRecord, GCPSOSUI::kInstructionsCode), 1);
    const GUIData* copy = fRecord->moduleCopy;
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->pageCount, 1);
    EXPECT_EQ(pageRecordOf(copy->pages[0]).pageHandle, reinterpret_cast<HANDLE>(&copy->pages[0]));
    // There is no counting call first: the one call has 30874 where the start index otherwise
    // stands, and room for one entry. The second module isn't asked.
    EXPECT_EQ(fA.calls(), "INITIALIZE 30874 of 1;");
    EXPECT_EQ(fB.calls(), "");
    EXPECT_EQ(NonPropPageSheet(nullptr, CPSFUNC_ADD_PROPSHEETPAGEW, 1234, 0), 1234);
}

TEST_F(Glue, ConfigurationCallsAnswerTheLastNonZeroAnswer) {
    const struct {
        WORD a, b, answer;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {0, 3, 3}, {2, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        // The last two script fields answer the two configuration calls, and the second module has
        // them swapped. For 2 and 3, `configToSettings` hears 2 then 3 and answers 3, while
        // `settingsToConfig` hears 3 then 2 and answers 2. A zero never replaces an earlier
        // answer, so 2 and 0 give 2 both ways.
        fA.script({2, 0, 0, c.a, c.b});
        fB.script({2, 0, 0, c.b, c.a});
        GCPSOSUI glue;
        EXPECT_EQ(glue.configToSettings(fRecord), c.answer);
        EXPECT_EQ(glue.settingsToConfig(fRecord), c.a ? c.a : c.b);
        EXPECT_EQ(fA.calls(), "CONFIGTOSETTINGS;SETTINGSTOCONFIG;");
    }
}

// The sheet's context frees the settings it replaces and puts the new ones
// into the copy: the session's record takes them, and frees them once
// (the leak and address checks see both halves).
TEST_F(Glue, ReplacedSettingsGoBackToTheSessionsRecordOnce) {
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released pages" : "no page released");
        fA.script({2, 2, 2});
        fB.script({2, 0, 0});
        GCPSOSUI glue;
        ASSERT_EQ(glue.create(fRecord, 0), 1);
        GUIData* copy = fRecord->moduleCopy;
        MPersistent* old = copy->documentSettings;
        // The copy has to be made while the old settings still exist. Once they are released
        // below, the session's record still points to them until the glue hands it the new ones.
        std::unique_ptr<MPersistent> fresh(old->deepCopy());
        copy->documentSettings = fresh.release();
        deleteIfUnheld(old);
        PROPSHEETPAGEW& first = copy->pages[0];
        // Creation must be answered with 1, as 0 would keep the sheet from making the page. A
        // message the callback doesn't know gets 0.
        EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_CREATE, &first), 1u);
        EXPECT_EQ(pageRecordOf(first).created, 1u);
        EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, 0x77, &first), 0u);
        if (released) {
            // By the time the pages are released, the session's record must already have the new
            // settings, before `destroy` runs.
            for (WORD i = 0; i < copy->pageCount; ++i)
                EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_RELEASE, &copy->pages[i]), 0u);
            EXPECT_EQ(pageRecordOf(first).released, 1u);
            EXPECT_EQ(fRecord->documentSettings, copy->documentSettings);
        }
        // Remembered now because `destroy` does away with the copy. When no page was released,
        // `destroy` alone has to hand the settings over.
        const MPersistent* replaced = copy->documentSettings;
        glue.destroy(fRecord);
        EXPECT_EQ(fRecord->documentSettings, replaced);
    }
}

// ---- inside the property sheet ----

struct SheetRun {
    GCPSOSUI* glue = nullptr;
    GUIData* record = nullptr;
    std::u16string title;
};
// Leads `sheetFunction` to the running test, since the sheet is started with a parameter of 0. It
// points to a local of the test and is valid only while the sheet runs.
SheetRun* gRun = nullptr;

LONG sheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        // The sheet's handle and callback must be in the record before `create`, which adds its
        // pages through them. If no page is added, the 0 answered here reports that the sheet
        // couldn't be set up.
        gRun->record->comPropSheet = info->hComPropSheet;
        gRun->record->comPropSheetCallback = info->pfnComPropSheet;
        return gRun->glue->create(gRun->record, 0) ? 1 : 0;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        // The sheet gets a pointer into the run's title, so the run has to outlive the sheet.
        reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = gRun->title.c_str();
        return 1;
    case PROPSHEETUI_REASON_DESTROY: gRun->glue->destroy(gRun->record); return 1;
    default: return 1;
    }
}

std::string handleText(HANDLE handle) {
    char text[24];
    // The texts are compared with the calls the sheet recorded, so the form must match theirs: 0x
    // and lower-case hexadecimal digits. A 64-bit handle needs at most 18 characters and the
    // terminator.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

TEST_F(Glue, ApplyOnAnyPageIsReportedAndTheCaptionGainsItsSuffixOnce) {
    const std::u16string longTitle(100, u'T');
    for (const std::u16string& title : {std::u16string(kPrinter), longTitle}) {
        SCOPED_TRACE(narrowText(title, CP_UTF8));
        // Three pages in all: 0 and 1 from the first module, 2 from the second.
        fA.script({2, 2, 2});
        fB.script({2, 1, 1});
        // The previous title's run left the state at applied, which would let this one pass
        // without any Apply.
        fRecord->applyState = kApplyStateCreated;
        GCPSOSUI glue;
        SheetRun run{&glue, fRecord, title};
        gRun = &run;
        std::vector<std::u16string> captions;
        std::vector<std::string> handles;
        const auto readCaption = [&](HWND page) {
            WCHAR text[200] = {};
            // The caption belongs to the sheet, the page's parent window.
            GetWindowTextW(GetParent(page), text, 200);
            captions.push_back(text);
        };
        SheetScript script;
        // The caption is read on the first page and again after going to the third. Page 1 is
        // never selected, so its window isn't made.
        script.steps = {SheetStep::custom(readCaption), SheetStep::selectPage(2), SheetStep::custom(readCaption),
                        SheetStep::custom([&](HWND) {
                            // The handles are collected while the sheet is open, because its
                            // closing destroys the copy that holds them.
                            const GUIData* copy = fRecord->moduleCopy;
                            for (WORD i = 0; i < copy->pageCount; ++i)
                                handles.push_back(handleText(pageRecordOf(copy->pages[i]).pageHandle));
                        }),
                        SheetStep::apply(), SheetStep::cancel()};
        queueSheetScript(std::move(script));
        DWORD result = 0;
        ASSERT_EQ(CommonPropertySheetUIW(nullptr, sheetFunction, 0, &result), 0);
        gRun = nullptr;
        // The title is cut at 80 characters before the suffix is added: the 100-character one
        // keeps 80, a shorter one stays whole. Both readings must match, so opening another page
        // adds no second suffix.
        const std::u16string expected = title.substr(0, 80) + u" - Driver Settings";
        EXPECT_EQ(captions, (std::vector<std::u16string>{expected, expected}));
        EXPECT_EQ(fRecord->applyState, kApplyStateApplied);
        ASSERT_EQ(handles.size(), 3u);
        const std::vector<SheetRecord> records = takeSheetRecords();
        ASSERT_EQ(records.size(), 1u);
        // Three pages are added, but only 0 and 2 report a result: page 1 was never opened and has
        // no window to hear Apply.
        const std::vector<std::string> expectedCalls = {"ADD_PROPSHEETPAGEW " + handles[0],
                                                        "ADD_PROPSHEETPAGEW " + handles[1],
                                                        "ADD_PROPSHEETPAGEW " + handles[2],
                                                        "SET_RESULT " + handles[0] + " 1",
                                                        "SET_RESULT " + handles[2] + " 1"};
        EXPECT_EQ(records[0].calls, expectedCalls) << "the pages created hear Apply, each reporting its handle";
        EXPECT_TRUE(takeUiFaults().empty());
    }
}

// ---- bad input ----

TEST_F(Glue, NullAndShortRecordsAndPagesAreRefused) {
    fA.script({2, 5, 5});
    GCPSOSUI glue;
    EXPECT_EQ(glue.create(nullptr, 0), 0);
    EXPECT_EQ(glue.destroy(nullptr), 0);
    EXPECT_EQ(glue.configToSettings(nullptr), 0);
    const DWORD size = fRecord->size;
    // The size must match exactly; one byte more is refused just like one byte less.
    for (const DWORD wrong : {0u, 60u, size - 1, size + 1}) {
        fRecord->size = wrong;
        EXPECT_EQ(glue.create(fRecord, 0), 0) << wrong;
    }
    fRecord->size = size;
    EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_CREATE, nullptr), 0u);
    // A zeroed entry has no page record behind its `lParam`, and the callback has to notice that
    // before it uses it.
    PROPSHEETPAGEW bare{};
    EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_RELEASE, &bare), 0u);
    EXPECT_EQ(GCPSOSUI::DlgProcHook(nullptr, WM_INITDIALOG, 0, 0, nullptr), FALSE);
    // A page window that never kept its entry reports no Apply.
    ASSERT_EQ(glue.create(fRecord, 0), 1);
    NMHDR apply{nullptr, 0, PSN_APPLY};
    EXPECT_EQ(GCPSOSUI::DlgProcHook(nullptr, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), fRecord->moduleCopy),
              FALSE);
    EXPECT_EQ(fRecord->applyState, kApplyStateCreated);
}

// Whatever the modules answer, the glue hands out only the entries it made
// and leaves nothing behind.
TEST_F(Glue, SeededAnswersOfTheModulesStaySafe) {
    std::mt19937 random(53);
    // Picks evenly from the list, so a value listed twice comes up twice as often.
    const auto pick = [&](std::initializer_list<WORD> values) {
        return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(random));
    };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        for (ScriptedModule* module : {&fA, &fB})
            module->script({pick({1, 2, 2, 2, 3}), pick({0, 1, 3, 5, 200, 0x7FFF, 0xFFFF}),
                            pick({0, 1, 2, 5, 9, 0x8000, 0xFFFF})});
        gHost = {};
        // One of the first four pages is refused, in turn from round to round.
        gHost.refused = {static_cast<size_t>(round % 4)};
        GCPSOSUI glue;
        const WORD answer = glue.create(fRecord, 0);
        EXPECT_LE(answer, 1);
        const GUIData* copy = fRecord->moduleCopy;
        // The copy is there even when `create` answers 0, so `destroy` has to follow in either
        // case.
        ASSERT_NE(copy, nullptr);
        EXPECT_LE(copy->pageCount, GCPSOSUI::kMaxPageEntries);
        if (answer) {
            EXPECT_EQ(gHost.added.size(), copy->pageCount);
        }
        glue.destroy(fRecord);
    }
}

}  // namespace
