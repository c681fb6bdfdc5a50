/*
 * Hands out version numbers from two packed words, and stores and compares them with a few values
 * and a list of strings. Each word holds a major number in its high 16 bits and a minor in its low
 * 16; the next functions answer the current number and advance the word in place.
 */
#include "framework/settings/pmd_version_info.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

constexpr DWORD kPMDVersionInfoVersion = 1;
// Counting stops here instead of wrapping, so a number that has reached 65535 is answered again on
// every further call.
constexpr WORD kLastNumber = 0xFFFF;

WORD majorOf(DWORD word) {
    return static_cast<WORD>(word >> 16);
}

WORD minorOf(DWORD word) {
    return static_cast<WORD>(word);
}

DWORD makeWord(WORD major, WORD minor) {
    // Widening before the shift keeps a major of 0x8000 or more from overflowing a signed int.
    // Major 2 and minor 5 give 0x00020005.
    return DWORD{major} << 16 | minor;
}

}  // namespace

WORD GPMDVersionInfo::nextMinor(VersionWord which) {
    DWORD& word = wordOf(which);
    const WORD minor = minorOf(word);
    if (minor != kLastNumber)
        word = makeWord(majorOf(word), static_cast<WORD>(minor + 1));
    return minor;
}

WORD GPMDVersionInfo::nextMajor(VersionWord which) {
    DWORD& word = wordOf(which);
    const WORD major = majorOf(word);
    if (major != kLastNumber)
        word = makeWord(static_cast<WORD>(major + 1), 0);
    return major;
}

std::uint32_t GPMDVersionInfo::binaryStoreSize() const {
    std::uint32_t size = MPersistent::binaryStoreSize() + 4 + 4 + 4 + 2 + 4 + 4 + 4;
    for (const RWCString& text : fStrings)
        size += text.binaryStoreSize();
    return size;
}

void GPMDVersionInfo::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kPMDVersionInfoVersion << fWordA << fWordB << fNumber << fFirstValue << fSecondValue;
    out << static_cast<DWORD>(fStrings.entries());
    for (const RWCString& text : fStrings)
        out << text;
}

void GPMDVersionInfo::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kPMDVersionInfoVersion))
        return;
    DWORD wordA = 0, wordB = 0, firstValue = 0, secondValue = 0;
    WORD number = 0;
    in >> wordA >> wordB >> number >> firstValue >> secondValue;
    // On a stream that is already bad this leaves the strings alone, and the check below then
    // keeps the old numbers too.
    restoreStrings(in);
    if (in.bad())
        return;
    fWordA = wordA;
    fWordB = wordB;
    fNumber = number;
    fFirstValue = firstValue;
    fSecondValue = secondValue;
}

// Each stored string takes at least a byte, which bounds the count; strings
// are kept only as they are read, so a false count allocates nothing.
void GPMDVersionInfo::restoreStrings(RWvistream& in) {
    DWORD count = 0;
    in >> count;
    if (in.bad() || count > in.bytesLeft()) {
        in.setBad();
        return;
    }
    RWTValOrderedVector<RWCString> strings;
    for (DWORD i = 0; i < count && in.good(); ++i) {
        RWCString text;
        in >> text;
        strings.insert(std::move(text));
    }
    if (in.good())
        fStrings = std::move(strings);
}

bool GPMDVersionInfo::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& info = static_cast<const GPMDVersionInfo&>(*other);
    // Giving both ends to std::equal makes lists of different length unequal; the order of the
    // strings counts as well.
    return fWordA == info.fWordA && fWordB == info.fWordB && fNumber == info.fNumber &&
           fFirstValue == info.fFirstValue && fSecondValue == info.fSecondValue &&
           std::equal(fStrings.begin(), fStrings.end(), info.fStrings.begin(), info.fStrings.end());
}
