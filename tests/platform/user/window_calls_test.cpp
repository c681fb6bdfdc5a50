#include "platform/user/window_calls.h"

#include "platform/user/control_messages.h"
#include "tests/platform/user/ui_fixture.h"

namespace {

std::vector<UINT> gTimerIds;
std::vector<UINT> gPosted;

INT_PTR plainProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER)
        gTimerIds.push_back(static_cast<UINT>(wParam));
    if (message == WM_USER + 1)
        gPosted.push_back(static_cast<UINT>(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

WNDPROC gOriginal = nullptr;
int gSubclassed = 0;

LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_GETCHECK)
        ++gSubclassed;
    return CallWindowProcW(gOriginal, window, message, wParam, lParam);
}

LRESULT agentProc(HWND, UINT, WPARAM wParam, LPARAM) {
    return static_cast<LRESULT>(wParam + 1);
}

class Windows : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gTimerIds.clear();
        gPosted.clear();
        fDialog = CreateDialogParamW(fModule, MAKEINTRESOURCEW(100), nullptr, plainProc, 0);
        ASSERT_NE(fDialog, nullptr);
    }
    HWND fDialog = nullptr;
};

TEST_F(Windows, ControlsComeFromTheTemplateInDialogUnits) {
    const HWND check = GetDlgItem(fDialog, 10);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(GetParent(check), fDialog);
    EXPECT_EQ(GetDlgCtrlID(check), 10);
    WCHAR text[32];
    EXPECT_EQ(GetWindowTextW(check, text, 32), 9);
    EXPECT_EQ(std::u16string(text), u"&Check me");
    RECT units{10, 10, 90, 22};
    ASSERT_TRUE(MapDialogRect(fDialog, &units));
    const POINT inside{units.left + 1, units.top + 1};
    EXPECT_EQ(ChildWindowFromPoint(fDialog, inside), check);
    EXPECT_EQ(ChildWindowFromPoint(fDialog, {units.left - 1, units.top - 1}), fDialog);
    EXPECT_EQ(ChildWindowFromPoint(fDialog, {-1, 0}), nullptr);
    // Hidden and disabled children are found by point too.
    RECT hidden{10, 84, 70, 94};
    MapDialogRect(fDialog, &hidden);
    EXPECT_EQ(ChildWindowFromPoint(fDialog, {hidden.left + 1, hidden.top + 1}), GetDlgItem(fDialog, 61));
    RECT disabled{190, 10, 250, 20};
    MapDialogRect(fDialog, &disabled);
    EXPECT_EQ(ChildWindowFromPoint(fDialog, {disabled.left + 1, disabled.top + 1}), GetDlgItem(fDialog, 90));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(fDialog, 61)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(fDialog, 90)));
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(GetTopWindow(nullptr), fDialog);
    EXPECT_EQ(GetTopWindow(fDialog), check);
}

TEST_F(Windows, WindowValuesAndSubclassing) {
    EXPECT_EQ(SetWindowLongPtrW(fDialog, DWL_USER, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(fDialog, DWL_USER), 42);
    const HWND check = GetDlgItem(fDialog, 10);
    gOriginal = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(check, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    ASSERT_NE(gOriginal, nullptr);
    gSubclassed = 0;
    CheckDlgButton(fDialog, 10, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(fDialog, 10), BST_CHECKED);
    EXPECT_EQ(gSubclassed, 1);
}

TEST_F(Windows, PostedMessagesWaitForThePump) {
    EXPECT_TRUE(PostMessageW(fDialog, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessageW(fDialog, WM_USER + 1, 2, 0));
    EXPECT_TRUE(gPosted.empty());
    pumpMessages();
    EXPECT_EQ(gPosted, (std::vector<UINT>{1, 2}));
}

TEST_F(Windows, EndlessPostingIsStoppedAndReported) {
    static WNDPROC original = nullptr;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        fDialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_USER + 2)
                PostMessageW(window, WM_USER + 2, 0, 0);
            return CallWindowProcW(original, window, message, wParam, lParam);
        })));
    PostMessageW(fDialog, WM_USER + 2, 0, 0);
    pumpMessages();
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{"posted messages kept coming after 100000"});
    pumpMessages();
}

TEST_F(Windows, TimersFireOnTheTestClockOnly) {
    EXPECT_EQ(SetTimer(fDialog, 19283, 250, nullptr), 19283u);
    advanceTestClock(249);
    EXPECT_TRUE(gTimerIds.empty());
    advanceTestClock(1001);
    EXPECT_EQ(gTimerIds.size(), 5u);
    EXPECT_TRUE(KillTimer(fDialog, 19283));
    EXPECT_FALSE(KillTimer(fDialog, 19283));
    advanceTestClock(1000);
    EXPECT_EQ(gTimerIds.size(), 5u);
}

TEST_F(Windows, TickCountIsTheClockTheTimersRunOn) {
    const DWORD start = GetTickCount();
    SetTimer(fDialog, 7, 250, nullptr);
    advanceTestClock(600);
    EXPECT_EQ(GetTickCount() - start, 600u);
    // The timers fired at 250 and 500: the clock stood at their due time.
    EXPECT_EQ(gTimerIds.size(), 2u);
}

TEST_F(Windows, RegisteredMessagesInvalidationAndFinding) {
    const UINT message = RegisterWindowMessageW(u"RAVUR_EVAREV_IDEZOZU");
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"RAVUR_EVAREV_IDEZOZU"), message);
    EXPECT_NE(RegisterWindowMessageW(u"other"), message);
    EXPECT_EQ(FindWindowW(nullptr, u"Every control"), fDialog);
    EXPECT_EQ(FindWindowW(u"dozaz", nullptr), nullptr);
    const HWND agent = createTopWindow(u"dozaz", u"Agent", agentProc);
    EXPECT_EQ(FindWindowW(u"dozaz", nullptr), agent);
    EXPECT_EQ(FindWindowW(u"#32770", nullptr), fDialog);
    EXPECT_EQ(SendMessageW(agent, message, 5, 0), 6);
    EXPECT_EQ(invalidationCount(fDialog), 0);
    InvalidateRect(fDialog, nullptr, TRUE);
    InvalidateRect(fDialog, nullptr, FALSE);
    EXPECT_EQ(invalidationCount(fDialog), 2);
}

TEST_F(Windows, NullDestroyedAndUnknownWindowsAreRefused) {
    const HWND destroyed = CreateDialogParamW(fModule, MAKEINTRESOURCEW(100), nullptr, plainProc, 0);
    const HWND destroyedChild = GetDlgItem(destroyed, 10);
    ASSERT_TRUE(DestroyWindow(destroyed));
    WCHAR text[8] = {u'x'};
    RECT rect{0, 0, 1, 1};
    for (const HWND window : {HWND{}, destroyed, destroyedChild, reinterpret_cast<HWND>(std::uintptr_t{0x5555})}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(window));
        EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
        EXPECT_EQ(GetDlgItem(window, 10), nullptr);
        EXPECT_EQ(GetParent(window), nullptr);
        EXPECT_EQ(GetWindowTextW(window, text, 8), 0);
        EXPECT_EQ(text[0], u'\0');
        EXPECT_FALSE(SetWindowTextW(window, u"x"));
        EXPECT_EQ(GetWindowLongPtrW(window, DWL_USER), 0);
        EXPECT_EQ(SetWindowLongPtrW(window, GWL_WNDPROC, 1), 0);
        EXPECT_FALSE(ShowWindow(window, SW_SHOW));
        EXPECT_FALSE(EnableWindow(window, TRUE));
        EXPECT_FALSE(MapDialogRect(window, &rect));
        EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE));
        EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u);
        EXPECT_FALSE(EndDialog(window, 1));
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_EQ(GetDC(window), nullptr);
        EXPECT_EQ(ChildWindowFromPoint(window, {0, 0}), nullptr);
        EXPECT_FALSE(clickControl(window));
        EXPECT_FALSE(typeText(window, u"x"));
        EXPECT_FALSE(selectItem(window, 0));
        EXPECT_FALSE(dragThumb(window, 0));
        EXPECT_FALSE(clickUpDown(window, 1));
    }
}

}  // namespace
