// The engine's last-error value of the calling thread: the one value the
// user-mode platform keeps too, so a caller of the driver reads with
// GetLastError what the driver set with EngSetLastError.
#pragma once

#include "platform/win32/windows_types.h"

extern "C" {

ULONG EngGetLastError();
void EngSetLastError(ULONG iError);

}  // extern "C"
