/*
 * Checks the arguments, then turns RtlGenRandom's true-or-false answer into an NTSTATUS.
 */
#include "platform/win32k/system_random.h"

#include "platform/win32/system_random.h"

extern "C" NTSTATUS BCryptGenRandom(void* hAlgorithm, BYTE* pbBuffer, ULONG cbBuffer, ULONG dwFlags) {
    // A null buffer is refused even when `cbBuffer` is 0.
    if (hAlgorithm || dwFlags != BCRYPT_USE_SYSTEM_PREFERRED_RNG || !pbBuffer)
        return STATUS_INVALID_PARAMETER;
    return RtlGenRandom(pbBuffer, cbBuffer) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}
