#include "platform/toolsh/object_io.h"

#include "platform/toolsh/factory.h"
#include "platform/toolsh/file.h"

#include <memory>
#include <unordered_set>

namespace {

enum Tag : std::uint8_t { kNil = 0, kNewObject = 1, kReference = 2 };

// Nesting deeper than this is taken for corrupt data rather than recursed
// into, so that a hostile stream cannot exhaust the stack.
constexpr int kMaxNesting = 512;

constexpr std::uint32_t kTagSize = 1;
constexpr std::uint32_t kReferenceSize = kTagSize + 4;
constexpr std::uint32_t kNewObjectSize = kTagSize + 2;

}  // namespace

// Keeps the identity table alive for the outermost call on a stream only.
class RWObjectWriter {
public:
    explicit RWObjectWriter(RWvostream& out) : fOut(out) {
        if (fOut.fStoreDepth++ == 0)
            fOut.fWriteTable = std::make_unique<RWObjectWriteTable>();
    }
    ~RWObjectWriter() {
        if (--fOut.fStoreDepth == 0)
            fOut.fWriteTable.reset();
    }
    RWObjectWriteTable& table() { return *fOut.fWriteTable; }

private:
    RWvostream& fOut;
};

class RWObjectReader {
public:
    explicit RWObjectReader(RWvistream& in) : fIn(in) {
        if (fIn.fRestoreDepth++ == 0)
            fIn.fReadTable = std::make_unique<RWObjectReadTable>();
    }
    ~RWObjectReader() {
        if (--fIn.fRestoreDepth != 0)
            return;
        for (auto [object, dispose] : fIn.fReadTable->fDiscarded)
            dispose(object);
        fIn.fReadTable.reset();
    }
    bool tooDeep() const { return fIn.fRestoreDepth > kMaxNesting; }
    RWObjectReadTable& table() { return *fIn.fReadTable; }

private:
    RWvistream& fIn;
};

void rwWriteObject(RWvostream& out, const RWCollectable* object) {
    RWObjectWriter writer(out);
    if (!object) {
        out << std::uint8_t{kNil};
        return;
    }
    // One look-up both finds an object met before and numbers a new one.
    auto& index = writer.table().fIndex;
    const auto [entry, isNew] = index.try_emplace(object, static_cast<std::uint32_t>(index.size()));
    if (!isNew) {
        out << std::uint8_t{kReference} << entry->second;
        return;
    }
    out << std::uint8_t{kNewObject} << object->storedClassId();
    object->saveGuts(out);
}

void rwWriteReference(RWvostream& out, const RWCollectable* object) {
    RWObjectWriter writer(out);
    auto& index = writer.table().fIndex;
    auto found = object ? index.find(object) : index.end();
    if (found == index.end())
        out << std::uint8_t{kNil};
    else
        out << std::uint8_t{kReference} << found->second;
}

void rwWriteObject(RWFile& file, const RWCollectable* object) {
    RWbostream out(file);
    rwWriteObject(out, object);
}

namespace {

RWCollectable* readReference(RWvistream& in, RWObjectReadTable& table, RWAcceptFunction accept) {
    std::uint32_t index = 0;
    in >> index;
    if (in.bad() || index >= table.fEntries.size() || !table.fEntries[index].complete) {
        in.setBad();
        return nullptr;
    }
    RWCollectable* object = table.fEntries[index].object;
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
    const std::size_t slot = table.fEntries.size();
    table.fEntries.push_back({object.get(), false});
    object->restoreGuts(in);
    if (in.bad()) {
        table.fEntries[slot].object = nullptr;
        return nullptr;
    }
    table.fEntries[slot].complete = true;
    return object.release();
}

}  // namespace

RWCollectable* rwReadObject(RWvistream& in, RWAcceptFunction accept) {
    RWObjectReader reader(in);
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
    if (in.fReadTable)
        in.fReadTable->fDiscarded.emplace_back(object, dispose);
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
    std::uint32_t size = kReferenceSize;
    if (tSized->insert(object).second)
        size = kNewObjectSize + object->binaryStoreSize();
    if (--tSizeDepth == 0)
        tSized = nullptr;
    return size;
}
