// The platform's lock: a semaphore of one count, taken by an unbounded wait;
// in the kernel-mode module an engine semaphore, which its holder may take
// again. The user-mode semaphore is not recursive.
#pragma once

#include "framework/core/lock.h"
#include "platform/win32/windows_types.h"

#ifdef PD_KERNEL
#include "platform/win32k/engine_semaphore.h"
#endif

class GSemaphoreLockNT : public GLock {
public:
    GSemaphoreLockNT();
    ~GSemaphoreLockNT() override;
    GSemaphoreLockNT(const GSemaphoreLockNT&) = delete;
    GSemaphoreLockNT& operator=(const GSemaphoreLockNT&) = delete;

    /// 0, or -2 when the semaphore was not held (or is gone).
    int unlock() override;
    /// 0, or -1 when the wait failed.
    int lock() override;

private:
#ifdef PD_KERNEL
    HSEMAPHORE fSemaphore;
#else
    HANDLE fSemaphore;
#endif
};
