// Reading one item's text from a list or combo box: the length first, then
// the text into a buffer of that many WCHARs and its terminator.
#pragma once

#include "platform/user/window_messages.h"

#include <string>

/// The text of item `index` of the dialog's control, asked with the
/// control's length and text messages; false (out empty) when the length
/// is refused or the text cannot be read.
bool readItemText(HWND dialog, int controlId, UINT lengthMessage, UINT textMessage, int index, std::u16string& out);
