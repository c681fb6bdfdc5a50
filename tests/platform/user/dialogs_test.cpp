/*
 * Drives dialogs, message boxes, resource loading, help calls and program starts through the Win32
 * calls and checks what each answers. A test queues in advance what a user would do, as a dialog
 * script or an answer, then makes the call, which uses the queued entry before it returns.
 * Afterwards the take functions hand over the recorded boxes, faults and unused answers. The order
 * matters because a modal call does not return until its dialog has ended, so nothing can be
 * supplied to it later.
 */
#include "platform/user/dialogs.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/control_messages.h"
#include "platform/user/help_calls.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "tests/platform/user/ui_fixture.h"

namespace {

// Keeps the creation parameter in DWLP_USER, where a script can read it back, and ends the dialog
// with the pressed button's id, so that DialogBoxParamW returns IDOK or IDCANCEL.
INT_PTR endOnCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    // The high word of wParam carries the notification code, so the id has to be cut out before it
    // is compared.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam));
    return FALSE;
}

// Ends the dialog while it is still initialising, so its call returns 77 without needing a script.
INT_PTR endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG)
        EndDialog(dialog, 77);
    return FALSE;
}

// 99 means WM_DESTROY never came and 98 that it came after control 10 had gone; neither is a check
// state, so a failing test tells which happened.
UINT gCheckWhenClosing = 99;

INT_PTR readCheckWhenClosing(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_DESTROY)
        gCheckWhenClosing = GetDlgItem(dialog, 10) ? IsDlgButtonChecked(dialog, 10) : 98;
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

using Dialogs = UiTest;

// A dialog reads its controls as it closes (a "do not show again" box):
// WM_DESTROY reaches it before its controls go.
TEST_F(Dialogs, ClosingDialogStillHasItsControls) {
    // The click must leave box 10 checked. The procedure ignores WM_COMMAND, so the script has to
    // end the dialog itself.
    queueDialogScript([](HWND dialog) {
        clickControl(GetDlgItem(dialog, 10));
        EndDialog(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, readCheckWhenClosing, 0), IDOK);
    EXPECT_EQ(gCheckWhenClosing, BST_CHECKED);
}

TEST_F(Dialogs, ModalDialogRunsItsScriptAndAnswersTheEndCode) {
    HWND seen = nullptr;
    // Capturing locals by reference is sound because the script runs inside DialogBoxParamW,
    // before this test goes on.
    queueDialogScript([&](HWND dialog) {
        seen = dialog;
        EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 1234);
        // The click reaches endOnCommand as WM_COMMAND with IDOK, and that is what ends the
        // dialog.
        clickControl(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 1234), IDOK);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
}

TEST_F(Dialogs, DialogEndedDuringInitialisationKeepsTheQueuedScript) {
    // Nothing is queued for this dialog; the script queued below must go to the second one.
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endAtOnce, 0), 77);
    bool ran = false;
    queueDialogScript([&](HWND dialog) {
        ran = true;
        EndDialog(dialog, IDCANCEL);
    });
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 0), IDCANCEL);
    EXPECT_TRUE(ran);
}

TEST_F(Dialogs, DialogLeftOpenIsAFault) {
    // The first dialog gets a script that does nothing, the second gets none at all. Both are
    // cancelled and each records one fault.
    queueDialogScript([](HWND) {});
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 0), IDCANCEL);
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 0), IDCANCEL);
    EXPECT_EQ(takeUiFaults(), (std::vector<std::string>{"dialog 100 \"Every control\" was left open",
                                                         "dialog 100 \"Every control\" was left open"}));
}

// What nothing used is told one item a line, named by the script line it
// came from when it has one; what was used is not told.
TEST_F(Dialogs, WhatNothingUsedIsToldByItsOrigin) {
    queueDialogScript([](HWND dialog) { EndDialog(dialog, IDOK); }, "used.sheet:1");
    // The only dialog takes the script queued first, so this second one stays unused.
    queueDialogScript([](HWND) {}, "s.sheet:4");
    queueMessageBoxAnswer(IDYES, "s.sheet:5");
    queueMessageBoxAnswer(IDNO);
    OpenFileAnswer files;
    files.origin = "s.sheet:6";
    queueOpenFileAnswer(files);
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 0), IDOK);
    // The lines are grouped by kind, not by time of queueing: the script from s.sheet:4 was queued
    // before both message box answers but is told after them. An answer without an origin has no
    // prefix.
    EXPECT_EQ(takeUnusedAnswers(), (std::vector<std::string>{"s.sheet:5: the answer yes that no message box used",
                                                             "the answer no that no message box used",
                                                             "s.sheet:4: a dialog script that no dialog used",
                                                             "s.sheet:6: a file choice that no file dialog used"}));
    // Taking the list also empties it.
    EXPECT_TRUE(takeUnusedAnswers().empty());
}

TEST_F(Dialogs, MissingTemplateGivesNoDialog) {
    // DialogBoxParamW reports failure as -1, since 0 could be an end code; CreateDialogParamW
    // gives null, here for a null module and for a template asked for by name.
    EXPECT_EQ(DialogBoxParamW(fModule, MAKEINTRESOURCEW(999), nullptr, endOnCommand, 0), -1);
    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, endOnCommand, 0), nullptr);
    EXPECT_EQ(CreateDialogParamW(fModule, u"named", nullptr, endOnCommand, 0), nullptr);
}

TEST_F(Dialogs, MessageBoxesAnswerFromTheQueueAndAnUnexpectedOneIsAFault) {
    queueMessageBoxAnswer(IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace?", u"Quick Sets", MB_YESNO), IDYES);
    // The queue is empty by now, so the box answers IDCANCEL even though MB_OK offers no such
    // button. It is recorded like the first and also told as a fault.
    EXPECT_EQ(MessageBoxW(nullptr, u"Surprise", nullptr, MB_OK), IDCANCEL);
    const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Replace?");
    EXPECT_EQ(boxes[0].caption, u"Quick Sets");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{"unexpected message box \"Surprise\""});
}

TEST_F(Dialogs, LoadStringCutsToTheBufferAndEndsWithNul) {
    // Filled with x so that a missing terminator would show. Five places hold four characters and
    // the NUL, and the returned length of 4 leaves the NUL out.
    WCHAR buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(LoadStringW(fModule, 2, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"A st");
    EXPECT_EQ(LoadStringW(fModule, 1, buffer, 0), 0);
    // An answer of 0 must still empty the buffer, or a caller would go on to read the earlier
    // text.
    EXPECT_EQ(LoadStringW(fModule, 3, buffer, 5), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 5), 0);
}

TEST_F(Dialogs, BitmapResourceIsTheImageFilesPicture) {
    const HBITMAP bitmap = LoadBitmapW(fModule, MAKEINTRESOURCEW(5));
    ASSERT_NE(bitmap, nullptr);
    BITMAP size{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof size, &size), static_cast<int>(sizeof size));
    EXPECT_EQ(size.bmWidth, 4);
    EXPECT_EQ(size.bmHeight, 3);
    const HDC dc = CreateCompatibleDC(nullptr);
    // Pixels can be read only through a DC. The old bitmap goes back in before the clean-up
    // because a bitmap still selected into a DC cannot be deleted.
    const HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
    // This is the corner opposite (0, 0) in the 4 x 3 picture, so the last row and column are
    // checked too.
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(128, 128, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LoadBitmapW(fModule, MAKEINTRESOURCEW(6)), nullptr);
}

TEST_F(Dialogs, CursorsAreTheResourcesOrThePlatformsOwn) {
    const HCURSOR hand = LoadCursorW(fModule, MAKEINTRESOURCEW(7));
    ASSERT_NE(hand, nullptr);
    // Loading the same cursor again gives the same handle, not a new copy.
    EXPECT_EQ(LoadCursorW(fModule, MAKEINTRESOURCEW(7)), hand);
    EXPECT_EQ(LoadCursorW(fModule, MAKEINTRESOURCEW(8)), nullptr);
    const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, hand);
    // A null module means the platform's own cursors, so the module's number 7 is not found there.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(7)), nullptr);
    const HCURSOR before = SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    // SetCursor returns the cursor it replaces, so this line both restores the earlier one and
    // checks that hand was set.
    EXPECT_EQ(SetCursor(before), hand);
}

TEST_F(Dialogs, HelpAndProgramStartsAreRecordedNotRun) {
    EXPECT_TRUE(WinHelpA(nullptr, "pdui5.hlp", HELP_CONTEXT, 100));
    // WinExec reports success with a value above 31.
    EXPECT_EQ(WinExec("notepad.exe readme.txt", SW_SHOWDEFAULT), 33u);
    const std::vector<HelpCall> help = takeHelpCalls();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, "pdui5.hlp");
    EXPECT_EQ(help[0].command, HELP_CONTEXT);
    EXPECT_EQ(help[0].data, 100u);
    EXPECT_EQ(takeProgramStarts(), std::vector<std::string>{"notepad.exe readme.txt"});
}

}  // namespace
