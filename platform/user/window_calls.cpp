/*
 * Implements the window calls on a table of Window objects kept in memory, with no real screen
 * behind them. A call turns its handle into a shared object through findWindowObject, then reads
 * or changes that object or sends a message straight to its procedure. Positions are relative to
 * the placing parent, so screen and surface coordinates come from walking up the parents. Drawing
 * goes to one surface per top window, and moves and repaints are only counted. Posted messages,
 * timers and the clock are left to the automation state.
 */
#include "platform/user/window_calls.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_object.h"
#include "platform/win32/error_codes.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

// The table is guarded for lookups only; no lock is held while a window
// procedure runs, so procedures may call back freely.
std::mutex gWindowCallsLock;
std::map<std::uintptr_t, WindowPtr> gWindows;
// Windows without a placing parent, in the order they were added; owned windows are here too,
// although they have a parent.
std::vector<HWND> gTopWindows;
// Never set back, not even by forgetAllWindows, so a stale handle finds nothing instead of a newer
// window.
std::uintptr_t gNextWindow = 0x30000;
HWND gFocus = nullptr;
std::map<std::u16string, UINT> gRegisteredMessages;

std::uintptr_t key(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

// The capacity counts the terminator, so at most capacity - 1 characters are copied and the answer
// leaves the terminator out.
int copyText(const std::u16string& text, WCHAR* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    const int copied = std::min<int>(static_cast<int>(text.size()), capacity - 1);
    std::copy_n(text.begin(), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
}

}  // namespace

// The shared pointer keeps the object alive for the caller even when a procedure destroys the
// window in the meantime; the handle itself then finds nothing.
WindowPtr findWindowObject(HWND window) {
    std::lock_guard lock(gWindowCallsLock);
    const auto found = gWindows.find(key(window));
    return window && found != gWindows.end() ? found->second : nullptr;
}

// Gives the window its handle and links it in, sending no message. The parent must already be in
// the table for the window to become its child; an owned window, or one whose parent is not found,
// goes to the top windows.
HWND addWindow(WindowPtr window) {
    std::lock_guard lock(gWindowCallsLock);
    window->handle = reinterpret_cast<HWND>(gNextWindow++);
    gWindows[key(window->handle)] = window;
    const auto parent = gWindows.find(key(window->parent));
    if (window->parent && parent != gWindows.end() && !window->owned)
        parent->second->children.push_back(window->handle);
    else
        gTopWindows.push_back(window->handle);
    return window->handle;
}

// Sends WM_DESTROY while the window and its children can still be found, so the procedure can read
// its controls a last time. The children go next, then the window's own entries.
void removeWindow(HWND window) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return;
    SendMessageW(window, WM_DESTROY, 0, 0);
    // Loops over a copy, because each removed child erases itself from this list.
    for (HWND child : std::vector<HWND>(object->children))
        removeWindow(child);
    // After WM_DESTROY, so that messages and timers the procedure added while being destroyed are
    // dropped as well.
    forgetWindowMessages(window);
    // Taken only now: the calls above lock for themselves, and the mutex is not recursive.
    std::lock_guard lock(gWindowCallsLock);
    gWindows.erase(key(window));
    std::erase(gTopWindows, window);
    const auto parent = gWindows.find(key(object->parent));
    if (parent != gWindows.end())
        std::erase(parent->second->children, window);
    if (gFocus == window)
        gFocus = nullptr;
    if (object->ownFont)
        DeleteObject(object->ownFont);
}

// topWindows answers a copy, so the list may shrink during the loop, and a window already gone is
// passed over by removeWindow. Registered message names are forgotten, so numbering starts again
// at 0xC000.
void forgetAllWindows() {
    for (HWND window : topWindows())
        removeWindow(window);
    std::lock_guard lock(gWindowCallsLock);
    gFocus = nullptr;
    gRegisteredMessages.clear();
}

// The parent whose corner the window's rect is measured from. An owned window has an owner as its
// parent but is placed on the screen, so it answers null and ends the walks up the parents.
WindowPtr placingParent(const Window& window) {
    return window.owned ? nullptr : findWindowObject(window.parent);
}

// Finds the surface of the topmost window and where this window lies on it. The top window's own
// position is not added, since the surface begins at its corner. A 20 by 10 control at (5, 6) in a
// panel at (10, 20) of a top window gets the rect 15, 26, 35, 36, wherever the top window stands.
WindowArea windowArea(HWND window) {
    WindowPtr object = findWindowObject(window);
    if (!object)
        return {};
    RECT rect{0, 0, object->rect.right - object->rect.left, object->rect.bottom - object->rect.top};
    for (WindowPtr parent = placingParent(*object); parent; parent = placingParent(*parent)) {
        rect = {rect.left + object->rect.left, rect.top + object->rect.top, rect.right + object->rect.left,
                rect.bottom + object->rect.top};
        object = parent;
    }
    // From here object is the topmost window. The lower bound of 1 gives even an empty window a
    // surface.
    const LONG width = std::clamp<LONG>(object->rect.right - object->rect.left, 1, kMaxSurfaceSide);
    const LONG height = std::clamp<LONG>(object->rect.bottom - object->rect.top, 1, kMaxSurfaceSide);
    // The surface is kept between calls, so drawings add up; a change of size replaces it with a
    // new one.
    if (!object->surface || object->surface->width != width || object->surface->height != height)
        object->surface = std::make_shared<RgbSurface>(width, height);
    return {object->surface, rect};
}

std::vector<HWND> topWindows() {
    std::lock_guard lock(gWindowCallsLock);
    return gTopWindows;
}

// The control id goes in the low word and the code in the high word, as WM_COMMAND carries them.
void notifyParent(const Window& control, UINT code) {
    SendMessageW(control.parent, WM_COMMAND, MAKEWPARAM(control.id, static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(control.handle));
}

// For buttons and statics the type is a number within the style, so it is masked and compared
// whole: other types share bits with BS_OWNERDRAW. For list and combo boxes it is a flag of its
// own.
bool isOwnerDrawn(const Window& window) {
    switch (window.kind) {
    case ControlClass::button: return (window.style & BS_TYPEMASK) == BS_OWNERDRAW;
    case ControlClass::staticText: return (window.style & SS_TYPEMASK) == SS_OWNERDRAW;
    case ControlClass::listBox: return window.style & LBS_OWNERDRAWFIXED;
    case ControlClass::comboBox: return window.style & CBS_OWNERDRAWFIXED;
    default: return false;
    }
}

// Runs the procedure at once on the caller's thread with no lock held, so it may send, post or
// destroy in turn. A missing window answers 0, which a caller cannot tell from a procedure's 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr object = findWindowObject(window);
    if (!object || !object->proc)
        return 0;
    return object->proc(window, message, wParam, lParam);
}

// The flags and the time limit are ignored: a hung window fails at once with ERROR_TIMEOUT,
// without any waiting. The return value only says whether the message was delivered; the
// procedure's answer goes to result, which stays untouched on failure.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT,
                            DWORD_PTR* result) {
    const WindowPtr object = findWindowObject(window);
    if (!object || !object->proc)
        return 0;
    if (object->hung) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    const LRESULT answer = object->proc(window, message, wParam, lParam);
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

// Checks the window now and leaves delivery to pumpMessages. If the window is removed before that,
// forgetWindowMessages drops the message.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!findWindowObject(window))
        return FALSE;
    queuePostedMessage(window, message, wParam, lParam);
    return TRUE;
}

// Lets a replacement procedure pass a message on to the one it got back from SetWindowLongPtrW.
// Nothing is looked up, so the window's current procedure is not involved.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        // A null text is taken as an empty one.
        object->text = lParam ? reinterpret_cast<const WCHAR*>(lParam) : u"";
        return TRUE;
    case WM_GETTEXT: return copyText(object->text, reinterpret_cast<WCHAR*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(object->text.size());
    case WM_SETFONT: object->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(object->font);
    default: return 0;
    }
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return 0;
    // The DWLP slots exist for dialogs only; other windows answer 0 for them, and
    // SetWindowLongPtrW ignores writes to them.
    const bool dialog = object->kind == ControlClass::dialog;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(object->proc);
    case GWLP_ID: return object->id;
    case GWL_STYLE: return object->style;
    case GWLP_USERDATA: return object->userData;
    case DWLP_MSGRESULT: return dialog ? object->dialogResult : 0;
    case DWLP_DLGPROC: return dialog ? reinterpret_cast<LONG_PTR>(object->dialogProc) : 0;
    case DWLP_USER: return dialog ? object->dialogUser : 0;
    default: return 0;
    }
}

// Answers the value held before, so 0 can mean either a failure or an earlier value of 0.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return 0;
    const bool dialog = object->kind == ControlClass::dialog;
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays in place.
        if (!value)
            return 0;
        return reinterpret_cast<LONG_PTR>(std::exchange(object->proc, reinterpret_cast<WNDPROC>(value)));
    case GWLP_ID: return std::exchange(object->id, static_cast<WORD>(value));
    case GWL_STYLE: return std::exchange(object->style, static_cast<DWORD>(value));
    case GWLP_USERDATA: return std::exchange(object->userData, value);
    case DWLP_MSGRESULT: return dialog ? std::exchange(object->dialogResult, value) : 0;
    case DWLP_DLGPROC:
        return dialog ? reinterpret_cast<LONG_PTR>(std::exchange(object->dialogProc, reinterpret_cast<DLGPROC>(value)))
                      : 0;
    case DWLP_USER: return dialog ? std::exchange(object->dialogUser, value) : 0;
    default: return 0;
    }
}

// Searches direct children only, in the order they were added, so the first of two controls with
// the same id is the one found.
HWND GetDlgItem(HWND dialog, int id) {
    const WindowPtr object = findWindowObject(dialog);
    if (!object)
        return nullptr;
    for (HWND child : object->children) {
        const WindowPtr control = findWindowObject(child);
        if (control && control->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object ? object->id : 0;
}

// Answers the owner for an owned window. The parent is looked up again, so a handle to a destroyed
// parent is not given out.
HWND GetParent(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object && findWindowObject(object->parent) ? object->parent : nullptr;
}

// Order here means the order of adding. Only the first child and the next sibling are supported;
// windows with no placing parent have the top windows as siblings.
HWND GetWindow(HWND window, UINT relation) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return nullptr;
    if (relation == GW_CHILD)
        return object->children.empty() ? nullptr : object->children.front();
    if (relation != GW_HWNDNEXT)
        return nullptr;
    const WindowPtr parent = placingParent(*object);
    const std::vector<HWND> siblings = parent ? parent->children : topWindows();
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
}

HWND GetTopWindow(HWND parent) {
    if (!parent) {
        const std::vector<HWND> tops = topWindows();
        return tops.empty() ? nullptr : tops.front();
    }
    return GetWindow(parent, GW_CHILD);
}

// The point is relative to the parent's corner. Left and top edges belong to a window, right and
// bottom do not: a child from 10 to 20 is hit at 19 but not at 20. Inside the parent but on no
// child, the parent itself is the answer; outside it, null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    const WindowPtr object = findWindowObject(parent);
    if (!object)
        return nullptr;
    const LONG width = object->rect.right - object->rect.left, height = object->rect.bottom - object->rect.top;
    if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height)
        return nullptr;
    for (HWND child : object->children) {
        const WindowPtr control = findWindowObject(child);
        if (control && point.x >= control->rect.left && point.x < control->rect.right &&
            point.y >= control->rect.top && point.y < control->rect.bottom)
            return child;
    }
    return parent;
}

// A null class or title matches anything, and a given one must match exactly. Among several
// matches the window added first wins.
HWND FindWindowW(const WCHAR* className, const WCHAR* windowName) {
    for (HWND window : topWindows()) {
        const WindowPtr object = findWindowObject(window);
        if (!object)
            continue;
        if (className && object->className != className)
            continue;
        if (windowName && object->text != windowName)
            continue;
        return window;
    }
    return nullptr;
}

BOOL IsWindow(HWND window) {
    return findWindowObject(window) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) {
    if (!findWindowObject(window))
        return FALSE;
    removeWindow(window);
    return TRUE;
}

int GetWindowTextW(HWND window, WCHAR* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    // Emptied first, so a missing window or a procedure that writes nothing leaves an empty
    // string.
    buffer[0] = u'\0';
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// The text goes through WM_SETTEXT so that the control's own procedure can act on it; its answer
// decides the result.
BOOL SetWindowTextW(HWND window, const WCHAR* text) {
    if (!findWindowObject(window))
        return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* buffer, int capacity) {
    const HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && capacity > 0)
            buffer[0] = u'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, capacity));
}

BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text) {
    return SetWindowTextW(GetDlgItem(dialog, id), text);
}

namespace {

// The number a dialog item's text spells, when it spells one that fits.
std::optional<UINT> itemNumber(const std::u16string& text, bool isSigned) {
    size_t at = text.find_first_not_of(u' ');
    if (at == std::u16string::npos)
        return std::nullopt;
    bool negative = false;
    // The sign is stepped over here. In an unsigned reading it is left in place and fails as a
    // non-digit below.
    if (isSigned && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    if (at == text.size())
        return std::nullopt;
    // The negative range reaches one further than the positive one: "-2147483648" fits,
    // "2147483648" does not unless read unsigned.
    const uint64_t limit = isSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    uint64_t number = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9')
            return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(text[at] - u'0');
        // Testing after each digit keeps the number far below the 64-bit range, however long the
        // text is.
        if (number > limit)
            return std::nullopt;
    }
    // A negative number is returned as its two's complement: "-5" gives 0xFFFFFFFB, which the
    // caller casts back to int.
    return static_cast<UINT>(negative ? 0 - number : number);
}

}  // namespace

// A result of 0 may be a real zero or a failure; only translated tells them apart. It is FALSE for
// a missing control, an empty text, a stray character (a trailing space too) or a number out of
// range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    const HWND item = GetDlgItem(dialog, id);
    std::u16string text;
    if (item) {
        // One more than the length makes room for the terminator; the second resize cuts the
        // string to what was copied.
        text.resize(static_cast<size_t>(GetWindowTextLengthW(item)) + 1);
        text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    }
    const std::optional<UINT> number = item ? itemNumber(text, isSigned != FALSE) : std::nullopt;
    if (translated)
        *translated = number ? TRUE : FALSE;
    return number.value_or(0);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    const std::string digits = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
    const std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// Goes through every id from first to last, clearing all but check; ids with no control are passed
// over. The result only says whether the control check exists.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return GetDlgItem(dialog, check) ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL ShowWindow(HWND window, int command) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return FALSE;
    const bool before = object->visible;
    object->visible = command != SW_HIDE;
    // The message is sent only on a real change, and after the flag is set, so the procedure
    // already sees the new state.
    if (before != object->visible)
        SendMessageW(window, WM_SHOWWINDOW, object->visible, 0);
    return before ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object && object->visible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return FALSE;
    const bool wasDisabled = !object->enabled;
    object->enabled = enable != FALSE;
    // The two flags have opposite senses, so equal means changed: disabled before and enabled now,
    // or enabled before and disabled now.
    if (wasDisabled == object->enabled)
        SendMessageW(window, WM_ENABLE, enable, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object && object->enabled ? TRUE : FALSE;
}

// Only remembers the handle; no focus messages are sent. Null clears the focus, and removeWindow
// clears it when the focused window goes.
HWND SetFocus(HWND window) {
    if (window && !findWindowObject(window))
        return nullptr;
    std::lock_guard lock(gWindowCallsLock);
    return std::exchange(gFocus, window);
}

HWND GetFocus() {
    std::lock_guard lock(gWindowCallsLock);
    return gFocus;
}

// Windows have no frame here, so the client area is the whole rect moved to (0, 0).
BOOL GetClientRect(HWND window, RECT* rect) {
    const WindowPtr object = findWindowObject(window);
    if (!object || !rect)
        return FALSE;
    *rect = {0, 0, object->rect.right - object->rect.left, object->rect.bottom - object->rect.top};
    return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    const WindowPtr object = findWindowObject(window);
    if (!object || !placement)
        return FALSE;
    *placement = {};
    placement->length = sizeof *placement;
    placement->showCmd = object->visible ? SW_SHOW : SW_HIDE;
    placement->rcNormalPosition = object->rect;
    return TRUE;
}

// Takes over the position alone; showCmd is ignored and moveCount does not rise.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
    const WindowPtr object = findWindowObject(window);
    if (!object || !placement)
        return FALSE;
    object->rect = placement->rcNormalPosition;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    WindowPtr object = findWindowObject(window);
    if (!object || !rect)
        return FALSE;
    *rect = object->rect;
    // Adds every placing parent's corner, the top window's included, to reach screen coordinates.
    // A control at (5, 6) in a panel at (10, 20) of a window at (100, 100) has its corner at (115,
    // 126).
    for (WindowPtr parent = placingParent(*object); parent; parent = placingParent(*parent)) {
        rect->left += parent->rect.left;
        rect->top += parent->rect.top;
        rect->right += parent->rect.left;
        rect->bottom += parent->rect.top;
    }
    return TRUE;
}

// Sets the rect without sending any message and counts the move, even when the position is the
// same, for moveCount to report.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return FALSE;
    object->rect = {x, y, x + width, y + height};
    ++object->moves;
    if (repaint)
        ++object->invalidations;
    return TRUE;
}

int moveCount(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object ? object->moves : 0;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    const WindowPtr object = findWindowObject(dialog);
    if (!object || !rect || object->kind != ControlClass::dialog)
        return FALSE;
    // Multiplying before dividing keeps the fraction: with baseX 6, 3 units give 18 / 4 = 4, where
    // dividing first would give 0.
    rect->left = rect->left * object->baseX / 4;
    rect->right = rect->right * object->baseX / 4;
    rect->top = rect->top * object->baseY / 8;
    rect->bottom = rect->bottom * object->baseY / 8;
    return TRUE;
}

namespace {

// Both coordinates in one value, x in the high 32 bits and y in the low ones, so a reader never
// gets the x of one position with the y of another.
std::atomic<int64_t> gCursorPos{0};

}  // namespace

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    const int64_t packed = gCursorPos.load();
    *point = {static_cast<LONG>(packed >> 32), static_cast<LONG>(static_cast<int32_t>(packed & 0xFFFFFFFF))};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // The cast to unsigned keeps a negative y from spreading its sign into x: (1, -1) is stored as
    // 0x1FFFFFFFF and read back as 1 and -1.
    gCursorPos.store((static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(y));
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    WindowPtr object = findWindowObject(window);
    if (!object || !point)
        return FALSE;
    // Subtracts the window's own corner and then each placing parent's, undoing what GetWindowRect
    // adds: for the control at (115, 126), the screen point (120, 130) becomes (5, 4).
    for (; object; object = placingParent(*object)) {
        point->x -= object->rect.left;
        point->y -= object->rect.top;
    }
    return TRUE;
}

// Nothing is painted and the rect is ignored; the request is only counted for invalidationCount.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return FALSE;
    ++object->invalidations;
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    return IsWindow(window);
}

int invalidationCount(HWND window) {
    const WindowPtr object = findWindowObject(window);
    return object ? object->invalidations : 0;
}

// Time stands still between calls of advanceTestClock, so timing code gives the same result on
// every run.
DWORD GetTickCount() {
    return testClock();
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, void*) {
    if (!findWindowObject(window))
        return 0;
    // The minimum of 10 also keeps advanceTestClock finite: with a period of 0 a timer's due time
    // would never move on. The callback argument is ignored, and the window always hears WM_TIMER.
    startTimer(window, id, std::max<UINT>(elapse, 10));
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    return stopTimer(window, id) ? TRUE : FALSE;
}

UINT RegisterWindowMessageW(const WCHAR* name) {
    if (!name || !*name)
        return 0;
    std::lock_guard lock(gWindowCallsLock);
    // The count of names gives the next free number, as names are never removed one by one. The
    // first name gets 0xC000, the second 0xC001, and a known name keeps the number it has.
    const auto [at, added] =
        gRegisteredMessages.try_emplace(name, static_cast<UINT>(0xC000 + gRegisteredMessages.size()));
    return at->second;
}

// Makes a new device context on the top window's surface, placed at this window's rect, with the
// window's font or else the default one selected. The caller hands it back through ReleaseDC,
// which deletes it.
HDC GetDC(HWND window) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return nullptr;
    const WindowArea area = windowArea(window);
    const HDC dc = createSurfaceDC(area.surface, area.rect);
    SelectObject(dc, object->font ? static_cast<HGDIOBJ>(object->font) : GetStockObject(DEFAULT_GUI_FONT));
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    return DeleteDC(dc) ? 1 : 0;
}
