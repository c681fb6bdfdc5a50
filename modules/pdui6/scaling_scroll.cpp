/*
 * Replaces a window's procedure with one that forwards each message, keeping the replaced pointer
 * in one shared atomic that is read afresh for every message.
 */
#include "modules/pdui6/scaling_scroll.h"

#include "platform/user/window_calls.h"

std::atomic<WNDPROC> previousScrollProc{nullptr};

LRESULT ScalingScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(previousScrollProc.load(), window, message, wParam, lParam);
}

void hookScalingScrollBar(HWND control) {
    if (!IsWindow(control))
        return;
    const auto replaced = SetWindowLongPtrW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ScalingScrollProc));
    previousScrollProc = reinterpret_cast<WNDPROC>(replaced);
}
