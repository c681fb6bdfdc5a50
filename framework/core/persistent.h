// The root of every object the driver keeps, copies, stores or passes down
// its output pipeline: an object id (for settings, the attribute id by which
// they are found), a change stamp, shared ownership through a reference
// count, and one recursive child interface that leaves answer trivially and
// composites implement.
//
// Ownership: a new object has reference count -1 (no holder) and belongs to
// whoever made it. Holders (composites, GCountedPtr, GCountedRef) take and
// release references; the holder releasing the last one deletes the object.
// Plain finds answer borrowed pointers; removals answer objects the caller
// owns (the object itself when the holder had its last reference, otherwise
// a copy); `copy` shares children, `deepCopy` copies the whole tree.
//
// Persistence: each class writes its base part, then its 32-bit class
// version, then its own fields. A stored version a class does not know makes
// the stream bad and leaves that class's fields as they were.
#pragma once

#include "framework/core/class_block.h"
#include "framework/core/page_arena.h"
#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

#include <atomic>
#include <memory>

class GCountedPtrVector;
class GCountedRef;
class MPersistentIterator;

class MPersistent : public RWCollectable {
public:
    static constexpr RWClassID kClassNumber = 751;
    static constexpr const char* kClassName = "MPersistent";
    virtual bool isKindOf(RWClassID id) const { return id == kClassNumber; }

    MPersistent();
    explicit MPersistent(const DWORD& objectId);
    MPersistent(const MPersistent& other);
    /// Copies object id and stamp; the reference count stays.
    MPersistent& operator=(const MPersistent& other);
    ~MPersistent() override;

    // Objects made inside a drawing call come from its page arena.
    static void* operator new(std::size_t size) {
        if (void* block = GPageArena::allocate(size))
            return block;
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return GPageArena::allocate(size); }
    // Out of line: inlined into the clean-up after a throwing constructor,
    // the release drew a false warning of a value never set.
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    // The kit's operations.
    MPersistent* newSpecies() const override = 0;
    MPersistent* copy() const override = 0;
    std::uint32_t binaryStoreSize() const override;
    bool isEqual(const RWCollectable* other) const override;
    void restoreGuts(RWvistream& in) override;
    void restoreGuts(RWFile& file) override;
    void saveGuts(RWvostream& out) const override;
    void saveGuts(RWFile& file) const override;

    /// True for the object's own fields; classes extend it with theirs.
    virtual bool equalContents(const MPersistent* other) const;
    bool differs(const MPersistent* other) const { return !equalContents(other); }

    // Children. A leaf ignores every changing operation and answers nothing.
    virtual void add(MPersistent* child);
    virtual void prepend(MPersistent* child);
    virtual MPersistent* remove(const MPersistent* child);
    virtual MPersistent* removeById(DWORD id);
    virtual MPersistent* removeByClass(RWClassID classId);
    virtual int replaceById(DWORD id, const MPersistent* replacement);
    virtual int replaceByClass(RWClassID classId, const MPersistent* replacement);
    virtual int replace(const MPersistent* old, const MPersistent* replacement);
    virtual int replaceByKind(RWClassID classId, const MPersistent* replacement);
    virtual void addCounted(const GCountedRef& child);
    virtual void insertCounted(const GCountedRef& child);
    virtual GCountedRef extract(const MPersistent* child);
    virtual GCountedRef extractById(DWORD id);
    virtual GCountedRef extractByClass(RWClassID classId);
    virtual int replaceCountedById(DWORD id, const GCountedRef& replacement);
    virtual int replaceCountedByClass(RWClassID classId, const GCountedRef& replacement);
    virtual void clear();

    // Search. A leaf answers itself when it matches.
    virtual MPersistent* findById(DWORD id) const;
    virtual MPersistent* findByClass(RWClassID classId) const;
    virtual MPersistent* findEqual(const MPersistent* model) const;
    virtual MPersistent* findByKind(RWClassID classId) const;
    /// Adds the matching leaves to `into`; answers `into`.
    virtual MPersistent* collectByClass(RWClassID classId, MPersistent* into);
    virtual MPersistent* collectById(DWORD id, MPersistent* into);
    virtual MPersistent* collectByKind(RWClassID classId, MPersistent* into);
    /// A new composite (caller owns) of the matching leaves, or null.
    virtual MPersistent* selectById(DWORD id);
    virtual MPersistent* selectByClass(RWClassID classId);
    virtual MPersistent* selectByKind(RWClassID classId);
    virtual GCountedRef findCountedById(DWORD id);
    virtual GCountedRef findCountedByClass(RWClassID classId);
    virtual GCountedRef findCountedEqual(const GCountedRef& model);

    /// The object itself when it holds children, else null.
    virtual MPersistent* asComposite() { return nullptr; }
    const MPersistent* asComposite() const { return const_cast<MPersistent*>(this)->asComposite(); }
    DWORD stamp() const { return fStamp; }
    virtual DWORD entries() const { return 1; }
    virtual DWORD treeSize() const { return 1; }
    virtual std::unique_ptr<MPersistentIterator> createIterator() const;
    /// The direct children's slots when the object keeps them in one, else
    /// null: a walk of the tree then reads them without an iterator.
    virtual const GCountedPtrVector* childSlots() const { return nullptr; }
    /// The number by which overlays and merges match objects.
    virtual RWClassID familyId() const { return isA(); }
    /// A caller-owned copy of the whole tree below this object.
    virtual MPersistent* deepCopy() const;

    DWORD objectId() const { return fObjectId; }
    void setObjectId(DWORD id) { fObjectId = id; }
    void newStamp() { fStamp = drawStamp(); }
    void setStamp(DWORD stamp) { fStamp = stamp; }
    /// Stamp 0 here and everywhere below, so that a stored tree takes fresh
    /// stamps when it is restored.
    void clearStamps();

    // Reference counting, for holders.
    void take() { fReferences.fetch_add(1, std::memory_order_relaxed); }
    /// Answers true when the caller held the last reference and must delete.
    bool release() { return fReferences.fetch_sub(1, std::memory_order_acq_rel) == 0; }
    /// Holders minus one: -1 while nothing holds the object.
    LONG referenceCount() const { return fReferences.load(std::memory_order_relaxed); }

    /// Draws from the process-wide stamp counter; never answers 0.
    static DWORD drawStamp();

    /// Whether the object is a setting (an attribute): asked of every part
    /// of every drawing call's bundle on its way down the chain, so it is
    /// answered from a mark the attribute's constructors set, without the
    /// virtual walk of `isKindOf`.
    bool isAttribute() const { return fAttribute; }

protected:
    /// For the constructors of the attribute class only.
    void markAsAttribute() { fAttribute = true; }
    /// Reads the class version; answers true when it is `expected`, else marks
    /// the stream bad so that nothing after it is misread.
    static bool restoreVersion(RWvistream& in, DWORD expected);

private:
    std::atomic<LONG> fReferences{-1};
    DWORD fObjectId = 0;
    DWORD fStamp;
    bool fAttribute = false;
};

/// Hands over an object taken out of a holder: the object itself when the
/// holder had the last reference, else a copy, leaving the original with its
/// other holders. Releases the holder's reference either way.
MPersistent* handOverReleased(MPersistent* object);

/// Releases one reference and deletes the object when it was the last.
/// Inline: every holder that lets go comes here, many times a drawing call.
inline void releaseAndDelete(MPersistent* object) {
    if (object && object->release())
        delete object;
}

/// Deletes an object nobody holds; one that is held is left to its holders.
void deleteIfUnheld(MPersistent* object);

/// Gives up an object read from `in` that the caller will not keep. The
/// reader holds a reference to it until the outermost restore is over, so a
/// later reference in the stream, a holder that takes and frees it again, or
/// a second discard of the same object never reaches freed memory; then the
/// reference is released and the object deleted unless something kept it.
void discardRestored(RWvistream& in, MPersistent* object);

/// True when `object` lies anywhere below `root` (not `root` itself).
bool holdsBelow(const MPersistent& root, const MPersistent* object);
