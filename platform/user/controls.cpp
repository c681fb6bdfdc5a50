// The control classes' window procedures and the user's actions on them.
#include "platform/user/control_messages.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_object.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

// A null lParam reads as the empty string, so a message sent without text adds or looks for an
// empty item.
std::u16string textAt(LPARAM lParam) {
    return lParam ? reinterpret_cast<const WCHAR*>(lParam) : u"";
}

// Copies the item and a terminator, so the caller's buffer needs room for size() + 1 units; the
// answer leaves the terminator out. The -1 for a null buffer equals both LB_ERR and CB_ERR.
int copyItem(const std::u16string& item, LPARAM buffer) {
    if (!buffer)
        return -1;
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    std::copy(item.begin(), item.end(), out);
    out[item.size()] = u'\0';
    return static_cast<int>(item.size());
}

// Case-insensitive order of ASCII letters, as sorted lists compare.
bool lessIgnoringCase(const std::u16string& a, const std::u16string& b) {
    // Folds to upper case, so '_' (0x5F) sorts after every letter. Units outside a to z compare by
    // their plain value.
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

// Inserts into the three parallel vectors at one index, for the rest of the code uses an item's
// index in all of them. An index of -1 or past the end appends.
LRESULT insertItem(Window& list, int index, std::u16string item) {
    if (index < 0 || index > static_cast<int>(list.items.size()))
        index = static_cast<int>(list.items.size());
    list.items.insert(list.items.begin() + index, std::move(item));
    list.itemData.insert(list.itemData.begin() + index, 0);
    list.itemSelected.insert(list.itemSelected.begin() + index, false);
    // Keeps the selection on the same item: with item 2 selected, inserting at 1 makes it 3. No
    // selection (-1) is below any index here and stays.
    if (list.selection >= index)
        ++list.selection;
    return index;
}

// In a sorted list the upper bound puts an item after those equal to it. The binary search relies
// on the items already being in order.
LRESULT addItem(Window& list, std::u16string item, bool sorted) {
    int index = static_cast<int>(list.items.size());
    if (sorted)
        index = static_cast<int>(std::upper_bound(list.items.begin(), list.items.end(), item, lessIgnoringCase) -
                                 list.items.begin());
    return insertItem(list, index, std::move(item));
}

// WPARAM is unsigned, so a caller's -1 arrives as a huge value and fails this one comparison.
bool validItem(const Window& list, WPARAM index) {
    return index < list.items.size();
}

// The messages list and combo boxes share; `combo` picks the message set.
std::optional<LRESULT> listMessage(Window& list, UINT message, WPARAM wParam, LPARAM lParam, bool combo) {
    // The style bits must be read by class: 0x0002 is LBS_SORT on a list box but CBS_DROPDOWN on a
    // combo box.
    const bool sorted = list.style & (combo ? CBS_SORT : LBS_SORT);
    const LRESULT error = combo ? CB_ERR : LB_ERR;
    const auto is = [&](UINT listMessage, UINT comboMessage) { return message == (combo ? comboMessage : listMessage); };
    if (is(LB_ADDSTRING, CB_ADDSTRING))
        return addItem(list, textAt(lParam), sorted);
    // Unlike adding, inserting takes the caller's place even in a sorted list; -1 appends.
    if (is(LB_INSERTSTRING, CB_INSERTSTRING))
        return insertItem(list, static_cast<int>(wParam), textAt(lParam));
    if (is(LB_DELETESTRING, CB_DELETESTRING)) {
        if (!validItem(list, wParam))
            return error;
        list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        list.itemData.erase(list.itemData.begin() + static_cast<std::ptrdiff_t>(wParam));
        list.itemSelected.erase(list.itemSelected.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Deleting the selected item clears the selection, and deleting one before it moves it
        // down: selection 3 becomes 2 when item 1 goes. The answer is the number of items left.
        if (list.selection == static_cast<int>(wParam))
            list.selection = -1;
        else if (list.selection > static_cast<int>(wParam))
            --list.selection;
        return static_cast<LRESULT>(list.items.size());
    }
    if (is(LB_RESETCONTENT, CB_RESETCONTENT)) {
        list.items.clear();
        list.itemData.clear();
        list.itemSelected.clear();
        list.selection = -1;
        if (combo)
            list.text.clear();
        return 0;
    }
    if (is(LB_GETCOUNT, CB_GETCOUNT))
        return static_cast<LRESULT>(list.items.size());
    if (is(LB_GETCURSEL, CB_GETCURSEL))
        return list.selection < 0 ? error : list.selection;
    // An index that names no item, -1 included, clears the selection and answers the error value.
    // A combo box's text follows the selection. The parent is not notified; selectItem does that
    // for the person's choice.
    if (is(LB_SETCURSEL, CB_SETCURSEL)) {
        const int index = static_cast<int>(wParam);
        list.selection = validItem(list, wParam) ? index : -1;
        if (combo)
            list.text = list.selection < 0 ? u"" : list.items[wParam];
        return list.selection < 0 ? error : list.selection;
    }
    if (is(LB_GETTEXT, CB_GETLBTEXT))
        return validItem(list, wParam) ? copyItem(list.items[wParam], lParam) : error;
    if (is(LB_GETTEXTLEN, CB_GETLBTEXTLEN))
        return validItem(list, wParam) ? static_cast<LRESULT>(list.items[wParam].size()) : error;
    if (is(LB_GETITEMDATA, CB_GETITEMDATA))
        return validItem(list, wParam) ? list.itemData[wParam] : error;
    if (is(LB_SETITEMDATA, CB_SETITEMDATA)) {
        if (!validItem(list, wParam))
            return error;
        list.itemData[wParam] = lParam;
        return 0;
    }
    if (is(LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT)) {
        const std::u16string wanted = textAt(lParam);
        // Two strings are equal ignoring case when neither sorts before the other. The first match
        // from the top wins.
        for (size_t i = 0; i < list.items.size(); ++i)
            if (!lessIgnoringCase(list.items[i], wanted) && !lessIgnoringCase(wanted, list.items[i]))
                return static_cast<LRESULT>(i);
        return error;
    }
    // No value, as opposed to the error value, tells the window procedure that the message is not
    // one of these and must be handled further on.
    return std::nullopt;
}

// Declared ahead because buttonProc needs it for BM_CLICK, while its definition needs radioGroup,
// which comes later.
BOOL pressButton(HWND control);

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr button = findWindowObject(window);
    if (!button)
        return 0;
    switch (message) {
    case BM_GETCHECK: return button->check;
    // Sets only this button's state: siblings in a radio group keep theirs, and no BN_CLICKED goes
    // out.
    case BM_SETCHECK: button->check = static_cast<UINT>(wParam); return 0;
    // Only the low 16 bits, the button's own styles, are replaced; the window styles above them
    // stay. 0x50010001, a visible child tab stop that is the default button, becomes 0x50010000
    // with BS_PUSHBUTTON.
    case BM_SETSTYLE: button->style = (button->style & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFFu); return 0;
    // Goes through the same path as a person's click, without the check that the button is shown.
    // A disabled button ignores it.
    case BM_CLICK: pressButton(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr edit = findWindowObject(window);
    if (!edit)
        return 0;
    switch (message) {
    // typeText cuts what is typed to this many units; 0 means no limit.
    case EM_LIMITTEXT: edit->textLimit = static_cast<UINT>(wParam); return 0;
    // Accepted without effect, as no text selection is kept here.
    case EM_SETSEL: return 0;
    case WM_SETTEXT: {
        // The default handling comes first, so the parent's EN_CHANGE handler runs after it; its
        // answer is kept to be returned once the parent is told.
        const LRESULT done = DefWindowProcW(window, message, wParam, lParam);
        // Setting the text from code notifies too, as an edit does.
        notifyParent(*edit, EN_CHANGE);
        return done;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The messages only list boxes answer: the multiple selection and the
// horizontal extent.
std::optional<LRESULT> listBoxMessage(Window& list, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool multiple = isMultipleSelection(list);
    switch (message) {
    case LB_SETSEL: {
        // lParam is signed here, so -1 passes as "every item" while lower values and those past
        // the last item are refused.
        if (!multiple || lParam < -1 || lParam >= static_cast<LPARAM>(list.items.size()))
            return LB_ERR;
        if (lParam == -1)
            std::fill(list.itemSelected.begin(), list.itemSelected.end(), wParam != 0);
        else
            list.itemSelected[static_cast<size_t>(lParam)] = wParam != 0;
        return 0;
    }
    // Works for single-selection lists too, since isItemSelected looks at whichever selection the
    // list keeps.
    case LB_GETSEL:
        if (!validItem(list, wParam))
            return LB_ERR;
        return isItemSelected(list, wParam) ? 1 : 0;
    case LB_GETSELCOUNT:
        return multiple ? std::count(list.itemSelected.begin(), list.itemSelected.end(), true) : LB_ERR;
    case LB_GETSELITEMS: {
        if (!multiple)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        LRESULT copied = 0;
        // Stops at wParam entries, the room in the caller's array: with items 1, 4 and 6 selected
        // and room for 2, it writes 1 and 4 and answers 2. A null array gets nothing and the
        // answer is 0.
        for (size_t i = 0; out && i < list.itemSelected.size() && static_cast<WPARAM>(copied) < wParam; ++i)
            if (list.itemSelected[i])
                out[copied++] = static_cast<int>(i);
        return copied;
    }
    case LB_SETHORIZONTALEXTENT: list.horizontalExtent = static_cast<LONG>(wParam); return 0;
    default: return std::nullopt;
    }
}

// Tries the list box's own messages, then the shared ones, then the default handling. LB_ERR
// counts as an answer and ends the search; only an empty result passes the message on.
LRESULT listBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr list = findWindowObject(window);
    if (!list)
        return 0;
    if (const auto answer = listBoxMessage(*list, message, wParam, lParam))
        return *answer;
    if (const auto answer = listMessage(*list, message, wParam, lParam, false))
        return *answer;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The shared messages come first, with the combo box numbers, styles and error value; what is left
// is the text limit and the drop-down list's state.
LRESULT comboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr combo = findWindowObject(window);
    if (!combo)
        return 0;
    if (const auto answer = listMessage(*combo, message, wParam, lParam, true))
        return *answer;
    if (message == CB_LIMITTEXT) {
        combo->textLimit = static_cast<UINT>(wParam);
        return TRUE;
    }
    if (message == CB_GETDROPPEDSTATE)
        return combo->dropped;
    if (message == CB_SHOWDROPDOWN) {
        const bool drop = wParam != 0;
        // A simple combo box's list always shows; the others tell their
        // parent when theirs opens or closes.
        if ((combo->style & CBS_DROPDOWN) && drop != combo->dropped) {
            // CBN_DROPDOWN goes out before the flag is set, so a handler can fill the list while
            // CB_GETDROPPEDSTATE still answers FALSE.
            if (drop)
                notifyParent(*combo, CBN_DROPDOWN);
            combo->dropped = drop;
            // CBN_CLOSEUP goes out after the flag is cleared, so its handler already finds the
            // list closed.
            if (!drop)
                notifyParent(*combo, CBN_CLOSEUP);
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// With a page size, the last position is the one where the page ends at the range's maximum: range
// 0 to 99 and page 10 stop at 90. A page larger than the range would put that below the minimum,
// so the outer max keeps the bounds in order, as std::clamp requires.
int clampedPosition(const Window& bar, int position) {
    const int top = bar.page > 0 ? bar.rangeMax - static_cast<int>(bar.page) + 1 : bar.rangeMax;
    return std::clamp(position, bar.rangeMin, std::max(bar.rangeMin, top));
}

LRESULT scrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr bar = findWindowObject(window);
    if (!bar)
        return 0;
    switch (message) {
    case SBM_SETPOS: {
        const int previous = bar->position;
        // The position asked for is clamped before it is stored, and the answer is the position
        // before the change.
        bar->position = clampedPosition(*bar, static_cast<int>(wParam));
        return previous;
    }
    case SBM_GETPOS: return bar->position;
    case SBM_SETRANGE:
        bar->rangeMin = static_cast<int>(wParam);
        bar->rangeMax = static_cast<int>(lParam);
        // A narrower range can leave the old position outside it, so the position is clamped
        // again.
        bar->position = clampedPosition(*bar, bar->position);
        return 0;
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info)
            return 0;
        if (message == SBM_GETSCROLLINFO) {
            info->nMin = bar->rangeMin;
            info->nMax = bar->rangeMax;
            info->nPage = bar->page;
            // No separate drag position is kept, so the track position is the current one.
            info->nPos = info->nTrackPos = bar->position;
            return TRUE;
        }
        // Only the parts named in fMask change; the others keep their values.
        if (info->fMask & SIF_RANGE) {
            bar->rangeMin = info->nMin;
            bar->rangeMax = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            bar->page = info->nPage;
        if (info->fMask & SIF_POS)
            bar->position = info->nPos;
        // Clamped once, after the new range, page and position are all in, so the position is
        // judged by the new limits. Range 0 to 99, page 10 and position 95 sent together give 90,
        // which is also the answer.
        bar->position = clampedPosition(*bar, bar->position);
        return bar->position;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// An up-down showing its position in the buddy starts each click from the
// number the buddy holds, so a number typed there counts.
void takeFromBuddy(Window& upDown) {
    // Without a buddy, or without the style that ties its text to the position, the stored
    // position stands.
    if (!upDown.buddy || !(upDown.style & UDS_SETBUDDYINT))
        return;
    // The buffer has one unit more for the terminator; the resize then cuts the string to the
    // units really copied.
    const int length = GetWindowTextLengthW(upDown.buddy);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(upDown.buddy, text.data(), length + 1)));
    int number = 0;
    for (const char16_t c : text) {
        // Any unit but a digit, a minus sign included, leaves the position as it was. The size
        // test comes before the multiplication, so the number never exceeds 100000 * 10 + 9 and
        // cannot overflow an int.
        if (c < u'0' || c > u'9' || number > 100000)
            return;
        number = number * 10 + (c - u'0');
    }
    // An empty buddy leaves the position alone. A number outside the range is brought to its
    // nearer end: 150 in a range of 0 to 100 counts as 100.
    if (!text.empty())
        upDown.position = std::clamp(number, std::min(upDown.rangeMin, upDown.rangeMax),
                                     std::max(upDown.rangeMin, upDown.rangeMax));
}

// The number's text is plain ASCII digits with perhaps a minus sign, so widening it char by char
// gives correct UTF-16.
void showOnBuddy(const Window& upDown) {
    if (upDown.buddy && (upDown.style & UDS_SETBUDDYINT)) {
        const std::string digits = std::to_string(upDown.position);
        SetWindowTextW(upDown.buddy, std::u16string(digits.begin(), digits.end()).c_str());
    }
}

LRESULT upDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr upDown = findWindowObject(window);
    if (!upDown)
        return 0;
    switch (message) {
    case UDM_SETRANGE:
        // The low word is the maximum and the high word the minimum, both signed 16-bit:
        // 0x0001000A means 1 to 10. The position is not clamped until it is next set or clicked.
        upDown->rangeMax = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        upDown->rangeMin = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case UDM_SETRANGE32:
        upDown->rangeMin = static_cast<int>(wParam);
        upDown->rangeMax = static_cast<int>(lParam);
        return 0;
    case UDM_SETPOS: {
        const int previous = upDown->position;
        // The position is the signed low word, so 0xFFFF means -1. A range may run backwards, with
        // its minimum above its maximum, so the bounds are put in order for std::clamp.
        upDown->position = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                                      std::min(upDown->rangeMin, upDown->rangeMax),
                                      std::max(upDown->rangeMin, upDown->rangeMax));
        showOnBuddy(*upDown);
        return previous;
    }
    // The 16-bit form answers -1 as 65535; UDM_GETPOS32 gives the full signed value.
    case UDM_GETPOS: return static_cast<WORD>(upDown->position);
    case UDM_GETPOS32: return upDown->position;
    // Answers the previous buddy. The new one does not show the position until it is next set or
    // clicked.
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(std::exchange(upDown->buddy, reinterpret_cast<HWND>(wParam)));
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr label = findWindowObject(window);
    if (!label)
        return 0;
    switch (message) {
    case STM_SETIMAGE:
        if (wParam != IMAGE_BITMAP)
            return 0;
        // Hands the previous image back to the sender and deletes nothing, so its disposal is left
        // to the caller.
        return reinterpret_cast<LRESULT>(std::exchange(label->image, reinterpret_cast<HGDIOBJ>(lParam)));
    case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(label->image) : 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The dialog class hands each message to the dialog procedure; what a
// procedure that handled a message answers is its DWLP_MSGRESULT, except
// for the messages whose answer is the procedure's own.
LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowPtr dialog = findWindowObject(window);
    if (!dialog)
        return 0;
    // A dialog without a procedure is treated as one that handled nothing.
    const INT_PTR handled = dialog->dialogProc ? dialog->dialogProc(window, message, wParam, lParam) : 0;
    if (message == WM_INITDIALOG || message == WM_VKEYTOITEM)
        return handled;
    // Read after the procedure has run, since the procedure sets it while handling the message.
    if (handled)
        return GetWindowLongPtrW(window, DWLP_MSGRESULT);
    // The default button's messages are answered here only when the procedure left them unhandled.
    // An id of 0 stands for no default button.
    if (message == DM_SETDEFID) {
        dialog->defaultId = static_cast<WORD>(wParam);
        return TRUE;
    }
    // The marker in the high word tells a real answer from none: default id 1 gives 0x534B0001.
    if (message == DM_GETDEFID)
        return dialog->defaultId ? static_cast<LRESULT>(MAKELPARAM(dialog->defaultId, DC_HASDEFID)) : 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The buttons of the group `radio` belongs to: from the last sibling at or
// before it that starts a group up to the next that starts one.
std::vector<HWND> radioGroup(const Window& radio) {
    // Without a parent there are no siblings to search, so the button is a group of its own.
    const WindowPtr parent = findWindowObject(radio.parent);
    if (!parent)
        return {radio.handle};
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), radio.handle);
    auto first = at;
    // Walks back to the nearest sibling with WS_GROUP, which may be the button itself, or to the
    // first child if none has it.
    while (first != siblings.begin()) {
        const WindowPtr sibling = findWindowObject(*first);
        if (sibling && (sibling->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> group{*first};
    // Starts after the first member, whose own WS_GROUP would otherwise end the group at once. For
    // A (group), B, C (group), D, button B gives A and B. Controls of other kinds are included, so
    // the caller must filter.
    for (auto next = first + 1; next != siblings.end(); ++next) {
        const WindowPtr sibling = findWindowObject(*next);
        if (sibling && (sibling->style & WS_GROUP))
            break;
        group.push_back(*next);
    }
    return group;
}

}  // namespace

// The class is checked as well as the style, because the same bits have other meanings in other
// control classes.
bool isMultipleSelection(const Window& list) {
    return list.kind == ControlClass::listBox && (list.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

// A multiple-selection list keeps a flag for each item, any other list a single index. An index
// past the end counts as not selected.
bool isItemSelected(const Window& list, size_t index) {
    if (isMultipleSelection(list))
        return index < list.itemSelected.size() && list.itemSelected[index];
    return static_cast<int>(index) == list.selection;
}

WNDPROC classProcedure(ControlClass kind) {
    switch (kind) {
    case ControlClass::dialog: return dialogWindowProc;
    case ControlClass::button: return buttonProc;
    case ControlClass::edit: return editProc;
    case ControlClass::staticText: return staticProc;
    case ControlClass::listBox: return listBoxProc;
    case ControlClass::comboBox: return comboBoxProc;
    case ControlClass::scrollBar: return scrollBarProc;
    case ControlClass::upDown: return upDownProc;
    }
    // Reached by a kind the switch does not name, which then behaves as a static.
    return staticProc;
}

namespace {

/// What a program's BM_CLICK and the person's click share; a program may
/// click a button the page does not show.
BOOL pressButton(HWND control) {
    const WindowPtr button = findWindowObject(control);
    if (!button || button->kind != ControlClass::button || !button->enabled)
        return FALSE;
    switch (button->style & BS_TYPEMASK) {
    // An indeterminate box becomes checked, as anything but checked does.
    case BS_AUTOCHECKBOX: button->check = button->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Cycles from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
    case BS_AUTO3STATE: button->check = (button->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        // Clears the automatic radio buttons of the group, this one included, before checking this
        // one, so one stays checked. Other controls between them are left alone.
        for (HWND member : radioGroup(*button)) {
            const WindowPtr sibling = findWindowObject(member);
            if (sibling && sibling->kind == ControlClass::button &&
                (sibling->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                sibling->check = BST_UNCHECKED;
        }
        button->check = BST_CHECKED;
        break;
    // The styles that are not automatic keep their check state; the parent changes it, if it wants
    // to, on BN_CLICKED.
    default: break;
    }
    // The state is final before the redraw and the notification, so a handler that asks for
    // BM_GETCHECK gets the new value.
    redrawOwnerDrawn(control);
    notifyParent(*button, BN_CLICKED);
    return TRUE;
}

/// The control the person can act on: one that is there and shown, for a
/// hidden control is not on the screen to be clicked, typed into or chosen
/// from, even where the page leaves it enabled.
WindowPtr shownControl(HWND control) {
    WindowPtr window = findWindowObject(control);
    return window && window->visible ? window : nullptr;
}

}  // namespace

// Adds the test for visibility that BM_CLICK leaves out; both then share pressButton, which
// refuses disabled buttons.
BOOL clickControl(HWND control) {
    return shownControl(control) ? pressButton(control) : FALSE;
}

// Replaces the whole text rather than adding to it, then notifies the parent as typing would.
// Hidden or disabled controls and those without an edit field refuse.
BOOL typeText(HWND control, const std::u16string& text) {
    const WindowPtr edit = shownControl(control);
    if (!edit || !edit->enabled)
        return FALSE;
    // CBS_DROPDOWNLIST (3) is both other style bits together, so both must be set to rule out an
    // edit field; simple (1) and drop-down (2) boxes pass.
    if (edit->kind == ControlClass::comboBox && (edit->style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST) {
        // Typing into a combo box's edit field leaves no item selected.
        edit->text = edit->textLimit ? text.substr(0, edit->textLimit) : text;
        edit->selection = -1;
        notifyParent(*edit, CBN_EDITUPDATE);
        notifyParent(*edit, CBN_EDITCHANGE);
        return TRUE;
    }
    if (edit->kind != ControlClass::edit)
        return FALSE;
    // A limit of 3 turns "hello" into "hel"; a limit of 0 keeps it all.
    edit->text = edit->textLimit ? text.substr(0, edit->textLimit) : text;
    notifyParent(*edit, EN_UPDATE);
    notifyParent(*edit, EN_CHANGE);
    return TRUE;
}

// Chooses an item as the person would, so the parent is notified, which the SETCURSEL messages do
// not do. An index outside the list is refused.
BOOL selectItem(HWND control, int index) {
    const WindowPtr list = shownControl(control);
    if (!list || !list->enabled || index < 0 || index >= static_cast<int>(list->items.size()))
        return FALSE;
    if (list->kind == ControlClass::comboBox) {
        // Both selection and text are set before the notification, so the handler reads the new
        // choice.
        list->selection = index;
        list->text = list->items[static_cast<size_t>(index)];
        notifyParent(*list, CBN_SELCHANGE);
        return TRUE;
    }
    if (list->kind != ControlClass::listBox)
        return FALSE;
    list->selection = index;
    // Each choice toggles the item, so choosing it twice clears it again; the other items keep
    // their flags.
    if (isMultipleSelection(*list))
        list->itemSelected[static_cast<size_t>(index)] = !list->itemSelected[static_cast<size_t>(index)];
    // A list box tells its parent only if it has LBS_NOTIFY; the combo box above needs no such
    // style.
    if (list->style & LBS_NOTIFY)
        notifyParent(*list, LBN_SELCHANGE);
    return TRUE;
}

// Tells the parent of the drag but leaves the bar's position alone: the parent's handler must set
// it, for example with SBM_SETPOS.
BOOL dragThumb(HWND control, int position) {
    const WindowPtr bar = shownControl(control);
    if (!bar || bar->kind != ControlClass::scrollBar || !bar->enabled)
        return FALSE;
    const int stop = clampedPosition(*bar, position);
    const UINT message = bar->style & SBS_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The parent first hears of the thumb moving and then of its release, both at the clamped
    // position. The message has room for only the low 16 bits of it.
    for (const UINT code : {SB_THUMBTRACK, SB_THUMBPOSITION})
        SendMessageW(bar->parent, message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(stop)),
                     reinterpret_cast<LPARAM>(control));
    return TRUE;
}

BOOL clickUpDown(HWND control, int delta) {
    const WindowPtr upDown = shownControl(control);
    if (!upDown || upDown->kind != ControlClass::upDown || !upDown->enabled)
        return FALSE;
    // Must come before the notification is built, so that iPos and the step start from the number
    // typed in the buddy.
    takeFromBuddy(*upDown);
    NMUPDOWN change{{control, upDown->id, UDN_DELTAPOS}, upDown->position, delta};
    // A nonzero answer from the parent cancels the step. The click still took place, so the result
    // is TRUE.
    if (SendMessageW(upDown->parent, WM_NOTIFY, upDown->id, reinterpret_cast<LPARAM>(&change)) != 0)
        return TRUE;
    // Uses the delta from the structure, not the argument, because the parent may have changed it:
    // from 5, a delta of 1 raised to 10 gives 15, if the range allows.
    upDown->position = std::clamp(upDown->position + change.iDelta, std::min(upDown->rangeMin, upDown->rangeMax),
                                  std::max(upDown->rangeMin, upDown->rangeMax));
    showOnBuddy(*upDown);
    const UINT message = upDown->style & UDS_HORZ ? WM_HSCROLL : WM_VSCROLL;
    // Sent last, when position and buddy already hold the new value.
    SendMessageW(upDown->parent, message, MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(upDown->position)),
                 reinterpret_cast<LPARAM>(control));
    return TRUE;
}

// Sends WM_HELP to the parent with the control's id and handle, and its top left corner as the
// mouse position. It does not ask whether the control is shown or enabled, only that it and its
// parent exist.
BOOL pressHelpKey(HWND control) {
    const WindowPtr window = findWindowObject(control);
    if (!window || !findWindowObject(window->parent))
        return FALSE;
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, window->id, control, 0, {window->rect.left, window->rect.top}};
    SendMessageW(window->parent, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return TRUE;
}

// Sends WM_CONTEXTMENU to the parent with the control in wParam and its top left corner packed as
// two 16-bit coordinates. Hidden and disabled controls are accepted here too.
BOOL rightClick(HWND control) {
    const WindowPtr window = findWindowObject(control);
    if (!window || !findWindowObject(window->parent))
        return FALSE;
    SendMessageW(window->parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
                 MAKELPARAM(static_cast<WORD>(window->rect.left), static_cast<WORD>(window->rect.top)));
    return TRUE;
}
