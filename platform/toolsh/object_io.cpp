/*
 * Writes objects as tagged records and rebuilds them so that a shared object stays shared. Both
 * sides number objects in the order they are first met, a parent before its contents, so the
 * number in a reference is an index into the read table. A depth counter on the stream tells the
 * outermost call, which starts the tables afresh, from the calls nested through saveGuts and
 * restoreGuts, which share them. The size functions follow the same rules, with a per-thread set
 * in place of a stream's table.
 */
#include "platform/toolsh/object_io.h"

#include "platform/toolsh/factory.h"
#include "platform/toolsh/file.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

namespace {

enum Tag : std::uint8_t { kNil = 0, kNewObject = 1, kReference = 2 };

// Nesting deeper than this is taken for corrupt data rather than recursed
// into, so that a hostile stream cannot exhaust the stack.
constexpr int kMaxNesting = 512;

constexpr std::uint32_t kTagSize = 1;
constexpr std::uint32_t kReferenceSize = kTagSize + 4;
constexpr std::uint32_t kNewObjectSize = kTagSize + 2;

}  // namespace

// Numbers run from 0 without gaps. The count goes up only after the object is stored, because
// addToMore works out how full its table is from the number.
std::pair<std::uint32_t, bool> RWObjectWriteTable::number(const RWCollectable* object) {
    if (const std::uint32_t known = find(object); known != kNone)
        return {known, false};
    if (fCount < kInPlace)
        fFirst[fCount] = object;
    else
        addToMore(object, fCount);
    return {fCount++, true};
}

std::uint32_t RWObjectWriteTable::find(const RWCollectable* object) const {
    const std::uint32_t inPlace = std::min(fCount, kInPlace);
    for (std::uint32_t i = 0; i < inPlace; ++i) {
        if (fFirst[i] == object)
            return i;
    }
    // Besides saving a probe, this return keeps slotOf away from a table that may still be empty,
    // where its mask would wrap round.
    if (fCount <= kInPlace)
        return kNone;
    const Slot& slot = fMore[slotOf(object)];
    return slot.object ? slot.number : kNone;
}

// Linear probing: answers the object's slot, or the free one where it belongs. The mask needs a
// power-of-two size, and the loop ends only because addToMore keeps at least half the slots free.
std::size_t RWObjectWriteTable::slotOf(const RWCollectable* object) const {
    const std::size_t mask = fMore.size() - 1;
    const auto bits = reinterpret_cast<std::uintptr_t>(object);
    std::size_t at = static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
    while (fMore[at].object && fMore[at].object != object)
        at = (at + 1) & mask;
    return at;
}

void RWObjectWriteTable::addToMore(const RWCollectable* object, std::uint32_t number) {
    const std::size_t held = number - kInPlace;
    // Grows before the table is more than half full: with 8 slots, the fifth entry (2 * 5 > 8)
    // doubles it to 16. Entries are placed again because their slots depend on the mask.
    if (2 * (held + 1) > fMore.size()) {
        std::vector<Slot> had = std::exchange(fMore, std::vector<Slot>(std::max(kFirstSlots, 2 * fMore.size())));
        for (const Slot& slot : had) {
            if (slot.object)
                fMore[slotOf(slot.object)] = slot;
        }
    }
    fMore[slotOf(object)] = {object, number};
}

void RWObjectWriteTable::clear() {
    // Slots are wiped only if the last store spilled into them; their storage is kept for the next
    // one.
    if (fCount > kInPlace)
        std::fill(fMore.begin(), fMore.end(), Slot{});
    fCount = 0;
}

// Starts the identity table afresh for the outermost call on a stream only.
class RWObjectWriter {
public:
    explicit RWObjectWriter(RWvostream& out) : fOut(out) {
        // The table is not cleared when a store ends, so its pointers may be stale by now and must
        // go before any look-up.
        if (fOut.fStoreDepth++ == 0)
            fOut.fWriteTable.clear();
    }
    ~RWObjectWriter() { --fOut.fStoreDepth; }
    RWObjectWriteTable& table() { return fOut.fWriteTable; }

private:
    RWvostream& fOut;
};

// Runs the restore's start and end by scope, so a restore that fails still disposes of the objects
// handed over to it.
class RWObjectReader {
public:
    explicit RWObjectReader(RWvistream& in) : fIn(in) {
        if (fIn.fRestoreDepth++ == 0)
            startRestore();
    }
    ~RWObjectReader() {
        if (--fIn.fRestoreDepth == 0)
            endRestore();
    }
    // The depth counts this reader too: 512 nested reads pass, the next is refused.
    bool tooDeep() const { return fIn.fRestoreDepth > kMaxNesting; }
    RWObjectReadTable& table() { return fIn.fReadTable; }

private:
    // Room for a typical object's parts at once, rather than a few growths
    // on every restore.
    void startRestore() {
        fIn.fReadTable.fEntries.clear();
        fIn.fReadTable.fEntries.reserve(kTypicalObjects);
    }
    void endRestore() {
        auto& discarded = fIn.fReadTable.fDiscarded;
        // The depth is already 0 here, so a discard made from within dispose is carried out at
        // once and does not grow the list being walked.
        for (auto [object, dispose] : discarded)
            dispose(object);
        discarded.clear();
        fIn.fReadTable.fEntries.clear();
    }

    static constexpr std::size_t kTypicalObjects = 16;
    RWvistream& fIn;
};

void rwWriteObject(RWvostream& out, const RWCollectable* object) {
    RWObjectWriter writer(out);
    if (!object) {
        out << std::uint8_t{kNil};
        return;
    }
    // One look-up both finds an object met before and numbers a new one.
    const auto [number, isNew] = writer.table().number(object);
    if (!isNew) {
        out << std::uint8_t{kReference} << number;
        return;
    }
    out << std::uint8_t{kNewObject} << object->storedClassId();
    object->saveGuts(out);
}

void rwWriteReference(RWvostream& out, const RWCollectable* object) {
    RWObjectWriter writer(out);
    // Only looks the object up and never numbers it, so later numbers are not disturbed. As an
    // outermost call it finds an empty table and writes nil.
    const std::uint32_t number = object ? writer.table().find(object) : RWObjectWriteTable::kNone;
    if (number == RWObjectWriteTable::kNone)
        out << std::uint8_t{kNil};
    else
        out << std::uint8_t{kReference} << number;
}

void rwWriteObject(RWFile& file, const RWCollectable* object) {
    RWbostream out(file);
    rwWriteObject(out, object);
}

namespace {

RWCollectable* readReference(RWvistream& in, RWObjectReadTable& table, RWAcceptFunction accept) {
    std::uint32_t index = 0;
    in >> index;
    // An entry not yet complete is an ancestor still being restored, or one that failed; neither
    // may be handed out as a finished object.
    if (in.bad() || index >= table.fEntries.size() || !table.fEntries[index].complete) {
        in.setBad();
        return nullptr;
    }
    RWCollectable* object = table.fEntries[index].object;
    // Checked again, as this caller may want another kind than the one that first read the object.
    if (accept && !accept(object)) {
        in.setBad();
        return nullptr;
    }
    return object;
}

RWCollectable* readNewObject(RWvistream& in, RWObjectReadTable& table, RWAcceptFunction accept) {
    RWClassID id = 0;
    in >> id;
    if (in.bad())
        return nullptr;
    std::unique_ptr<RWCollectable> object(RWFactory::getFactory().create(id));
    if (!object || (accept && !accept(object.get()))) {
        in.setBad();
        return nullptr;
    }
    // An index, not a reference: reads nested in restoreGuts may grow the table and move its
    // entries.
    const std::size_t slot = table.fEntries.size();
    // Entered before its contents are read, to match the writer's numbering and let children's
    // back-pointers find it.
    table.fEntries.push_back({object.get(), false});
    object->restoreGuts(in);
    if (in.bad()) {
        // The object is deleted on return, so the entry must not keep its address.
        table.fEntries[slot].object = nullptr;
        return nullptr;
    }
    table.fEntries[slot].complete = true;
    return object.release();
}

}  // namespace

RWCollectable* rwReadObject(RWvistream& in, RWAcceptFunction accept) {
    RWObjectReader reader(in);
    // Marking the stream bad makes the check after the tag return before anything recurses.
    if (reader.tooDeep())
        in.setBad();
    std::uint8_t tag = kNil;
    in >> tag;
    if (in.bad())
        return nullptr;
    switch (tag) {
    case kNil:
        return nullptr;
    case kReference:
        return readReference(in, reader.table(), accept);
    case kNewObject:
        return readNewObject(in, reader.table(), accept);
    default:
        in.setBad();
        return nullptr;
    }
}

void rwDiscardObject(RWvistream& in, RWCollectable* object, void (*dispose)(RWCollectable*)) {
    if (in.fRestoreDepth != 0)
        in.fReadTable.fDiscarded.emplace_back(object, dispose);
    else
        dispose(object);  // no restore in progress: nothing can refer to it
}

RWCollectable* rwReadReference(RWvistream& in) {
    RWObjectReader reader(in);
    std::uint8_t tag = kNil;
    std::uint32_t index = 0;
    in >> tag;
    if (in.good() && tag == kReference)
        in >> index;
    if (in.bad() || tag == kNil)
        return nullptr;
    auto& entries = reader.table().fEntries;
    // A new-object tag is refused, since a back-pointer cannot own. Unlike readReference, this
    // asks only for a live object, not a complete one.
    if (tag != kReference || index >= entries.size() || !entries[index].object) {
        in.setBad();
        return nullptr;
    }
    return entries[index].object;
}

RWCollectable* rwReadObject(RWFile& file, RWAcceptFunction accept) {
    RWbistream in(file);
    return rwReadObject(in, accept);
}

namespace {
thread_local int tSizeDepth = 0;
// Points at the outermost rwStoreSize call's own set, and is null when no computation runs on this
// thread.
thread_local std::unordered_set<const RWCollectable*>* tSized = nullptr;
}  // namespace

std::uint32_t rwReferenceStoreSize(const RWCollectable* object) {
    return object && tSized && tSized->count(object) ? kReferenceSize : kTagSize;
}

std::uint32_t rwStoreSize(const RWCollectable* object) {
    if (!object)
        return kTagSize;
    std::unordered_set<const RWCollectable*> seen;
    if (tSizeDepth == 0)
        tSized = &seen;
    ++tSizeDepth;
    // With one child held twice, the first meeting counts 3 bytes plus its contents and the second
    // 5, the tag and a four-byte number.
    std::uint32_t size = kReferenceSize;
    if (tSized->insert(object).second)
        size = kNewObjectSize + object->binaryStoreSize();
    if (--tSizeDepth == 0)
        tSized = nullptr;
    return size;
}
