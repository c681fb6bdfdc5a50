// The platform's threads: CreateThread over std::thread, thread handles
// that a wait passes once the thread has ended, the current thread's
// pseudo handle made real with DuplicateHandle, Sleep on the wait clock
// (wait_clock.h), and FreeLibraryAndExitThread.
//
// A thread handle refers to the thread's shared state, so it stays valid
// after the thread ends, until it is closed. A thread that the stand-in
// did not start (the program's main thread, a std::thread) gets its state
// on first use, and its handles are signalled when it ends.
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;
constexpr DWORD STILL_ACTIVE = 259;

/// Starts `start` (`parameter`) on a new thread; the stack size and the
/// security attributes are not kept, and creation flags other than 0 are
/// refused (ERROR_INVALID_PARAMETER). Writes the thread's id when asked;
/// answers its handle, or null.
HANDLE CreateThread(void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD creationFlags, DWORD* threadId);
/// The pseudo handles: they stand for the calling thread and process in
/// DuplicateHandle and need no closing.
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
DWORD GetCurrentThreadId();
/// A new handle to the thread that `source` refers to (the pseudo handle:
/// the calling thread); only thread handles and this process are known.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
/// The thread's exit code, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
/// Waits `milliseconds` on the wait clock.
void Sleep(DWORD milliseconds);
/// Ends the calling thread with `exitCode` and then frees `module` once:
/// the thread function's frames are left first, so the unload never pulls
/// code from under the thread. Only threads that CreateThread started may
/// call it.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);
