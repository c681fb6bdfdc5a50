// The posted messages and the timers of the test clock, kept by
// ui_automation.cpp for the window calls.
#pragma once

#include "platform/user/window_messages.h"

void queuePostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void startTimer(HWND window, UINT_PTR id, UINT elapse);
bool stopTimer(HWND window, UINT_PTR id);
/// Drops the window's timers and posted messages (it is being destroyed).
void forgetWindowMessages(HWND window);
