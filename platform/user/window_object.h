// The inside of a window: what the window calls, the controls, the
// dialogs and the painter share. Windows live in one table under small
// numbers; a window is held by a shared pointer while a call uses it, so
// one destroyed inside its own message stays readable until the call ends.
// Windows belong to the thread that shows them, as property sheets and
// dialogs do: only the table is locked.
#pragma once

#include "platform/gdi/rgb_surface.h"
#include "platform/user/window_messages.h"
#include "platform/win32/module_loader.h"

#include <memory>
#include <string>
#include <vector>

enum class ControlClass { dialog, button, edit, staticText, listBox, comboBox, scrollBar, upDown };

struct Window {
    HWND handle = nullptr;
    HWND parent = nullptr;
    ControlClass kind = ControlClass::dialog;
    /// The class FindWindowW matches: the dialogs' own, or the class of a
    /// window another program holds open (createTopWindow).
    std::u16string className = u"#32770";
    DWORD style = 0;
    WORD id = 0;
    /// In pixels, relative to the parent's client area (a top window's to
    /// the screen).
    RECT rect{0, 0, 0, 0};
    std::u16string text;
    WNDPROC proc = nullptr;
    DLGPROC dialogProc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dialogResult = 0;
    LONG_PTR dialogUser = 0;
    bool visible = true;
    bool enabled = true;
    std::vector<HWND> children;
    HFONT font = nullptr;
    /// The module the window's template came from (its resources).
    HMODULE instance = nullptr;
    /// The picture of a static SS_BITMAP control set with STM_SETIMAGE
    /// (borrowed: the application deletes it).
    HGDIOBJ image = nullptr;
    /// The font a dialog made from its template (deleted with it).
    HFONT ownFont = nullptr;
    /// Dialog base units, pixels per 4 horizontal and 8 vertical units.
    LONG baseX = 6, baseY = 13;
    int invalidations = 0;
    /// How often MoveWindow placed it.
    int moves = 0;
    /// The program behind a top window no longer answers (setWindowHung).
    bool hung = false;
    /// A top window's picture, made when first drawn into.
    std::shared_ptr<RgbSurface> surface;
    /// A top window that has an owner (a modal dialog): `parent` names the
    /// owner, but the window is none of its children, its rectangle is the
    /// screen's and it draws on a surface of its own.
    bool owned = false;
    bool ended = false;
    INT_PTR endCode = 0;

    // Control state.
    UINT check = 0;
    std::vector<std::u16string> items;
    std::vector<LPARAM> itemData;
    /// Of a multiple-selection list box: which items are selected.
    std::vector<bool> itemSelected;
    LONG horizontalExtent = 0;
    int selection = -1;
    /// Of a drop-down combo box: its list shows (CB_SHOWDROPDOWN).
    bool dropped = false;
    int rangeMin = 0, rangeMax = 100;
    UINT page = 0;
    int position = 0;
    HWND buddy = nullptr;
    UINT textLimit = 0;
    /// Of a dialog: the default push button's id (DM_SETDEFID), 0 for none.
    WORD defaultId = 0;
};

using WindowPtr = std::shared_ptr<Window>;

/// The window of the handle, or null for a null, destroyed or unknown one.
WindowPtr findWindowObject(HWND window);
/// Enters a new window into the table (its handle is set) and links it
/// to its parent's children.
HWND addWindow(WindowPtr window);
/// Takes the window and its children out of the table. The window hears
/// WM_DESTROY first, while its controls still exist (a dialog reads them
/// as it closes), then each child is destroyed the same way.
void removeWindow(HWND window);
/// Destroys every window (resetUserState).
void forgetAllWindows();
/// The windows without parent, oldest first.
std::vector<HWND> topWindows();

/// The window procedure of a control class (the dialog's included).
WNDPROC classProcedure(ControlClass kind);
/// Sends WM_COMMAND with `code` from the control to its parent.
void notifyParent(const Window& control, UINT code);
/// Whether the list box lets the user select several items.
bool isMultipleSelection(const Window& list);
/// Whether item `index` of a list shows selected.
bool isItemSelected(const Window& list, size_t index);
/// Whether an owner draws the control.
bool isOwnerDrawn(const Window& window);

/// The window whose client area the window's rectangle is relative to:
/// its parent, or none for a top window (an owned one included).
WindowPtr placingParent(const Window& window);
/// Where a window draws: its top window's surface and its own rectangle
/// in it.
struct WindowArea {
    std::shared_ptr<RgbSurface> surface;
    RECT rect{0, 0, 0, 0};
};
WindowArea windowArea(HWND window);
/// Has the owner draw an owner-drawn control on its window's surface (a
/// click shows it pressed before the owner hears of it).
void redrawOwnerDrawn(HWND control);
