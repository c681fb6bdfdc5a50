// The unprintable margins of the printer, in micrometres, one set per
// orientation. The configuration holds the pool under attribute id 959; the
// custom-media builders read its first record only. Two pools are equal when
// their object ids are.
#pragma once

#include "framework/core/persistent.h"
#include "framework/settings/setting_ids.h"

#include <array>
#include <vector>

/// For orientation 0, then 90, 180 and 270: the left, top, right and bottom
/// margin in micrometres.
using GMarginRecord = std::array<LONG, 16>;

class GMarginPool : public MPersistent {
    PD_PERSISTENT_CLASS(GMarginPool, MPersistent, 1014)

public:

    GMarginPool() : MPersistent(setting::marginPool) {}
    explicit GMarginPool(const DWORD& objectId) : MPersistent(objectId) {}
    GMarginPool(const GMarginPool& other) = default;
    GMarginPool& operator=(const GMarginPool& other) = default;

    /// Drops the records first, so a failed restore leaves the pool empty.
    PD_STORED_FIELDS

    /// Appends a copy of `record` and answers its index.
    LONG addRecord(const GMarginRecord& record);
    /// The record at `index` (borrowed), or null past the last one.
    const GMarginRecord* recordAt(DWORD index) const;
    DWORD count() const { return static_cast<DWORD>(fRecords.size()); }

private:
    std::vector<GMarginRecord> fRecords;
};
