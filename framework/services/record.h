// The records by which the on-disk record store remembers what it holds: a
// leaf object (GRecord), a nested on-disk composite stored by reference
// (GRecordProxy) and a composite object whose children are records of their
// own (GRecordComposite). Records live in memory while the store is open and
// are written into its file, as its index, when it closes.
//
// Each record carries the number under which the store keyed the object's
// block: the store hands out a new number for every block, since two objects
// can share a change stamp. A record composite owns its subrecords.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GRecordComposite;
class MPersistentCompositeOnDisk;

class GRecord : public RWCollectable {
public:
    static constexpr RWClassID kClassNumber = 783;
    static constexpr const char* kClassName = "GRecord";

    GRecord() = default;
    GRecord(RWClassID classNumber, DWORD stamp, DWORD objectId, DWORD key);

    RWClassID isA() const override { return kClassNumber; }
    std::uint32_t binaryStoreSize() const override;
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using RWCollectable::restoreGuts;
    using RWCollectable::saveGuts;

    /// The record itself for a record composite, else null.
    virtual GRecordComposite* subrecords() const { return nullptr; }
    /// Stored leaf objects at any depth: 1 here and for a proxy.
    virtual DWORD recordCount() const { return 1; }

    RWClassID classNumber() const { return fClassNumber; }
    DWORD stamp() const { return fStamp; }
    DWORD objectId() const { return fObjectId; }
    DWORD key() const { return fKey; }
    void setKey(DWORD key) { fKey = key; }
    /// The block's key in the store's B-tree: the key number in lower-case
    /// hexadecimal digits.
    std::string storeKey() const;

    /// Set once a record composite holds the record, so that a stream naming
    /// one record twice cannot give it two owners.
    bool adopted() const { return fAdopted; }
    void setAdopted() { fAdopted = true; }

private:
    RWClassID fClassNumber = 0;
    DWORD fStamp = 0;
    DWORD fObjectId = 0;
    DWORD fKey = 0;
    bool fAdopted = false;
};

class GRecordProxy : public GRecord {
public:
    static constexpr RWClassID kClassNumber = 784;
    static constexpr const char* kClassName = "GRecordProxy";

    GRecordProxy();
    /// Keeps a handle on the same file as `handle` that never deletes it:
    /// the block holds the handle that does.
    GRecordProxy(const MPersistentCompositeOnDisk& handle, DWORD key);
    /// A proxy for a class that embeds its handle: the block holds it all.
    GRecordProxy(RWClassID classNumber, DWORD stamp, DWORD objectId, DWORD key)
        : GRecord(classNumber, stamp, objectId, key) {}
    ~GRecordProxy() override;

    RWClassID isA() const override { return kClassNumber; }
    std::uint32_t binaryStoreSize() const override;
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using RWCollectable::restoreGuts;
    using RWCollectable::saveGuts;

    const MPersistentCompositeOnDisk* handle() const;

private:
    // Counted: a damaged stream may name one handle twice.
    GCountedRef fHandle;
};

class GRecordComposite : public GRecord {
public:
    static constexpr RWClassID kClassNumber = 785;
    static constexpr const char* kClassName = "GRecordComposite";

    /// Where a search found a record: its parent and its place there.
    struct Position {
        GRecordComposite* parent = nullptr;
        std::size_t index = 0;
        GRecord& record() const { return *parent->fSubrecords[index]; }
    };
    using Match = std::function<bool(const GRecord&)>;

    GRecordComposite() = default;
    GRecordComposite(RWClassID classNumber, DWORD stamp, DWORD objectId, DWORD key)
        : GRecord(classNumber, stamp, objectId, key) {}

    RWClassID isA() const override { return kClassNumber; }
    std::uint32_t binaryStoreSize() const override;
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using RWCollectable::restoreGuts;
    using RWCollectable::saveGuts;

    GRecordComposite* subrecords() const override { return const_cast<GRecordComposite*>(this); }
    DWORD recordCount() const override;

    void addSubrecord(std::unique_ptr<GRecord> record);
    void clearSubrecords() { fSubrecords.clear(); }
    std::size_t subrecordCount() const { return fSubrecords.size(); }
    GRecord& subrecord(std::size_t index) const { return *fSubrecords[index]; }
    std::unique_ptr<GRecord> takeSubrecord(std::size_t index);
    void replaceSubrecord(std::size_t index, std::unique_ptr<GRecord> record);

    /// The first subrecord at any depth that matches, depth first and in
    /// order, each record tested before its own subrecords; this record's
    /// own fields are not tested.
    bool search(const Match& match, Position& found);

private:
    std::vector<std::unique_ptr<GRecord>> fSubrecords;
};
