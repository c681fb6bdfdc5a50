// Engine semaphores held by the kernel layer, and a scope that holds one.
#pragma once

#include "platform/win32k/engine_semaphore.h"

/// Creates a semaphore into `handle`; false when the engine refuses.
bool KMSemaphoreCreate(HSEMAPHORE& handle);
/// Deletes it and clears `handle`; a null handle is ignored.
void KMSemaphoreDelete(HSEMAPHORE& handle);
void KMSemaphoreAcquire(HSEMAPHORE handle);
void KMSemaphoreRelease(HSEMAPHORE handle);

/// Holds `handle` for the scope. The semaphore must outlive the scope.
class KMSemaphoreHold {
public:
    explicit KMSemaphoreHold(HSEMAPHORE handle) : fHandle(handle) { KMSemaphoreAcquire(fHandle); }
    ~KMSemaphoreHold() { KMSemaphoreRelease(fHandle); }
    KMSemaphoreHold(const KMSemaphoreHold&) = delete;
    KMSemaphoreHold& operator=(const KMSemaphoreHold&) = delete;

private:
    HSEMAPHORE fHandle;
};
