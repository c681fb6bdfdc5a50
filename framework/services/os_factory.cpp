#include "framework/services/os_factory.h"

#include "framework/core/critical_error.h"

#include <atomic>
#include <mutex>

namespace {

constexpr size_t kMaxTemplateLength = 259;
// Enough for any directory with room left; bounds the search in one that is
// full or not writable.
constexpr int kMaxNameAttempts = 1000;

std::atomic<GOSFactory*> gInstance{nullptr};

/// Deletes the most recently constructed factory at process exit.
struct ExitOwner {
    std::atomic<GOSFactory*> owner{nullptr};
    ~ExitOwner() { delete owner.exchange(nullptr); }
};

ExitOwner& exitOwner() {
    static ExitOwner holder;
    return holder;
}

WCHAR base36Digit(int value) {
    return static_cast<WCHAR>(value < 10 ? u'0' + value : u'A' + (value - 10));
}

}  // namespace

GOSFactory::GOSFactory() {
    delete exitOwner().owner.exchange(this);
    gInstance = this;
}

GOSFactory::~GOSFactory() {
    GOSFactory* self = this;
    exitOwner().owner.compare_exchange_strong(self, nullptr);
    self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

GOSFactory* GOSFactory::instance() {
    return gInstance.load();
}

GOSVersion GOSFactory::osVersion() {
    GOSVersion version;
    GOSVersion::detect(version);
    return version;
}

void GOSFactory::ensureLock(GLockHolder& holder) {
    if (holder.get())
        return;
    GLock* processLock = fProcessLock.get();
    if (processLock && processLock->lock() != 0)
        reportCriticalError(kCriticalShutDown, 301, "osfactry", 590, "");
    if (!holder.get())
        holder.adopt(newLock().release());
    if (processLock && processLock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "osfactry", 599, "");
}

// Seeded once per process: seeding on every call from the clock gives two
// calls within one tick the same names.
std::u16string GOSFactory::uniqueTempName(const std::u16string& directory, const std::u16string& nameTemplate,
                                          int create) {
    std::u16string prefix = directory;
    const std::u16string pattern = (nameTemplate.empty() ? tempNameTemplate() : nameTemplate).substr(0, kMaxTemplateLength);
    if (!prefix.empty() && prefix.back() != pathSeparator())
        prefix += pathSeparator();
    static std::once_flag seeded;
    std::call_once(seeded, [this] { seedRandom(); });
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::u16string candidate = prefix;
        for (WCHAR c : pattern)
            candidate += c == u'&' ? base36Digit(random() % 36) : c;
        if (fileExists(candidate))
            continue;
        if (!create || createEmptyFile(candidate))
            return candidate;
    }
    return {};
}
