/*
 * Runs a modal notice on a test clock, so that timeouts need no real waiting. Each test puts the
 * setting that switches the notice on or off into the edited settings, queues a script and calls
 * run, which plays the script while the dialog is open. The scripts advance the clock, click
 * controls or pass timer messages, and the tests then check when the dialog ended and what the
 * setting became.
 */
#include "tests/support/build_paths.h"
#include "ui/sheet/timed_modal_dialog.h"

#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"
#include "tests/support/test_page.h"

#include <functional>

namespace {

constexpr WORD kNotice = 11535;

// The tray notice of the library's own resources, on the test clock.
class TimedDialog : public TestPageTest {
protected:
    std::string resourceFile() const override { return kUiResourceFile; }
    void SetUp() override {
        TestPageTest::SetUp();
        fDialog = std::make_unique<GTimedModalDialog>(kNotice, fContext.get(), 10,
                                                      static_cast<int>(setting::trayNoticeShown), 0, 0);
    }
    void TearDown() override {
        // The dialog was given the context's pointer, so it has to go before the base class tears
        // down.
        fDialog.reset();
        TestPageTest::TearDown();
    }
    static bool ended(HWND dialog) {
        // A window that can no longer be found answers false, so true means that its object still
        // exists and is marked as ended.
        const WindowPtr window = findWindowObject(dialog);
        return window && window->ended;
    }

    std::unique_ptr<GTimedModalDialog> fDialog;
};

TEST_F(TimedDialog, NotWantedEndsAtOnce) {
    // A missing setting and a stored 0 both mean that the notice is not wanted. The unchanged
    // clock shows that run did not wait.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            putItem(edited(), new GValueAttribute(0, setting::trayNoticeShown));
        else
            removeItem(edited(), setting::trayNoticeShown);
        const DWORD start = GetTickCount();
        EXPECT_EQ(fDialog->run(nullptr, 0), IDOK);
        EXPECT_EQ(GetTickCount(), start);
    }
}

TEST_F(TimedDialog, EndsAfterItsSecondsNotATickBefore) {
    putItem(edited(), new GValueAttribute(1, setting::trayNoticeShown));
    // Both flags start opposite to what is expected, so a script that never runs fails the test.
    bool endedEarly = true;
    bool endedInTime = false;
    queueDialogScript([&](HWND dialog) {
        // Ten seconds are 10000 ms: 9999 must leave the dialog open, and one more ends it.
        advanceTestClock(9999);
        endedEarly = ended(dialog);
        advanceTestClock(1);
        endedInTime = ended(dialog);
    });
    EXPECT_EQ(fDialog->run(nullptr, 0), IDOK);
    EXPECT_FALSE(endedEarly);
    EXPECT_TRUE(endedInTime);
    EXPECT_EQ(value(setting::trayNoticeShown), 1) << "the unticked box leaves the notice on";
}

TEST_F(TimedDialog, TickedBoxStopsTheNoticeComingBack) {
    putItem(edited(), new GValueAttribute(1, setting::trayNoticeShown));
    for (const auto& end : {std::function<void(HWND)>([](HWND) { advanceTestClock(10000); }),
                            std::function<void(HWND)>([](HWND d) { clickControl(GetDlgItem(d, IDOK)); })}) {
        // The round before left the setting at 0, and with that the dialog would not open.
        putItem(edited(), new GValueAttribute(1, setting::trayNoticeShown));
        queueDialogScript([&](HWND dialog) {
            clickControl(GetDlgItem(dialog, GTimedModalDialog::kDoNotShowAgain));
            end(dialog);
        });
        EXPECT_EQ(fDialog->run(nullptr, 0), IDOK);
        EXPECT_EQ(value(setting::trayNoticeShown), 0);
    }
}

TEST_F(TimedDialog, OtherTimersDoNotEndIt) {
    putItem(edited(), new GValueAttribute(1, setting::trayNoticeShown));
    GTimedModalDialog brief(kNotice, fContext.get(), 1, static_cast<int>(setting::trayNoticeShown), 0, 0);
    bool endedByOther = true;
    queueDialogScript([&](HWND dialog) {
        // With its timer stopped, the dialog cannot end by itself during the 2000 ms, so only the
        // messages passed by hand count.
        KillTimer(dialog, GTimedModalDialog::kTimerId);
        advanceTestClock(2000);
        brief.handleTimedMessage(dialog, WM_TIMER, 1, 0);
        endedByOther = ended(dialog);
        // The timer is gone, so this message has to end the dialog, or run would not return.
        brief.handleTimedMessage(dialog, WM_TIMER, GTimedModalDialog::kTimerId, 0);
    });
    EXPECT_EQ(brief.run(nullptr, 0), IDOK);
    EXPECT_FALSE(endedByOther) << "only its own timer counts";
    EXPECT_EQ(GTimedModalDialog::ModalDlgProc(nullptr, WM_TIMER, GTimedModalDialog::kTimerId, 0), 0);
}

}  // namespace
