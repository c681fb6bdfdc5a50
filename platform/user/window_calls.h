// user32's window calls: windows made from dialog templates (dialogs.h),
// their text, procedures and per-window values, messages sent and posted,
// visibility, enabling, focus, dialog units, invalidation, timers on the
// test clock (ui_automation.h), registered messages and DCs on the
// windows' surfaces. Null, destroyed and unknown windows are refused:
// 0, FALSE or null, never a crash.
#pragma once

#include "platform/user/window_messages.h"

// Get/SetWindowLongPtrW indexes.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
// Of a dialog: the answer of its dialog procedure, and its own value.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
constexpr int DWL_USER = DWLP_USER;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNORMAL = 1;

// GetWindow relations.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Queues the message; it is delivered when the messages are pumped
/// (ui_automation.h) or the modal loop runs. FALSE for an unknown window.
// SendMessageTimeoutW flags.
constexpr UINT SMTO_NORMAL = 0x0;
constexpr UINT SMTO_BLOCK = 0x1;
constexpr UINT SMTO_ABORTIFHUNG = 0x2;
/// SendMessageW with a limit: a window whose program no longer answers
/// (setWindowHung) gets nothing and the call answers 0 with ERROR_TIMEOUT,
/// as when the limit passes; otherwise the procedure's result goes to
/// `result` (when given) and the call answers 1. 0 for an unknown window.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG_PTR GetWindowLongPtrW(HWND window, int index);
/// Answers the previous value; 0 for an unknown window or index.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
/// The top window among the children of `parent` (null: among the top
/// windows): the first one.
HWND GetTopWindow(HWND parent);
/// The first child whose rectangle holds the point (client coordinates),
/// hidden and disabled ones included; the window itself when none does,
/// null outside it.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND FindWindowW(const WCHAR* className, const WCHAR* windowName);
BOOL IsWindow(HWND window);
BOOL DestroyWindow(HWND window);

int GetWindowTextW(HWND window, WCHAR* buffer, int capacity);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, const WCHAR* text);
UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* buffer, int capacity);
BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text);
/// The item's text as a number: blanks before it, then an optional sign
/// (signed only) and decimal digits up to the end. `translated` answers
/// FALSE, and the call 0, for any other text or a number out of range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
/// Puts the number's decimal text into the item.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
/// Checks button `check` and clears the others from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
UINT IsDlgButtonChecked(HWND dialog, int id);

/// Answers whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
/// Answers whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
/// Answers the window that had the focus.
HWND SetFocus(HWND window);
HWND GetFocus();

BOOL GetClientRect(HWND window, RECT* rect);
/// Where a window lies in its parent (rcNormalPosition) and whether it
/// shows (showCmd); the minimised and maximised positions stay 0.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
/// Moves the window to rcNormalPosition; showCmd is not applied.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
/// The window's rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
/// Places the window at (x, y) of its parent's client area (a top window on
/// the screen) with the given size; with `repaint` it is invalidated.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
/// Converts dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
/// Counts the request (see invalidationCount); nothing is painted until
/// the painter runs.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/// Where the mouse pointer is, in screen coordinates; the user's stand-in
/// moves it with SetCursorPos.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
/// Screen to the window's client coordinates: a child's rectangle lies in
/// its parent's client area, a top window's on the screen.
BOOL ScreenToClient(HWND window, POINT* point);
BOOL UpdateWindow(HWND window);

/// Milliseconds on the clock the timers run on: the test clock
/// (ui_automation.h), which moves only when a test or script moves it.
DWORD GetTickCount();
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, void* timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);
/// The same name always answers the same number, 0xC000 and up.
UINT RegisterWindowMessageW(const WCHAR* name);

/// A DC on the window's client area (see painter.h for the surface).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

/// How often MoveWindow placed the window.
int moveCount(HWND window);
/// How often InvalidateRect was called for the window.
int invalidationCount(HWND window);
