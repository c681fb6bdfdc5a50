#include "platform/win32k/engine_semaphore.h"

#include <mutex>
#include <new>
#include <pthread.h>

struct HSEMAPHORE__ {
    std::recursive_mutex lock;
};

extern "C" {

HSEMAPHORE EngCreateSemaphore() {
    return new (std::nothrow) HSEMAPHORE__;
}

void EngAcquireSemaphore(HSEMAPHORE hsem) {
    hsem->lock.lock();
}

void EngReleaseSemaphore(HSEMAPHORE hsem) {
    hsem->lock.unlock();
}

void EngDeleteSemaphore(HSEMAPHORE hsem) {
    delete hsem;
}

void* PsGetCurrentThreadId() {
    static_assert(sizeof(pthread_t) <= sizeof(void*));
    return reinterpret_cast<void*>(pthread_self());
}

}  // extern "C"
