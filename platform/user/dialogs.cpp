/*
 * Builds dialog windows from templates, runs modal ones to their end code and answers message
 * boxes from queued answers. Modal and modeless creation share createDialog, which needs the font
 * first, because the font gives the base units that turn template coordinates into pixels. The
 * dialog must be registered with addWindow before its controls are added, since they take its
 * handle as parent. EndDialog and DialogBoxParamW communicate through the window object's ended
 * and endCode fields. Misuse by a script is reported with addUiFault, and the caller still gets a
 * usable answer.
 */
#include "platform/user/dialogs.h"

#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/automation_records.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD UDS_AUTOBUDDY = 0x0010;

// The comparison is exact, so names must already be lower case. A name that matches none of the
// six becomes an up-down control.
ControlClass classOf(const std::string& name) {
    if (name == "button")
        return ControlClass::button;
    if (name == "edit")
        return ControlClass::edit;
    if (name == "static")
        return ControlClass::staticText;
    if (name == "listbox")
        return ControlClass::listBox;
    if (name == "combobox")
        return ControlClass::comboBox;
    if (name == "scrollbar")
        return ControlClass::scrollBar;
    return ControlClass::upDown;
}

HFONT templateFont(const DialogTemplate& dialog) {
    LOGFONTW font{};
    // Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11. The negative sign
    // asks for that character height rather than a cell height.
    font.lfHeight = -static_cast<LONG>(std::lround(dialog.fontPoints * 96.0 / 72.0));
    font.lfWeight = FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed structure keeps its terminating
    // NUL even for a long face name.
    const size_t length = std::min(dialog.fontFace.size(), LF_FACESIZE - 1);
    std::copy_n(dialog.fontFace.begin(), length, font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// Dialog base units from the font: its cell height, and the average width
// of the 52 letters rounded as the platform rounds it.
void measureBaseUnits(Window& dialog) {
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, dialog.font);
    TEXTMETRICW metrics{};
    SIZE letters{};
    const char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // If either measurement fails, the base units the window already has stay in place.
    if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, alphabet, 52, &letters)) {
        dialog.baseY = std::max<LONG>(1, metrics.tmHeight);
        // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it up:
        // 338 pixels give 13, then 7. The minimum of 1 keeps coordinates from collapsing to zero.
        dialog.baseX = std::max<LONG>(1, (letters.cx / 26 + 1) / 2);
    }
    // A font still selected into a device context cannot be deleted properly, so the dialog's font
    // is swapped out before the context goes.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
}

// Horizontal units are quarters of baseX, vertical ones eighths of baseY. Each edge is scaled from
// its own position, so controls that touch in the template also touch in pixels. With baseX 6, x 1
// and cx 1 give edges 1 and 3, a width of 2, where scaling cx alone would give 1.
RECT dialogUnits(const Window& dialog, LONG x, LONG y, LONG cx, LONG cy) {
    return {x * dialog.baseX / 4, y * dialog.baseY / 8, (x + cx) * dialog.baseX / 4, (y + cy) * dialog.baseY / 8};
}

// `previous` carries the last control made from one call to the next, null before the first.
void addControl(Window& dialog, const DialogControl& item, HWND& previous) {
    auto control = std::make_shared<Window>();
    control->parent = dialog.handle;
    control->kind = classOf(item.className);
    control->style = item.style;
    control->id = item.id;
    control->rect = dialogUnits(dialog, item.x, item.y, item.cx, item.cy);
    control->text = item.text;
    control->proc = classProcedure(control->kind);
    control->visible = item.style & WS_VISIBLE;
    control->enabled = !(item.style & WS_DISABLED);
    control->font = dialog.font;
    control->instance = dialog.instance;
    if (control->kind == ControlClass::scrollBar)
        control->rangeMax = 0;
    // An auto-buddy up-down attaches to the control just before it in the template. This must be
    // read before `previous` is overwritten below, or the control would become its own buddy.
    if (control->kind == ControlClass::upDown && (item.style & UDS_AUTOBUDDY))
        control->buddy = previous;
    previous = addWindow(control);
}

// Picks the first child that is visible, enabled and a tab stop; null when none qualifies, in
// which case createDialog sets no focus.
HWND firstTabStop(const Window& dialog) {
    for (HWND child : dialog.children) {
        const WindowPtr control = findWindowObject(child);
        if (control && control->visible && control->enabled && (control->style & WS_TABSTOP))
            return child;
    }
    return nullptr;
}

/// A modal dialog is a top window owned by `parent`; any other is its child.
HWND createDialog(HINSTANCE instance, const WCHAR* name, HWND parent, DLGPROC procedure, LPARAM parameter,
                  bool modal) {
    // Templates are found by integer id alone, so a string name fails here. A null parent is
    // accepted, a stale one is not.
    if (!IS_INTRESOURCE(name) || (parent && !IsWindow(parent)))
        return nullptr;
    const auto resources = moduleResources(instance);
    const WORD id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    if (!resources || !resources->dialogs.contains(id))
        return nullptr;
    const DialogTemplate& templ = resources->dialogs.at(id);
    auto dialog = std::make_shared<Window>();
    dialog->parent = parent;
    dialog->owned = modal && parent;
    dialog->kind = ControlClass::dialog;
    dialog->style = templ.style;
    dialog->id = id;
    dialog->text = templ.caption;
    dialog->proc = classProcedure(ControlClass::dialog);
    dialog->dialogProc = procedure;
    dialog->instance = instance;
    // The dialog keeps the created font in ownFont, while its controls receive the same handle
    // through font alone.
    dialog->ownFont = templateFont(templ);
    dialog->font = dialog->ownFont;
    measureBaseUnits(*dialog);
    dialog->rect = dialogUnits(*dialog, templ.x, templ.y, templ.cx, templ.cy);
    const HWND window = addWindow(dialog);
    HWND previous = nullptr;
    for (const DialogControl& item : templ.controls)
        addControl(*dialog, item, previous);
    const HWND focus = firstTabStop(*dialog);
    // A nonzero reply lets the default focus be set; zero means the procedure has chosen the focus
    // itself.
    if (SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), parameter) && focus)
        SetFocus(focus);
    // The procedure may have destroyed the window during WM_INITDIALOG, so the handle is checked
    // again before it is returned.
    return IsWindow(window) ? window : nullptr;
}

std::string describe(const Window& dialog) {
    return "dialog " + std::to_string(dialog.id) + " \"" + narrowText(dialog.text, CP_UTF8) + "\"";
}

}  // namespace

const char16_t* controlClassName(HWND window) {
    const WindowPtr object = findWindowObject(window);
    if (!object)
        return nullptr;
    switch (object->kind) {
    case ControlClass::dialog: return u"#32770";
    case ControlClass::button: return u"Button";
    case ControlClass::edit: return u"Edit";
    case ControlClass::staticText: return u"Static";
    case ControlClass::listBox: return u"ListBox";
    case ControlClass::comboBox: return u"ComboBox";
    case ControlClass::scrollBar: return u"ScrollBar";
    case ControlClass::upDown: return u"msctls_updown32";
    }
    return nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, const WCHAR* name, HWND parent, DLGPROC procedure, LPARAM parameter) {
    return createDialog(instance, name, parent, procedure, parameter, false);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, const WCHAR* name, HWND parent, DLGPROC procedure, LPARAM parameter) {
    // Remembered so that a parent which was already disabled, for instance by an outer modal
    // dialog, is not enabled on the way out.
    const bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled)
        EnableWindow(parent, FALSE);
    const HWND window = createDialog(instance, name, parent, procedure, parameter, true);
    const WindowPtr dialog = findWindowObject(window);
    INT_PTR result = -1;
    if (dialog) {
        // The procedure may call EndDialog during WM_INITDIALOG. The dialog is then finished
        // already, and no script is taken from the queue for it.
        if (!dialog->ended) {
            if (const auto script = nextDialogScript()) {
                (*script)(window);
                pumpMessages();
            }
        }
        if (!dialog->ended) {
            addUiFault(describe(*dialog) + " was left open");
            dialog->endCode = IDCANCEL;
        }
        result = dialog->endCode;
        DestroyWindow(window);
    }
    if (parentWasEnabled)
        EnableWindow(parent, TRUE);
    return result;
}

// Marks the dialog as ended and stores the code without destroying anything; DialogBoxParamW
// destroys the window after reading the code. A later call replaces the code, and a handle to a
// control is refused.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    const WindowPtr object = findWindowObject(dialog);
    if (!object || object->kind != ControlClass::dialog)
        return FALSE;
    object->ended = true;
    object->endCode = result;
    return TRUE;
}

namespace {

struct BoxButton {
    INT_PTR answer;
    const char* name;
};

constexpr BoxButton kBoxButtons[] = {{IDOK, "OK"},       {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
                                     {IDIGNORE, "Ignore"}, {IDYES, "Yes"},       {IDNO, "No"}};

/// The answers of the buttons a message box of `type` shows.
std::vector<INT_PTR> boxAnswers(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Names an answer for fault messages; a code outside the table appears as its number.
std::string buttonName(INT_PTR answer) {
    for (const BoxButton& button : kBoxButtons) {
        if (button.answer == answer)
            return button.name;
    }
    return std::to_string(answer);
}

}  // namespace

// An answer the box has no button for is the script's fault; handing it on
// would let the caller read it as some other button.
int MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT type) {
    MessageBoxRecord box{text ? text : u"", caption ? caption : u"Error", type};
    // The text is converted now because `box` is moved into the record on the next line.
    const std::string shown = narrowText(box.text, CP_UTF8);
    const std::optional<MessageBoxAnswer> answer = recordMessageBox(std::move(box));
    if (!answer) {
        addUiFault("unexpected message box \"" + shown + "\"");
        return static_cast<int>(IDCANCEL);
    }
    const std::vector<INT_PTR> answers = boxAnswers(type);
    if (std::find(answers.begin(), answers.end(), answer->answer) == answers.end()) {
        addUiFault((answer->origin.empty() ? "" : answer->origin + ": ") + "the message box has no " +
                   buttonName(answer->answer) + " button");
        // The fallback is the last button the box does have: a queued IDCANCEL for an MB_YESNO box
        // comes back as IDNO.
        return static_cast<int>(answers.back());
    }
    return answer->answer;
}
