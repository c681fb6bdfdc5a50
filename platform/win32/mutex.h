// The platform's mutex: one thread owns it at a time and may take it again
// (each wait needs its own release). A named mutex is one object for every
// thread and process that opens the name, as on the platform; across
// processes it is a lock on a file under the state store's `locks/`, which
// the system lets go when its holder dies, so a process killed while it
// holds the mutex never blocks the others. (The platform would answer
// WAIT_ABANDONED to the next waiter; here the wait simply succeeds.)
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/windows_types.h"

/// A mutex, owned at once by the calling thread when `initialOwner` is
/// TRUE. Security attributes are not kept.
HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, const WCHAR* name);

// WaitForSingleObject (kernel_object.h) takes ownership.

/// Gives one ownership back; fails (ERROR_NOT_OWNER) when the calling thread
/// does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
