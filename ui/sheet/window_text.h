// Setting a control's text only when it changes: no flicker and no change
// notification for a text that is already shown.
#pragma once

#include "platform/user/window_messages.h"

#include <string>

/// The window's whole text; empty for an unknown window.
std::u16string windowText(HWND window);
/// SetWindowTextW of the dialog item, only when its text differs.
void setWindowTextIfChanged(HWND dialog, int controlId, const std::u16string& text);
