/*
 * Stores the margin records as a version, a count and sixteen values each, and reads them back
 * into a temporary list that becomes the pool's only if the stream stayed good.
 */
#include "framework/device/margin_pool.h"

#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kMarginPoolVersion = 1;
constexpr DWORD kRecordBytes = sizeof(GMarginRecord);
// A stored value takes at least one byte in any of the kit's encodings.
constexpr DWORD kLeastRecordBytes = std::tuple_size_v<GMarginRecord>;

}  // namespace

std::uint32_t GMarginPool::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + 4 + kRecordBytes * count();
}

void GMarginPool::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kMarginPoolVersion << count();
    for (const GMarginRecord& record : fRecords) {
        for (LONG margin : record)
            out << margin;
    }
}

void GMarginPool::restoreGuts(RWvistream& in) {
    fRecords.clear();
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kMarginPoolVersion))
        return;
    DWORD stored = 0;
    in >> stored;
    // Checks the count before memory is reserved for it. With 40 bytes left at most 2 records
    // could follow, so a count of 3 marks the stream bad.
    if (in.good() && stored > in.bytesLeft() / kLeastRecordBytes)
        in.setBad();
    std::vector<GMarginRecord> records(in.good() ? stored : 0);
    for (GMarginRecord& record : records) {
        for (LONG& margin : record)
            in >> margin;
    }
    if (in.good())
        fRecords = std::move(records);
}

LONG GMarginPool::addRecord(const GMarginRecord& record) {
    fRecords.push_back(record);
    return static_cast<LONG>(fRecords.size() - 1);
}

// The pointer leads into the vector, so a later addRecord may invalidate it.
const GMarginRecord* GMarginPool::recordAt(DWORD index) const {
    return index < count() ? &fRecords[index] : nullptr;
}
