// The engine's semaphores: locks that the thread holding one may take again
// (each acquire wants its release), as the engine's resources allow.
#pragma once

#include "platform/win32/windows_types.h"

struct HSEMAPHORE__;
using HSEMAPHORE = HSEMAPHORE__*;

extern "C" {

/// A new semaphore, or null when the pool refuses.
HSEMAPHORE EngCreateSemaphore();
void EngAcquireSemaphore(HSEMAPHORE hsem);
void EngReleaseSemaphore(HSEMAPHORE hsem);
/// Null is ignored.
void EngDeleteSemaphore(HSEMAPHORE hsem);

/// The unique id of the calling thread.
void* PsGetCurrentThreadId();

}  // extern "C"
