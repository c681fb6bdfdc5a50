#include "fonts/unicode_converter.h"

#include "framework/core/critical_error.h"
#include "framework/core/lock.h"
#include "framework/services/os_factory.h"

#include <atomic>

namespace {

// Read without the lock by every caller that finds the service made, so the
// pointer is atomic; it is written under the unit's lock only.
std::atomic<GUnicodeConverter*> gInstance{nullptr};

GLockHolder& unitLock() {
    static GLockHolder holder;
    return holder;
}

/// Deletes the service at process exit, once: a service deleted earlier
/// takes itself out of the owner first.
struct ExitOwner {
    std::atomic<GUnicodeConverter*> owned{nullptr};
    ~ExitOwner() { delete owned.exchange(nullptr); }
};

ExitOwner& exitOwner() {
    static ExitOwner owner;
    return owner;
}

}  // namespace

GUnicodeConverter::~GUnicodeConverter() {
    GUnicodeConverter* self = this;
    exitOwner().owned.compare_exchange_strong(self, nullptr);
    self = this;
    if (gInstance.compare_exchange_strong(self, nullptr))
        unitLock().reset();  // no user is left to hold a freed lock
}

GUnicodeConverter* GUnicodeConverter::instance() {
    if (GUnicodeConverter* made = gInstance.load(std::memory_order_acquire))
        return made;
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return nullptr;
    factory->ensureLock(unitLock());
    GLock* lock = unitLock().get();
    const bool locked = lock && lock->lock() == 0;
    if (!locked)
        reportCriticalError(kCriticalShutDown, 301, "unicode", 138, "");
    if (!gInstance.load(std::memory_order_acquire)) {
        GUnicodeConverter* made = factory->createCodePageConverter();
        delete exitOwner().owned.exchange(made);
        gInstance.store(made, std::memory_order_release);
    }
    if (locked && lock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "unicode", 153, "");
    return gInstance.load(std::memory_order_acquire);
}

void GUnicodeConverter::release() {
    delete gInstance.load(std::memory_order_acquire);
}
