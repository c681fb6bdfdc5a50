// How tests (and the host) stand in for the person at the screen. Modal
// dialogs run the next queued dialog script as their message loop; message
// boxes take the next queued answer; what should have been answered and
// was not (a message box nobody expected, a dialog its script left open)
// is kept as a fault that the test checks. Help and program starts are
// recorded, never run. Timers run on a test clock that only
// advanceTestClock moves. The user's actions act on a control as the
// platform's documentation says, then notify as it does.
#pragma once

#include "platform/user/window_messages.h"

#include <functional>
#include <string>
#include <vector>

/// Runs inside DialogBoxParamW once the dialog is initialised; it should
/// end the dialog (EndDialog, or clicking a button whose procedure does).
using DialogScript = std::function<void(HWND dialog)>;
/// `origin` (a script's FILE:LINE) names what was queued when nothing uses it.
void queueDialogScript(DialogScript script, std::string origin = {});

struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
};
/// The answer of the next MessageBoxW; `origin` as for a dialog script.
void queueMessageBoxAnswer(int answer, std::string origin = {});
std::vector<MessageBoxRecord> takeMessageBoxes();

/// Faults seen since the last call, one line each, and forgets them.
std::vector<std::string> takeUiFaults();
void addUiFault(std::string fault);
/// Whether a fault was seen since the last takeUiFaults.
bool hasUiFaults();
/// What was queued for the person and nothing used (a message box answer,
/// a dialog script, a file dialog's answer), one line each, and forgets it.
std::vector<std::string> takeUnusedAnswers();

struct HelpCall {
    std::string file;
    UINT command = 0;
    std::uintptr_t data = 0;
};
std::vector<HelpCall> takeHelpCalls();
std::vector<std::string> takeProgramStarts();

/// The user's choice in the next GetOpenFileNameW: one file (a directory
/// and one name) or several (a directory and the names), the filter chosen
/// (1 the first); `cancel` closes the dialog instead.
struct OpenFileAnswer {
    std::u16string directory;
    std::vector<std::u16string> names;
    DWORD filterIndex = 1;
    bool cancel = false;
    /// Names the answer when no file dialog uses it, as for a dialog script.
    std::string origin{};
};
void queueOpenFileAnswer(OpenFileAnswer answer);
/// What a GetOpenFileNameW was asked with.
struct OpenFileCall {
    DWORD structSize = 0;
    std::u16string title;
    /// The filter pairs, each text and pattern separated by '|'.
    std::u16string filter;
    std::u16string initialDirectory;
    DWORD flags = 0;
    bool ownerEnabled = true;
};
std::vector<OpenFileCall> takeOpenFileCalls();

/// Delivers the posted messages, in order, until none is left (at most
/// 100000 a call: more is a fault, and the rest are dropped).
void pumpMessages();
/// Moves the test clock and delivers WM_TIMER for every timer that came
/// due, once per elapsed period.
void advanceTestClock(DWORD milliseconds);
/// The test clock in milliseconds.
DWORD testClock();

// The user's actions. Each answers FALSE for a window it cannot act on: one
// that is missing, hidden or disabled, or not of the action's kind.
/// A button: an auto check box toggles, an auto radio button is checked and
/// the others of its group cleared, then BN_CLICKED.
BOOL clickControl(HWND control);
/// An edit: the text replaces its content, then EN_UPDATE and EN_CHANGE.
/// A combo box with an edit field: the text replaces the field's, no item stays
/// selected, then CBN_EDITUPDATE and CBN_EDITCHANGE.
BOOL typeText(HWND control, const std::u16string& text);
/// A list or combo box: the item is selected (a combo box copies it into
/// its edit; a multiple-selection list box toggles it), then LBN_SELCHANGE
/// (with LBS_NOTIFY) or CBN_SELCHANGE.
BOOL selectItem(HWND control, int index);
/// A scroll bar: the thumb is dragged to `position`, which stops at the
/// range's ends (max - page + 1 with a page); the owner hears
/// SB_THUMBTRACK and SB_THUMBPOSITION.
BOOL dragThumb(HWND control, int position);
/// An up-down control: UDN_DELTAPOS with `delta`; unless the owner answers
/// non-zero the position moves (within the range), the buddy shows it and
/// the owner hears WM_VSCROLL (WM_HSCROLL with UDS_HORZ).
BOOL clickUpDown(HWND control, int delta);

/// F1 on a control: its dialog hears WM_HELP with the control's HELPINFO.
BOOL pressHelpKey(HWND control);
/// A right click on a control: its dialog hears WM_CONTEXTMENU with the
/// control in wParam and the point (client coordinates) in lParam.
BOOL rightClick(HWND control);

/// A top window of the class and title with its own procedure, as another
/// program would hold open (FindWindowW finds it; messages sent to it reach
/// `procedure`).
HWND createTopWindow(const std::u16string& className, const std::u16string& title, WNDPROC procedure);
/// Makes the program behind a top window stop answering (or answer again):
/// SendMessageTimeoutW then gives up on it.
void setWindowHung(HWND window, bool hung);

/// Forgets every window, timer, queued script, answer and record: a fresh
/// screen for the next test.
void resetUserState();
