// The engine's name for the process a call comes from.
#pragma once

#include "platform/win32/windows_types.h"

extern "C" {

/// The calling process's id, as a handle-sized number.
HANDLE EngGetCurrentProcessId();

}  // extern "C"
