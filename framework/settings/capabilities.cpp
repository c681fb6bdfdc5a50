/*
 * Keeps a growable set of numbered bits and answers questions about single bits or lists of them.
 * The list methods and the filling constructors go through the single-bit methods, so the range
 * rules live in `set`, `clear` and `isSet` alone. Storing writes the base data, a version and then
 * the bit vector, and restoring reads them in that order.
 */
#include "framework/settings/capabilities.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <limits>
#include <span>

namespace {

constexpr DWORD kCapabilitiesVersion = 1;

std::span<const DWORD> listOf(const DWORD* bits, WORD length) {
    return {bits, length};
}

}  // namespace

// A `bit` at or beyond `bitCount` enlarges the set: a count of 8 with bit 10 gives 11 bits.
GCapabilities::GCapabilities(const DWORD& objectId, DWORD bitCount, DWORD bit) : GCapabilities(objectId, bitCount) {
    set(bit);
}

GCapabilities::GCapabilities(const DWORD& objectId, DWORD bitCount, const DWORD* bits, WORD length)
    : GCapabilities(objectId, bitCount) {
    setList(bits, length);
}

void GCapabilities::set(DWORD bit) {
    // For this number `bit + 1` would wrap to 0 and the resize below would empty the set.
    if (bit == std::numeric_limits<DWORD>::max())
        return;
    if (bit >= size())
        fBits.resize(bit + 1);
    fBits.setBit(bit);
}

void GCapabilities::setList(const DWORD* bits, WORD length) {
    for (DWORD bit : listOf(bits, length))
        set(bit);
}

void GCapabilities::clear(DWORD bit) {
    if (bit < size())
        fBits.clearBit(bit);
}

void GCapabilities::clearList(const DWORD* bits, WORD length) {
    for (DWORD bit : listOf(bits, length))
        clear(bit);
}

bool GCapabilities::allSet(const DWORD* bits, WORD length) const {
    return std::ranges::all_of(listOf(bits, length), [this](DWORD bit) { return isSet(bit); });
}

bool GCapabilities::anySet(const DWORD* bits, WORD length) const {
    return std::ranges::any_of(listOf(bits, length), [this](DWORD bit) { return isSet(bit); });
}

bool GCapabilities::allInRange(const DWORD* bits, WORD length) const {
    // True for an empty list, and it looks at positions only, not at whether the bits are set.
    return std::ranges::all_of(listOf(bits, length), [this](DWORD bit) { return bit < size(); });
}

std::uint32_t GCapabilities::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + fBits.binaryStoreSize();
}

void GCapabilities::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kCapabilitiesVersion;
    fBits.saveOn(out);
}

// A stored set of no bits leaves the set as it was.
void GCapabilities::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kCapabilitiesVersion))
        return;
    // Read into a local first, so a stream that fails midway leaves the present bits untouched.
    RWBitVec stored;
    stored.restoreFrom(in);
    if (in.good() && stored.length() != 0)
        fBits = std::move(stored);
}

bool GCapabilities::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fBits == static_cast<const GCapabilities*>(other)->fBits;
}
