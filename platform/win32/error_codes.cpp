/*
 * Keeps one last-error value per thread, starting at ERROR_SUCCESS.
 */
#include "platform/win32/error_codes.h"

namespace {
thread_local DWORD gLastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() {
    return gLastError;
}

void SetLastError(DWORD error) {
    gLastError = error;
}
