#include "framework/device/paper_handling_device.h"

#include "framework/core/embedded_object.h"
#include "framework/core/iterator.h"
#include "framework/core/stored_version.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

constexpr DWORD kPaperHandlingDeviceVersion = 2;
constexpr DWORD kVersionWithoutAutoConfig = 1;
constexpr LONG kByModelName = 1;

GAttributeComposite* asPart(MPersistent* object) {
    return static_cast<GAttributeComposite*>(object);
}

}  // namespace

GPaperHandlingDevice::GPaperHandlingDevice(const RWCString& name, LONG deviceType, LONG isOptional, LONG isActive,
                                           LONG autoConfigMode, LONG autoConfigSelectsPart, const DWORD& objectId)
    : GAttribute(objectId),
      fFields{name, deviceType, isOptional, isOptional == 0 ? 1 : isActive, 0, autoConfigMode, autoConfigSelectsPart} {}

GPaperHandlingDevice::GPaperHandlingDevice(WORD displayResourceId, const RWCString& name, LONG deviceType,
                                           LONG isOptional, LONG isActive, LONG autoConfigMode,
                                           LONG autoConfigSelectsPart, const RWCString& displayText,
                                           const RWCString& displayModule, const DWORD& objectId)
    : GPaperHandlingDevice(name, deviceType, isOptional, isActive, autoConfigMode, autoConfigSelectsPart, objectId) {
    fDisplayName = GDisplayString(displayResourceId, displayText, displayModule);
}

void GPaperHandlingDevice::setOptional(LONG isOptional) {
    fFields.isOptional = isOptional;
    if (isOptional == 0)
        fFields.isActive = 1;
}

BOOL GPaperHandlingDevice::setActive(LONG isActive) {
    if (fFields.isOptional != 1)
        return FALSE;
    fFields.isActive = isActive;
    return TRUE;
}

LONG GPaperHandlingDevice::setAutoConfigMode(LONG mode) {
    return std::exchange(fFields.autoConfigMode, mode);
}

LONG GPaperHandlingDevice::setAutoConfigSelectsPart(LONG selectsPart) {
    return std::exchange(fFields.autoConfigSelectsPart, selectsPart);
}

std::vector<GPaperHandlingDevice::Entry>& GPaperHandlingDevice::bucketOf(Parts& parts, SHORT key) {
    return parts[static_cast<WORD>(key) % kBuckets];
}

// The new part is held before the old entry goes: they may be one object,
// which the old entry's release would otherwise free.
void GPaperHandlingDevice::putPart(Parts& parts, SHORT key, MPersistent* part) {
    GCountedRef held(part);
    std::vector<Entry>& bucket = bucketOf(parts, key);
    std::erase_if(bucket, [key](const Entry& entry) { return entry.key == key; });
    bucket.push_back({key, std::move(held)});
}

void GPaperHandlingDevice::walk(const std::function<void(const Entry&)>& visit) const {
    for (const std::vector<Entry>& bucket : fParts) {
        for (const Entry& entry : bucket)
            visit(entry);
    }
}

void GPaperHandlingDevice::addPart(SHORT key, GAttributeComposite* part) {
    putPart(fParts, key, part);
    if (fFields.currentPartId == 0)
        fFields.currentPartId = key;
}

GAttributeComposite* GPaperHandlingDevice::removePart(SHORT key) {
    std::vector<Entry>& bucket = bucketOf(fParts, key);
    auto found = std::ranges::find(bucket, key, &Entry::key);
    if (found == bucket.end())
        return nullptr;
    GCountedRef removed = std::move(found->part);
    bucket.erase(found);
    if (key == fFields.currentPartId) {
        std::vector<SHORT> keys;
        collectPartIds(keys);
        fFields.currentPartId = keys.empty() ? 0 : keys.front();
    }
    return asPart(removed.handOver());
}

GAttributeComposite* GPaperHandlingDevice::part(SHORT key) const {
    const std::vector<Entry>& bucket = fParts[static_cast<WORD>(key) % kBuckets];
    auto found = std::ranges::find(bucket, key, &Entry::key);
    return found == bucket.end() ? nullptr : asPart(found->part.get());
}

DWORD GPaperHandlingDevice::partCount() const {
    DWORD count = 0;
    walk([&](const Entry&) { ++count; });
    return count;
}

void GPaperHandlingDevice::collectPartIds(std::vector<SHORT>& keys) const {
    keys.clear();
    walk([&](const Entry& entry) { keys.push_back(entry.key); });
}

BOOL GPaperHandlingDevice::setCurrentPart(SHORT key) {
    if (!hasPart(key))
        return FALSE;
    fFields.currentPartId = key;
    return TRUE;
}

DWORD GPaperHandlingDevice::smallestPartSize() const {
    DWORD smallest = 0;
    walk([&](const Entry& entry) {
        const DWORD size = entry.part->entries();
        if (size != 0 && (smallest == 0 || size < smallest))
            smallest = size;
    });
    return smallest;
}

DWORD GPaperHandlingDevice::largestPartSize() const {
    DWORD largest = 0;
    walk([&](const Entry& entry) { largest = std::max(largest, entry.part->entries()); });
    return largest;
}

DWORD GPaperHandlingDevice::currentPartSize() const {
    const GAttributeComposite* current = part(fFields.currentPartId);
    return current ? current->entries() : 0;
}

std::unique_ptr<MPersistentIterator> GPaperHandlingDevice::createIterator() const {
    if (const GAttributeComposite* current = part(fFields.currentPartId))
        return current->createIterator();
    return std::make_unique<MPersistentEmptyIterator>();
}

std::uint32_t GPaperHandlingDevice::binaryStoreSize() const {
    std::uint32_t size = GAttribute::binaryStoreSize() + 4 + fFields.name.binaryStoreSize() + 3 * 4 + 2 + 4;
    walk([&](const Entry& entry) { size += 2 + rwStoreSize(entry.part.get()); });
    return size + 2 * 4 + rwStoreSize(&fDisplayName);
}

void GPaperHandlingDevice::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kPaperHandlingDeviceVersion << fFields.name << fFields.deviceType << fFields.isOptional << fFields.isActive;
    out << fFields.currentPartId << partCount();
    walk([&](const Entry& entry) {
        out << entry.key;
        rwWriteObject(out, entry.part.get());
    });
    out << fFields.autoConfigMode << fFields.autoConfigSelectsPart;
    rwWriteObject(out, &fDisplayName);
}

void GPaperHandlingDevice::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kVersionWithoutAutoConfig, kPaperHandlingDeviceVersion, version))
        return;
    Fields stored;
    Parts parts;
    in >> stored.name >> stored.deviceType >> stored.isOptional >> stored.isActive >> stored.currentPartId;
    restoreParts(in, parts);
    GDisplayString displayName = fDisplayName;
    if (version == kPaperHandlingDeviceVersion) {
        in >> stored.autoConfigMode >> stored.autoConfigSelectsPart;
        if (in.good())
            restoreEmbedded(in, displayName);
    }
    if (in.bad())
        return;
    fFields = stored;
    fParts = std::move(parts);
    fDisplayName = displayName;
    if (version == kVersionWithoutAutoConfig) {
        fFields.autoConfigMode = kByModelName;
        fFields.autoConfigSelectsPart = partCount() >= 2 ? 1 : 0;
    }
}

// Each part is stored after its key; a count larger than the bytes left, a
// nil part or a repeated key is corrupt data. A repeat would let go of the
// earlier part while the reader may still hand it out for a reference.
void GPaperHandlingDevice::restoreParts(RWvistream& in, Parts& parts) {
    DWORD count = 0;
    in >> count;
    if (in.good() && count > in.bytesLeft())
        in.setBad();
    for (DWORD i = 0; i < count && in.good(); ++i) {
        SHORT key = 0;
        in >> key;
        if (in.good() && std::ranges::find(bucketOf(parts, key), key, &Entry::key) != bucketOf(parts, key).end())
            in.setBad();
        GCountedRef part(in.good() ? rwReadObjectAs<GAttributeComposite>(in) : nullptr);
        if (in.good() && !part)
            in.setBad();
        if (in.good())
            putPart(parts, key, part.get());
    }
}

bool GPaperHandlingDevice::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& device = static_cast<const GPaperHandlingDevice&>(*other);
    return fFields == device.fFields && fDisplayName.equalContents(&device.fDisplayName) &&
           partCount() == device.partCount();
}
