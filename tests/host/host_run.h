// The host program run as a user runs it from a shell.
#pragma once

#include "platform/user/window_messages.h"
#include "tests/support/build_paths.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct HostRun {
    int exitCode;
    std::string output;
};

/// Runs the host with the arguments (already quoted for the shell),
/// standard error joined to standard output.
inline HostRun runHost(const std::string& arguments) {
    const std::string command = std::string("'") + kHostPath + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string output;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, count);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

/// A dialog procedure that shows its dialog as it is.
inline INT_PTR showAsIs(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
