// The capability bits of a device, as its stored description carries them.
// A bit at or beyond the bit count reads as clear and is never cleared;
// setting one grows the set to hold it.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/bit_vector.h"

class GCapabilities : public MPersistent {
    PD_PERSISTENT_CLASS(GCapabilities, MPersistent, 1003)

public:
    GCapabilities() = default;
    /// `bitCount` bits, all clear.
    GCapabilities(const DWORD& objectId, DWORD bitCount) : MPersistent(objectId), fBits(bitCount) {}
    /// `bitCount` bits with `bit` set.
    GCapabilities(const DWORD& objectId, DWORD bitCount, DWORD bit);
    /// `bitCount` bits with the `length` listed bits set.
    GCapabilities(const DWORD& objectId, DWORD bitCount, const DWORD* bits, WORD length);
    GCapabilities(const GCapabilities& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Grows the set when `bit` lies beyond it. The last 32-bit number is no
    /// bit: a set holding it would need a bit count of 2^32.
    void set(DWORD bit);
    void setList(const DWORD* bits, WORD length);
    void clear(DWORD bit);
    void clearList(const DWORD* bits, WORD length);

    bool isSet(DWORD bit) const { return bit < size() && fBits.testBit(bit); }
    /// True for an empty list.
    bool allSet(const DWORD* bits, WORD length) const;
    /// False for an empty list.
    bool anySet(const DWORD* bits, WORD length) const;
    bool allInRange(const DWORD* bits, WORD length) const;
    DWORD size() const { return fBits.length(); }
    DWORD count() const { return sum(fBits); }

private:
    RWBitVec fBits;
};
