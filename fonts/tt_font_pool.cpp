/*
 * Moves TrueType readers between the handles that use them and the keyed collection that a
 * device's spool file is written from and read into. Public operations on readers take the pool
 * lock, then the lock of the reader they touch. Saving, restoring and purging run inside the
 * collection, which calls back into `saveFilter` and `poolPolicy`; these decide what happens to a
 * reader and adjust its use count to match the answer. A restore or purge names its device through
 * `tCurrentDevice`, a save through the caller pointer. A reader is deleted only when neither the
 * collection nor a handle counts a use.
 */
#include "fonts/tt_font_pool.h"

#include "fonts/tt_font_file_reader.h"
#include "framework/core/critical_error.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr const char* kSource = "ttflpool";

std::atomic<GTTFontPool*> gInstance{nullptr};

// The device of the save, restore or purge under way. The collection's
// policy is a plain function; the pool sets this under its lock, on the
// thread that then calls the collection.
thread_local DWORD tCurrentDevice = 0;

// The cast is unchecked and rests on the collection holding nothing but readers: `add` takes only
// those, and `acceptsReader` tests an object's real type.
GTTFontFileReader* asReader(MPersistent* object) {
    return static_cast<GTTFontFileReader*>(object);
}

/// Holds one reader's lock for a scope.
class ReaderLock {
public:
    explicit ReaderLock(GTTFontFileReader* reader) : fReader(reader) { fReader->lock(); }
    ~ReaderLock() {
        if (fReader)
            fReader->unlock();
    }
    ReaderLock(const ReaderLock&) = delete;
    ReaderLock& operator=(const ReaderLock&) = delete;
    /// The reader goes away with its lock taken: nothing to release.
    void forget() { fReader = nullptr; }

private:
    GTTFontFileReader* fReader;
};

// A count of 1 is the collection's own use. A reader that another device still claims, or that a
// handle holds, answers 0 and stays; the count goes to 0 together with the answer 1 that lets the
// reader go.
int purgeTest(GTTFontFileReader* reader) {
    ReaderLock lock(reader);
    reader->removeRestoredDevice(tCurrentDevice);
    if (reader->restoredDeviceCount() == 0 && reader->useCount() == 1) {
        reader->setUseCount(0);
        return 1;
    }
    return 0;
}

// Settles a key that both a reader just read and one already collected carry: 1 puts the restored
// reader in place, 0 keeps the existing one. With generation 5 existing and 7 restored, an
// existing reader with one use is replaced; one with three uses stays, because handles point at
// it, and takes over the restored caches and generation 7.
int restoredOver(GTTFontFileReader* restored, GTTFontFileReader* existing) {
    ReaderLock existingLock(existing);
    ReaderLock restoredLock(restored);
    if (existing->generation() >= restored->generation()) {
        existing->addRestoredDevice(tCurrentDevice);
        return 0;
    }
    if (existing->useCount() < 2) {
        existing->setUseCount(static_cast<SHORT>(existing->useCount() - 1));
        restored->setUseCount(1);
        restored->addRestoredDevice(tCurrentDevice);
        return 1;
    }
    existing->adoptCaches(*restored);
    existing->setGeneration(restored->generation());
    existing->addRestoredDevice(tCurrentDevice);
    return 0;
}

int poolPolicy(MPersistent* first, MPersistent* second, int event) {
    switch (event) {
    case GKeyedCollection::kMayPurge:
        return purgeTest(asReader(second));
    case GKeyedCollection::kRestoredNew: {
        GTTFontFileReader* reader = asReader(first);
        ReaderLock lock(reader);
        reader->setUseCount(1);
        reader->addRestoredDevice(tCurrentDevice);
        return 1;
    }
    case GKeyedCollection::kRestoredClash:
        return restoredOver(asReader(first), asReader(second));
    case GKeyedCollection::kEquality: {
        GTTFontFileReader* a = asReader(first);
        GTTFontFileReader* b = asReader(second);
        // A reader compared with itself has to leave here, before the two locks below would both
        // be taken on the same object.
        if (a == b)
            return 1;
        ReaderLock lockA(a);
        ReaderLock lockB(b);
        return a->generation() == b->generation() && a->equalContents(b) ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Each reader is written once per device and page group: the lock taken
// before writing is kept until the device is struck from the pending list.
int saveFilter(MPersistent* value, int event, void* caller) {
    GTTFontFileReader* reader = asReader(value);
    const DWORD device = *static_cast<const DWORD*>(caller);
    switch (event) {
    case GKeyedCollection::kCounting: {
        ReaderLock lock(reader);
        return reader->hasPendingDevice(device) ? 1 : 0;
    }
    case GKeyedCollection::kWriting:
        reader->lock();
        if (reader->hasPendingDevice(device))
            return 1;
        reader->unlock();
        return 0;
    default:
        reader->removePendingDevice(device);
        reader->unlock();
        return 1;
    }
}

bool acceptsReader(const RWCollectable* object) {
    return dynamic_cast<const GTTFontFileReader*>(object) != nullptr;
}

void clearInstalledPool() {
    if (GTTFontPool* pool = GTTFontPool::instance())
        pool->clear();
}

}  // namespace

GTTFontPool* GTTFontPool::instance() {
    return gInstance.load(std::memory_order_acquire);
}

GTTFontPool::GTTFontPool() : fDownloaded(std::make_unique<GKeyedCollection>(&poolPolicy, &acceptsReader)) {
    if (GOSFactory* factory = GOSFactory::instance())
        factory->ensureLock(fLock);
    GTTFontPool* none = nullptr;
    // The exchange succeeds only while no pool is installed, so a further pool neither replaces
    // the first nor touches the close hook.
    if (gInstance.compare_exchange_strong(none, this))
        GDriverServer::setLastCloseHook(&clearInstalledPool);
}

GTTFontPool::~GTTFontPool() {
    // A failed exchange overwrites its expected value, hence the local. It succeeds only for the
    // installed pool, so destroying another one leaves the hook alone.
    GTTFontPool* self = this;
    if (gInstance.compare_exchange_strong(self, nullptr))
        GDriverServer::setLastCloseHook(nullptr);
    dropDownloaded();
}

GTTFontPool::Guard::Guard(GTTFontPool& pool, const char* source) : fPool(pool), fSource(source) {
    GLock* lock = fPool.fLock.get();
    // A missing lock object counts as a failed lock; the destructor then skips the unlock.
    fLocked = lock && lock->lock() == 0;
    if (!fLocked)
        reportCriticalError(kCriticalShutDown, 301, fSource, __LINE__, "");
}

GTTFontPool::Guard::~Guard() {
    GLock* lock = fPool.fLock.get();
    if (fLocked && lock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, fSource, __LINE__, "");
}

void GTTFontPool::forgetReader(GTTFontFileReader* reader) {
    auto named = std::find_if(fEntries.begin(), fEntries.end(),
                              [&](const std::unique_ptr<GTTFontFileEntry>& entry) { return entry->reader() == reader; });
    if (named != fEntries.end())
        fEntries.erase(named);
}

int GTTFontPool::release(GTTFontFileReader* reader) {
    if (!reader)
        return 0;
    Guard guard(*this, kSource);
    ReaderLock lock(reader);
    const LONG key = static_cast<LONG>(reader->key());
    // Two uses, one of them the collection's, mean that the last handle is leaving. Two uses
    // without the collection are two handles, and the count simply falls to 1 at the end.
    if (reader->useCount() == 2 && fDownloaded->find(key) == reader) {
        // The spooled pages keep it; the next text in this font gets a new
        // reader.
        forgetReader(reader);
        reader->setUseCount(1);
        return 0;
    }
    if (reader->useCount() <= 1) {
        forgetReader(reader);
        reader->setUseCount(0);
        // `lock` would otherwise unlock at the end of the scope, after the delete. It forgets the
        // reader, and the unlock is done by hand while the reader still exists.
        lock.forget();
        reader->unlock();
        delete reader;
        return 1;
    }
    reader->setUseCount(static_cast<SHORT>(reader->useCount() - 1));
    return 0;
}

int GTTFontPool::add(GTTFontFileReader* reader) {
    if (!reader)
        return 0;
    Guard guard(*this, kSource);
    ReaderLock lock(reader);
    // The collection's use is counted only when this call inserted the reader, so adding the same
    // reader twice still leaves one use for it.
    if (fDownloaded->find(static_cast<LONG>(reader->key())) != reader &&
        fDownloaded->insert(static_cast<LONG>(reader->key()), reader))
        reader->setUseCount(static_cast<SHORT>(reader->useCount() + 1));
    return 1;
}

GTTFontFileReader* GTTFontPool::find(DWORD key, DWORD minimumGeneration) {
    Guard guard(*this, kSource);
    GTTFontFileReader* reader = asReader(fDownloaded->find(static_cast<LONG>(key)));
    if (!reader)
        return nullptr;
    ReaderLock lock(reader);
    if (reader->generation() < minimumGeneration)
        return nullptr;
    // Counted before the pool lock is let go, so that no `release` can delete the reader between
    // finding it and handing it out.
    reader->setUseCount(static_cast<SHORT>(reader->useCount() + 1));
    return reader;
}

void GTTFontPool::releaseDevice(DWORD deviceId) {
    Guard guard(*this, kSource);
    tCurrentDevice = deviceId;
    fDownloaded->purge();
}

int GTTFontPool::saveTo(RWvostream& out, DWORD deviceId) {
    Guard guard(*this, kSource);
    return fDownloaded->save(out, &saveFilter, &deviceId);
}

int GTTFontPool::saveTo(RWFile& file, DWORD deviceId) {
    Guard guard(*this, kSource);
    return fDownloaded->save(file, &saveFilter, &deviceId);
}

int GTTFontPool::restoreFrom(RWvistream& in, DWORD deviceId) {
    Guard guard(*this, kSource);
    tCurrentDevice = deviceId;
    return fDownloaded->restore(in);
}

int GTTFontPool::restoreFrom(RWFile& file, DWORD deviceId) {
    Guard guard(*this, kSource);
    tCurrentDevice = deviceId;
    return fDownloaded->restore(file);
}

void GTTFontPool::clear() {
    Guard guard(*this, kSource);
    fEntries.clear();
    dropDownloaded();
    fDownloaded = std::make_unique<GKeyedCollection>(&poolPolicy, &acceptsReader);
    fNextKey = 0;
}

// A downloaded reader that a handle still uses stays with the handle, which
// deletes it with its last use; the rest go with the collection.
void GTTFontPool::dropDownloaded() {
    for (LONG key : fDownloaded->collectIds()) {
        GTTFontFileReader* reader = asReader(fDownloaded->remove(key));
        // A count of 1 is the collection's own use. A reader with three uses drops to two, and
        // `release` later counts those down, since it no longer finds the reader under its key.
        if (reader->useCount() <= 1) {
            delete reader;
            continue;
        }
        reader->setUseCount(static_cast<SHORT>(reader->useCount() - 1));
    }
}
