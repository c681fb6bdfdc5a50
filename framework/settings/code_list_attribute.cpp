/*
 * Stores, restores and compares a key with its ordered list of codes. Restoring gathers everything
 * in locals and assigns the fields only once the whole list was read, so a damaged stream never
 * leaves a key beside another list's codes.
 */
#include "framework/settings/code_list_attribute.h"

#include "framework/core/stored_version.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kCodeListAttributeVersion = 2;
}  // namespace

SHORT GCodeListAttribute::entryAt(LONG index) const {
    if (index < 0 || static_cast<DWORD>(index) >= count())
        return -1;
    return fEntries[static_cast<size_t>(index)];
}

std::uint32_t GCodeListAttribute::binaryStoreSize() const {
    // Version, key, extra value and count take 12 bytes, each code 2: three codes add 18 to the
    // base size.
    return GAttribute::binaryStoreSize() + 4 + 2 + 2 + 4 + 2 * count();
}

void GCodeListAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kCodeListAttributeVersion << fKey << fExtraValue << count();
    for (SHORT code : fEntries)
        out << code;
}

void GCodeListAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, 0, kCodeListAttributeVersion, version))
        return;
    SHORT key = 0;
    SHORT extraValue = 0;
    DWORD stored = 0;
    in >> key >> extraValue >> stored;
    // Bounds the allocation below by the bytes left: a count of 1000 with 40 bytes left is refused
    // before any memory is taken.
    if (in.good() && stored > in.bytesLeft())
        in.setBad();
    std::vector<SHORT> entries(in.good() ? stored : 0);
    for (SHORT& code : entries)
        in >> code;
    if (in.bad())
        return;
    fKey = key;
    fExtraValue = extraValue;
    fEntries = std::move(entries);
}

bool GCodeListAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& list = static_cast<const GCodeListAttribute&>(*other);
    return fKey == list.fKey && fEntries == list.fEntries;
}
