// The shape of the small list settings that the user interface consults: a
// 16-bit key the list belongs to, a second value that is only stored and
// copied, and an ordered list of 16-bit codes. A copy has its own list. Two
// lists are equal when class, object id, key and codes agree. No stage
// handles them: dispatch answers 1 without calling a handler.
#pragma once

#include "framework/settings/attribute.h"

#include <vector>

class GCodeListAttribute : public GAttribute {
public:
    /// Reads every version up to 2, which all share one form.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 1; }

    DWORD count() const { return static_cast<DWORD>(fEntries.size()); }
    /// The code at a zero-based index, or -1 outside the list.
    SHORT entryAt(LONG index) const;
    SHORT extraValue() const { return fExtraValue; }

protected:
    GCodeListAttribute() = default;
    GCodeListAttribute(SHORT key, SHORT extraValue) : fExtraValue(extraValue), fKey(key) {}
    GCodeListAttribute(const GCodeListAttribute& other) = default;

    SHORT listKey() const { return fKey; }
    void append(SHORT code) { fEntries.push_back(code); }

private:
    SHORT fExtraValue = 0;
    SHORT fKey = 0;
    std::vector<SHORT> fEntries;
};
