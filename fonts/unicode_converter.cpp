#include "fonts/unicode_converter.h"

#include "framework/core/critical_error.h"
#include "framework/core/exit_owner.h"
#include "framework/core/lock.h"
#include "framework/services/os_factory.h"

#include <atomic>

namespace {

// Read without the lock by every caller that finds the service made, so the
// pointer is atomic; it is written under the unit's lock only.
std::atomic<GUnicodeConverter*> gUnicodeConverterInstance{nullptr};

GLockHolder& unitLock() {
    static GLockHolder holder;
    return holder;
}

}  // namespace

GUnicodeConverter::~GUnicodeConverter() {
    GUnicodeConverter* self = this;
    exitOwned<GUnicodeConverter>().compare_exchange_strong(self, nullptr);
    self = this;
    if (gUnicodeConverterInstance.compare_exchange_strong(self, nullptr))
        unitLock().reset();  // no user is left to hold a freed lock
}

GUnicodeConverter* GUnicodeConverter::instance() {
    if (GUnicodeConverter* made = gUnicodeConverterInstance.load(std::memory_order_acquire))
        return made;
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return nullptr;
    factory->ensureLock(unitLock());
    GLock* lock = unitLock().get();
    const bool locked = lock && lock->lock() == 0;
    if (!locked)
        reportCriticalError(kCriticalShutDown, 301, "unicode", 138, "");
    if (!gUnicodeConverterInstance.load(std::memory_order_acquire)) {
        GUnicodeConverter* made = factory->createCodePageConverter();
        delete exitOwned<GUnicodeConverter>().exchange(made);
        gUnicodeConverterInstance.store(made, std::memory_order_release);
    }
    if (locked && lock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "unicode", 153, "");
    return gUnicodeConverterInstance.load(std::memory_order_acquire);
}

void GUnicodeConverter::release() {
    delete gUnicodeConverterInstance.load(std::memory_order_acquire);
}
