// The hook on the scroll bar of the Effects tab's "% of Normal Size" group
// in the PCL XL user interface: the bar's window procedure is replaced by
// one that passes every message on unchanged to the procedure it replaced,
// so the bar behaves exactly as before. Installed when the tab's scaling
// group initializes and never removed; the bar ends with its page.
#pragma once

#include "platform/user/window_messages.h"

#include <atomic>

/// The window procedure replaced last; every hooked bar passes its
/// messages to it.
extern std::atomic<WNDPROC> previousScrollProc;

LRESULT ScalingScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Hooks the scroll bar `control` (nothing without a window).
void hookScalingScrollBar(HWND control);
