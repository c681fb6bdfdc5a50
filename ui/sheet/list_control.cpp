/*
 * Turns requests by name into list box messages for the control that bind named. The list itself
 * holds all the state, except for the indexes GListSelection copied at its last read, which go
 * stale once the list changes. Lookups by text walk the items through readItemText, and removal
 * and selection by text build on that walk.
 */
#include "ui/sheet/list_control.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/list_item_text.h"

#include <algorithm>

LRESULT GListControl::send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(fDialog, static_cast<int>(fControlId), message, wParam, lParam);
}

void GListControl::clear() {
    send(LB_RESETCONTENT);
}

int GListControl::count() const {
    return static_cast<int>(send(LB_GETCOUNT));
}

int GListControl::addString(const std::u16string& text) {
    // SendDlgItemMessageW answers 0 for a control that does not exist, which would pass for a new
    // item at index 0.
    if (!GetDlgItem(fDialog, static_cast<int>(fControlId)))
        return static_cast<int>(LB_ERR);
    return static_cast<int>(send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int GListControl::addItem(const std::u16string& text, SHORT data) {
    const int index = addString(text);
    // A sorted list may insert the item anywhere, so the data goes to the index the control
    // answered, not to the last one. The SHORT is sign-extended: -1 is read back as -1.
    if (index != LB_ERR)
        setItemData(index, data);
    return index;
}

void GListControl::deleteItem(int index) {
    send(LB_DELETESTRING, static_cast<WPARAM>(index));
}

void GListControl::setHorizontalExtent(int pixels) {
    send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pixels));
}

int GListControl::selection() const {
    // Without this check a missing control would answer 0, the same as a selected first item.
    if (!GetDlgItem(fDialog, static_cast<int>(fControlId)))
        return static_cast<int>(LB_ERR);
    return static_cast<int>(send(LB_GETCURSEL));
}

void GListControl::select(int index) {
    // An index of -1 removes the selection.
    send(LB_SETCURSEL, static_cast<WPARAM>(index));
}

LPARAM GListControl::itemData(int index) const {
    return send(LB_GETITEMDATA, static_cast<WPARAM>(index));
}

void GListControl::setItemData(int index, LPARAM data) {
    send(LB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

// The comparison is exact, case included, whereas LB_FINDSTRINGEXACT ignores case. An item whose
// text cannot be read is passed over, and among duplicates the lowest index wins. A negative count
// runs no round and ends in LB_ERR.
int GListControl::findText(const std::u16string& text) const {
    const int items = count();
    std::u16string item;
    for (int i = 0; i < items; ++i) {
        if (readItemText(fDialog, static_cast<int>(fControlId), LB_GETTEXTLEN, LB_GETTEXT, i, item) && item == text)
            return i;
    }
    return static_cast<int>(LB_ERR);
}

int GListControl::removeByText(const std::u16string& text) {
    const int index = findText(text);
    if (index >= 0)
        deleteItem(index);
    // This is the index from before the deletion; the items behind it have since moved up by one.
    return index;
}

int GListControl::selectByText(const std::u16string& text) {
    const int index = findText(text);
    if (index >= 0)
        select(index);
    return index;
}

bool GListControl::selectedText(std::u16string& out) const {
    out.clear();
    const int index = selection();
    return index >= 0 && readItemText(fDialog, static_cast<int>(fControlId), LB_GETTEXTLEN, LB_GETTEXT, index, out);
}

int GListSelection::read() {
    // A single-selection list answers LB_ERR, which is negative and so counts as nothing selected.
    const LRESULT selected = SendDlgItemMessageW(fDialog, static_cast<int>(fControlId), LB_GETSELCOUNT, 0, 0);
    const size_t wanted = selected > 0 ? static_cast<size_t>(selected) : 0;
    // The buffer must have `wanted` entries before LB_GETSELITEMS writes into it. Old indexes of
    // the same number may stay, as they are overwritten or cut off below.
    if (wanted != fIndexes.size())
        fIndexes.assign(wanted, 0);
    if (wanted == 0)
        return 0;
    const LRESULT copied = SendDlgItemMessageW(fDialog, static_cast<int>(fControlId), LB_GETSELITEMS, wanted,
                                               reinterpret_cast<LPARAM>(fIndexes.data()));
    // A list whose selection changed between the two messages answers
    // fewer; only what was written counts.
    fIndexes.resize(copied > 0 ? std::min(wanted, static_cast<size_t>(copied)) : 0);
    // With 5 indexes announced but 3 copied, this answers 3 and index(3) answers -1.
    return count();
}

int GListSelection::index(int i) const {
    return i >= 0 && i < count() ? fIndexes[static_cast<size_t>(i)] : -1;
}

bool GListSelection::itemText(int index, std::u16string& out) const {
    return readItemText(fDialog, static_cast<int>(fControlId), LB_GETTEXTLEN, LB_GETTEXT, index, out);
}
