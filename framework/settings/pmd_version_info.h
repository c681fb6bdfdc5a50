// A version record of the printer model data: two version words (major
// number in the high 16 bits, minor in the low 16), a number, two 32-bit
// values and a list of strings. The driver only ever restores one; the
// counters stop at 0xFFFF instead of wrapping.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/ordered_vector.h"

class GPMDVersionInfo : public MPersistent {
    PD_PERSISTENT_CLASS(GPMDVersionInfo, MPersistent, 1051)

public:
    enum class VersionWord { A, B };

    GPMDVersionInfo() = default;
    GPMDVersionInfo(DWORD wordB, DWORD wordA, WORD number, const DWORD& objectId)
        : MPersistent(objectId), fWordB(wordB), fWordA(wordA), fNumber(number) {}
    GPMDVersionInfo(const GPMDVersionInfo& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Answers the word's minor number and counts it up, unless it is 0xFFFF.
    WORD nextMinor(VersionWord word);
    /// Answers the word's major number and counts it up with the minor number
    /// back to 0, unless the major number is 0xFFFF.
    WORD nextMajor(VersionWord word);

    DWORD wordA() const { return fWordA; }
    DWORD wordB() const { return fWordB; }
    WORD number() const { return fNumber; }
    DWORD firstValue() const { return fFirstValue; }
    DWORD secondValue() const { return fSecondValue; }
    void setFirstValue(DWORD value) { fFirstValue = value; }
    void setSecondValue(DWORD value) { fSecondValue = value; }
    const RWTValOrderedVector<RWCString>& strings() const { return fStrings; }
    void addString(const RWCString& text) { fStrings.insert(text); }
    void clearStrings() { fStrings.clear(); }

private:
    DWORD& wordOf(VersionWord word) { return word == VersionWord::A ? fWordA : fWordB; }
    void restoreStrings(RWvistream& in);

    DWORD fWordB = 0;
    DWORD fWordA = 0;
    WORD fNumber = 1;
    DWORD fFirstValue = 0;
    DWORD fSecondValue = 0;
    RWTValOrderedVector<RWCString> fStrings;
};
