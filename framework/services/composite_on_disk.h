// The on-disk record store: a composite whose children live in a file, so
// that a spooling filter can hold whole pages without holding them in
// memory. `MPersistentCompositeOnDisk` is the handle the rest of the driver
// uses; every handle open on one file name shares one
// `MPersistentCompositeOnDiskImp`, which owns the open file, its B-tree of
// blocks and the in-memory index of records.
//
// Only counted references enter and leave: stored objects are written out
// at once, and every find or extraction answers a freshly loaded copy.
// Failures are not answered by the operations; they show in `hasError`.
//
// Threads: one process-wide lock guards the list of open files and every
// operation on an implementation, finds and iteration included, so that
// handles on one file may be used from several threads. The lock may be
// taken again by its holder (loading a nested store opens it).
#pragma once

#include "framework/core/class_block.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/services/record.h"
#include "platform/toolsh/btree_on_disk.h"
#include "platform/toolsh/file_manager.h"
#include "platform/toolsh/file_system.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MPersistentCompositeOnDiskImp : public MPersistent {
    PD_PERSISTENT_CLASS(MPersistentCompositeOnDiskImp, MPersistent, 782)

public:
    /// A store on no file: every operation fails.
    MPersistentCompositeOnDiskImp() = default;
    /// Opens or creates the file and reads its index. With `mustExist` a
    /// missing or empty file is a failure: the store was written and closed
    /// before, so its file must still hold the index.
    MPersistentCompositeOnDiskImp(const std::string& fileName, DWORD objectId, bool mustExist = false);
    MPersistentCompositeOnDiskImp(const MPersistentCompositeOnDiskImp& other);
    /// Writes the index back when `close` has not.
    ~MPersistentCompositeOnDiskImp() override;

    PD_STORED_FIELDS

    using Match = GRecordComposite::Match;

    /// Writes the index into the file and closes the file's session; the
    /// store does nothing more afterwards.
    void close();
    bool hasError() const;
    /// Why the file did not open: what stands at its name is not the
    /// user's own file (or not the one made there), the process may open no
    /// more files, or anything else (also when it opened).
    RWOpenFailure openFailure() const;
    /// Marks the store failed: a reader found an object it cannot use.
    void markDamaged();
    const std::string& fileName() const { return fFileName; }
    /// The bytes the open file holds (0 when none is open).
    std::uint64_t fileBytes() const;

    /// Stores the object and appends its record to the index, unless the
    /// store failed or is full. Answers whether it was stored.
    bool store(const MPersistent& object);
    /// A loaded copy of the first object the match finds (null when none).
    GCountedRef findCounted(const Match& match);
    /// Loads the first match and takes it out of the store.
    GCountedRef extractCounted(const Match& match);
    /// Puts `replacement` in the place of the first match; 1 when replaced.
    int replaceCounted(const Match& match, const MPersistent& replacement);
    void clearStore();
    DWORD recordTotal() const;

    // By position among the top-level records, for the iterator.
    std::size_t topLevelCount() const;
    GCountedRef loadAt(std::size_t position);
    GCountedRef extractAt(std::size_t position);
    int replaceAt(std::size_t position, const MPersistent& replacement);

private:
    void openFile();
    bool readIndex();
    std::unique_ptr<GRecord> storeObject(const MPersistent& object, bool nested);
    bool writeObject(const MPersistent& content, const GRecord& record);
    /// Stores `object` in a block of its own under `key`.
    bool writeBlock(const RWCollectable& object, std::string_view key);
    MPersistent* readBlock(const GRecord& record, bool take);
    MPersistent* loadObject(const GRecord& record, bool take);
    GCountedRef takeFound(GRecordComposite::Position found);
    int replaceFound(GRecordComposite::Position found, const MPersistent& replacement);
    void fail() { fError = 1; }

    std::unique_ptr<RWFileManager> fManager;
    std::unique_ptr<RWBTreeOnDisk> fTree;
    GRecordComposite fIndex;
    std::string fFileName;
    LONG fError = 0;
    RWOpenFailure fOpenFailure = RWOpenFailure::kOther;
    bool fMustExist = false;
    DWORD fNextKey = 1;
    bool fClosed = true;
    std::vector<std::uint8_t> fBlock;  // room to encode an object into, kept from one to the next
    std::vector<std::uint8_t> fRead;   // room to read a block into, kept likewise
    // Something was stored, taken out or replaced since the file opened.
    bool fChanged = false;
};

class MPersistentCompositeOnDisk : public MPersistent {
    PD_PERSISTENT_CLASS(MPersistentCompositeOnDisk, MPersistent, 781)

public:
    /// Closed, on no file.
    explicit MPersistentCompositeOnDisk(int deleteFile = 0);
    /// Opens the store on `fileName` (narrowed), sharing an open one.
    MPersistentCompositeOnDisk(const std::u16string& fileName, int deleteFile, const DWORD& objectId);
    MPersistentCompositeOnDisk(const std::string& fileName, int deleteFile, const DWORD& objectId);
    MPersistentCompositeOnDisk(const MPersistentCompositeOnDisk& other);
    MPersistentCompositeOnDisk& operator=(const MPersistentCompositeOnDisk& other);
    /// Closes the store; deletes the file when asked to.
    ~MPersistentCompositeOnDisk() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    void open();
    void close();
    /// Opens the store when closed and answers its implementation.
    GCountedRef implementation();
    /// The file name, opening the store first.
    std::string fileName();
    /// The bytes the file holds, opening the store first.
    std::uint64_t fileBytes();
    /// The name as given, without opening anything.
    const std::string& name() const { return fFileName; }
    bool isOpen() const { return fState == kOpen; }
    int deleteFile() const { return fDeleteFile; }
    void setDeleteFile(int deleteFile) { fDeleteFile = deleteFile; }
    /// Non-zero once the store failed; kept across a close.
    LONG hasError();
    /// Why the store's file did not open
    /// (`MPersistentCompositeOnDiskImp::openFailure`); kept across a close.
    RWOpenFailure openFailure();
    /// Marks the open store failed, as a read that failed does.
    void markDamaged();

    void addCounted(const GCountedRef& child) override;
    void insertCounted(const GCountedRef& child) override;
    GCountedRef extract(const MPersistent* child) override;
    GCountedRef extractById(DWORD id) override;
    GCountedRef extractByClass(RWClassID classId) override;
    int replaceCountedById(DWORD id, const GCountedRef& replacement) override;
    int replaceCountedByClass(RWClassID classId, const GCountedRef& replacement) override;
    virtual int replaceCountedEqual(const GCountedRef& old, const GCountedRef& replacement);
    void clear() override;
    GCountedRef findCountedById(DWORD id) override;
    GCountedRef findCountedByClass(RWClassID classId) override;
    GCountedRef findCountedEqual(const GCountedRef& model) override;
    using MPersistent::asComposite;
    MPersistent* asComposite() override { return this; }
    DWORD entries() const override;
    DWORD treeSize() const override;
    /// Walks the top-level objects; the iterator holds the store open.
    std::unique_ptr<MPersistentIterator> createIterator() const override;

private:
    static constexpr LONG kOpen = 1;
    static constexpr LONG kClosed = 2;

    MPersistentCompositeOnDiskImp* store();

    std::string fFileName;
    LONG fState = kClosed;
    GCountedRef fImplementation;
    LONG fDeleteFile = 0;
    LONG fErrorSeen = 0;
    RWOpenFailure fOpenFailureSeen = RWOpenFailure::kOther;
    // Closed after being open: the file holds the index, and a reopen that
    // finds it missing or emptied (another job took the name, or it was
    // deleted) fails instead of reading back an empty store.
    bool fWritten = false;
};

/// Whether objects of the class are handles on a store of their own: a
/// store keeps such a child as one record and never looks below it.
bool isStoreHandle(RWClassID classNumber);

/// Iterates the top-level objects of a store in index order. `current`
/// answers the object loaded at the position, which the iterator holds
/// until it moves.
class GRecordStoreIterator final : public MPersistentIterator {
public:
    /// Holds the implementation (counted) while it lives.
    explicit GRecordStoreIterator(GCountedRef store) : fStore(std::move(store)) {}

    MPersistent* current() const override { return fCurrent.get(); }
    /// Loads the object at the position again.
    GCountedRef currentCounted();
    /// Replaces the stored object at the position.
    void replaceCurrent(MPersistent* object) override;
    /// Takes the object at the position out of the store.
    GCountedRef removeCurrent();
    bool advance() override;
    void reset() override;

private:
    MPersistentCompositeOnDiskImp& store() const;

    GCountedRef fStore;
    GCountedRef fCurrent;
    std::size_t fPosition = 0;
    bool fStarted = false;
};
