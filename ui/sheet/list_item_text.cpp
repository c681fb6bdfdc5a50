/*
 * Reads one item in two messages; the caller supplies the pair, so the same code serves list boxes
 * and combo boxes.
 */
#include "ui/sheet/list_item_text.h"

#include "platform/user/window_calls.h"

#include <vector>

bool readItemText(HWND dialog, int controlId, UINT lengthMessage, UINT textMessage, int index, std::u16string& out) {
    out.clear();
    // A missing control would answer 0 to both messages and pass for an item with empty text.
    if (!GetDlgItem(dialog, controlId))
        return false;
    const LRESULT length = SendDlgItemMessageW(dialog, controlId, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return false;
    // The announced length leaves out the terminator, which the control writes as well: length 3
    // needs 4 WCHARs.
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, u'\0');
    const LRESULT copied = SendDlgItemMessageW(dialog, controlId, textMessage, static_cast<WPARAM>(index),
                                               reinterpret_cast<LPARAM>(buffer.data()));
    if (copied < 0 || copied > length)
        return false;
    // The announced length may exceed the real one, so the copied count decides.
    out.assign(buffer.data(), static_cast<size_t>(copied));
    return true;
}
