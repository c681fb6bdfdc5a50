/*
 * Turns each operation on a combo box into a window message sent through the dialog and control id
 * set by `bind`. The record keeps no copy of the items, so every answer reflects the control at
 * that moment. Searches walk the items by index, and text crosses between the ANSI code page and
 * UTF-16 here.
 */
#include "ui/sheet/combo_control.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/list_item_text.h"
#include "ui/sheet/window_text.h"

LRESULT GComboControl::send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(fDialog, fControlId, message, wParam, lParam);
}

bool GComboControl::itemText(int index, std::u16string& out) const {
    return readItemText(fDialog, fControlId, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, out);
}

void GComboControl::clear() {
    send(CB_RESETCONTENT);
}

int GComboControl::count() const {
    return static_cast<int>(send(CB_GETCOUNT));
}

int GComboControl::addString(const std::u16string& text) {
    // Sending to a missing control answers 0, which would read as a valid first index, so the
    // control is looked up first.
    if (!GetDlgItem(fDialog, fControlId))
        return static_cast<int>(CB_ERR);
    return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int GComboControl::addItem(const std::u16string& text, LPARAM data) {
    // In a sorted combo the new item can land anywhere, so the data goes to the index the control
    // reports and not to the last one.
    const int index = addString(text);
    if (index != CB_ERR)
        setItemData(index, data);
    return index;
}

int GComboControl::selection() const {
    // Without this test a missing control would seem to have item 0 selected.
    if (!GetDlgItem(fDialog, fControlId))
        return static_cast<int>(CB_ERR);
    return static_cast<int>(send(CB_GETCURSEL));
}

void GComboControl::select(int index) {
    send(CB_SETCURSEL, static_cast<WPARAM>(index));
}

LPARAM GComboControl::itemData(int index) const {
    return send(CB_GETITEMDATA, static_cast<WPARAM>(index));
}

void GComboControl::setItemData(int index, LPARAM data) {
    send(CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

void GComboControl::limitText(int characters) {
    send(CB_LIMITTEXT, static_cast<WPARAM>(characters));
}

// When nothing matches, the current selection stays as it was. A missing control counts 0 items,
// so the loop does not run.
int GComboControl::selectByData(LPARAM data) {
    const int items = count();
    for (int i = 0; i < items; ++i) {
        if (itemData(i) == data) {
            select(i);
            return i;
        }
    }
    return static_cast<int>(CB_ERR);
}

int GComboControl::selectByText(const std::string& text) {
    const std::u16string wanted = widenText(text, CP_ACP);
    const int items = count();
    std::u16string item;
    for (int i = 0; i < items; ++i) {
        // Compared here because the control's own exact search ignores case. An item whose text
        // cannot be read is passed over.
        if (itemText(i, item) && item == wanted) {
            select(i);
            return i;
        }
    }
    return static_cast<int>(CB_ERR);
}

LPARAM GComboControl::selectedData() const {
    const int index = selection();
    // An item whose data is itself -1 looks the same as no selection.
    return index < 0 ? -1 : itemData(index);
}

int GComboControl::selectedText(std::string& out) const {
    out.clear();
    const int index = selection();
    std::u16string text;
    if (index < 0 || !itemText(index, text))
        return 0;
    out = narrowText(text, CP_ACP);
    return 1;
}

void GComboControl::windowText(std::string& out) const {
    out = narrowText(::windowText(GetDlgItem(fDialog, fControlId)), CP_ACP);
}

void GComboControl::setText(const std::u16string& text) {
    setWindowTextIfChanged(fDialog, fControlId, text);
}
