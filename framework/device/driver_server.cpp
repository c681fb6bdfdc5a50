/*
 * Opening first tries the table's cached instance and otherwise builds one and fills it from the
 * settings file; only a complete instance gets a handle and a slot in the hash buckets. Closing
 * takes the instance out again, normally moves it into the cache and deletes the one it displaces.
 * Sessions and devices run through the same table code, told apart by `isDevices`. The helpers
 * `find`, `enter`, `takeOut` and `takeAll` take no lock themselves, so their callers hold a
 * `Guard` first, and what is let go is deleted after that guard has ended.
 */
#include "framework/device/driver_server.h"

#include "framework/core/critical_error.h"
#include "framework/core/exit_owner.h"
#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/device/printer_record.h"
#include "framework/services/os_factory.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "platform/toolsh/object_io.h"

#include <utility>

namespace {

constexpr const char* kDriverServerSource = "drvrsrvr";
// A report that returns to its caller: an unknown handle is noted, not fatal.
constexpr int kCriticalNote = 3;
constexpr int kRawStream = 1;

std::atomic<GDriverServer*> gCurrent{nullptr};
std::atomic<GDriverServer::LastCloseHook> gLastCloseHook{nullptr};

/// The direct child of `root` with that object id, taken out (caller owns).
MPersistent* takeChild(MPersistent& root, DWORD id) {
    const auto children = root.createIterator();
    while (children->advance()) {
        // Returning right after the removal means the iterator is not advanced over a changed
        // container.
        if (children->current()->objectId() == id)
            return root.remove(children->current());
    }
    return nullptr;
}

/// A map taken out of the data file's root: absent is allowed, another
/// class is a damaged file.
bool takeMap(MPersistent& root, DWORD id, std::unique_ptr<MPersistent>& map) {
    map.reset(takeChild(root, id));
    return !map || map->isKindOf(GResourceMappingList::kClassNumber);
}

// The unchecked cast relies on `takeMap` having verified the class; an absent map passes through
// as null.
GResourceMappingList* asMappingList(std::unique_ptr<MPersistent>& map) {
    return static_cast<GResourceMappingList*>(map.release());
}

}  // namespace

// A table without a lock makes the guard do nothing, here and in the destructor.
GDriverServer::Guard::Guard(const Table& table) : fLock(table.lock.get()) {
    if (fLock && fLock->lock() != 0)
        reportCriticalError(kCriticalShutDown, 301, kDriverServerSource, __LINE__, "");
}

GDriverServer::Guard::~Guard() {
    if (fLock && fLock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, kDriverServerSource, __LINE__, "");
}

GDriverServer::GDriverServer() {
    fDevices.isDevices = true;
    if (GOSFactory* factory = GOSFactory::instance()) {
        factory->ensureLock(fSessions.lock);
        factory->ensureLock(fDevices.lock);
    }
    // The exchange comes first, so the old owner's destructor finds itself already replaced there.
    // It may still null `gCurrent` and the link, which is why both are set only afterwards.
    delete exitOwned<GDriverServer>().exchange(this);
    gCurrent = this;
    GDriverServerLink::setCurrent(this);
}

GDriverServer::~GDriverServer() {
    GDriverServerLink* link = GDriverServerLink::current();
    if (link == this)
        GDriverServerLink::setCurrent(nullptr);
    GDriverServer* self = this;
    gCurrent.compare_exchange_strong(self, nullptr);
    // A failed `compare_exchange_strong` writes the value it found into `self`, so `self` must be
    // set again before the next comparison; otherwise it could clear another server's entry.
    self = this;
    exitOwned<GDriverServer>().compare_exchange_strong(self, nullptr);
    // By now `instance()` no longer answers this server, so instance destructors that ask for it
    // cannot reach tables being emptied. `releaseAll` leaves the caches alone, hence the separate
    // call.
    releaseCached();
    releaseAll();
}

GDriverServer* GDriverServer::create() {
    if (!gCurrent.load())
        new GDriverServer;
    return gCurrent.load();
}

GDriverServer* GDriverServer::instance() {
    return gCurrent.load();
}

// ---- opening ----

GRenderDevice* GDriverServer::openDevice(std::unique_ptr<GPrinterRecord> record, DWORD& handle) {
    GPrinterInstance* instance = open(fDevices, std::move(record), handle);
    return instance ? instance->owner() : nullptr;
}

GUISession* GDriverServer::openSession(std::unique_ptr<GPrinterRecord> record, DWORD& handle) {
    GPrinterInstance* instance = open(fSessions, std::move(record), handle);
    return instance ? instance->sessionOwner() : nullptr;
}

GPrinterInstance* GDriverServer::open(Table& table, std::unique_ptr<GPrinterRecord> record, DWORD& handle) {
    if (!record)
        return nullptr;
    // The cache check and the registration lock separately, leaving the loading between them
    // unlocked. Of two threads opening the same printer at once, one may take the cached instance
    // while the other builds its own.
    std::unique_ptr<GPrinterInstance> instance = reuseCached(table, *record);
    if (!instance)
        instance = createInstance(table, *record);
    // The record dies here, so an instance must not keep the pointer or reference it was given.
    record.reset();
    if (!instance)
        return nullptr;
    GPrinterInstance* opened = instance.get();
    Guard guard(table);
    handle = enter(table, std::move(instance));
    return opened;
}

std::unique_ptr<GPrinterInstance> GDriverServer::reuseCached(Table& table, const GPrinterRecord& record) {
    Guard guard(table);
    if (!table.cached)
        return nullptr;
    const std::unique_ptr<GPrinterRecord> identity = table.cached->createPrinterIdentity();
    if (!identity || !identity->isSamePrinter(record))
        return nullptr;
    // Moving it out empties the cache, so a second open cannot be handed the same instance.
    std::unique_ptr<GPrinterInstance> instance = std::move(table.cached);
    instance->invalidate(&record);
    return instance;
}

// An instance that cannot hold its printer's settings, or belongs to no
// device (session), is deleted at once: nothing half-made is registered.
std::unique_ptr<GPrinterInstance> GDriverServer::createInstance(const Table& table, const GPrinterRecord& record) {
    // This check also covers `loadPrinterSettings`, which relies on the factory being there.
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return nullptr;
    std::unique_ptr<GPrinterInstance> instance(
        factory->instanceFor(table.isDevices ? factory->createRenderDevice(record) : factory->createSession(record)));
    if (!instance || !loadPrinterSettings(*instance))
        return nullptr;
    if (table.isDevices ? !instance->owner() : !instance->sessionOwner())
        return nullptr;
    return instance;
}

bool GDriverServer::loadPrinterSettings(GPrinterInstance& instance) {
    GOSFactory* factory = GOSFactory::instance();
    const auto stream = factory->createFileInputStream(factory->settingsFilePath(&instance), kRawStream);
    if (!stream || !stream->stream().good())
        return false;
    std::unique_ptr<MPersistent> root(rwReadObjectAs<MPersistent>(stream->stream()));
    // The stream is tested again after the read, so an object from a file that failed midway is
    // refused.
    if (!root || !stream->stream().good())
        return false;
    std::unique_ptr<MPersistent> settings(takeChild(*root, setting::settingsRoot));
    if (!settings || !settings->findById(setting::printerStage))
        return false;
    // All parts are gathered and checked before the instance is touched; a failure on any of them
    // leaves it unchanged, and the unique pointers delete what was taken out.
    std::unique_ptr<MPersistent> formIndexMap, osTrayMap, formList;
    if (!takeMap(*root, setting::formIndexMap, formIndexMap) ||
        !takeMap(*root, setting::windowsTrayMap, osTrayMap) ||
        !takeMap(*root, setting::formList, formList))
        return false;
    // Only the form list gets an empty substitute; the other two maps may reach the instance as
    // null.
    if (!formList)
        formList = std::make_unique<GResourceMappingList>(setting::formList);
    instance.setSettingsRoot(settings.release());
    instance.setFormIndexMap(asMappingList(formIndexMap));
    instance.setOSTrayMap(asMappingList(osTrayMap));
    instance.setFormList(asMappingList(formList));
    return true;
}

// ---- the tables ----

DWORD GDriverServer::enter(Table& table, std::unique_ptr<GPrinterInstance> instance) {
    DWORD handle = 0;
    do {
        // After 0xFFFFFFFF the counter wraps to 0 and is set to 1, and numbers still registered
        // are skipped. Handle 65 lands in bucket 65 % 64 = 1, beside handle 1.
        handle = table.nextHandle++;
        if (table.nextHandle == 0)
            table.nextHandle = 1;
    } while (handle == 0 || find(table, handle));
    table.buckets[handle % kBuckets].push_back({handle, std::move(instance)});
    ++table.count;
    return handle;
}

GPrinterInstance* GDriverServer::find(Table& table, DWORD handle) {
    for (const Entry& entry : table.buckets[handle % kBuckets]) {
        if (entry.handle == handle)
            return entry.instance.get();
    }
    return nullptr;
}

std::unique_ptr<GPrinterInstance> GDriverServer::takeOut(Table& table, DWORD handle) {
    std::vector<Entry>& bucket = table.buckets[handle % kBuckets];
    for (auto entry = bucket.begin(); entry != bucket.end(); ++entry) {
        if (entry->handle == handle) {
            // Moved out before `erase`, which would otherwise delete the instance while the lock
            // is held.
            std::unique_ptr<GPrinterInstance> instance = std::move(entry->instance);
            bucket.erase(entry);
            --table.count;
            return instance;
        }
    }
    return nullptr;
}

std::vector<std::unique_ptr<GPrinterInstance>> GDriverServer::takeAll(Table& table) {
    std::vector<std::unique_ptr<GPrinterInstance>> all;
    for (std::vector<Entry>& bucket : table.buckets) {
        for (Entry& entry : bucket)
            all.push_back(std::move(entry.instance));
        bucket.clear();
    }
    table.count = 0;
    return all;
}

GRenderDevice* GDriverServer::device(DWORD handle) {
    Guard guard(fDevices);
    GPrinterInstance* instance = find(fDevices, handle);
    return instance ? instance->owner() : nullptr;
}

GUISession* GDriverServer::session(DWORD handle) {
    Guard guard(fSessions);
    GPrinterInstance* instance = find(fSessions, handle);
    return instance ? instance->sessionOwner() : nullptr;
}

GPrinterInstance* GDriverServer::sessionInstance(DWORD handle) {
    Guard guard(fSessions);
    return find(fSessions, handle);
}

// Buckets are keyed by handle, so a search by instance has to walk them all; `handle` is written
// only on a match.
int GDriverServer::handleOf(Table& table, DWORD& handle, const GPrinterInstance* instance) {
    Guard guard(table);
    for (const std::vector<Entry>& bucket : table.buckets) {
        for (const Entry& entry : bucket) {
            if (entry.instance.get() == instance) {
                handle = entry.handle;
                return 1;
            }
        }
    }
    return 0;
}

int GDriverServer::deviceHandleOf(DWORD& handle, const GPrinterInstance* instance) {
    return handleOf(fDevices, handle, instance);
}

int GDriverServer::sessionHandleOf(DWORD& handle, const GPrinterInstance* instance) {
    return handleOf(fSessions, handle, instance);
}

DWORD GDriverServer::deviceCount() const {
    Guard guard(fDevices);
    return fDevices.count;
}

DWORD GDriverServer::sessionCount() const {
    Guard guard(fSessions);
    return fSessions.count;
}

// ---- closing ----

void GDriverServer::closeDevice(DWORD handle) {
    close(fDevices, handle);
}

GDriverServer::LastCloseHook GDriverServer::setLastCloseHook(LastCloseHook hook) {
    return gLastCloseHook.exchange(hook);
}

void GDriverServer::closeSession(DWORD handle) {
    close(fSessions, handle);
}

// What is let go is deleted after the lock is released: an instance's
// destructor may call back into the server. The last device's close runs
// the hook before the lock is released, so that a device opened meanwhile
// is registered after the hook and keeps what it puts in the font pool.
void GDriverServer::close(Table& table, DWORD handle) {
    std::unique_ptr<GPrinterInstance> doomed;
    bool known = false;
    bool shuttingDown = false;
    {
        Guard guard(table);
        // Copied before the reset below, so the close that ends the shutdown still deletes its
        // instance and reports nothing.
        shuttingDown = fShuttingDown != 0;
        std::unique_ptr<GPrinterInstance> instance = takeOut(table, handle);
        known = instance != nullptr;
        if (instance && !shuttingDown) {
            if (table.isDevices)
                instance->releaseDeviceObjects();
            // With A cached and B closing, B becomes the cached instance and A goes to `doomed`.
            doomed = std::exchange(table.cached, std::move(instance));
        } else {
            doomed = std::move(instance);
        }
        // `takeOut` has already lowered the count, so closing the only device gives 0 here. An
        // unknown handle on an empty table also gives 0 and ends the shutdown, but `known` keeps
        // the hook from running.
        if (table.isDevices && table.count == 0) {
            fShuttingDown = 0;
            if (LastCloseHook hook = gLastCloseHook.load(); known && hook)
                hook();
        }
    }
    if (!known && !shuttingDown)
        reportCriticalError(kCriticalNote, kUnknownHandle, kDriverServerSource, __LINE__, "");
}

int GDriverServer::releaseCached() {
    std::unique_ptr<GPrinterInstance> session, device;
    {
        Guard guard(fSessions);
        session = std::move(fSessions.cached);
    }
    {
        Guard guard(fDevices);
        device = std::move(fDevices.cached);
    }
    return session || device ? 1 : 0;
}

// Sessions go first, then devices, each deleted once its lock is released.
void GDriverServer::releaseAll() {
    std::vector<std::unique_ptr<GPrinterInstance>> doomed;
    {
        Guard guard(fSessions);
        doomed = takeAll(fSessions);
    }
    doomed.clear();
    {
        Guard guard(fDevices);
        for (const std::vector<Entry>& bucket : fDevices.buckets) {
            for (const Entry& entry : bucket)
                entry.instance->releaseDeviceObjects();
        }
        doomed = takeAll(fDevices);
    }
}

void GDriverServer::setShuttingDown() {
    // The flag is set before the caches are emptied. A close that still read 0 holds its table's
    // lock until it has cached its instance, so `releaseCached` waits for it and then deletes that
    // one too.
    fShuttingDown = 1;
    releaseCached();
}

int GDriverServer::askToReleaseMemory(Table& table) {
    Guard guard(table);
    for (const std::vector<Entry>& bucket : table.buckets) {
        for (const Entry& entry : bucket) {
            // Stops at the first instance that frees something; the rest are left for a further
            // request.
            if (entry.instance->releaseMemory() != 0)
                return 1;
        }
    }
    return 0;
}

int GDriverServer::freeMemory() {
    if (releaseCached())
        return 1;
    return askToReleaseMemory(fSessions) || askToReleaseMemory(fDevices) ? 1 : 0;
}
