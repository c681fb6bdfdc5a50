// The platform's counting semaphore. A wait takes one count and blocks while
// there is none; it does not know who holds the counts, so a thread that
// waits twice on a semaphore of maximum count 1 blocks on the second wait,
// as on the platform.
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/windows_types.h"

/// A semaphore with `initialCount` of `maximumCount` counts; security
/// attributes and names are not kept. Null on bad counts.
HANDLE CreateSemaphoreW(void* securityAttributes, LONG initialCount, LONG maximumCount, const WCHAR* name);

// WaitForSingleObject (kernel_object.h) takes one count; its time-out runs
// on the wait clock (wait_clock.h).

/// Gives back `count` counts; fails (ERROR_TOO_MANY_POSTS) and changes
/// nothing when that would pass the maximum.
BOOL ReleaseSemaphore(HANDLE handle, LONG count, LONG* previousCount);
