// The kernel's random bytes from the system's generator, for names another
// user must not foresee: on the host, the user-mode stand-in's generator
// (platform/win32/system_random.h), whose test pin holds here too.
#pragma once

#include "platform/win32k/native_types.h"

/// The system's preferred generator, which needs no algorithm handle.
constexpr ULONG BCRYPT_USE_SYSTEM_PREFERRED_RNG = 0x00000002;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001);

extern "C" {

/// Fills `pbBuffer` with `cbBuffer` bytes; `hAlgorithm` must be null and
/// `dwFlags` BCRYPT_USE_SYSTEM_PREFERRED_RNG (STATUS_INVALID_PARAMETER
/// otherwise); STATUS_UNSUCCESSFUL when the generator answers none.
NTSTATUS BCryptGenRandom(void* hAlgorithm, BYTE* pbBuffer, ULONG cbBuffer, ULONG dwFlags);

}  // extern "C"
