// The kit's collectable base: every object that the kit's factory can create
// and its object writer and reader can store. The defaults here are the
// kit's: an abstract class answers the default class number, and ordering
// and hashing go by address.
#pragma once

#include <cstdint>

class RWvostream;
class RWvistream;
class RWFile;

using RWClassID = std::uint16_t;

/// The class number of a collectable that names no class of its own.
constexpr RWClassID kRWCollectableID = 0x8007;

class RWCollectable {
public:
    // Inline: every slot of a composite is one, made and dropped many times
    // a drawing call.
    virtual ~RWCollectable() = default;

    /// A new default-constructed object of the same class, or null.
    virtual RWCollectable* newSpecies() const { return nullptr; }
    /// A new object made by the class's copy constructor, or null.
    virtual RWCollectable* copy() const { return nullptr; }
    virtual RWClassID isA() const { return kRWCollectableID; }
    /// The number the object writer stores and the factory recreates the
    /// object by: `isA`, unless two classes answer one `isA` number and the
    /// stored object must still come back as its own class.
    virtual RWClassID storedClassId() const { return isA(); }
    /// Bytes `saveGuts` writes to a raw stream or an RWFile.
    virtual std::uint32_t binaryStoreSize() const { return 0; }
    /// 0 for the same object, -1 when this one lies at the lower address, else 1.
    virtual int compareTo(const RWCollectable* other) const;
    virtual unsigned hash() const;
    virtual bool isEqual(const RWCollectable* other) const { return this == other; }
    virtual void restoreGuts(RWvistream&) {}
    virtual void restoreGuts(RWFile&) {}
    virtual void saveGuts(RWvostream&) const {}
    virtual void saveGuts(RWFile&) const {}
};
