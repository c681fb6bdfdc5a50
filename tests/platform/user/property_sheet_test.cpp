/*
 * Runs scripted property sheets through CommonPropertySheetUIW and checks which callbacks come,
 * and in what order. The run helper queues a script and makes the call; sheetFunction then adds
 * the pages, and the page callback and page procedure append what they hear to a shared log. Other
 * globals set how these functions answer, so that a test can have a page refuse to apply or to be
 * left. SetUp resets them, and a test changes them before its call or from a step within the
 * script.
 */
#include "platform/user/property_sheet.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "tests/platform/user/ui_fixture.h"

#include <algorithm>

namespace {

// The test's sheet function and pages write what they hear here.
std::vector<std::string> gLog;
// A copy of the fixture's module, because the plain callback functions cannot reach the fixture.
HMODULE gModule = nullptr;
// Must not exceed 3, the size of gPages.
int gPageCount = 2;
// Zero or less makes sheetFunction give up before it adds a page.
LONG gInitAnswer = 1;
LRESULT gApplyAnswer = PSNRET_NOERROR;
// Non-zero makes a page refuse PSN_KILLACTIVE, which keeps it selected.
LRESULT gLeaveAnswer = FALSE;
// One entry for each page added, in order; a refused page leaves a 0.
std::vector<LONG_PTR> gHandles;
PROPSHEETPAGEW gPages[3];

UINT pageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
    const std::string which = std::to_string(page->lParam);
    if (message == PSPCB_CREATE)
        gLog.push_back("page " + which + " PSPCB_CREATE");
    if (message == PSPCB_RELEASE)
        gLog.push_back("page " + which + " PSPCB_RELEASE");
    // Non-zero lets the page be created when the message is PSPCB_CREATE.
    return 1;
}

INT_PTR pageProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        // Later messages do not bring the page structure, so its number is kept with the window to
        // name the page in the log.
        SetWindowLongPtrW(window, DWL_USER, page->lParam);
        gLog.push_back("page " + std::to_string(page->lParam) + " WM_INITDIALOG");
        return TRUE;
    }
    const std::string which = "page " + std::to_string(GetWindowLongPtrW(window, DWL_USER));
    if (message == WM_NOTIFY) {
        const auto* note = reinterpret_cast<const NMHDR*>(lParam);
        const char* name = note->code == PSN_SETACTIVE    ? "PSN_SETACTIVE"
                           : note->code == PSN_KILLACTIVE ? "PSN_KILLACTIVE"
                           : note->code == PSN_APPLY      ? "PSN_APPLY"
                           : note->code == PSN_RESET      ? "PSN_RESET"
                                                          : "WM_NOTIFY";
        gLog.push_back(which + " " + name);
        if (note->code == PSN_APPLY && gApplyAnswer != PSNRET_NOERROR) {
            // TRUE from a dialog procedure only says that the message was handled; the answer
            // itself has to be stored in DWLP_MSGRESULT.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, gApplyAnswer);
            return TRUE;
        }
        if (note->code == PSN_KILLACTIVE && gLeaveAnswer) {
            SetWindowLongPtrW(window, DWLP_MSGRESULT, gLeaveAnswer);
            return TRUE;
        }
    }
    return FALSE;
}

// The meaning of lParam depends on the reason: the caller's own value at INIT, a pointer to the
// header or the result structure in the middle, and a plain number at DESTROY.
LONG sheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        gLog.push_back("INIT " + std::to_string(lParam));
        if (gInitAnswer <= 0)
            return gInitAnswer;
        for (int i = 0; i < gPageCount; ++i) {
            // The page's lParam is its number in order of adding, which the log prints. It does
            // not change when an earlier page is refused.
            gPages[i] = {sizeof(PROPSHEETPAGEW), PSP_USECALLBACK, gModule, MAKEINTRESOURCEW(100), nullptr, nullptr, pageProc, i, pageCallback, nullptr};
            gHandles.push_back(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                     reinterpret_cast<LPARAM>(&gPages[i]), 0));
        }
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        header->Flags = 0x2;
        header->pTitle = u"Printing Preferences";
        header->hInst = gModule;
        header->IconID = 64;
        gLog.push_back("GET_INFO_HEADER");
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        gLog.push_back("SET_RESULT " + std::to_string(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result));
        return 1;
    case PROPSHEETUI_REASON_DESTROY: gLog.push_back("DESTROY " + std::to_string(lParam)); return 1;
    default: return 0;
    }
}

class PropertySheet : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gLog.clear();
        gHandles.clear();
        gModule = fModule;
        gPageCount = 2;
        gInitAnswer = 1;
        gApplyAnswer = PSNRET_NOERROR;
        gLeaveAnswer = FALSE;
    }
    // A script holds its steps, then the positions of the pages to refuse, then a function that
    // receives painted pages. The 7 passed here is what INIT logs.
    LONG run(SheetScript script, DWORD& result) {
        queueSheetScript(std::move(script));
        return CommonPropertySheetUIW(nullptr, sheetFunction, 7, &result);
    }
};

TEST_F(PropertySheet, OkAppliesEveryCreatedPageThenReportsAndReleases) {
    DWORD result = 99;
    // Page 1 is created only when it is first selected. Going back to page 0 activates it without
    // creating it again.
    ASSERT_EQ(run({{SheetStep::selectPage(1), SheetStep::selectPage(0), SheetStep::ok()}, {}, {}}, result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // On OK the selected page is first asked whether it can be left, then both created pages apply
    // in order. The result is told before the pages are released, and DESTROY comes last.
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        "INIT 7", "GET_INFO_HEADER",
                        "page 0 PSPCB_CREATE", "page 0 WM_INITDIALOG", "page 0 PSN_SETACTIVE",
                        "page 0 PSN_KILLACTIVE", "page 1 PSPCB_CREATE", "page 1 WM_INITDIALOG", "page 1 PSN_SETACTIVE",
                        "page 1 PSN_KILLACTIVE", "page 0 PSN_SETACTIVE",
                        "page 0 PSN_KILLACTIVE", "page 0 PSN_APPLY", "page 1 PSN_APPLY",
                        "SET_RESULT 1", "page 0 PSPCB_RELEASE", "page 1 PSPCB_RELEASE", "DESTROY 1"}));
    const std::vector<SheetRecord> records = takeSheetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].title, u"Printing Preferences");
    EXPECT_EQ(records[0].headerFlags, 0x2);
    EXPECT_EQ(records[0].headerInstance, fModule);
    EXPECT_EQ(records[0].iconId, 64u);
    ASSERT_EQ(gHandles.size(), 2u);
    EXPECT_NE(gHandles[0], 0);
    EXPECT_NE(gHandles[1], gHandles[0]);
}

TEST_F(PropertySheet, CancelResetsAndNeverApplies) {
    DWORD result = 99;
    ASSERT_EQ(run({{SheetStep::cancel()}, {}, {}}, result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    // Page 1 was never selected, so it hears neither creation nor reset, yet it is still released.
    // Cancel does not ask the selected page for PSN_KILLACTIVE.
    EXPECT_EQ(gLog, (std::vector<std::string>{"INIT 7", "GET_INFO_HEADER", "page 0 PSPCB_CREATE", "page 0 WM_INITDIALOG",
                                              "page 0 PSN_SETACTIVE", "page 0 PSN_RESET", "SET_RESULT 0",
                                              "page 0 PSPCB_RELEASE", "page 1 PSPCB_RELEASE", "DESTROY 0"}));
    takeSheetRecords();
}

TEST_F(PropertySheet, RefusedPageGetsHandleZeroAndIsNeverCreated) {
    gPageCount = 3;
    DWORD result = 0;
    // The {1} refuses the second page added. Steps count only the pages the sheet holds, so
    // selectPage(1) reaches page 2.
    ASSERT_EQ(run({{SheetStep::selectPage(1), SheetStep::ok()}, {1}, {}}, result), 0);
    ASSERT_EQ(gHandles.size(), 3u);
    EXPECT_NE(gHandles[0], 0);
    EXPECT_EQ(gHandles[1], 0);
    EXPECT_NE(gHandles[2], 0);
    // A refused page gets no callback at all, not even a release.
    for (const std::string& line : gLog)
        EXPECT_EQ(line.find("page 1"), std::string::npos) << line;
    // The second page the sheet holds is the third one added.
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "page 2 PSN_APPLY"), gLog.end());
    const std::vector<SheetRecord> records = takeSheetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].calls[1], "ADD_PROPSHEETPAGEW 0");
}

TEST_F(PropertySheet, PageRefusingApplyKeepsTheSheetOpen) {
    gApplyAnswer = PSNRET_INVALID;
    DWORD result = 99;
    // The first OK is refused, so the sheet stays open and the custom step can change the answer;
    // the second OK then closes it. Page 0 hears PSN_APPLY twice as a result.
    ASSERT_EQ(run({{SheetStep::ok(), SheetStep::custom([](HWND) { gApplyAnswer = PSNRET_NOERROR; }), SheetStep::ok()}, {}, {}},
                  result),
              0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "page 0 PSN_APPLY"), 2);
    takeSheetRecords();
}

// A step that cannot act is recorded as the fault it names, so that a
// script cannot go on acting on a page it did not mean; one without a fault
// (the host's sweep over every page number) is passed over.
TEST_F(PropertySheet, AStepThatCannotActRecordsItsFault) {
    DWORD result = 99;
    // The sheet holds pages 0 and 1, so 2, -1 and 7 cannot be selected, and 7 leaves no trace
    // because it names no fault. Once gLeaveAnswer is set, page 0 refuses to be left and selecting
    // page 1 fails as well. Cancel still works.
    ASSERT_EQ(run({{SheetStep::selectPage(2).faultingAs("no page 2"),
                    SheetStep::selectPage(-1).faultingAs("no page -1"), SheetStep::selectPage(7),
                    SheetStep::click(99).faultingAs("no control 99"),
                    SheetStep::custom([](HWND) { gLeaveAnswer = TRUE; }),
                    SheetStep::selectPage(1).faultingAs("page 0 holds on"), SheetStep::cancel()},
                   {},
                   {}},
                  result),
              0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(takeUiFaults(),
              (std::vector<std::string>{"no page 2", "no page -1", "no control 99", "page 0 holds on"}));
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "page 1 PSN_SETACTIVE"), 0);
    takeSheetRecords();
}

TEST_F(PropertySheet, InitAnsweringZeroFailsTheCall) {
    gInitAnswer = 0;
    DWORD result = 99;
    EXPECT_EQ(run({{SheetStep::ok()}, {}, {}}, result), ERR_CPSUI_GETLASTERROR);
    // The result is written even when the call fails: 99 is replaced by the cancel value.
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    // Nothing follows a failed INIT, not even DESTROY.
    EXPECT_EQ(gLog, std::vector<std::string>{"INIT 7"});
    takeSheetRecords();
}

TEST_F(PropertySheet, SheetLeftOpenIsAFaultAndCancels) {
    DWORD result = 99;
    // Applying does not close the sheet, so the steps run out while it is open. The call itself
    // still returns 0; the fault and the cancel result tell what happened.
    ASSERT_EQ(run({{SheetStep::apply()}, {}, {}}, result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{"property sheet \"Printing Preferences\" was left open"});
    takeSheetRecords();
}

TEST_F(PropertySheet, ScriptActsOnTheSelectedPageAndPaintsEveryPage) {
    std::vector<std::pair<int, LONG>> painted;
    // Click and type act on page 1, the selected one. The custom step comes after the painting, so
    // it also shows that painting every page leaves page 1 selected with its contents intact.
    SheetScript script{{SheetStep::selectPage(1), SheetStep::click(10), SheetStep::type(20, u"42"), SheetStep::paintPages(),
                        SheetStep::custom([](HWND page) {
                            EXPECT_EQ(IsDlgButtonChecked(page, 10), BST_CHECKED);
                            WCHAR text[8];
                            GetDlgItemTextW(page, 20, text, 8);
                            EXPECT_EQ(std::u16string(text), u"42");
                        }),
                        SheetStep::ok()},
                       {},
                       [&](int page, const RgbSurface& picture) { painted.emplace_back(page, picture.width); }};
    DWORD result = 0;
    ASSERT_EQ(run(std::move(script), result), 0);
    // Both pages are painted in order of their numbers, whichever is selected.
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].first, 0);
    EXPECT_EQ(painted[1].first, 1);
    EXPECT_GT(painted[0].second, 100);
    takeSheetRecords();
}

}  // namespace
