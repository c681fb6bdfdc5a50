// The calling thread's last error as the driver layer sets and reads it: the
// platform's in the user-mode modules, the engine's in the kernel-mode one.
#pragma once

#include "platform/win32/error_codes.h"

#ifdef PD_KERNEL
#include "platform/win32k/engine_errors.h"
#endif

inline DWORD lastError() {
#ifdef PD_KERNEL
    return EngGetLastError();
#else
    return GetLastError();
#endif
}

inline void setLastError(DWORD error) {
#ifdef PD_KERNEL
    EngSetLastError(error);
#else
    SetLastError(error);
#endif
}
