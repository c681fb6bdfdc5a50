/*
 * A counting semaphore built on a mutex and a condition variable, reached through kernel handles.
 * Waiters sleep until the count is above zero and take one; a release adds counts and wakes them.
 */
#include "platform/win32/semaphore.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/wait_clock.h"

#include <condition_variable>
#include <mutex>

namespace {

class Semaphore : public WaitableObject {
public:
    Semaphore(LONG count, LONG maximum) : fCount(count), fMaximum(maximum) {}

    DWORD wait(DWORD milliseconds) override {
        std::unique_lock guard(fLock);
        if (!waitOnClock(guard, fChanged, milliseconds, [this] { return fCount > 0; }))
            return WAIT_TIMEOUT;
        --fCount;
        return WAIT_OBJECT_0;
    }

    bool release(LONG count, LONG* previous) {
        std::lock_guard guard(fLock);
        // Comparing with the room left avoids an overflow in the sum. With 3 of 5 counts present,
        // a release of 3 exceeds the room of 2 and is refused.
        if (count <= 0 || count > fMaximum - fCount) {
            SetLastError(count <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return false;
        }
        if (previous)
            *previous = fCount;
        fCount += count;
        // One release may serve several waiters, so all wake; those that find the count at zero
        // again keep waiting.
        fChanged.notify_all();
        return true;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    LONG fCount;
    const LONG fMaximum;
};

}  // namespace

HANDLE CreateSemaphoreW(void*, LONG initialCount, LONG maximumCount, const WCHAR*) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return openKernelHandle(std::make_unique<Semaphore>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE handle, LONG count, LONG* previousCount) {
    auto* semaphore = kernelObjectAs<Semaphore>(handle);
    return semaphore && semaphore->release(count, previousCount) ? TRUE : FALSE;
}
