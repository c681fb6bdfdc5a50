// Help and program starts: recorded for the tests (ui_automation.h), never
// run.
#pragma once

#include "platform/user/window_messages.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTEXTMENU = 0x000A;
constexpr UINT HELP_WM_HELP = 0x000C;

constexpr UINT SW_SHOWDEFAULT = 10;

BOOL WinHelpA(HWND window, const char* helpFile, UINT command, std::uintptr_t data);
/// Answers 33, as a started program does.
UINT WinExec(const char* commandLine, UINT show);
