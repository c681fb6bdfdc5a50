// The table directory of one sfnt font inside a file image, checked once
// when it is opened: the header and the records must lie within the image;
// a record whose table does not lie within the image is dropped; a later
// record with the tag of an earlier one replaces it. Afterwards every table
// it answers lies within the image.
//
// The directory borrows the image, which must outlive it.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <span>
#include <vector>

class GSfntDirectory {
public:
    /// The directory at `directoryOffset` of `image` (0 for a single font
    /// file), or nothing when its header or records do not fit the image.
    static std::optional<GSfntDirectory> open(std::span<const BYTE> image, DWORD directoryOffset);

    /// The table's bytes; empty when the font has no such table.
    std::span<const BYTE> table(DWORD tag) const;
    bool has(DWORD tag) const { return find(tag) != nullptr; }
    /// The table's offset in the image and its length; false when the font
    /// has no such table.
    bool locate(DWORD tag, DWORD& offset, DWORD& length) const;
    /// The tables kept, in the order of their records.
    size_t tableCount() const { return fRecords.size(); }

private:
    struct Record {
        DWORD tag;
        DWORD offset;
        DWORD length;
    };

    explicit GSfntDirectory(std::span<const BYTE> image) : fImage(image) {}
    const Record* find(DWORD tag) const;
    void keep(const Record& record);

    std::span<const BYTE> fImage;
    std::vector<Record> fRecords;
};
