/*
 * Bits are packed eight to a byte, and the length is kept beside the bytes because the byte count
 * alone cannot tell it. `resize` and `restoreFrom` can leave set bits above the length, so both
 * finish with `clearTail`. Saving writes the length first, since `restoreFrom` derives the number
 * of bytes to read from it.
 */
#include "platform/toolsh/bit_vector.h"

#include "platform/toolsh/vstream.h"

#include <cassert>

namespace {

std::uint64_t bytesFor(std::uint64_t length) {
    // Widened to 64 bits, so adding 7 cannot wrap for lengths near the 32-bit limit; 9 bits give 2
    // bytes.
    return (length + 7) / 8;
}

std::uint8_t bitVectorMaskOf(std::uint32_t i) {
    return static_cast<std::uint8_t>(1u << (i % 8));
}

}  // namespace

RWBitVec::RWBitVec(std::uint32_t length) : fLength(length), fBytes(bytesFor(length)) {}

void RWBitVec::resize(std::uint32_t length) {
    fBytes.resize(bytesFor(length));
    fLength = length;
    clearTail();
}

void RWBitVec::setBit(std::uint32_t i) {
    assert(i < fLength);
    fBytes[i / 8] |= bitVectorMaskOf(i);
}

void RWBitVec::clearBit(std::uint32_t i) {
    assert(i < fLength);
    fBytes[i / 8] &= static_cast<std::uint8_t>(~bitVectorMaskOf(i));
}

bool RWBitVec::testBit(std::uint32_t i) const {
    assert(i < fLength);
    return (fBytes[i / 8] & bitVectorMaskOf(i)) != 0;
}

void RWBitVec::saveOn(RWvostream& out) const {
    out << fLength;
    for (std::uint8_t byte : fBytes)
        out << byte;
}

void RWBitVec::restoreFrom(RWvistream& in) {
    std::uint32_t length = 0;
    in >> length;
    // Checked before the allocation, so a damaged length cannot demand a huge vector.
    if (in.bad() || bytesFor(length) > in.bytesLeft()) {
        in.setBad();
        return;
    }
    RWBitVec stored(length);
    for (std::uint8_t& byte : stored.fBytes)
        in >> byte;
    if (in.bad())
        return;
    // Stray bits past the length would make equal vectors compare unequal.
    stored.clearTail();
    *this = std::move(stored);
}

void RWBitVec::clearTail() {
    // A multiple of 8 has no partial last byte; the test also keeps `back()` off an empty vector.
    if (fLength % 8 != 0)
        fBytes.back() &= static_cast<std::uint8_t>((1u << (fLength % 8)) - 1);
}

std::uint32_t sum(const RWBitVec& bits) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < bits.length(); ++i)
        count += bits.testBit(i) ? 1 : 0;
    return count;
}
