/*
 * Puts one scroll bar of a dialog through the same messages twice, plain and then hooked, and
 * requires both runs to leave the same trace. useBar builds the trace from the window procedure in
 * place, the positions the bar reports and the WM_HSCROLL messages its owner received. Those
 * messages collect in one global list, which useBar empties at the start of each run.
 */
#include "modules/pdui6/scaling_scroll.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "tests/platform/user/ui_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr int kScrollBar = 50;

std::vector<std::string> gHeard;

INT_PTR recordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_HSCROLL)
        gHeard.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

using ScalingScroll = UiTest;

/// What the owner hears and the bar reports through one use of the bar.
std::vector<std::string> useBar(HMODULE module, bool hooked) {
    gHeard.clear();
    const HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(100), nullptr, recordingProc, 0);
    const HWND bar = GetDlgItem(dialog, kScrollBar);
    // The range 25 to 400, the page of 10 and the position 100 are set before the hook, so the
    // comparison also covers a state the bar already had.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 25, 400, 10, 100, 0};
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    if (hooked)
        hookScalingScrollBar(bar);
    std::vector<std::string> seen;
    seen.push_back("hooked " + std::to_string(GetWindowLongPtrW(bar, GWL_WNDPROC) ==
                                              reinterpret_cast<LONG_PTR>(&ScalingScrollProc)));
    dragThumb(bar, 1000);
    seen.push_back("pos " + std::to_string(SendMessageW(bar, SBM_GETPOS, 0, 0)));
    SendMessageW(bar, SBM_SETPOS, 50, TRUE);
    SCROLLINFO read{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&read));
    seen.push_back(std::to_string(read.nMin) + " " + std::to_string(read.nMax) + " " + std::to_string(read.nPage) +
                   " " + std::to_string(read.nPos));
    seen.insert(seen.end(), gHeard.begin(), gHeard.end());
    DestroyWindow(dialog);
    return seen;
}

TEST_F(ScalingScroll, HookedBarBehavesAsAnUnhookedOne) {
    std::vector<std::string> plain = useBar(fModule, false);
    std::vector<std::string> hooked = useBar(fModule, true);
    EXPECT_EQ(plain.front(), "hooked 0");
    EXPECT_EQ(hooked.front(), "hooked 1");
    // The first entry differs by design, so it goes before the traces are compared.
    plain.erase(plain.begin());
    hooked.erase(hooked.begin());
    EXPECT_EQ(hooked, plain);
    // Two entries are the bar's own reports; a third can only come from gHeard.
    EXPECT_GT(plain.size(), 2u) << "the owner heard the thumb move";
    EXPECT_NE(previousScrollProc.load(), nullptr);
    EXPECT_NE(previousScrollProc.load(), &ScalingScrollProc);
}

TEST_F(ScalingScroll, MissingBarIsLeftAlone) {
    // An earlier test may have filled this global, so the check needs it cleared.
    previousScrollProc = nullptr;
    hookScalingScrollBar(nullptr);
    EXPECT_EQ(previousScrollProc.load(), nullptr);
}

}  // namespace
