/*
 * Drives a test page through its window procedure and checks how messages, rules and binders work
 * together. A message goes to the binder that owns the control, or to all binders for some
 * notifications; a command to a binder then runs the rules, and the binders refresh to show the
 * result. Three recordings make this visible: the binders' log, the passes seen by a rule, and the
 * help calls. The tests empty these after opening the page, since opening itself runs rules and
 * refreshes.
 */
#include "ui/sheet/dialog.h"

#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/help_calls.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/test_page.h"
#include "ui/sheet/constraint.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/window_text.h"

#include <algorithm>
#include <functional>

namespace {

// A rule that counts its passes and what each pass saw; it disables the
// copies group while duplex is 1, as the real rules publish locks.
class RecordingRule : public GConstraint {
public:
    // The log is held by reference and belongs to the fixture, so tests read it without reaching
    // into the rule.
    RecordingRule(GUIContext* context, std::vector<std::vector<DWORD>>& passes)
        : GConstraint(context), fPasses(passes) {}
    // A marker that no list of changed ids is expected to hold, so a reset can be told from a
    // pass; a pass without changes leaves an empty list.
    void reset() override { fPasses.push_back({0xFFFFFFFF}); }
    void evaluate(const std::vector<DWORD>& changedIds, int) override {
        fPasses.push_back(changedIds);
        int duplex = 0;
        context()->settingsView().getValue(kDuplexId, &duplex);
        // The lock is settled anew in each pass from the current duplex value, so turning duplex
        // off again releases the copies group.
        if (duplex)
            raiseLock(kCopiesLock, 1);
        else
            clearLock(kCopiesLock);
    }

private:
    std::vector<std::vector<DWORD>>& fPasses;
};

class PageDispatch : public TestPageTest {
public:
    // Public, with send and handle, because the table's lambdas work through a PageDispatch
    // reference, and a derived test may not use protected members that way.
    TestPage& page() { return *fPage; }
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
        // Calls the procedure directly, so the answer is its own return value and not what the
        // dialog manager makes of it.
        return PropertyPageProc(fPage->window(), message, wParam, lParam);
    }
    LPARAM handle(int id) const { return reinterpret_cast<LPARAM>(fPage->item(id)); }

protected:
    void SetUp() override {
        TestPageTest::SetUp();
        // Added before the page opens, so the passes of the opening are recorded too.
        fContext->addConstraint(new RecordingRule(fContext.get(), fPasses));
    }
    /// Opens the page and forgets what the opening did.
    void openQuietly() {
        ASSERT_NE(fPage->open(), nullptr);
        fPage->takeLog();
        fPasses.clear();
        takeHelpCalls();
    }
    std::vector<std::vector<DWORD>> fPasses;
};

// The digit separates two kinds of refresh: 0 follows a command, 1 follows the activation of the
// page.
const BinderLog kEveryUpdate0 = {"duplex update 0", "tray update 0", "copies update 0"};
const BinderLog kEveryUpdate1 = {"duplex update 1", "tray update 1", "copies update 1"};

// Joins what a binder heard with the refresh after it. The first log is taken by value, so the
// shared constants stay as they are.
BinderLog operator+(BinderLog first, const BinderLog& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(PageDispatch, InitialisationAttachesEveryBinderRunsOnePassAndUpdatesForced) {
    const HWND window = fPage->open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fPage->page().window(), window);
    // One refresh of each kind: the first from the initialisation, the second from the activation
    // that follows it.
    EXPECT_EQ(fPage->takeLog(), kEveryUpdate0 + kEveryUpdate1);
    // Reset and one pass for the page, and again for the host's first
    // notice.
    ASSERT_EQ(fPasses.size(), 4u);
    EXPECT_EQ(fPasses[0], std::vector<DWORD>{0xFFFFFFFF});
    EXPECT_EQ(fPasses[1], std::vector<DWORD>{});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fPage->binder(i).window(), window);
    EXPECT_EQ(IsDlgButtonChecked(window, 101), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessageW(window, 102, CB_GETCURSEL, 0, 0), 1) << "tray 1 is Lower";
    EXPECT_EQ(fContext->level(), 0);
}

// Every message of the dispatch table: what the page answers, which binders
// hear it, whether the rules run, which help is called. After each, the
// context is back at level 0 with no refresh pending.
TEST_F(PageDispatch, EveryMessageReachesWhatItShould) {
    struct Case {
        const char* name;
        std::function<LRESULT(PageDispatch&)> act;
        LRESULT answer;
        BinderLog log;
        bool rulesRan;
        std::vector<UINT> help;
    };
    // These records are shared by the rows and filled in when a row runs; the lambdas hold
    // references, so they must outlive the table.
    NMHDR header{nullptr, 0, 0};
    NMUPDOWN delta{{nullptr, 104, UDN_DELTAPOS}, 1, 1};
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 0, {0, 0}};
    const auto notify = [&](UINT code) {
        // header is captured by reference because the message carries its address, code by value
        // because the outer parameter is gone when the row runs.
        return [&header, code](PageDispatch& t) {
            header.code = code;
            return t.send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        };
    };
    const auto command = [](int id, UINT code) {
        return [id, code](PageDispatch& t) {
            // The low word carries the control id and the high word the notification code, as
            // Windows packs WM_COMMAND.
            return t.send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), t.handle(id));
        };
    };
    // Log entries give the binder and the message in hex: 0x111 is WM_COMMAND, 0x4E WM_NOTIFY,
    // 0x114 WM_HSCROLL, 0x2E WM_VKEYTOITEM, 0x7B WM_CONTEXTMENU. Rows that act through a helper
    // answer 9 when the helper reports failure, so an input that never arrived cannot pass for the
    // expected 0. The -2 for a key tells the list box that the key has been dealt with.
    const Case cases[] = {
        {"a click reaches only the check box's binder", [](PageDispatch& t) { return clickControl(t.page().item(101)) ? 0 : 9; },
         0, BinderLog{"duplex 0x111"} + kEveryUpdate0, true, {}},
        {"a command of a control without binder changes nothing", command(120, BN_CLICKED), 0, {}, false, {}},
        {"a command of an unknown id changes nothing", command(4444, BN_CLICKED), 0, {}, false, {}},
        {"the Help button opens the page's topic", command(9, BN_CLICKED), 0, {}, false, {HELP_CONTEXT}},
        {"an owner-drawn item goes to its control", [](PageDispatch& t) {
             return t.send(WM_DRAWITEM, 110, 0);
         }, 0, {}, false, {}},
        {"an up-down change goes to its control", [&](PageDispatch& t) {
             delta.hdr.hwndFrom = t.page().item(104);
             return t.send(WM_NOTIFY, 104, reinterpret_cast<LPARAM>(&delta));
         }, 0, {"copies 0x4E"}, false, {}},
        {"sheet help opens the page's topic", notify(PSN_HELP), 1, {}, false, {HELP_CONTEXT}},
        {"leaving the page tells every binder", notify(PSN_KILLACTIVE), 0,
         {"duplex 0x4E", "tray 0x4E", "copies 0x4E"}, false, {}},
        {"activating the page refreshes", notify(PSN_SETACTIVE), 0, kEveryUpdate1, true, {}},
        {"another notification does nothing", notify(PSN_APPLY), 0, {}, false, {}},
        {"a notification without header does nothing", [](PageDispatch& t) { return t.send(WM_NOTIFY, 0, 0); }, 0, {},
         false, {}},
        {"a key for a list goes to every binder", [](PageDispatch& t) { return t.send(WM_VKEYTOITEM, 0, 0); }, -2,
         {"duplex 0x2E", "tray 0x2E", "copies 0x2E"}, false, {}},
        {"a scroll goes to the binder of its bar", [](PageDispatch& t) {
             return t.send(WM_HSCROLL, 0, t.handle(104));
         }, 0, {"copies 0x114"}, false, {}},
        {"a scroll of a bar without binder changes nothing", [](PageDispatch& t) {
             return t.send(WM_VSCROLL, 0, t.handle(120));
         }, 0, {}, false, {}},
        {"a mouse message goes to the control under it", [](PageDispatch& t) {
             RECT place{10, 10, 0, 0};
             MapDialogRect(t.page().window(), &place);
             return t.send(WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(place.left + 2), static_cast<WORD>(place.top + 2)));
         }, 0, {"duplex 0x201"}, false, {}},
        {"a mouse message outside the page changes nothing", [](PageDispatch& t) {
             return t.send(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 3));
         }, 0, {}, false, {}},
        {"a cursor question goes straight to the binder", [](PageDispatch& t) {
             return t.send(WM_SETCURSOR, reinterpret_cast<WPARAM>(t.page().item(102)), 0);
         }, 0, {"tray 0x20"}, false, {}},
        {"F1 on a control with help shows its binder's topics", [](PageDispatch& t) {
             return pressHelpKey(t.page().item(101)) ? 0 : 9;
         }, 0, {}, false, {HELP_WM_HELP}},
        {"F1 on a control with only -1 help ids shows nothing", [](PageDispatch& t) {
             return pressHelpKey(t.page().item(104)) ? 0 : 9;
         }, 0, {}, false, {}},
        {"F1 without help record does nothing", [&](PageDispatch& t) { return t.send(WM_HELP, 0, 0); }, 0, {}, false, {}},
        {"F1 on a window no binder owns shows nothing", [&](PageDispatch& t) {
             help.hItemHandle = t.page().item(120);
             return t.send(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
         }, 0, {}, false, {}},
        {"a right click on a control with help shows its topics", [](PageDispatch& t) {
             return rightClick(t.page().item(103)) ? 0 : 9;
         }, 0, {}, false, {HELP_CONTEXTMENU}},
        {"a right click on a control without help reaches its binder", [](PageDispatch& t) {
             return rightClick(t.page().item(105)) ? 0 : 9;
         }, 0, {"copies 0x7B"}, false, {}},
        {"any other message does nothing", [](PageDispatch& t) { return t.send(WM_USER + 5, 1, 2); }, 0, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each row, destroyed at the end of the loop, so no row depends on the
        // selection or help state of the one before.
        openQuietly();
        EXPECT_EQ(c.act(*this), c.answer);
        EXPECT_EQ(fPage->takeLog(), c.log);
        EXPECT_EQ(!fPasses.empty(), c.rulesRan);
        std::vector<UINT> commands;
        for (const HelpCall& call : takeHelpCalls()) {
            commands.push_back(call.command);
            EXPECT_EQ(call.file, fContext->helpFilePath());
            // HELP_CONTEXT carries a topic number; the other help commands carry the address of a
            // table of control and help ids, whose first entry is checked here.
            if (call.command == HELP_CONTEXT) {
                EXPECT_EQ(call.data, kTestPageHelpBase);
            } else {
                const auto* table = reinterpret_cast<const GControlHelp*>(call.data);
                EXPECT_TRUE(table->helpId == 3001 || table->helpId == 3002);
            }
        }
        EXPECT_EQ(commands, c.help);
        // A level left above 0 or a refresh left pending would carry over into the next message.
        EXPECT_EQ(fContext->level(), 0);
        EXPECT_EQ(fContext->refreshPending(), 0);
        DestroyWindow(fPage->window());
    }
}

TEST_F(PageDispatch, ACommandRunsTheRulesAndEveryBinderShowsTheirVerdict) {
    openQuietly();
    // Asserted first, as the disabled state below means something only if the control started
    // enabled.
    ASSERT_TRUE(IsWindowEnabled(fPage->item(104)));
    clickControl(fPage->item(101));
    EXPECT_EQ(value(kDuplexId), 1);
    EXPECT_FALSE(IsWindowEnabled(fPage->item(104))) << "the rule's lock reached the copies group";
    EXPECT_FALSE(IsWindowEnabled(fPage->item(105)));
    EXPECT_TRUE(IsWindowEnabled(fPage->item(102)));
    // The ids were taken out by the rules' passes, so the next command starts with nothing
    // recorded.
    EXPECT_TRUE(fContext->changedIds().empty());
    // The second click sets duplex back to 0; the rule clears its lock and the copies group is
    // usable again.
    clickControl(fPage->item(101));
    EXPECT_TRUE(IsWindowEnabled(fPage->item(104)));
}

// The copies binder sets copies to 1 when the rules disable it; that write
// happens while the page refreshes, after the rules ran, and must still
// reach them.
TEST_F(PageDispatch, WritesMadeWhileRefreshingReachTheRules) {
    // Five differs from the 1 the binder writes, so the write is a real change. It is put in
    // before the page opens, so the page starts with it.
    putItem(edited(), new GValueAttribute(5, kCopiesId));
    openQuietly();
    clickControl(fPage->item(101));
    EXPECT_EQ(value(kCopiesId), 1);
    bool copiesSeen = false;
    // Looks through all passes, because the id turns up in a pass after the one that locked the
    // group.
    for (const auto& pass : fPasses)
        copiesSeen = copiesSeen || std::find(pass.begin(), pass.end(), kCopiesId) != pass.end();
    EXPECT_TRUE(copiesSeen) << "the rules never heard of the copies written by the refresh";
    EXPECT_TRUE(fContext->changedIds().empty());
    // The control must show the corrected number too, not just the settings.
    EXPECT_EQ(narrowText(windowText(fPage->item(104)), CP_UTF8), "1");
}

TEST_F(PageDispatch, MergedHelpTableOnceBuiltServesEveryControl) {
    openQuietly();
    // Asking for the table builds it. In the dispatch test, where nobody asked, F1 on control 104
    // called no help; from here on the same key passes the merged table.
    const GControlHelp* merged = page().page().helpTable();
    // The binders' entries stand in one table, and the pair of zeros ends it. Controls 102 and 103
    // share a topic, and 104 and 105 are listed although they have none.
    const std::vector<std::pair<DWORD, DWORD>> expected = {
        {101, 3001}, {102, 3002}, {103, 3002}, {104, kNoHelp}, {105, kNoHelp}, {0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(merged[i].controlId, expected[i].first) << i;
        EXPECT_EQ(merged[i].helpId, expected[i].second) << i;
    }
    pressHelpKey(page().item(104));
    const std::vector<HelpCall> calls = takeHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HELP_WM_HELP);
    // Compares addresses: help receives the same merged table and not a copy or a binder's own.
    EXPECT_EQ(calls[0].data, reinterpret_cast<std::uintptr_t>(merged));
    // F1 is answered by the page and does not reach the binders.
    EXPECT_EQ(page().takeLog(), BinderLog{});
}

TEST_F(PageDispatch, MessagesBeforeInitialisationAnswerZero) {
    // A window whose initialisation brought no page record finds no page.
    const HWND stray = CreateDialogParamW(resourceModule(), MAKEINTRESOURCEW(kTestPageDialog), nullptr,
                                          PropertyPageProc, 0);
    ASSERT_NE(stray, nullptr);
    // The click itself succeeds; the checks below show that neither a binder nor a setting noticed
    // it.
    EXPECT_EQ(clickControl(GetDlgItem(stray, 101)), TRUE);
    EXPECT_EQ(PropertyPageProc(stray, WM_NOTIFY, 0, 0), 0);
    EXPECT_EQ(PropertyPageProc(nullptr, WM_COMMAND, 101, 0), 0);
    EXPECT_EQ(fPage->takeLog(), BinderLog{});
    EXPECT_EQ(value(kDuplexId), 0);
    DestroyWindow(stray);
    // The host's record is there but all zero, so it names no page, and initialisation must answer
    // 0 without using one.
    GHostPageRecord empty{};
    PROPSHEETPAGEW record{};
    record.lParam = reinterpret_cast<LPARAM>(&empty);
    EXPECT_EQ(PropertyPageProc(nullptr, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record)), 0);
}

}  // namespace
