// Signed and unsigned 32-bit numbers as persistent objects, used as keys
// (device font lists, downloaded-font bookkeeping). As keys they compare by
// value alone: `isEqual` and `compareTo` ignore the object id, which
// `equalContents` still compares. `compareTo` orders by value, signed or
// unsigned by class; an object of another class is ordered by address.
// A copy has object id 0 and a new stamp.
#pragma once

#include "framework/core/persistent.h"

template <class T>
class GPersistableNumber : public MPersistent {
public:
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    bool isEqual(const RWCollectable* other) const override;
    int compareTo(const RWCollectable* other) const override;

    T value() const { return fValue; }

protected:
    GPersistableNumber() = default;
    explicit GPersistableNumber(T value) : fValue(value) {}
    /// MPersistent's default constructor gives the copy id 0 and a new stamp.
    GPersistableNumber(const GPersistableNumber& other) : MPersistent(), fValue(other.fValue) {}

private:
    /// The same class as this one, or null.
    const GPersistableNumber* sameClass(const RWCollectable* other) const;

    T fValue{};
};

class GPersistableLong : public GPersistableNumber<LONG> {
    PD_PERSISTENT_CLASS(GPersistableLong, GPersistableNumber<LONG>, 777)

public:
    GPersistableLong() = default;
    explicit GPersistableLong(LONG value) : GPersistableNumber(value) {}
    GPersistableLong(const GPersistableLong& other) = default;
};

class GPersistableULong : public GPersistableNumber<DWORD> {
    PD_PERSISTENT_CLASS(GPersistableULong, GPersistableNumber<DWORD>, 778)

public:
    GPersistableULong() = default;
    explicit GPersistableULong(DWORD value) : GPersistableNumber(value) {}
    GPersistableULong(const GPersistableULong& other) = default;
};
