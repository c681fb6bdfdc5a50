#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "tests/platform/user/ui_fixture.h"

#include <functional>

namespace {

// What the dialog procedure saw when each notification arrived.
struct Heard {
    std::vector<std::string> events;
    std::function<void(HWND dialog, UINT message, WPARAM, LPARAM)> onMessage;
    /// What the procedure answers for the notifications.
    INT_PTR handled = FALSE;
};
Heard gHeard;

INT_PTR recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL) {
        if (gHeard.onMessage)
            gHeard.onMessage(dialog, message, wParam, lParam);
    }
    return message == WM_INITDIALOG ? TRUE : gHeard.handled;
}

std::string text(HWND window) {
    WCHAR buffer[64];
    const int length = GetWindowTextW(window, buffer, 64);
    return narrowText(std::u16string(buffer, static_cast<size_t>(length)), CP_UTF8);
}

class Controls : public UiTest {
public:
    HWND item(int id) const { return GetDlgItem(fDialog, id); }

    HWND fDialog = nullptr;

protected:
    void SetUp() override {
        UiTest::SetUp();
        gHeard = {};
        fDialog = CreateDialogParamW(fModule, MAKEINTRESOURCEW(100), nullptr, recordingProc, 0);
        ASSERT_NE(fDialog, nullptr);
    }
    void TearDown() override {
        DestroyWindow(fDialog);
        gHeard = {};
        UiTest::TearDown();
    }
};

// Each row: what the user does, and what the owner must see when the
// notification arrives (the control has already acted).
TEST_F(Controls, ActBeforeNotifying) {
    struct Case {
        const char* name;
        std::function<void(Controls&)> prepare;
        std::function<void(Controls&)> act;
        UINT message;
        std::function<std::string(Controls&, WPARAM, LPARAM)> seen;
        std::string expected;
    };
    const Case cases[] = {
        {"auto check box is ticked when BN_CLICKED arrives", [](Controls&) {},
         [](Controls& t) { clickControl(t.item(10)); }, WM_COMMAND,
         [](Controls& t, WPARAM w, LPARAM) { return std::to_string(HIWORD(w)) + ":" + std::to_string(IsDlgButtonChecked(t.fDialog, 10)); },
         "0:1"},
        {"auto check box clears on the second click", [](Controls& t) { CheckDlgButton(t.fDialog, 10, BST_CHECKED); },
         [](Controls& t) { clickControl(t.item(10)); }, WM_COMMAND,
         [](Controls& t, WPARAM, LPARAM) { return std::to_string(IsDlgButtonChecked(t.fDialog, 10)); }, "0"},
        {"auto radio clears its group only", [](Controls& t) {
             CheckDlgButton(t.fDialog, 11, BST_CHECKED);
             CheckDlgButton(t.fDialog, 13, BST_CHECKED);
         },
         [](Controls& t) { clickControl(t.item(12)); }, WM_COMMAND,
         [](Controls& t, WPARAM, LPARAM) {
             return std::to_string(IsDlgButtonChecked(t.fDialog, 11)) + std::to_string(IsDlgButtonChecked(t.fDialog, 12)) +
                    std::to_string(IsDlgButtonChecked(t.fDialog, 13));
         },
         "011"},
        {"combo copies the selection into its edit before CBN_SELCHANGE", [](Controls& t) {
             SendMessageW(t.item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
             SendMessageW(t.item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
         },
         [](Controls& t) { selectItem(t.item(30), 1); }, WM_COMMAND,
         [](Controls& t, WPARAM w, LPARAM) {
             return std::to_string(HIWORD(w)) + ":" + text(t.item(30)) + ":" + std::to_string(SendMessageW(t.item(30), CB_GETCURSEL, 0, 0));
         },
         "1:A4:1"},
        {"sorted list box selection names the sorted item", [](Controls& t) {
             for (const char16_t* s : {u"pear", u"Apple", u"fig"})
                 SendMessageW(t.item(40), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
         },
         [](Controls& t) { selectItem(t.item(40), 1); }, WM_COMMAND,
         [](Controls& t, WPARAM w, LPARAM) {
             WCHAR buffer[16];
             const auto length = SendMessageW(t.item(40), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer));
             return std::to_string(HIWORD(w)) + ":" + narrowText(std::u16string(buffer, static_cast<size_t>(length)), CP_UTF8);
         },
         "1:fig"},
        {"up-down asks with iDelta before moving, from the number its buddy shows", [](Controls& t) { SendMessageW(t.item(21), UDM_SETRANGE32, 0, 10); },
         [](Controls& t) { clickUpDown(t.item(21), 1); }, WM_NOTIFY,
         [](Controls&, WPARAM, LPARAM l) {
             const auto* change = reinterpret_cast<const NMUPDOWN*>(l);
             return std::to_string(change->hdr.code == UDN_DELTAPOS) + ":" + std::to_string(change->iPos) + ":" +
                    std::to_string(change->iDelta);
         },
         "1:5:1"},
        {"scroll thumb stops at max - page + 1", [](Controls& t) {
             SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
             SendMessageW(t.item(50), SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
         },
         [](Controls& t) { dragThumb(t.item(50), 1000); }, WM_HSCROLL,
         [](Controls&, WPARAM w, LPARAM) { return std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)); },
         "5:91"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyWindow(fDialog);
        fDialog = CreateDialogParamW(fModule, MAKEINTRESOURCEW(100), nullptr, recordingProc, 0);
        c.prepare(*this);
        std::vector<std::string> seen;
        gHeard.onMessage = [&](HWND, UINT message, WPARAM w, LPARAM l) {
            if (message == c.message && seen.empty())
                seen.push_back(c.seen(*this, w, l));
        };
        c.act(*this);
        gHeard.onMessage = nullptr;
        EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    }
}

TEST_F(Controls, SortedListBoxInsertsInOrderAndAnswersTheIndex) {
    const HWND list = item(40);
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"pear")), 0);
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Apple")), 0);
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"fig")), 1);
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"zoo")), 3);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"PEAR")), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
}

TEST_F(Controls, UpDownRefusedByItsOwnerStaysAndOtherwiseShowsOnItsBuddy) {
    SendMessageW(item(21), UDM_SETRANGE32, 0, 3);
    SendMessageW(item(21), UDM_SETPOS, 0, 2);
    EXPECT_EQ(text(item(20)), "2");
    gHeard.onMessage = [](HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message == WM_NOTIFY)
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    };
    gHeard.handled = TRUE;
    clickUpDown(item(21), 1);
    EXPECT_EQ(SendMessageW(item(21), UDM_GETPOS32, 0, 0), 2);
    EXPECT_EQ(text(item(20)), "2");
    gHeard.handled = FALSE;
    clickUpDown(item(21), 1);
    EXPECT_EQ(SendMessageW(item(21), UDM_GETPOS32, 0, 0), 3);
    clickUpDown(item(21), 5);
    EXPECT_EQ(SendMessageW(item(21), UDM_GETPOS32, 0, 0), 3);
    EXPECT_EQ(text(item(20)), "3");
}

TEST_F(Controls, HelpKeyAndRightClickReachTheDialogNamingTheControl) {
    std::vector<std::string> heard;
    // Not among the messages recordingProc passes on: listen by subclassing.
    static std::vector<std::string>* sink = nullptr;
    sink = &heard;
    static WNDPROC original = nullptr;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        fDialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_HELP)
                sink->push_back("help " + std::to_string(reinterpret_cast<const HELPINFO*>(lParam)->iCtrlId));
            if (message == WM_CONTEXTMENU)
                sink->push_back("menu " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wParam))));
            return CallWindowProcW(original, window, message, wParam, lParam);
        })));
    EXPECT_TRUE(pressHelpKey(item(40)));
    EXPECT_TRUE(rightClick(item(30)));
    EXPECT_FALSE(pressHelpKey(fDialog));
    EXPECT_EQ(heard, (std::vector<std::string>{"help 40", "menu 30"}));
}

TEST_F(Controls, DisabledControlsIgnoreTheUser) {
    EnableWindow(item(10), FALSE);
    EXPECT_FALSE(clickControl(item(10)));
    EXPECT_EQ(IsDlgButtonChecked(fDialog, 10), BST_UNCHECKED);
    EXPECT_FALSE(typeText(item(30), u"not an edit"));
    EXPECT_FALSE(selectItem(item(40), 0));
}

// A person cannot act on what the dialog does not show, enabled or not; a
// program's BM_CLICK still reaches a hidden button.
TEST_F(Controls, HiddenControlsIgnoreTheUserButNotAProgram) {
    for (const int id : {10, 20, 30, 40, 50, 21})
        ShowWindow(item(id), SW_HIDE);
    EXPECT_FALSE(clickControl(item(10)));
    EXPECT_EQ(IsDlgButtonChecked(fDialog, 10), BST_UNCHECKED);
    EXPECT_FALSE(typeText(item(20), u"7"));
    EXPECT_EQ(text(item(20)), "5");
    SendMessageW(item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    SendMessageW(item(40), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    EXPECT_FALSE(selectItem(item(30), 0));
    EXPECT_FALSE(selectItem(item(40), 0));
    EXPECT_FALSE(dragThumb(item(50), 1));
    EXPECT_FALSE(clickUpDown(item(21), 1));
    SendMessageW(item(10), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(fDialog, 10), BST_CHECKED);
    ShowWindow(item(10), SW_SHOW);
    EXPECT_TRUE(clickControl(item(10)));
    EXPECT_EQ(IsDlgButtonChecked(fDialog, 10), BST_UNCHECKED);
}

// A drop-down combo box takes typed text into its edit field, telling its
// owner before and after; a drop-down list has no field to type into.
TEST_F(Controls, ADropDownComboTakesTypedTextAndNotifiesTwice) {
    SendMessageW(item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    selectItem(item(30), 0);
    EXPECT_FALSE(typeText(item(30), u"list"));
    SetWindowLongPtrW(item(30), GWL_STYLE, (GetWindowLongPtrW(item(30), GWL_STYLE) & ~CBS_DROPDOWNLIST) | CBS_DROPDOWN);
    SendMessageW(item(30), CB_LIMITTEXT, 4, 0);
    gHeard.onMessage = [this](HWND, UINT, WPARAM w, LPARAM) {
        gHeard.events.push_back(std::to_string(HIWORD(w)) + ":" + text(item(30)));
    };
    EXPECT_TRUE(typeText(item(30), u"Legal"));
    EXPECT_EQ(gHeard.events, (std::vector<std::string>{"6:Lega", "5:Lega"}));
    EXPECT_EQ(SendMessageW(item(30), CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Controls, TheDialogKeepsItsDefaultButtonAndAButtonItsStyle) {
    EXPECT_EQ(SendMessageW(fDialog, DM_GETDEFID, 0, 0), 0);
    SendMessageW(fDialog, DM_SETDEFID, 2, 0);
    EXPECT_EQ(SendMessageW(fDialog, DM_GETDEFID, 0, 0), MAKELPARAM(2, DC_HASDEFID));
    SendMessageW(item(2), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongPtrW(item(2), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    EXPECT_NE(GetWindowLongPtrW(item(2), GWL_STYLE) & WS_VISIBLE, 0);
}

// Several selected items: LB_SETSEL and the user's clicks select and clear
// items one by one; a list of one selection refuses the selection messages.
TEST_F(Controls, ListsOfSeveralItemsKeepEverySelection) {
    const HWND dialog = CreateDialogParamW(fModule, MAKEINTRESOURCEW(110), nullptr, recordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    const auto selected = [&](int id) {
        const LRESULT count = SendDlgItemMessageW(dialog, id, LB_GETSELCOUNT, 0, 0);
        std::vector<int> indexes(count > 0 ? static_cast<size_t>(count) + 1 : 1, -7);
        const LRESULT copied = SendDlgItemMessageW(dialog, id, LB_GETSELITEMS, indexes.size(),
                                                   reinterpret_cast<LPARAM>(indexes.data()));
        indexes.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        return indexes;
    };
    for (const int id : {10, 11, 12})
        for (const char16_t* text : {u"a", u"b", u"c", u"d"})
            SendDlgItemMessageW(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    for (const int id : {10, 11}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(selected(id), std::vector<int>{});
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, LB_SETSEL, TRUE, 3), 0);
        EXPECT_TRUE(selectItem(GetDlgItem(dialog, id), 1));
        EXPECT_EQ(selected(id), (std::vector<int>{1, 3}));
        EXPECT_TRUE(selectItem(GetDlgItem(dialog, id), 1));
        EXPECT_EQ(selected(id), std::vector<int>{3});
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, LB_SETSEL, TRUE, -1), 0);
        SendDlgItemMessageW(dialog, id, LB_DELETESTRING, 0, 0);
        EXPECT_EQ(selected(id), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, LB_GETSEL, 2, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, LB_SETSEL, TRUE, 3), LB_ERR);
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, LB_GETSELITEMS, 2, 0), 0);
    }
    EXPECT_EQ(SendDlgItemMessageW(dialog, 12, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 12, LB_SETSEL, TRUE, 1), LB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 12, LB_GETSELITEMS, 4, 0), LB_ERR);
    DestroyWindow(dialog);
}

}  // namespace
