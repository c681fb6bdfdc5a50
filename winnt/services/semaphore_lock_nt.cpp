#include "winnt/services/semaphore_lock_nt.h"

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
