#include "fonts/download_table.h"

#include "fonts/font_imp.h"
#include "fonts/tt_font_pool.h"
#include "framework/core/critical_error.h"
#include "framework/core/lock.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/file_system.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Drawn from without the lock as well (before the driver is enabled, and in
// the user-interface modules, which never make the lock), hence atomic.
std::atomic<DWORD> gNextFontId{0};

GLockHolder& counterLock() {
    static GLockHolder holder;
    return holder;
}

bool acceptsFontBody(const RWCollectable* object) {
    return dynamic_cast<const GFontImp*>(object) != nullptr;
}

GFontImp* body(MPersistent* object) {
    return static_cast<GFontImp*>(object);
}

int clash(GFontImp* restored, GFontImp* present) {
    if (present->generation() >= restored->generation())
        return 0;
    if (present->useCount() > 1) {
        present->adoptResources(restored);
        present->setGeneration(restored->generation());
        return 0;
    }
    present->lowerUseCount();
    restored->setUseCount(1);
    return 1;
}

// Without a pool (a library that never enabled the driver) the pool's part
// is an empty collection, so the file keeps its layout.
int savePoolPart(RWvostream& out, DWORD deviceId) {
    if (GTTFontPool* pool = GTTFontPool::instance())
        return pool->saveTo(out, deviceId);
    out << DWORD{0};
    return out.good() ? 1 : 0;
}

int restorePoolPart(RWvistream& in, DWORD deviceId) {
    if (GTTFontPool* pool = GTTFontPool::instance())
        return pool->restoreFrom(in, deviceId);
    DWORD count = 0;
    in >> count;
    if (count != 0)
        in.setBad();
    return in.good() ? 1 : 0;
}

}  // namespace

int downloadTableSaveFilter(MPersistent* value, int event, void*) {
    GFontImp* font = body(value);
    if (event == GKeyedCollection::kWritten) {
        font->clearStoredMark();
        return 0;
    }
    return font->storedMark() == 1 ? 1 : 0;
}

bool loadDownloadTableFromFile(GDownloadTable& table, const std::u16string& path) {
    std::string narrow;
    toNarrowString(path, narrow);
    return table.loadFromFile(narrow) != 0;
}

int downloadTablePolicy(MPersistent* first, MPersistent* second, int event) {
    switch (event) {
    case GKeyedCollection::kMayPurge:
        if (body(second)->useCount() != 1)
            return 0;
        body(second)->setUseCount(0);
        return 1;
    case 2:
        return 1;
    case GKeyedCollection::kRestoredNew:
        body(first)->setUseCount(1);
        return 1;
    case GKeyedCollection::kRestoredClash:
        return clash(body(first), body(second));
    case GKeyedCollection::kEquality:
        return second->equalContents(first) ? 1 : 0;
    default:
        return 0;
    }
}

GDownloadTable::GDownloadTable(GRenderDevice* owner)
    : fCollection(downloadTablePolicy, acceptsFontBody), fOwner(owner) {}

GDownloadTable::~GDownloadTable() {
    releaseAll();
}

DWORD GDownloadTable::ownerDeviceId() {
    if (fOwner)
        fKnownDeviceId = static_cast<DWORD>(fOwner->deviceId());
    return fKnownDeviceId;
}

// The device is asked for its id only while it spools: the release runs
// while the driver server closes the device (holding the server, which the
// id comes from) or while the device is half gone. Only a device that loaded
// a file holds claims in the pool, and it asked for its id then.
void GDownloadTable::releaseAll() {
    dropEntries();
    GTTFontPool* pool = GTTFontPool::instance();
    if (pool && fKnownDeviceId != 0)
        pool->releaseDevice(fKnownDeviceId);
    for (const std::string& path : fWrittenFiles)
        RWCurrentFileSystem().remove(path.c_str());
    fWrittenFiles.clear();
    fFileLocks.clear();
    fRememberedPath.clear();
}

void GDownloadTable::holdLock(const std::shared_ptr<RWFileLock>& lock) {
    if (lock && std::find(fFileLocks.begin(), fFileLocks.end(), lock) == fFileLocks.end())
        fFileLocks.push_back(lock);
}

void GDownloadTable::dropUnshared() {
    fCollection.purge();
    if (GTTFontPool* pool = GTTFontPool::instance())
        pool->releaseDevice(ownerDeviceId());
    fRememberedPath.clear();
}

std::vector<GFontImp*> GDownloadTable::markedBodies() const {
    std::vector<GFontImp*> marked;
    for (LONG id : fCollection.collectIds()) {
        GFontImp* font = body(fCollection.find(id));
        if (font->storedMark() == 1)
            marked.push_back(font);
    }
    return marked;
}

// Marking a body again marks its TrueType reader pending as well, so the
// next save writes both.
void GDownloadTable::remark(const std::vector<GFontImp*>& bodies) {
    for (GFontImp* font : bodies)
        font->markStored(ownerDeviceId());
}

int GDownloadTable::saveEntries(RWvostream& out) {
    if (!savePoolPart(out, ownerDeviceId()))
        return 0;
    return fCollection.save(out, downloadTableSaveFilter, nullptr);
}

int GDownloadTable::saveEntries(RWFile& file) {
    RWbostream out(file);
    const int result = saveEntries(out) && file.Flush() ? 1 : 0;
    if (result)
        dropUnshared();
    return result;
}

int GDownloadTable::restoreEntries(RWvistream& in) {
    dropUnshared();
    if (!restorePoolPart(in, ownerDeviceId()))
        return 0;
    return fCollection.restore(in);
}

int GDownloadTable::restoreEntries(RWFile& file) {
    RWbistream in(file);
    return restoreEntries(in);
}

// The file is written where it lies (a page claimed it in a shared
// directory), never through a second name; a failed save removes it.
int GDownloadTable::saveToFile(const std::string& path) {
    const std::vector<GFontImp*> marked = markedBodies();
    bool written = false;
    {
        RWFile file(path.c_str(), RWOwnOpen::kAfresh);
        if (!file.isValid())
            return 0;
        fWrittenFiles.push_back(path);
        RWbostream out(file);
        written = saveEntries(out) && file.Flush();
    }
    if (written) {
        dropUnshared();
        return 1;
    }
    RWCurrentFileSystem().remove(path.c_str());
    remark(marked);
    return 0;
}

int GDownloadTable::loadFromFile(const std::string& path) {
    if (!fRememberedPath.empty() && fRememberedPath == path)
        return 1;
    RWFile file(path.c_str(), RWOwnOpen::kExisting);
    if (!file.isValid())
        return 0;
    const int result = restoreEntries(file);
    fRememberedPath = result ? path : std::string();
    return result;
}

void GDownloadTable::dropEntries() {
    for (LONG id : fCollection.collectIds())
        release(static_cast<DWORD>(id));
}

int GDownloadTable::add(GFontImp* font) {
    if (font && fCollection.insert(static_cast<LONG>(font->fontId()), font))
        font->raiseUseCount();
    return 1;
}

GFontImp* GDownloadTable::find(DWORD fontId, DWORD minimumGeneration) {
    auto* font = body(fCollection.find(static_cast<LONG>(fontId)));
    if (!font || font->generation() < minimumGeneration)
        return nullptr;
    font->raiseUseCount();
    return font;
}

int GDownloadTable::release(DWORD fontId) {
    auto* font = body(fCollection.remove(static_cast<LONG>(fontId)));
    if (!font)
        return 0;
    if (font->lowerUseCount() <= 0)
        delete font;
    return 1;
}

bool GDownloadTable::contains(DWORD fontId) const {
    return fCollection.contains(static_cast<LONG>(fontId));
}

DWORD GDownloadTable::nextFontId() {
    GLock* lock = counterLock().get();
    const bool locked = lock && lock->lock() == 0;
    if (lock && !locked)
        reportCriticalError(kCriticalShutDown, 301, "ftdtabse", 862, "");
    const DWORD id = gNextFontId.fetch_add(1, std::memory_order_relaxed);
    if (locked && lock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "ftdtabse", 866, "");
    return id;
}

void GDownloadTable::createLock() {
    if (GOSFactory* factory = GOSFactory::instance())
        factory->ensureLock(counterLock());
}

void GDownloadTable::destroyLock() {
    counterLock().reset();
}
