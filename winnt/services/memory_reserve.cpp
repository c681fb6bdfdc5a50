#include "winnt/services/memory_reserve.h"

#include "framework/core/critical_error.h"
#include "framework/services/driver_server_link.h"
#include "framework/services/os_factory.h"

#include <new>

#ifdef PD_KERNEL
#include "kernel/heap.h"
#endif

namespace {

constexpr DWORD kDefaultReserve = 1024;
constexpr DWORD kMemoryExhausted = 101;

struct Reserve {
    GLockHolder lock;
    void* block = nullptr;
    DWORD size = kDefaultReserve;
#ifdef PD_KERNEL
    KMNewHandler previous = nullptr;
#else
    std::new_handler previous = nullptr;
#endif
    bool installed = false;
};

Reserve gReserve;

/// Holds the reserve lock for a scope; a lock failure is critical.
class ReserveGuard {
public:
    ReserveGuard() : fLock(gReserve.lock.get()) {
        if (fLock && fLock->lock() != 0)
            reportCriticalError(kCriticalShutDown, 301, "newhndlr", __LINE__, "");
    }
    ~ReserveGuard() {
        if (fLock && fLock->unlock() == -2)
            reportCriticalError(kCriticalShutDown, 302, "newhndlr", __LINE__, "");
    }
    ReserveGuard(const ReserveGuard&) = delete;
    ReserveGuard& operator=(const ReserveGuard&) = delete;

private:
    GLock* fLock;
};

/// Swaps in `block` as the reserve and frees the one it replaces.
void replaceReserve(void* block) {
    void* old = nullptr;
    {
        ReserveGuard guard;
        old = gReserve.block;
        gReserve.block = block;
    }
    ::operator delete(old);
}

/// Answers false when there was no reserve to give back.
bool giveBackReserve() {
    void* block = nullptr;
    {
        ReserveGuard guard;
        block = gReserve.block;
        gReserve.block = nullptr;
    }
    ::operator delete(block);
    return block != nullptr;
}

// The allocator retries when the handler returns. A reporter that does not
// stop the process (a test's) must not make it retry for ever, so the
// handler then gives up the allocation.
[[noreturn]] void memoryExhausted(const char* source, int line) {
    reportCriticalError(kCriticalShutDown, kMemoryExhausted, source, line, "");
    throw std::bad_alloc();
}

void reserveNewHandler() {
    if (!giveBackReserve())
        memoryExhausted("newhndlr", __LINE__);
    GDriverServerLink* server = GDriverServerLink::current();
    if (!server || !server->freeMemory()) {
        if (server)
            server->setShuttingDown();
#ifndef PD_KERNEL
        // The kernel-mode module goes on to try for a new reserve, which
        // brings it back here without one if the heap is still exhausted.
        memoryExhausted("gbnewhnd", __LINE__);
#endif
    }
    // An exhausted heap enters this handler again, now without a reserve.
    replaceReserve(::operator new(gReserve.size));
}

#ifdef PD_KERNEL
// The kernel heap's allocator retries after its handler whatever it answers.
int kernelNewHandler(std::size_t) {
    reserveNewHandler();
    return 1;
}

KMNewHandler installHandler() {
    return KMSetNewHandler(&kernelNewHandler);
}

void restoreHandler(KMNewHandler previous) {
    KMSetNewHandler(previous);
}
#else
std::new_handler installHandler() {
    return std::set_new_handler(&reserveNewHandler);
}

void restoreHandler(std::new_handler previous) {
    std::set_new_handler(previous);
}
#endif

}  // namespace

bool installMemoryReserve(DWORD size) {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return false;
    factory->ensureLock(gReserve.lock);
    {
        ReserveGuard guard;
        if (!gReserve.installed) {
            gReserve.previous = installHandler();
            gReserve.installed = true;
        }
        if (size != 0)
            gReserve.size = size;
    }
    replaceReserve(::operator new(gReserve.size, std::nothrow));
    return true;
}

void removeMemoryReserve() {
    {
        ReserveGuard guard;
        if (gReserve.installed) {
            restoreHandler(gReserve.previous);
            gReserve.installed = false;
            gReserve.previous = nullptr;
        }
    }
    giveBackReserve();
    gReserve.lock.reset();
}
