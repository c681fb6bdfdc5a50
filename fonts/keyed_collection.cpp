#include "fonts/keyed_collection.h"

#include "platform/toolsh/file.h"
#include "platform/toolsh/vstream.h"

namespace {

bool anyPersistent(const RWCollectable* object) {
    return dynamic_cast<const MPersistent*>(object) != nullptr;
}

// An entry takes its id and at least one byte of object.
constexpr std::uint64_t kSmallestEntry = 5;

}  // namespace

GKeyedCollection::GKeyedCollection(Policy policy, RWAcceptFunction accept)
    : fPolicy(policy), fAccept(accept ? accept : anyPersistent) {}

int GKeyedCollection::insert(LONG id, MPersistent* object) {
    if (!object)
        return 0;
    return fEntries.emplace(id, object).second ? 1 : 0;
}

MPersistent* GKeyedCollection::remove(LONG id) {
    const auto entry = fEntries.find(id);
    if (entry == fEntries.end())
        return nullptr;
    MPersistent* object = entry->second;
    fEntries.erase(entry);
    return object;
}

MPersistent* GKeyedCollection::find(LONG id) const {
    const auto entry = fEntries.find(id);
    return entry == fEntries.end() ? nullptr : entry->second;
}

bool GKeyedCollection::holds(const MPersistent* object) const {
    for (const auto& [id, value] : fEntries) {
        if (value == object)
            return true;
    }
    return false;
}

std::vector<LONG> GKeyedCollection::collectIds() const {
    std::vector<LONG> ids;
    ids.reserve(fEntries.size());
    for (const auto& [id, object] : fEntries)
        ids.push_back(id);
    return ids;
}

void GKeyedCollection::purge() {
    if (!fPolicy)
        return;
    std::vector<LONG> dropped;
    for (const auto& [id, object] : fEntries) {
        if (fPolicy(nullptr, object, kMayPurge) == 1)
            dropped.push_back(id);
    }
    for (LONG id : dropped)
        delete remove(id);
}

int GKeyedCollection::save(RWvostream& out, SaveFilter filter, void* caller) const {
    auto passes = [&](MPersistent* value, int event) { return !filter || filter(value, event, caller) == 1; };
    DWORD count = 0;
    for (const auto& [id, object] : fEntries)
        count += passes(object, kCounting) ? 1 : 0;
    out << count;
    for (const auto& [id, object] : fEntries) {
        if (out.bad())
            break;
        if (!passes(object, kWriting))
            continue;
        out << id;
        rwWriteObject(out, object);
        // The writing step may hold something until this step (a lock),
        // so it follows every value taken, written whole or not.
        if (filter)
            filter(object, kWritten, caller);
    }
    return out.good() ? 1 : 0;
}

int GKeyedCollection::save(RWFile& file, SaveFilter filter, void* caller) const {
    RWbostream out(file);
    return save(out, filter, caller);
}

int GKeyedCollection::restore(RWvistream& in) {
    DWORD count = 0;
    in >> count;
    if (in.good() && count > in.bytesLeft() / kSmallestEntry)
        in.setBad();
    for (DWORD i = 0; i < count && in.good(); ++i) {
        LONG id = 0;
        in >> id;
        RWCollectable* read = in.good() ? rwReadObject(in, fAccept) : nullptr;
        auto* object = dynamic_cast<MPersistent*>(read);
        // A stored entry always has an object of its own: a nil mark, or a
        // reference (within a larger restore) to an object held already,
        // would give one object two owners.
        if (in.good() && (!object || holds(object)))
            in.setBad();
        if (in.good())
            merge(in, id, object);
    }
    return in.good() ? 1 : 0;
}

int GKeyedCollection::restore(RWFile& file) {
    RWbistream in(file);
    return restore(in);
}

void GKeyedCollection::merge(RWvistream& in, LONG id, MPersistent* restored) {
    MPersistent* present = find(id);
    if (!present) {
        fEntries.emplace(id, restored);
        if (fPolicy)
            fPolicy(restored, nullptr, kRestoredNew);
        return;
    }
    if (!fPolicy || fPolicy(restored, present, kRestoredClash) == 1) {
        fEntries[id] = restored;
        delete present;
    } else {
        discardRestored(in, restored);
    }
}
