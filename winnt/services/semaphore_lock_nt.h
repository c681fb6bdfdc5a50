// The platform's lock: a semaphore of one count, taken by an unbounded wait.
// Like the semaphore, it is not recursive.
#pragma once

#include "framework/core/lock.h"
#include "platform/win32/windows_types.h"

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
    HANDLE fSemaphore;
};
