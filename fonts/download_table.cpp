#include "fonts/download_table.h"

#include "fonts/font_imp.h"
#include "framework/core/critical_error.h"
#include "framework/core/lock.h"
#include "framework/services/os_factory.h"

#include <atomic>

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

}  // namespace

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
    dropEntries();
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
