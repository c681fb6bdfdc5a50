#include "winnt/services/semaphore_lock_nt.h"

#ifdef PD_KERNEL

// The engine's semaphores are always waited on without bound and cannot
// fail once made; a lock whose semaphore was refused reports both failures.
GSemaphoreLockNT::GSemaphoreLockNT() : fSemaphore(EngCreateSemaphore()) {}

GSemaphoreLockNT::~GSemaphoreLockNT() {
    if (fSemaphore)
        EngDeleteSemaphore(fSemaphore);
}

int GSemaphoreLockNT::unlock() {
    if (!fSemaphore)
        return -2;
    EngReleaseSemaphore(fSemaphore);
    return 0;
}

int GSemaphoreLockNT::lock() {
    if (!fSemaphore)
        return -1;
    EngAcquireSemaphore(fSemaphore);
    return 0;
}

#else

#include "platform/win32/kernel_object.h"
#include "platform/win32/semaphore.h"

GSemaphoreLockNT::GSemaphoreLockNT() : fSemaphore(CreateSemaphoreW(nullptr, 1, 1, nullptr)) {}

GSemaphoreLockNT::~GSemaphoreLockNT() {
    if (fSemaphore)
        CloseHandle(fSemaphore);
}

int GSemaphoreLockNT::unlock() {
    return ReleaseSemaphore(fSemaphore, 1, nullptr) ? 0 : -2;
}

int GSemaphoreLockNT::lock() {
    return WaitForSingleObject(fSemaphore, INFINITE) == WAIT_FAILED ? -1 : 0;
}

#endif
