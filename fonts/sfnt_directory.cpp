/*
 * Reads an sfnt table directory into a list of records and answers tables as views into the
 * borrowed image. Ranges are checked while opening, so the lookups, which search the list
 * linearly, need no checks of their own.
 */
#include "fonts/sfnt_directory.h"

#include "framework/services/byte_cursor.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;

}  // namespace

std::optional<GSfntDirectory> GSfntDirectory::open(std::span<const BYTE> image, DWORD directoryOffset) {
    GByteCursor header = GByteCursor(image).slice(directoryOffset, kHeaderSize);
    header.skip(4);
    const WORD numTables = header.be16();
    // The count may come from a failed header read; both cursors are tested before any record is
    // used. Five tables need 80 bytes after the 12-byte header.
    GByteCursor records = GByteCursor(image).slice(size_t{directoryOffset} + kHeaderSize, numTables * kRecordSize);
    if (!header.ok() || !records.ok())
        return std::nullopt;
    GSfntDirectory directory(image);
    directory.fRecords.reserve(numTables);
    for (WORD i = 0; i < numTables; ++i) {
        Record record{};
        record.tag = records.be32();
        records.skip(4);  // checksum
        record.offset = records.be32();
        record.length = records.be32();
        // Offsets count from the start of the image, not from directoryOffset.
        if (GByteCursor::fits(record.offset, record.length, image.size()))
            directory.keep(record);
    }
    return directory;
}

void GSfntDirectory::keep(const Record& record) {
    // Overwriting in place keeps tags unique, so the first match in find is the only one.
    for (Record& kept : fRecords) {
        if (kept.tag == record.tag) {
            kept = record;
            return;
        }
    }
    fRecords.push_back(record);
}

const GSfntDirectory::Record* GSfntDirectory::find(DWORD tag) const {
    for (const Record& record : fRecords)
        if (record.tag == tag)
            return &record;
    return nullptr;
}

std::span<const BYTE> GSfntDirectory::table(DWORD tag) const {
    const Record* record = find(tag);
    return record ? fImage.subspan(record->offset, record->length) : std::span<const BYTE>();
}

bool GSfntDirectory::locate(DWORD tag, DWORD& offset, DWORD& length) const {
    const Record* record = find(tag);
    offset = record ? record->offset : 0;
    length = record ? record->length : 0;
    return record != nullptr;
}
