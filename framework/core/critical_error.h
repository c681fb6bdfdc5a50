// The one reporter of unrecoverable internal errors (a lock that cannot be
// taken or released, memory exhausted beyond the reserve, an unknown
// handle). Kind 1 ends the process; kind 2 first tells the driver server to
// shut down, then ends the process; other kinds return. Tests replace the
// reporter to watch the reports without ending the process.
#pragma once

#include "platform/win32/windows_types.h"

enum : int { kCriticalEnd = 1, kCriticalShutDown = 2 };

using GCriticalErrorReporter = void (*)(int kind, DWORD errorId, const char* source, int line, const char* message);

void reportCriticalError(int kind, DWORD errorId, const char* source, int line, const char* message);

/// Installs `reporter` (null: the default) and answers the one it replaces.
GCriticalErrorReporter setCriticalErrorReporter(GCriticalErrorReporter reporter);
