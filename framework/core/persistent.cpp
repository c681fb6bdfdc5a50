/*
 * Gives the objects of a tree their common behaviour: drawing stamps, storing and restoring,
 * comparing, copying, and answering the child interface as a leaf does. The file forms of save and
 * restore wrap the file in a stream and go through the stream forms, which check a version before
 * a field changes. Tree work recurses through `asComposite` and `createIterator`, so a composite
 * joins in by overriding those. The free functions settle ownership from the reference count,
 * which is -1 without a holder and 0 with one.
 */
#include "framework/core/persistent.h"

#include "framework/core/composite.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/counted_ptr_vector.h"
#include "framework/core/iterator.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {

// Restore accepts exactly this number. Raise it when the fields in `saveGuts` change; streams
// stored under the old number then turn bad instead of being misread.
constexpr DWORD kPersistentVersion = 1;

// Shared by every thread of the module; 0 at load and never handed out.
std::atomic<DWORD> gNextStamp{0};

}  // namespace

// The block's header tells the arena where it came from, so an object may be deleted outside the
// scope it was made in, or on another thread.
void MPersistent::operator delete(void* block) noexcept {
    GPageArena::release(block);
}

// The language calls this form only when a constructor throws inside `new (std::nothrow)`.
void MPersistent::operator delete(void* block, const std::nothrow_t&) noexcept {
    GPageArena::release(block);
}

// One atomic step a stamp: 0, drawn only when the counter wraps, is passed
// over by drawing again.
DWORD MPersistent::drawStamp() {
    // `fetch_add` answers the value before the step: the first draw of the process gets 0 as well,
    // loops once and answers 1.
    DWORD drawn = gNextStamp.fetch_add(1, std::memory_order_relaxed);
    while (drawn == 0)
        drawn = gNextStamp.fetch_add(1, std::memory_order_relaxed);
    return drawn;
}

MPersistent::MPersistent() : fStamp(drawStamp()) {}

MPersistent::MPersistent(const DWORD& objectId) : fObjectId(objectId), fStamp(drawStamp()) {}

// The copy keeps the stamp, so it counts as the same state of the object. The reference count is
// left out on purpose: the copy starts at -1, with no holder.
MPersistent::MPersistent(const MPersistent& other)
    : RWCollectable(other), fObjectId(other.fObjectId), fStamp(other.fStamp), fAttribute(other.fAttribute) {}

// The attribute mark stays as it is, like the count: it belongs to the target's own class, not to
// the value assigned.
MPersistent& MPersistent::operator=(const MPersistent& other) {
    if (this != &other) {
        fObjectId = other.fObjectId;
        fStamp = other.fStamp;
    }
    return *this;
}

MPersistent::~MPersistent() = default;

std::uint32_t MPersistent::binaryStoreSize() const {
    // Version, object id and stamp, 4 bytes each; keep in step with `saveGuts`.
    return RWCollectable::binaryStoreSize() + 12;
}

bool MPersistent::isEqual(const RWCollectable* other) const {
    // The class numbers must match exactly; a derived class is not equal to its base. Stamps are
    // not compared.
    if (!other || other->isA() != isA())
        return false;
    const auto* persistent = dynamic_cast<const MPersistent*>(other);
    return persistent && equalContents(persistent);
}

void MPersistent::saveGuts(RWvostream& out) const {
    RWCollectable::saveGuts(out);
    out << kPersistentVersion << fObjectId << fStamp;
}

void MPersistent::restoreGuts(RWvistream& in) {
    RWCollectable::restoreGuts(in);
    if (!restoreVersion(in, kPersistentVersion))
        return;
    // Read into locals first, so that a stream that fails halfway leaves both fields untouched.
    DWORD objectId = 0;
    DWORD stamp = 0;
    in >> objectId >> stamp;
    if (in.bad())
        return;
    fObjectId = objectId;
    // A tree stored with cleared stamps keeps the ones drawn at restore.
    if (stamp != 0)
        fStamp = stamp;
}

// RWFile holds the same fixed-width values as a raw little-endian stream, so
// every class's fields are written and read in one place.
void MPersistent::saveGuts(RWFile& file) const {
    RWbostream out(file);
    // The call is virtual: a class that overrides the stream form has its own fields written here
    // too.
    saveGuts(out);
}

void MPersistent::restoreGuts(RWFile& file) {
    RWbistream in(file);
    restoreGuts(in);
}

bool MPersistent::restoreVersion(RWvistream& in, DWORD expected) {
    DWORD version = 0;
    in >> version;
    // Only a number that was really read is compared; after a failed read the stream is already
    // bad.
    if (in.good() && version != expected)
        in.setBad();
    return in.good();
}

bool MPersistent::equalContents(const MPersistent* other) const {
    return other && fObjectId == other->fObjectId;
}

// A leaf takes no reference to a child it is given, so a child nobody else holds still belongs to
// the caller.
void MPersistent::add(MPersistent*) {}
void MPersistent::prepend(MPersistent*) {}
MPersistent* MPersistent::remove(const MPersistent*) { return nullptr; }
MPersistent* MPersistent::removeById(DWORD) { return nullptr; }
MPersistent* MPersistent::removeByClass(RWClassID) { return nullptr; }
int MPersistent::replaceById(DWORD, const MPersistent*) { return 0; }
int MPersistent::replaceByClass(RWClassID, const MPersistent*) { return 0; }
int MPersistent::replace(const MPersistent*, const MPersistent*) { return 0; }
int MPersistent::replaceByKind(RWClassID, const MPersistent*) { return 0; }
void MPersistent::addCounted(const GCountedRef&) {}
void MPersistent::insertCounted(const GCountedRef&) {}
GCountedRef MPersistent::extract(const MPersistent*) { return {}; }
GCountedRef MPersistent::extractById(DWORD) { return {}; }
GCountedRef MPersistent::extractByClass(RWClassID) { return {}; }
int MPersistent::replaceCountedById(DWORD, const GCountedRef&) { return 0; }
int MPersistent::replaceCountedByClass(RWClassID, const GCountedRef&) { return 0; }
void MPersistent::clear() {}

MPersistent* MPersistent::findById(DWORD id) const {
    return fObjectId == id ? const_cast<MPersistent*>(this) : nullptr;
}

MPersistent* MPersistent::findByClass(RWClassID classId) const {
    return isA() == classId ? const_cast<MPersistent*>(this) : nullptr;
}

// Compares through `equalContents` alone, without a check of the class; a null model finds
// nothing.
MPersistent* MPersistent::findEqual(const MPersistent* model) const {
    return equalContents(model) ? const_cast<MPersistent*>(this) : nullptr;
}

MPersistent* MPersistent::findByKind(RWClassID classId) const {
    return isKindOf(classId) ? const_cast<MPersistent*>(this) : nullptr;
}

MPersistent* MPersistent::collectByClass(RWClassID classId, MPersistent* into) {
    if (into && findByClass(classId))
        into->add(this);
    return into;
}

MPersistent* MPersistent::collectById(DWORD id, MPersistent* into) {
    if (into && findById(id))
        into->add(this);
    return into;
}

MPersistent* MPersistent::collectByKind(RWClassID classId, MPersistent* into) {
    if (into && findByKind(classId))
        into->add(this);
    return into;
}

MPersistent* MPersistent::selectById(DWORD id) {
    // The composite is filled through the virtual `collectById`, so a class that overrides the
    // collecting has its selection follow.
    return selectInto<MPersistentComposite>([&](MPersistent* into) { collectById(id, into); });
}

MPersistent* MPersistent::selectByClass(RWClassID classId) {
    return selectInto<MPersistentComposite>([&](MPersistent* into) { collectByClass(classId, into); });
}

MPersistent* MPersistent::selectByKind(RWClassID classId) {
    return selectInto<MPersistentComposite>([&](MPersistent* into) { collectByKind(classId, into); });
}

// The in-memory counted finds test the object itself only; children are
// searched by the plain finds.
GCountedRef MPersistent::findCountedById(DWORD id) {
    // The answered reference is a holder. On an object nobody holds yet it is the only one, and
    // letting it go deletes the object.
    return GCountedRef(fObjectId == id ? this : nullptr);
}

GCountedRef MPersistent::findCountedByClass(RWClassID classId) {
    return GCountedRef(isA() == classId ? this : nullptr);
}

GCountedRef MPersistent::findCountedEqual(const GCountedRef& model) {
    return GCountedRef(equalContents(model.get()) ? this : nullptr);
}

std::unique_ptr<MPersistentIterator> MPersistent::createIterator() const {
    // An empty iterator, not null, lets callers walk a leaf and a composite alike.
    return std::make_unique<MPersistentEmptyIterator>();
}

MPersistent* MPersistent::deepCopy() const {
    if (!asComposite())
        return copy();
    // Only the object id and the children are carried over here; a composite with further fields
    // of its own has to override this.
    MPersistent* result = newSpecies();
    result->setObjectId(fObjectId);
    auto children = createIterator();
    while (children->advance())
        result->add(children->current()->deepCopy());
    return result;
}

// A child shared with another tree is one object, so its stamp becomes 0 there too.
void MPersistent::clearStamps() {
    fStamp = 0;
    if (!asComposite())
        return;
    auto children = createIterator();
    while (children->advance())
        children->current()->clearStamps();
}

MPersistent* handOverReleased(MPersistent* object) {
    // Count 0 means the holder was the only one. Otherwise the copy is made while the holder's
    // reference still keeps the original alive, and `releaseAndDelete` covers other holders
    // letting go meanwhile. With count 2, the original is left at 1.
    if (object->referenceCount() == 0) {
        object->release();  // back to no holder; the caller owns it now
        return object;
    }
    MPersistent* copy = object->copy();
    releaseAndDelete(object);
    return copy;
}

void deleteIfUnheld(MPersistent* object) {
    if (object && object->referenceCount() < 0)
        delete object;
}

void discardRestored(RWvistream& in, MPersistent* object) {
    if (!object)
        return;
    // Taken before the reader gets it: a fresh object goes from -1 to 0, and the later release
    // deletes it. If a holder took it meanwhile, the count falls from 1 to 0 and it lives on.
    object->take();
    rwDiscardObject(in, object, [](RWCollectable* c) { releaseAndDelete(static_cast<MPersistent*>(c)); });
}

// Every drawing call's bundle is walked here before it merges into the
// writer's state, so children kept in slots are read in place, and only a
// child that is a composite costs a call: a bundle's parts are leaves.
bool holdsBelow(const MPersistent& root, const MPersistent* object) {
    if (!root.asComposite())
        return false;
    if (const GCountedPtrVector* slots = root.childSlots()) {
        for (const GCountedPtr& slot : *slots) {
            const MPersistent* child = slot.get();
            if (child == object || (child && child->asComposite() && holdsBelow(*child, object)))
                return true;
        }
        // The slots are all the direct children, so the iterator would find nothing more.
        return false;
    }
    auto children = root.createIterator();
    while (children->advance()) {
        const MPersistent* child = children->current();
        if (child == object || holdsBelow(*child, object))
            return true;
    }
    return false;
}
