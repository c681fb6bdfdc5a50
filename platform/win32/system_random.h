// advapi32's random bytes from the system's generator (RtlGenRandom): on
// the host, the kernel's (getrandom, else /dev/urandom). For names another
// user must not foresee. Tests can pin the bytes, and then every call
// answers the next number of a count, as little-endian bytes.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>

/// Fills `RandomBuffer` with `RandomBufferLength` bytes; FALSE when the
/// system's generator answers none (nothing is written then).
BOOL RtlGenRandom(void* RandomBuffer, ULONG RandomBufferLength);

/// From now on the bytes of each call are the next number counted from
/// `first`, repeated to the length asked, until `unpinGeneratedRandom`.
void pinGeneratedRandom(std::uint64_t first);
void unpinGeneratedRandom();
