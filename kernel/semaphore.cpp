/*
 * Wraps the engine's semaphore calls; a refused create and a delete both leave the caller's handle
 * null.
 */
#include "kernel/semaphore.h"

bool KMSemaphoreCreate(HSEMAPHORE& handle) {
    handle = EngCreateSemaphore();
    return handle != nullptr;
}

void KMSemaphoreDelete(HSEMAPHORE& handle) {
    EngDeleteSemaphore(handle);
    handle = nullptr;
}

void KMSemaphoreAcquire(HSEMAPHORE handle) {
    EngAcquireSemaphore(handle);
}

void KMSemaphoreRelease(HSEMAPHORE handle) {
    EngReleaseSemaphore(handle);
}
