#include "platform/win32k/engine_semaphore.h"

#include <atomic>
#include <mutex>
#include <new>
#include <pthread.h>

// A lock its holder may take again. The holder is recorded beside a plain
// mutex, which is cheaper to take than a recursive one.
struct HSEMAPHORE__ {
    std::mutex lock;
    std::atomic<void*> holder{nullptr};
    unsigned depth = 0;   // changed only by the holder
};

extern "C" {

HSEMAPHORE EngCreateSemaphore() {
    return new (std::nothrow) HSEMAPHORE__;
}

void EngAcquireSemaphore(HSEMAPHORE hsem) {
    void* const self = reinterpret_cast<void*>(pthread_self());
    // Only this thread can have stored itself as the holder.
    if (hsem->holder.load(std::memory_order_relaxed) != self) {
        hsem->lock.lock();
        hsem->holder.store(self, std::memory_order_relaxed);
    }
    ++hsem->depth;
}

void EngReleaseSemaphore(HSEMAPHORE hsem) {
    if (--hsem->depth == 0) {
        hsem->holder.store(nullptr, std::memory_order_relaxed);
        hsem->lock.unlock();
    }
}

void EngDeleteSemaphore(HSEMAPHORE hsem) {
    delete hsem;
}

void* PsGetCurrentThreadId() {
    static_assert(sizeof(pthread_t) <= sizeof(void*));
    return reinterpret_cast<void*>(pthread_self());
}

}  // extern "C"
