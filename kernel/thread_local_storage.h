// Values kept per thread under process-wide keys, for code that has no
// thread-local variables. Each thread's values sit in one record of a list
// shared by all threads, under one semaphore; records and value nodes come
// from the kernel heap's allocation operator.
#pragma once

#include <cstdint>

/// A new key, never 0.
std::uint32_t KMThreadLocalKey();
/// Stores `value` for the calling thread: 1, or 0 when the key already has a
/// value for it (kept as it is) or no memory is left.
int KMThreadLocalSet(std::uint32_t key, void* value);
/// The calling thread's value for `key`, null when there is none.
void* KMThreadLocalGet(std::uint32_t key);
/// The value (null when none), removed; a thread left without values loses
/// its record.
void* KMThreadLocalTake(std::uint32_t key);

// For the runtime: start creates the lists' semaphore (false when the
// engine refuses one) and registers its deletion for runtime stop.
bool KMThreadLocalStart();
