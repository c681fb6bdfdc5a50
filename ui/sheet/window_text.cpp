/*
 * Measures a window's text, copies it, and lets the setter compare that copy before it writes.
 */
#include "ui/sheet/window_text.h"

#include "platform/user/window_calls.h"

#include <vector>

std::u16string windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // One more than the length, since the limit given to GetWindowTextW includes the terminating
    // null.
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::u16string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void setWindowTextIfChanged(HWND dialog, int controlId, const std::u16string& text) {
    const HWND control = GetDlgItem(dialog, controlId);
    if (control && windowText(control) != text)
        SetWindowTextW(control, text.c_str());
}
