/*
 * Keeps persistent objects in a file as separately encoded blocks, found through a tree of keys
 * and described by an index of records. Storing splits a composite into a block for each child and
 * one for its shell; loading follows the records and puts the object together again. The index
 * lives in memory while the file is open and goes back at close, so changes depend on close being
 * reached. Handles on the same file name share one store through a table, and a closed handle
 * reopens its file when next used. One recursive lock covers the table and the stores.
 */
#include "framework/services/composite_on_disk.h"

#include "framework/services/string_conversion.h"
#include "platform/toolsh/block_ostream.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/file_system.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kIndexKey = "IndexOfRecords";
constexpr DWORD kCompositeOnDiskVersion = 1;
// Past this many top-level records a store refuses new objects, but for
// the few classes that close what is already stored.
constexpr std::size_t kMaxTopLevelRecords = 0x3FFFFFEF;
constexpr RWClassID kCommandCompositeOnDisk = 606;

// Recursive because locked calls nest: a handle's hasError locks and then calls the store's, which
// locks again, and reading a stored handle opens another store in the middle of a read. The local
// static is built on first use, so it is ready even for a store opened during static
// initialisation.
std::recursive_mutex& storeLock() {
    static std::recursive_mutex lock;
    return lock;
}

struct OpenFile {
    std::string name;
    GCountedRef store;
};

/// One entry for every handle that has its file open. Released at exit,
/// which writes back the indexes of stores still open then; an empty table
/// holds no memory, so that a heap that reports before the statics go (the
/// kernel-mode module's) sees none after a job.
std::vector<OpenFile>& openFiles() {
    static std::vector<OpenFile> files;
    return files;
}

// Guarded by the store lock.
int gNestingDepth = 0;
// Set by storeObject for each object it begins to store, children included and whichever store is
// meant. After a composite it therefore names the last object visited inside it, not the
// composite.
RWClassID gLastClassStored = 0;

// Class 710 always passes. Class 703 passes only directly after a 702 or a 661, so the order in
// which objects are stored matters once the limit is reached.
bool passesCapacity(RWClassID classNumber) {
    return classNumber == 710 || (classNumber == 703 && (gLastClassStored == 702 || gLastClassStored == 661));
}

bool restoreVersionOf(RWvistream& in) {
    DWORD version = 0;
    in >> version;
    // A version other than 1 turns the stream bad, so a caller that tests only the stream sees the
    // mismatch like any other read failure.
    if (in.good() && version != kCompositeOnDiskVersion)
        in.setBad();
    return in.good();
}

}  // namespace

// ---------------------------------------------------------------------------
// The implementation

MPersistentCompositeOnDiskImp::MPersistentCompositeOnDiskImp(const std::string& fileName, DWORD objectId,
                                                             bool mustExist)
    : MPersistent(objectId), fFileName(fileName), fMustExist(mustExist) {
    std::lock_guard guard(storeLock());
    openFile();
}

// A copy takes over the base part only and opens no file; the open file, its tree and its index
// stay with the original.
MPersistentCompositeOnDiskImp::MPersistentCompositeOnDiskImp(const MPersistentCompositeOnDiskImp& other)
    : MPersistent(other) {}

MPersistentCompositeOnDiskImp::~MPersistentCompositeOnDiskImp() {
    close();
}

// Resets the state first, then builds in order of dependence: the manager, the tree that works on
// it, and the index found through the tree. The failure reason stays kOther unless the manager
// itself could not be set up, so a missing file that must exist or an unreadable index also
// reports kOther.
void MPersistentCompositeOnDiskImp::openFile() {
    fError = 0;
    fOpenFailure = RWOpenFailure::kOther;
    fClosed = false;
    fChanged = false;
    fIndex.clearSubrecords();
    fNextKey = 1;
    if (fMustExist && !RWCurrentFileSystem().exists(fFileName.c_str()))
        return fail();
    fManager = std::make_unique<RWFileManager>(fFileName.c_str(), !fMustExist);
    if (fManager->Error()) {
        fOpenFailure = RWCurrentFileSystem().lastOpenFailure();
        return fail();
    }
    // A store that must exist cannot be one the manager reports as new: there would be no index in
    // it to read.
    if (fMustExist && fManager->isNew())
        return fail();
    fTree = std::make_unique<RWBTreeOnDisk>(*fManager, 10, 10, 10);
    if (fManager->Error())
        return fail();
    if (!fManager->isNew() && !readIndex())
        fail();
}

// A closed file always names its index; the index's own key field carries
// the next key number to hand out.
bool MPersistentCompositeOnDiskImp::readIndex() {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
    // The index is taken out of the tree, not just looked up, because the copy in memory is the
    // valid one from here on and close writes a new one under the same key. The old block is given
    // back only after it has been decoded.
    if (!fTree->removeKeyAndValue(kIndexKey, offset) || !fManager->readBlock(offset, bytes))
        return false;
    RWMemoryReader source(bytes);
    RWbistream in(source);
    std::unique_ptr<GRecordComposite> index(rwReadObjectAs<GRecordComposite>(in));
    if (in.bad() || !index)
        return false;
    fIndex = std::move(*index);
    // Key numbers go on where the last session stopped. If the index carries 8, the next object
    // stored gets key 8, and no key of an earlier object is handed out again.
    fNextKey = fIndex.key();
    fManager->deallocate(offset);
    return !fManager->Error();
}

// A session that only read leaves the file as it found it, index and all.
void MPersistentCompositeOnDiskImp::close() {
    std::lock_guard guard(storeLock());
    if (fClosed)
        return;
    // Set before the work, so that the destructor's own call does nothing after an explicit close.
    fClosed = true;
    // Tried first, since it spares the rewriting of the index. If it is not possible, the full
    // path below runs even for a session that changed nothing, because readIndex has taken the
    // index out of the tree.
    const bool unchanged = !fChanged && !fError && fManager && fManager->closeUnchanged();
    if (!unchanged && !fError && fManager && !fManager->Error()) {
        // The next key must be in the index before it is encoded, and the index must be in the
        // tree before the commit. With an error already recorded none of this is done.
        fIndex.setKey(fNextKey);
        if (!writeBlock(fIndex, kIndexKey) || !fTree->commit())
            fail();
    }
    if (fManager && fManager->Error())
        fail();
    // The tree was built on the manager, so it goes first. Swapping with empty vectors then gives
    // the memory back, which clear() would not do.
    fTree.reset();
    fManager.reset();
    std::vector<std::uint8_t>().swap(fBlock);
    std::vector<std::uint8_t>().swap(fRead);
}

// Every object is encoded into the one vector the store keeps, which grows
// to the largest object stored and is never sized beforehand.
bool MPersistentCompositeOnDiskImp::writeBlock(const RWCollectable& object, std::string_view key) {
    RWBlockOStream out(fBlock);
    rwWriteObject(out, &object);
    // Nothing goes to the file unless the whole object was encoded, and the key is entered only
    // once its block has an offset, so no key names a block that was never written.
    const RWoffset offset = out.good() ? fManager->storeBlock(out.bytes()) : RWNIL;
    return offset != RWNIL && fTree->insertKeyAndValue(key, offset);
}

std::uint64_t MPersistentCompositeOnDiskImp::fileBytes() const {
    std::lock_guard guard(storeLock());
    return fManager ? fManager->size() : 0;
}

bool MPersistentCompositeOnDiskImp::hasError() const {
    std::lock_guard guard(storeLock());
    return fError != 0 || (fManager && fManager->Error());
}

RWOpenFailure MPersistentCompositeOnDiskImp::openFailure() const {
    std::lock_guard guard(storeLock());
    return fOpenFailure;
}

void MPersistentCompositeOnDiskImp::markDamaged() {
    std::lock_guard guard(storeLock());
    fail();
}

bool MPersistentCompositeOnDiskImp::store(const MPersistent& object) {
    std::lock_guard guard(storeLock());
    fChanged = true;
    // Exactly the limit still passes; one more record and only the classes of passesCapacity get
    // in. Only top-level records count here, not the children inside them.
    if (fIndex.subrecordCount() > kMaxTopLevelRecords && !passesCapacity(object.isA()))
        return false;
    std::unique_ptr<GRecord> record = storeObject(object, false);
    if (!record)
        return false;
    // The record joins the index only after all its blocks are written, so an object that failed
    // halfway is not found by later searches.
    fIndex.addSubrecord(std::move(record));
    return true;
}

// Children are written before their composite's shell, each under a key of
// its own; only the caller decides where the record goes.
std::unique_ptr<GRecord> MPersistentCompositeOnDiskImp::storeObject(const MPersistent& object, bool nested) {
    if (fError || !fManager || fManager->Error())
        return nullptr;
    gLastClassStored = object.isA();
    // Taken before the children are visited. With the next key at 5, a composite of two plain
    // children gets 5 and they get 6 and 7, while the blocks are written in the order 6, 7, 5.
    const DWORD key = fNextKey++;
    std::unique_ptr<GRecord> record;
    std::unique_ptr<MPersistent> shell;
    // Tested before the composite case: a store handle is written as one block that names its
    // file, and the objects in that file are not copied into this one. If the object is not a
    // handle by its C++ type, the proxy record is made from its class, stamp and id alone.
    if (isStoreHandle(object.isA())) {
        const auto* handle = dynamic_cast<const MPersistentCompositeOnDisk*>(&object);
        record = handle ? std::make_unique<GRecordProxy>(*handle, key)
                        : std::make_unique<GRecordProxy>(object.isA(), object.stamp(), object.objectId(), key);
    } else if (object.asComposite()) {
        auto composite =
            std::make_unique<GRecordComposite>(object.isA(), object.stamp(), object.objectId(), key);
        ++gNestingDepth;
        auto children = object.createIterator();
        while (!fError && children->advance()) {
            if (std::unique_ptr<GRecord> child = storeObject(*children->current(), nested))
                composite->addSubrecord(std::move(child));
            else
                fail();
        }
        --gNestingDepth;
        // The block written for a composite holds a new object of its class with the id and stamp
        // copied over. The children are already in blocks of their own, and the record's
        // subrecords say which ones belong here.
        shell.reset(object.newSpecies());
        shell->setObjectId(object.objectId());
        shell->setStamp(object.stamp());
        record = std::move(composite);
    } else {
        record = std::make_unique<GRecord>(object.isA(), object.stamp(), object.objectId(), key);
    }
    if (fError || !writeObject(shell ? *shell : object, *record))
        return nullptr;
    return record;
}

bool MPersistentCompositeOnDiskImp::writeObject(const MPersistent& content, const GRecord& record) {
    if (!writeBlock(content, record.storeKey())) {
        fail();
        return false;
    }
    return true;
}

// The block must hold an object of the class its record names; anything
// else is a damaged file.
MPersistent* MPersistentCompositeOnDiskImp::readBlock(const GRecord& record, bool take) {
    if (fError || !fManager)
        return nullptr;
    std::uint32_t offset = 0;
    const std::string key = record.storeKey();
    if (!(take ? fTree->removeKeyAndValue(key, offset) : fTree->findKeyAndValue(key, offset)))
        return nullptr;
    // Taken from the room while the object is read, so that a read it
    // leads to on this store gets room of its own.
    std::vector<std::uint8_t> bytes = std::move(fRead);
    if (!fManager->readBlock(offset, bytes)) {
        fail();
        return nullptr;
    }
    RWMemoryReader source(bytes);
    RWbistream in(source);
    std::unique_ptr<MPersistent> object(rwReadObjectAs<MPersistent>(in));
    fRead = std::move(bytes);
    // A record with subrecords also needs an object that can hold children, since loadObject goes
    // on to add them.
    if (in.bad() || !object || object->isA() != record.classNumber() ||
        (record.subrecords() && !object->asComposite())) {
        fail();
        return nullptr;
    }
    if (take)
        fManager->deallocate(offset);
    return object.release();
}

// Loads the object's own block first and then its children in index order, each the same way with
// its own subrecords, so a nested tree comes back in the order it was stored. With take, the
// blocks of the whole subtree leave the file.
MPersistent* MPersistentCompositeOnDiskImp::loadObject(const GRecord& record, bool take) {
    MPersistent* object = readBlock(record, take);
    GRecordComposite* children = record.subrecords();
    if (!object || !children)
        return object;
    for (std::size_t i = 0; i < children->subrecordCount(); ++i) {
        MPersistent* child = loadObject(children->subrecord(i), take);
        if (!child)
            continue;
        // A nested store handle is passed on as a counted reference; other children are given to
        // the composite as plain pointers.
        if (isStoreHandle(child->isA()))
            object->addCounted(GCountedRef(child));
        else
            object->add(child);
    }
    return object;
}

// The object is decoded afresh on each call. Changing it does not change the file; for that it has
// to be stored again or put in through a replace.
GCountedRef MPersistentCompositeOnDiskImp::findCounted(const Match& match) {
    std::lock_guard guard(storeLock());
    GRecordComposite::Position found;
    if (!fIndex.search(match, found))
        return {};
    return GCountedRef(loadObject(found.record(), false));
}

GCountedRef MPersistentCompositeOnDiskImp::extractCounted(const Match& match) {
    std::lock_guard guard(storeLock());
    GRecordComposite::Position found;
    if (!fIndex.search(match, found))
        return {};
    return takeFound(found);
}

GCountedRef MPersistentCompositeOnDiskImp::takeFound(GRecordComposite::Position found) {
    fChanged = true;
    // The record is held here until the load is over, because loadObject still needs its key and
    // subrecords after it has left the index.
    const std::unique_ptr<GRecord> record = found.parent->takeSubrecord(found.index);
    return GCountedRef(loadObject(*record, true));
}

int MPersistentCompositeOnDiskImp::replaceCounted(const Match& match, const MPersistent& replacement) {
    std::lock_guard guard(storeLock());
    GRecordComposite::Position found;
    if (!fIndex.search(match, found))
        return 0;
    return replaceFound(found, replacement);
}

int MPersistentCompositeOnDiskImp::replaceFound(GRecordComposite::Position found, const MPersistent& replacement) {
    std::uint32_t offset = 0;
    // Checked before anything changes: if the record's block is not in the tree, the answer is 0
    // and the store stays as it was.
    if (!fTree || !fTree->findKeyAndValue(found.record().storeKey(), offset))
        return 0;
    fChanged = true;
    // Reading the old object with take is what removes its blocks, children included; the object
    // itself is released on return. The replacement gets new keys but the same place in its
    // parent, so the order of the records is kept.
    GCountedRef old(loadObject(found.record(), true));
    std::unique_ptr<GRecord> record = storeObject(replacement, true);
    if (!record)
        return 0;
    found.parent->replaceSubrecord(found.index, std::move(record));
    return 1;
}

void MPersistentCompositeOnDiskImp::clearStore() {
    std::lock_guard guard(storeLock());
    if (!fManager) {
        fail();
        return;
    }
    // The tree works on the manager's file, so it must be gone before that is erased, and a new
    // one is built on the empty file. Keys start again at 1, which is possible because no earlier
    // block is left, and the change mark makes close write a new index.
    fTree.reset();
    fIndex.clearSubrecords();
    fNextKey = 1;
    fChanged = true;
    if (!fManager->erase())
        return fail();
    fError = 0;
    fTree = std::make_unique<RWBTreeOnDisk>(*fManager, 10, 10, 10);
}

DWORD MPersistentCompositeOnDiskImp::recordTotal() const {
    std::lock_guard guard(storeLock());
    return fIndex.recordCount();
}

std::size_t MPersistentCompositeOnDiskImp::topLevelCount() const {
    std::lock_guard guard(storeLock());
    return fIndex.subrecordCount();
}

GCountedRef MPersistentCompositeOnDiskImp::loadAt(std::size_t position) {
    std::lock_guard guard(storeLock());
    if (position >= fIndex.subrecordCount())
        return {};
    return GCountedRef(loadObject(fIndex.subrecord(position), false));
}

GCountedRef MPersistentCompositeOnDiskImp::extractAt(std::size_t position) {
    std::lock_guard guard(storeLock());
    if (position >= fIndex.subrecordCount())
        return {};
    return takeFound({&fIndex, position});
}

int MPersistentCompositeOnDiskImp::replaceAt(std::size_t position, const MPersistent& replacement) {
    std::lock_guard guard(storeLock());
    if (position >= fIndex.subrecordCount())
        return 0;
    return replaceFound({&fIndex, position}, replacement);
}

// The open store itself is never written this way: only the root part and
// the version.
std::uint32_t MPersistentCompositeOnDiskImp::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4;
}

void MPersistentCompositeOnDiskImp::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kCompositeOnDiskVersion;
}

void MPersistentCompositeOnDiskImp::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (in.good())
        restoreVersionOf(in);
}

// ---------------------------------------------------------------------------
// The handle

MPersistentCompositeOnDisk::MPersistentCompositeOnDisk(int deleteFile) : fDeleteFile(deleteFile) {}

MPersistentCompositeOnDisk::MPersistentCompositeOnDisk(const std::u16string& fileName, int deleteFile,
                                                       const DWORD& objectId)
    : MPersistent(objectId), fDeleteFile(deleteFile) {
    // The name must be in place before open, which uses it both for the table and for the file.
    toNarrowString(fileName, fFileName);
    open();
}

MPersistentCompositeOnDisk::MPersistentCompositeOnDisk(const std::string& fileName, int deleteFile,
                                                       const DWORD& objectId)
    : MPersistent(objectId), fFileName(fileName), fDeleteFile(deleteFile) {
    open();
}

// A copy opens for itself, with a list entry of its own, so that every
// close takes away the entry of the handle that made it.
MPersistentCompositeOnDisk::MPersistentCompositeOnDisk(const MPersistentCompositeOnDisk& other)
    : MPersistent(other), fFileName(other.fFileName), fDeleteFile(other.fDeleteFile),
      fErrorSeen(other.fErrorSeen), fOpenFailureSeen(other.fOpenFailureSeen), fWritten(other.fWritten) {
    open();
}

MPersistentCompositeOnDisk& MPersistentCompositeOnDisk::operator=(const MPersistentCompositeOnDisk& other) {
    if (this == &other || (fImplementation && fImplementation.get() == other.fImplementation.get()))
        return *this;
    // Done while the old name is still there, since close looks up its table entry by name.
    close();
    MPersistent::operator=(other);
    fFileName = other.fFileName;
    fDeleteFile = other.fDeleteFile;
    fErrorSeen = other.fErrorSeen;
    fOpenFailureSeen = other.fOpenFailureSeen;
    fWritten = other.fWritten;
    open();
    return *this;
}

MPersistentCompositeOnDisk::~MPersistentCompositeOnDisk() {
    // The handle lets go of its store before the file is removed. Only a flag of exactly 1 removes
    // it.
    close();
    if (fDeleteFile == 1 && !fFileName.empty())
        RWCurrentFileSystem().remove(fFileName.c_str());
}

// Joins the store another handle already has open under the same name, or opens the file. The
// first opening may create the file; once this handle has been closed, fWritten demands that the
// file exists. A failed opening still leaves the handle in the open state, with the failure kept
// in the store.
void MPersistentCompositeOnDisk::open() {
    std::lock_guard guard(storeLock());
    if (fState == kOpen)
        return;
    fState = kOpen;
    std::vector<OpenFile>& files = openFiles();
    auto shared = std::find_if(files.begin(), files.end(), [&](const OpenFile& f) { return f.name == fFileName; });
    if (shared != files.end())
        fImplementation = shared->store;
    else
        fImplementation.reset(new MPersistentCompositeOnDiskImp(fFileName, objectId(), fWritten));
    files.push_back({fFileName, fImplementation});
}

// The handle that lets go last writes the index back itself, so that a
// failure to write it shows in `hasError`.
void MPersistentCompositeOnDisk::close() {
    std::lock_guard guard(storeLock());
    if (fState != kOpen)
        return;
    fState = kClosed;
    fWritten = true;
    std::vector<OpenFile>& files = openFiles();
    // Entries with the same name hold the same store, so it does not matter which of them is
    // removed: one goes for each handle that closes.
    auto mine = std::find_if(files.begin(), files.end(), [&](const OpenFile& f) { return f.name == fFileName; });
    if (mine != files.end())
        files.erase(mine);
    if (files.empty())
        std::vector<OpenFile>().swap(files);
    if (!fImplementation)
        return;
    auto* imp = static_cast<MPersistentCompositeOnDiskImp*>(fImplementation.get());
    // The table's reference has gone by now, so a count of 0 means that only this handle is left.
    // If an iterator still holds the store, the close is left to the store's destructor.
    if (imp->referenceCount() == 0)
        imp->close();
    // Kept in the handle because the store is released next; hasError and openFailure answer from
    // these values afterwards without reopening the file.
    fErrorSeen = imp->hasError() ? 1 : 0;
    fOpenFailureSeen = imp->openFailure();
    fImplementation.reset();
}

// The way back in for a closed handle: operations that go through store() open the file again
// first, even simple questions such as fileBytes.
GCountedRef MPersistentCompositeOnDisk::implementation() {
    std::lock_guard guard(storeLock());
    if (fState != kOpen)
        open();
    return fImplementation;
}

MPersistentCompositeOnDiskImp* MPersistentCompositeOnDisk::store() {
    return static_cast<MPersistentCompositeOnDiskImp*>(implementation().get());
}

std::string MPersistentCompositeOnDisk::fileName() {
    return store()->fileName();
}

std::uint64_t MPersistentCompositeOnDisk::fileBytes() {
    return store()->fileBytes();
}

LONG MPersistentCompositeOnDisk::hasError() {
    std::lock_guard guard(storeLock());
    if (fState == kOpen && fImplementation)
        fErrorSeen = static_cast<MPersistentCompositeOnDiskImp*>(fImplementation.get())->hasError() ? 1 : 0;
    return fErrorSeen;
}

RWOpenFailure MPersistentCompositeOnDisk::openFailure() {
    std::lock_guard guard(storeLock());
    if (fState == kOpen && fImplementation)
        fOpenFailureSeen = static_cast<MPersistentCompositeOnDiskImp*>(fImplementation.get())->openFailure();
    return fOpenFailureSeen;
}

void MPersistentCompositeOnDisk::markDamaged() {
    std::lock_guard guard(storeLock());
    if (fState == kOpen && fImplementation)
        static_cast<MPersistentCompositeOnDiskImp*>(fImplementation.get())->markDamaged();
    fErrorSeen = 1;
}

// The child is encoded into the file during the call, so later changes to the object are not
// stored. A null reference is ignored.
void MPersistentCompositeOnDisk::addCounted(const GCountedRef& child) {
    if (child)
        store()->store(*child.get());
}

// The store offers no place to insert at, so this appends like addCounted.
void MPersistentCompositeOnDisk::insertCounted(const GCountedRef& child) {
    addCounted(child);
}

GCountedRef MPersistentCompositeOnDisk::extract(const MPersistent* child) {
    if (!child)
        return {};
    // Matched by stamp, not by address: the objects in the file are decoded anew on each load, so
    // a pointer of the caller's never equals one of them.
    const DWORD stamp = child->stamp();
    return store()->extractCounted([stamp](const GRecord& r) { return r.stamp() == stamp; });
}

GCountedRef MPersistentCompositeOnDisk::extractById(DWORD id) {
    return store()->extractCounted([id](const GRecord& r) { return r.objectId() == id; });
}

GCountedRef MPersistentCompositeOnDisk::extractByClass(RWClassID classId) {
    return store()->extractCounted([classId](const GRecord& r) { return r.classNumber() == classId; });
}

int MPersistentCompositeOnDisk::replaceCountedById(DWORD id, const GCountedRef& replacement) {
    if (!replacement)
        return 0;
    return store()->replaceCounted([id](const GRecord& r) { return r.objectId() == id; }, *replacement.get());
}

int MPersistentCompositeOnDisk::replaceCountedByClass(RWClassID classId, const GCountedRef& replacement) {
    if (!replacement)
        return 0;
    return store()->replaceCounted([classId](const GRecord& r) { return r.classNumber() == classId; },
                                   *replacement.get());
}

int MPersistentCompositeOnDisk::replaceCountedEqual(const GCountedRef& old, const GCountedRef& replacement) {
    if (!old || !replacement)
        return 0;
    const DWORD stamp = old->stamp();
    return store()->replaceCounted([stamp](const GRecord& r) { return r.stamp() == stamp; }, *replacement.get());
}

void MPersistentCompositeOnDisk::clear() {
    store()->clearStore();
}

GCountedRef MPersistentCompositeOnDisk::findCountedById(DWORD id) {
    return store()->findCounted([id](const GRecord& r) { return r.objectId() == id; });
}

GCountedRef MPersistentCompositeOnDisk::findCountedByClass(RWClassID classId) {
    return store()->findCounted([classId](const GRecord& r) { return r.classNumber() == classId; });
}

GCountedRef MPersistentCompositeOnDisk::findCountedEqual(const GCountedRef& model) {
    if (!model)
        return {};
    const DWORD stamp = model->stamp();
    return store()->findCounted([stamp](const GRecord& r) { return r.stamp() == stamp; });
}

DWORD MPersistentCompositeOnDisk::entries() const {
    // The const is cast away because counting may first have to reopen a closed handle.
    return const_cast<MPersistentCompositeOnDisk*>(this)->store()->recordTotal();
}

DWORD MPersistentCompositeOnDisk::treeSize() const {
    return entries();
}

std::unique_ptr<MPersistentIterator> MPersistentCompositeOnDisk::createIterator() const {
    // The iterator gets the store itself, not this handle, so the store stays alive for the walk
    // even if the handle is closed meanwhile.
    return std::make_unique<GRecordStoreIterator>(const_cast<MPersistentCompositeOnDisk*>(this)->implementation());
}

std::uint32_t MPersistentCompositeOnDisk::binaryStoreSize() const {
    // The version, the state and the delete flag take 4 bytes each, and the string takes 4 besides
    // its characters. A name of 10 characters adds 26 bytes to the root part.
    return MPersistent::binaryStoreSize() + 16 + static_cast<std::uint32_t>(fFileName.size());
}

void MPersistentCompositeOnDisk::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kCompositeOnDiskVersion << fState << RWCString(fFileName) << fDeleteFile;
}

// A restored handle is always open on the file it names.
void MPersistentCompositeOnDisk::restoreGuts(RWvistream& in) {
    // The present file is let go under its old name before the stream can replace that name. If
    // the stream turns out bad, the handle stays closed.
    close();
    MPersistent::restoreGuts(in);
    if (in.bad() || !restoreVersionOf(in))
        return;
    // Read only to move the stream on to the name; the fields must come in the order in which
    // saveGuts writes them.
    LONG state = 0;
    RWCString name;
    LONG deleteFile = 0;
    in >> state >> name >> deleteFile;
    if (in.bad())
        return;
    fFileName = name.str();
    fDeleteFile = deleteFile;
    open();
}

bool MPersistentCompositeOnDisk::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    const auto* store = dynamic_cast<const MPersistentCompositeOnDisk*>(other);
    // Comparing the store pointers works because open handles on one name share a store, while
    // closed ones hold none.
    return store && store->isA() == isA() && store->fFileName == fFileName && store->fState == fState &&
           store->fImplementation.get() == fImplementation.get() && store->fDeleteFile == fDeleteFile;
}

bool isStoreHandle(RWClassID classNumber) {
    return classNumber == MPersistentCompositeOnDisk::kClassNumber || classNumber == kCommandCompositeOnDisk;
}

// ---------------------------------------------------------------------------
// The iterator

MPersistentCompositeOnDiskImp& GRecordStoreIterator::store() const {
    return *static_cast<MPersistentCompositeOnDiskImp*>(fStore.get());
}

// Loads the object again on each call, so the answer is a separate object from the one advance
// keeps as current.
GCountedRef GRecordStoreIterator::currentCounted() {
    return fStarted ? store().loadAt(fPosition) : GCountedRef();
}

void GRecordStoreIterator::replaceCurrent(MPersistent* object) {
    if (!fStarted || !object)
        return;
    // The reference is taken before the store works on the object, and the same object then
    // becomes the current one without being read back.
    GCountedRef held(object);
    store().replaceAt(fPosition, *object);
    fCurrent = std::move(held);
}

GCountedRef GRecordStoreIterator::removeCurrent() {
    if (!fStarted)
        return {};
    // Later records move down by one. Removing at position 2 steps back to 1, so the next advance
    // lands on 2, the former 3; at position 0 there is no step back, so the walk is marked as not
    // started.
    GCountedRef removed = store().extractAt(fPosition);
    fCurrent.reset();
    // The next advance comes to the record that took this one's place.
    if (fPosition == 0)
        fStarted = false;
    else
        --fPosition;
    return removed;
}

// A record whose object cannot be loaded ends the walk: the failure shows
// in the store's error state.
bool GRecordStoreIterator::advance() {
    // The last object is let go before the next is loaded, so the iterator itself holds one at a
    // time.
    fCurrent.reset();
    fPosition = fStarted ? fPosition + 1 : 0;
    fStarted = true;
    if (fStore && fPosition < store().topLevelCount())
        fCurrent = store().loadAt(fPosition);
    // The end of the walk also puts the iterator back to the start, so a further advance begins
    // again with the first record.
    if (!fCurrent)
        reset();
    return static_cast<bool>(fCurrent);
}

void GRecordStoreIterator::reset() {
    fCurrent.reset();
    fStarted = false;
    fPosition = 0;
}
