/*
 * Keeps a list of devices for each font id, with one flag per code index in each device's record,
 * and finds a record by walking the list. Operations that come in two forms do their work in the
 * one taking a Held; the other takes the lock and passes it on. One mutex guards the monitor's
 * pointer, while the monitor's own lock guards the map.
 */
#include "winnt/device/font_monitor.h"

#include "framework/core/critical_error.h"
#include "framework/services/os_factory.h"
#include "pipeline/render_device.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kFontMonitorSource = ".\\winnt\\ntfntmtr.cpp";

// Covers making and deleting the monitor, not the use of the reference `instance` answers, so
// `release` must come after the last use.
std::mutex gMonitorGuard;
GFontMonitor* gMonitor = nullptr;  // owned; made on first use, deleted by release

}  // namespace

GFontMonitor& GFontMonitor::instance() {
    std::lock_guard guard(gMonitorGuard);
    if (!gMonitor)
        gMonitor = new GFontMonitor;
    return *gMonitor;
}

void GFontMonitor::release() {
    std::lock_guard guard(gMonitorGuard);
    delete gMonitor;
    gMonitor = nullptr;
}

GFontMonitor::GFontMonitor() {
    if (GOSFactory* factory = GOSFactory::instance())
        factory->ensureLock(fLock);
}

GFontMonitor::Held::Held(GFontMonitor& monitor, int lockLine, int unlockLine)
    : fMonitor(monitor), fUnlockLine(unlockLine), fLocked(false) {
    GLock* lock = fMonitor.fLock.get();
    // With no lock to take, fLocked stays false and the destructor unlocks nothing.
    if (!lock)
        return;
    // Zero means the lock was taken. After any other answer the failure is reported, and the
    // destructor must not unlock what was never locked.
    fLocked = lock->lock() == 0;
    if (!fLocked)
        reportCriticalError(kCriticalShutDown, 301, kFontMonitorSource, lockLine, "");
}

GFontMonitor::Held::~Held() {
    if (fLocked && fMonitor.fLock.get()->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, kFontMonitorSource, fUnlockLine, "");
}

// The answer points into the vector, so it holds only until a record is added or erased. Callers
// that own a changeable list cast the const away to set flags.
const GFontMonitor::OwnerRecord* GFontMonitor::recordOf(const Owners& owners, const GRenderDevice* owner) {
    const auto found = std::find_if(owners.begin(), owners.end(),
                                    [owner](const OwnerRecord& record) { return record.owner == owner; });
    return found == owners.end() ? nullptr : &*found;
}

void GFontMonitor::ensureFont(GResourceKey fontId) {
    Held held(*this, 592, 601);
    // A font already known keeps its list.
    fFonts.try_emplace(fontId);
}

void GFontMonitor::mark(GResourceKey fontId, int codeIndex, GRenderDevice* owner) {
    Held held(*this, 841, 870);
    mark(held, fontId, codeIndex, owner);
}

void GFontMonitor::mark(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner) {
    // Tested before the map is touched, since the lookup below adds a missing font: a refused
    // index such as 20 leaves no empty list behind.
    if (!isCodeIndex(codeIndex))
        return;
    Owners& owners = fFonts[fontId];
    auto* record = const_cast<OwnerRecord*>(recordOf(owners, owner));
    if (!record)
        record = &owners.emplace_back(OwnerRecord{owner});
    record->flags[static_cast<size_t>(codeIndex)] = 1;
}

int GFontMonitor::unmark(GResourceKey fontId, int codeIndex, GRenderDevice* owner) {
    Held held(*this, 901, 916);
    return unmark(held, fontId, codeIndex, owner);
}

// Looks the font up without adding it. The answer tells whether a record exists, not whether a
// flag changed: it is 1 even for a refused index or a flag already clear. The record stays after
// its last flag is cleared, so collectFonts still lists the font.
int GFontMonitor::unmark(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner) {
    const auto font = fFonts.find(fontId);
    auto* record = font == fFonts.end() ? nullptr : const_cast<OwnerRecord*>(recordOf(font->second, owner));
    if (!record)
        return 0;
    if (isCodeIndex(codeIndex))
        record->flags[static_cast<size_t>(codeIndex)] = 0;
    return 1;
}

int GFontMonitor::isMarked(GResourceKey fontId, int codeIndex, GRenderDevice* owner) {
    Held held(*this, 722, 733);
    return isMarked(held, fontId, codeIndex, owner);
}

int GFontMonitor::isMarked(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner) const {
    const auto font = fFonts.find(fontId);
    const OwnerRecord* record = font == fFonts.end() ? nullptr : recordOf(font->second, owner);
    return record && isCodeIndex(codeIndex) && record->flags[static_cast<size_t>(codeIndex)] == 1 ? 1 : 0;
}

// The devices are called with the lock held: a device's font map changes
// only under it, so no device reads a font while it goes.
int GFontMonitor::forgetFont(GResourceKey fontId) {
    Held held(*this, 632, 656);
    const auto font = fFonts.find(fontId);
    if (font == fFonts.end())
        return 0;
    // The list is taken out and the font erased before any device is called, so a change to the
    // map during the callbacks cannot disturb this loop.
    Owners owners = std::move(font->second);
    fFonts.erase(font);
    for (OwnerRecord& record : owners) {
        for (int codeIndex = 0; codeIndex < kCodeIndexes; ++codeIndex) {
            // One call for each set flag: a device marked for 3 and 16 is called twice, and one
            // whose flags are all clear is not called.
            if (record.flags[static_cast<size_t>(codeIndex)] != 1)
                continue;
            record.owner->fontRealizationGone(fontId, codeIndex);
            record.flags[static_cast<size_t>(codeIndex)] = 0;
        }
    }
    return 1;
}

void GFontMonitor::forgetOwner(GRenderDevice* owner) {
    Held held(*this, 687, 691);
    forgetOwner(held, owner);
}

// The fonts themselves stay, even with no owner left: fontCount still counts them, and forgetFont
// answers 1 for them while calling nobody.
void GFontMonitor::forgetOwner(const Held&, GRenderDevice* owner) {
    for (auto& [fontId, owners] : fFonts)
        std::erase_if(owners, [owner](const OwnerRecord& record) { return record.owner == owner; });
}

void GFontMonitor::collectFonts(GRenderDevice* owner, std::vector<GResourceKey>& out) {
    Held held(*this, 761, 770);
    for (const auto& [fontId, owners] : fFonts) {
        if (recordOf(owners, owner))
            out.push_back(fontId);
    }
}

void GFontMonitor::collectDifference(GRenderDevice* a, GRenderDevice* b,
                                     std::vector<std::pair<GResourceKey, int>>& out) {
    Held held(*this, 806, 810);
    collectDifference(held, a, b, out);
}

// Works one way only: with 3 and 16 set for `a` and 16 and 17 for `b`, just 3 is appended. A
// missing record of `b` counts as all flags clear.
void GFontMonitor::collectDifference(const Held&, GRenderDevice* a, GRenderDevice* b,
                                     std::vector<std::pair<GResourceKey, int>>& out) const {
    for (const auto& [fontId, owners] : fFonts) {
        const OwnerRecord* mine = recordOf(owners, a);
        if (!mine)
            continue;
        const OwnerRecord* theirs = recordOf(owners, b);
        for (int codeIndex = 0; codeIndex < kCodeIndexes; ++codeIndex) {
            const size_t i = static_cast<size_t>(codeIndex);
            if (mine->flags[i] == 1 && !(theirs && theirs->flags[i] == 1))
                out.emplace_back(fontId, codeIndex);
        }
    }
}

// No device is told, unlike in forgetFont.
void GFontMonitor::clear() {
    Held held(*this, 1068, 1079);
    fFonts.clear();
}

size_t GFontMonitor::fontCount() {
    Held held(*this, 722, 733);
    return fFonts.size();
}
