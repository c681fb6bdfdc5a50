#include "framework/services/record.h"

#include "framework/services/composite_on_disk.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <charconv>

namespace {

constexpr DWORD kRecordVersion = 1;

/// Reads the class version; another one makes the stream bad.
bool readVersion(RWvistream& in) {
    DWORD version = 0;
    in >> version;
    if (in.good() && version != kRecordVersion)
        in.setBad();
    return in.good();
}

}  // namespace

GRecord::GRecord(RWClassID classNumber, DWORD stamp, DWORD objectId, DWORD key)
    : fClassNumber(classNumber), fStamp(stamp), fObjectId(objectId), fKey(key) {}

std::uint32_t GRecord::binaryStoreSize() const {
    return 4 + 2 + 4 + 4 + 4;
}

void GRecord::saveGuts(RWvostream& out) const {
    out << kRecordVersion << fClassNumber << fStamp << fObjectId << fKey;
}

void GRecord::restoreGuts(RWvistream& in) {
    if (!readVersion(in))
        return;
    in >> fClassNumber >> fStamp >> fObjectId >> fKey;
}

std::string GRecord::storeKey() const {
    char text[8];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<unsigned>(fKey), 16).ptr;
    return std::string(text, end);
}

GRecordProxy::GRecordProxy() = default;

GRecordProxy::GRecordProxy(const MPersistentCompositeOnDisk& handle, DWORD key)
    : GRecord(handle.isA(), handle.stamp(), handle.objectId(), key),
      fHandle(new MPersistentCompositeOnDisk(handle.name(), 0, handle.objectId())) {}

GRecordProxy::~GRecordProxy() = default;

const MPersistentCompositeOnDisk* GRecordProxy::handle() const {
    return static_cast<const MPersistentCompositeOnDisk*>(fHandle.get());
}

std::uint32_t GRecordProxy::binaryStoreSize() const {
    return GRecord::binaryStoreSize() + 4 + rwStoreSize(fHandle.get());
}

void GRecordProxy::saveGuts(RWvostream& out) const {
    GRecord::saveGuts(out);
    out << kRecordVersion;
    rwWriteObject(out, fHandle.get());
}

void GRecordProxy::restoreGuts(RWvistream& in) {
    GRecord::restoreGuts(in);
    if (in.bad() || !readVersion(in))
        return;
    fHandle.reset(rwReadObjectAs<MPersistentCompositeOnDisk>(in));
}

DWORD GRecordComposite::recordCount() const {
    DWORD count = 0;
    for (const auto& record : fSubrecords)
        count += record->recordCount();
    return count;
}

void GRecordComposite::addSubrecord(std::unique_ptr<GRecord> record) {
    record->setAdopted();
    fSubrecords.push_back(std::move(record));
}

std::unique_ptr<GRecord> GRecordComposite::takeSubrecord(std::size_t index) {
    std::unique_ptr<GRecord> record = std::move(fSubrecords[index]);
    fSubrecords.erase(fSubrecords.begin() + static_cast<std::ptrdiff_t>(index));
    return record;
}

void GRecordComposite::replaceSubrecord(std::size_t index, std::unique_ptr<GRecord> record) {
    record->setAdopted();
    fSubrecords[index] = std::move(record);
}

bool GRecordComposite::search(const Match& match, Position& found) {
    for (std::size_t i = 0; i < fSubrecords.size(); ++i) {
        if (match(*fSubrecords[i])) {
            found = {this, i};
            return true;
        }
        if (GRecordComposite* below = fSubrecords[i]->subrecords(); below && below->search(match, found))
            return true;
    }
    return false;
}

std::uint32_t GRecordComposite::binaryStoreSize() const {
    std::uint32_t size = GRecord::binaryStoreSize() + 4 + 4;
    for (const auto& record : fSubrecords)
        size += rwStoreSize(record.get());
    return size;
}

void GRecordComposite::saveGuts(RWvostream& out) const {
    GRecord::saveGuts(out);
    out << kRecordVersion << static_cast<DWORD>(fSubrecords.size());
    for (const auto& record : fSubrecords)
        rwWriteObject(out, record.get());
}

void GRecordComposite::restoreGuts(RWvistream& in) {
    GRecord::restoreGuts(in);
    if (in.bad() || !readVersion(in))
        return;
    DWORD count = 0;
    in >> count;
    if (in.bad() || count > in.bytesLeft()) {
        in.setBad();
        return;
    }
    fSubrecords.clear();
    for (DWORD i = 0; i < count && in.good(); ++i) {
        GRecord* record = rwReadObjectAs<GRecord>(in);
        if (in.good() && (!record || record->adopted()))
            in.setBad();
        if (in.good())
            addSubrecord(std::unique_ptr<GRecord>(record));
    }
}
