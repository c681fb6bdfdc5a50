/*
 * Turns help requests and program starts into records and answers success; a null command line
 * answers 0 and records nothing.
 */
#include "platform/user/help_calls.h"

#include "platform/user/automation_records.h"

BOOL WinHelpA(HWND, const char* helpFile, UINT command, std::uintptr_t data) {
    recordHelpCall({helpFile ? helpFile : "", command, data});
    return TRUE;
}

UINT WinExec(const char* commandLine, UINT) {
    if (!commandLine)
        return 0;
    recordProgramStart(commandLine);
    return 33;
}
