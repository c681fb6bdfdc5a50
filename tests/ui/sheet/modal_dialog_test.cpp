/*
 * Runs a modal dialog from an open test page and checks what it leaves behind in the shared
 * context: the message level, the active window, open transactions, the pending refresh and the
 * settings. A script queued before each run() clicks the dialog's controls, while binders note in
 * a log what reaches them. The page's own messages are imitated with enter() and leave(), which
 * the tests must keep balanced.
 */
#include "ui/sheet/modal_dialog.h"

#include "framework/settings/value_attribute.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/stored_bytes.h"
#include "tests/support/test_page.h"
#include "ui/sheet/settings_view.h"

namespace {

constexpr DWORD kFoldId = 0x7104;
constexpr DWORD kFoldLock = 0x40000F04;
// Control 201 is the check box the scripts click.
constexpr GControlHelp kFoldControls[] = {{201, 4001}, {0, 0}};

// A check box that notes the context's level whenever the user clicks it.
class LevelNotingBinder : public CheckBoxBinder {
public:
    LevelNotingBinder(BinderLog& log, GUIContext* context, std::vector<int>& levels)
        : CheckBoxBinder("fold", log, context, kFoldId, kFoldLock, kFoldControls), fContext(context), fLevels(levels) {}
    // Notes the level before the base class handles the click, so it is the level at which the
    // message arrived.
    void onCommand() override {
        fLevels.push_back(fContext->level());
        CheckBoxBinder::onCommand();
    }

private:
    GUIContext* fContext;
    std::vector<int>& fLevels;
};

// Dialog 501 with a check box for kFoldId, run from the open test page.
class ModalDialog : public TestPageTest {
protected:
    void SetUp() override {
        TestPageTest::SetUp();
        // The setting starts at 0, so the first click on the check box turns it to 1.
        putItem(edited(), new GValueAttribute(0, kFoldId));
        fDialog = std::make_unique<GModalDialog>(501, fContext.get(), 0, 800);
        fDialog->addWrapper(new LevelNotingBinder(fLog, fContext.get(), fLevels));
        ASSERT_NE(fPage->open(), nullptr);
    }
    void TearDown() override {
        // Goes before the base class tears down, while the context the dialog was built with is
        // still there.
        fDialog.reset();
        TestPageTest::TearDown();
    }

    // The log and the levels are declared ahead of the dialog because its binder writes into both
    // through references.
    BinderLog fLog;
    std::vector<int> fLevels;
    std::unique_ptr<GModalDialog> fDialog;
};

TEST_F(ModalDialog, RunsItsMessagesAtLevelOneAndGivesThePageItsLevelBack) {
    struct Case {
        const char* name;
        int pageLevel;
    };
    for (const Case c : {Case{"from a page message", 1}, Case{"from outside any message", 0},
                         Case{"from a nested message", 2}}) {
        SCOPED_TRACE(c.name);
        fContext->setRefreshPending(0);
        // Each enter() stands for one page message being handled; with none the context has no
        // active window.
        for (int i = 0; i < c.pageLevel; ++i)
            fContext->enter(fPage->window());
        fLevels.clear();
        int between = -1;
        queueDialogScript([&](HWND dialog) {
            clickControl(GetDlgItem(dialog, 201));
            // Read between two clicks, when no dialog message is being handled: 0 shows that the
            // page's level is set aside during the run.
            between = fContext->level();
            clickControl(GetDlgItem(dialog, IDOK));
        });
        EXPECT_EQ(fDialog->run(fPage->window(), 0), IDOK);
        // The level is 1 even when the page was at 2; counting on from the page would have given
        // 3.
        EXPECT_EQ(fLevels, std::vector<int>{1});
        EXPECT_EQ(between, 0);
        EXPECT_EQ(fLog, (BinderLog{"fold update 0", "fold update 1", "fold 0x111", "fold update 0"}));
        fLog.clear();
        EXPECT_EQ(fContext->level(), c.pageLevel);
        EXPECT_EQ(fContext->activeWindow(), c.pageLevel ? fPage->window() : nullptr);
        EXPECT_TRUE(IsWindowEnabled(fPage->window()));
        // Undoes the enter() calls above, so the next case starts again from level 0.
        while (fContext->level() > 0)
            fContext->leave();
    }
}

// Cancel in a transaction puts back every setting the dialog wrote; OK
// keeps them. Both leave a refresh pending for the page.
TEST_F(ModalDialog, CancelRestoresEverySettingOkKeepsThem) {
    // Cancel has to come first: it puts the check box's setting back to 0, so the click in the OK
    // round makes it the 1 expected below.
    for (const INT_PTR end : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(end);
        fContext->enter(fPage->window());
        const std::vector<BYTE> before = storeToBytes(edited());
        queueDialogScript([&](HWND dialog) {
            clickControl(GetDlgItem(dialog, 201));
            // Writes a second setting past the dialog's controls, so that Cancel must undo more
            // than what the check box changed.
            fContext->enter(dialog);
            fContext->settingsView().setValue(kTrayId, 2);
            fContext->leave();
            clickControl(GetDlgItem(dialog, static_cast<int>(end)));
        });
        EXPECT_EQ(fDialog->run(fPage->window(), 1), end);
        EXPECT_EQ(fContext->openTransactions(), 0u);
        EXPECT_EQ(fContext->refreshPending(), 1);
        if (end == IDCANCEL) {
            // Comparing the stored bytes also catches a change to a setting the test does not
            // name.
            EXPECT_EQ(storeToBytes(edited()), before) << "the tree is what it was before the dialog";
        } else {
            EXPECT_EQ(value(kFoldId), 1);
            EXPECT_EQ(value(kTrayId), 2);
        }
        fContext->leave();
        fContext->setRefreshPending(0);
    }
}

TEST_F(ModalDialog, EndButtonsReachTheirBinderFirst) {
    constexpr GControlHelp kOkControls[] = {{IDOK, 0}, {0, 0}};
    fDialog->addWrapper(new CheckBoxBinder("ok", fLog, fContext.get(), kFoldId, kFoldLock, kOkControls));
    queueDialogScript([&](HWND dialog) {
        // Drops what was logged while the dialog opened, so the first entry is the first thing
        // heard after the click.
        fLog.clear();
        clickControl(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(fDialog->run(fPage->window(), 0), IDOK);
    EXPECT_EQ(fLog.front(), "ok 0x111");
    queueDialogScript([&](HWND dialog) {
        fLog.clear();
        // Sent directly to the dialog because there is no control to click for this id.
        SendMessageW(dialog, WM_COMMAND, GModalDialog::kEndButton, 0);
    });
    EXPECT_EQ(fDialog->run(fPage->window(), 0), GModalDialog::kEndButton);
    EXPECT_EQ(fLog, BinderLog{}) << "no control 8: no binder hears it";
}

TEST_F(ModalDialog, MissingTemplateFailsWithZeroAndLeavesTheSettings) {
    GModalDialog missing(599, fContext.get(), 0, 800);
    fContext->enter(fPage->window());
    const std::vector<BYTE> before = storeToBytes(edited());
    // Run as a transaction although no dialog can open, so the checks below also prove that none
    // stays open.
    EXPECT_EQ(missing.run(fPage->window(), 1), 0);
    EXPECT_EQ(storeToBytes(edited()), before);
    EXPECT_EQ(fContext->level(), 1);
    EXPECT_EQ(fContext->openTransactions(), 0u);
    EXPECT_TRUE(IsWindowEnabled(fPage->window()));
    fContext->leave();
    EXPECT_EQ(GModalDialog::ModalDlgProc(nullptr, WM_COMMAND, IDOK, 0), 0);
}

}  // namespace
