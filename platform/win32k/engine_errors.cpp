#include "platform/win32k/engine_errors.h"

#include "platform/win32/error_codes.h"

extern "C" {

ULONG EngGetLastError() {
    return GetLastError();
}

void EngSetLastError(ULONG iError) {
    SetLastError(iError);
}

}  // extern "C"
