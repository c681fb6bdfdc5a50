/*
 * Holds what a test queues for the person at the screen and what the program did in return, in one
 * state behind one lock. Code that shows a dialog, message box or file dialog takes the front of
 * its queue here, and tests later take the records, faults and leftovers. Posted messages and
 * timers live here too: pumpMessages and advanceTestClock hand them to window procedures through
 * SendMessageW. Those calls are made with the lock released, because a procedure may post, start a
 * timer or record something itself.
 */
#include "platform/user/ui_automation.h"

#include "platform/user/automation_records.h"
#include "platform/user/dialogs.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"

#include <deque>
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    // The clock value at which the timer fires next; advanceTestClock moves it on by elapse at
    // each firing.
    DWORD due;
};

/// What a script queued, and the script line it came from (empty when it
/// has none), which names it when nothing uses it.
template <class T>
struct Queued {
    T item;
    std::string origin;
};

// Queued scripts and answers are used from the front, in the order they were queued; the records
// grow until the matching take function empties them.
struct AutomationState {
    std::deque<Queued<DialogScript>> scripts;
    std::deque<Queued<int>> answers;
    std::vector<MessageBoxRecord> boxes;
    std::vector<std::string> faults;
    std::vector<HelpCall> helpCalls;
    std::vector<std::string> programStarts;
    std::deque<OpenFileAnswer> openFileAnswers;
    std::vector<OpenFileCall> openFileCalls;
    std::deque<Posted> posted;
    std::vector<Timer> timers;
    DWORD clock = 0;
};

// Bounds one pumpMessages call, so that a window that keeps posting to itself cannot hang a test.
constexpr int kMaxPumpedMessages = 100000;

/// A message box answer as a script names it.
std::string answerName(int answer) {
    switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDYES: return "yes";
    case IDNO: return "no";
    }
    return std::to_string(answer);
}

// Guards gState and is not recursive: the functions below lock it themselves, so none of them may
// be called, and no window procedure run, while it is held.
std::mutex gUiAutomationLock;
AutomationState gState;

}  // namespace

void queueDialogScript(DialogScript script, std::string origin) {
    std::lock_guard lock(gUiAutomationLock);
    gState.scripts.push_back({std::move(script), std::move(origin)});
}

// Hands the script out by value, so the caller runs it without the lock and the script may queue
// more. The origin is dropped here, since it only serves to name scripts that stay unused.
std::optional<DialogScript> nextDialogScript() {
    std::lock_guard lock(gUiAutomationLock);
    if (gState.scripts.empty())
        return std::nullopt;
    DialogScript script = std::move(gState.scripts.front().item);
    gState.scripts.pop_front();
    return script;
}

void queueMessageBoxAnswer(int answer, std::string origin) {
    std::lock_guard lock(gUiAutomationLock);
    gState.answers.push_back({answer, std::move(origin)});
}

// The box is recorded before the answers are looked at, so takeMessageBoxes shows it even when
// nothing was queued and the caller gets no answer.
std::optional<MessageBoxAnswer> recordMessageBox(MessageBoxRecord box) {
    std::lock_guard lock(gUiAutomationLock);
    gState.boxes.push_back(std::move(box));
    if (gState.answers.empty())
        return std::nullopt;
    // The origin is moved out of the front entry, so this must come before pop_front destroys that
    // entry.
    MessageBoxAnswer answer{gState.answers.front().item, std::move(gState.answers.front().origin)};
    gState.answers.pop_front();
    return answer;
}

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::lock_guard lock(gUiAutomationLock);
    return std::exchange(gState.boxes, {});
}

std::vector<std::string> takeUiFaults() {
    std::lock_guard lock(gUiAutomationLock);
    return std::exchange(gState.faults, {});
}

void addUiFault(std::string fault) {
    std::lock_guard lock(gUiAutomationLock);
    gState.faults.push_back(std::move(fault));
}

bool hasUiFaults() {
    std::lock_guard lock(gUiAutomationLock);
    return !gState.faults.empty();
}

// Whatever is still queued counts as unused, because using an entry removes it. An answer IDYES
// queued from a.txt:3 gives "a.txt:3: the answer yes that no message box used"; without an origin
// the line starts at "the answer".
std::vector<std::string> takeUnusedAnswers() {
    std::lock_guard lock(gUiAutomationLock);
    std::vector<std::string> unused;
    const auto add = [&unused](const std::string& origin, const std::string& what) {
        unused.push_back(origin.empty() ? what : origin + ": " + what);
    };
    for (const Queued<int>& answer : gState.answers)
        add(answer.origin, "the answer " + answerName(answer.item) + " that no message box used");
    for (const Queued<DialogScript>& script : gState.scripts)
        add(script.origin, "a dialog script that no dialog used");
    for (const OpenFileAnswer& files : gState.openFileAnswers)
        add(files.origin, "a file choice that no file dialog used");
    gState.answers.clear();
    gState.scripts.clear();
    gState.openFileAnswers.clear();
    return unused;
}

void recordHelpCall(HelpCall call) {
    std::lock_guard lock(gUiAutomationLock);
    gState.helpCalls.push_back(std::move(call));
}

std::vector<HelpCall> takeHelpCalls() {
    std::lock_guard lock(gUiAutomationLock);
    return std::exchange(gState.helpCalls, {});
}

void recordProgramStart(std::string commandLine) {
    std::lock_guard lock(gUiAutomationLock);
    gState.programStarts.push_back(std::move(commandLine));
}

std::vector<std::string> takeProgramStarts() {
    std::lock_guard lock(gUiAutomationLock);
    return std::exchange(gState.programStarts, {});
}

void queueOpenFileAnswer(OpenFileAnswer answer) {
    std::lock_guard lock(gUiAutomationLock);
    gState.openFileAnswers.push_back(std::move(answer));
}

// Works as recordMessageBox does: the call is kept whether or not a choice was queued for it.
std::optional<OpenFileAnswer> recordOpenFileCall(OpenFileCall call) {
    std::lock_guard lock(gUiAutomationLock);
    gState.openFileCalls.push_back(std::move(call));
    if (gState.openFileAnswers.empty())
        return std::nullopt;
    OpenFileAnswer answer = std::move(gState.openFileAnswers.front());
    gState.openFileAnswers.pop_front();
    return answer;
}

std::vector<OpenFileCall> takeOpenFileCalls() {
    std::lock_guard lock(gUiAutomationLock);
    return std::exchange(gState.openFileCalls, {});
}

void queuePostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(gUiAutomationLock);
    gState.posted.push_back({window, message, wParam, lParam});
}

void pumpMessages() {
    // Each turn takes one message, so a procedure that posts again is
    // served after what was already waiting; one that always posts again
    // is stopped after kMaxPumpedMessages and reported.
    for (int delivered = 0;; ++delivered) {
        if (delivered == kMaxPumpedMessages) {
            // Must stay ahead of the lock below, since addUiFault takes the same lock.
            addUiFault("posted messages kept coming after " + std::to_string(kMaxPumpedMessages));
            std::lock_guard lock(gUiAutomationLock);
            gState.posted.clear();
            return;
        }
        // The message is copied out and the lock released at the end of the inner block, so the
        // procedure called below can post again or destroy its window.
        Posted next{};
        {
            std::lock_guard lock(gUiAutomationLock);
            if (gState.posted.empty())
                return;
            next = gState.posted.front();
            gState.posted.pop_front();
        }
        SendMessageW(next.window, next.message, next.wParam, next.lParam);
    }
}

// Starting a timer that already runs replaces it, so a window has at most one timer per id and its
// period counts afresh from the current clock.
void startTimer(HWND window, UINT_PTR id, UINT elapse) {
    std::lock_guard lock(gUiAutomationLock);
    std::erase_if(gState.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    gState.timers.push_back({window, id, elapse, gState.clock + elapse});
}

bool stopTimer(HWND window, UINT_PTR id) {
    std::lock_guard lock(gUiAutomationLock);
    return std::erase_if(gState.timers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

// Called by removeWindow, so that no timer or posted message is left for a handle that no longer
// names a window.
void forgetWindowMessages(HWND window) {
    std::lock_guard lock(gUiAutomationLock);
    std::erase_if(gState.timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(gState.posted, [&](const Posted& p) { return p.window == window; });
}

DWORD testClock() {
    std::lock_guard lock(gUiAutomationLock);
    return gState.clock;
}

// Steps from one due time to the next instead of jumping to the end, so a procedure that reads the
// clock sees the time its timer was due. With a 10 ms timer started at 0, advancing by 25 fires it
// at 10 and 20, leaves the clock at 25 and the next firing at 30. Messages posted meanwhile are
// delivered after the last timer.
void advanceTestClock(DWORD milliseconds) {
    const DWORD end = testClock() + milliseconds;
    for (;;) {
        // The earliest due timer fires next, with the clock at its due time.
        std::optional<Timer> next;
        {
            std::lock_guard lock(gUiAutomationLock);
            // The strict comparison lets the timer that stands first in the list win when two are
            // due at the same time.
            for (Timer& t : gState.timers)
                if (t.due <= end && (!next || t.due < next->due))
                    next = t;
            if (!next) {
                gState.clock = end;
                break;
            }
            gState.clock = next->due;
            // The next due time is set before the procedure runs, so a procedure that stops or
            // restarts its own timer has the last word.
            for (Timer& t : gState.timers)
                if (t.window == next->window && t.id == next->id)
                    t.due += t.elapse;
        }
        SendMessageW(next->window, WM_TIMER, next->id, 0);
    }
    pumpMessages();
}

// The window gets no parent, so addWindow lists it among the top windows, where FindWindowW looks.
HWND createTopWindow(const std::u16string& className, const std::u16string& title, WNDPROC procedure) {
    if (!procedure)
        return nullptr;
    auto window = std::make_shared<Window>();
    window->className = className;
    window->text = title;
    window->proc = procedure;
    window->kind = ControlClass::staticText;
    window->rect = {0, 0, 100, 100};
    return addWindow(window);
}

// Only the flag changes. SendMessageTimeoutW checks it, while SendMessageW still reaches the
// procedure.
void setWindowHung(HWND window, bool hung) {
    if (const WindowPtr object = findWindowObject(window))
        object->hung = hung;
}

void resetUserState() {
    // Comes before the lock, because removing windows sends WM_DESTROY and calls
    // forgetWindowMessages, which locks too. Clearing the state afterwards also drops whatever
    // those procedures queued or recorded, and sets the clock back to 0.
    forgetAllWindows();
    std::lock_guard lock(gUiAutomationLock);
    gState = {};
}
