// The kit's bit vector: a number of bits, bit n being bit (n mod 8), counted
// from the least significant, of byte n / 8. Bits past the length are always
// clear, so two vectors are equal exactly when their bits are.
#pragma once

#include <cstdint>
#include <vector>

class RWvostream;
class RWvistream;

class RWBitVec {
public:
    RWBitVec() = default;
    /// `length` bits, all clear.
    explicit RWBitVec(std::uint32_t length);

    std::uint32_t length() const { return fLength; }
    /// Keeps the bits below `length`; new bits are clear.
    void resize(std::uint32_t length);

    // `i` must lie below the length.
    void setBit(std::uint32_t i);
    void clearBit(std::uint32_t i);
    bool testBit(std::uint32_t i) const;

    friend bool operator==(const RWBitVec&, const RWBitVec&) = default;

    /// The length (32-bit), then each byte.
    void saveOn(RWvostream& out) const;
    /// Refuses a length whose bytes exceed the bytes left: the stream goes bad
    /// and the vector is unchanged, as it is on any failed read.
    void restoreFrom(RWvistream& in);
    std::uint32_t binaryStoreSize() const { return 4 + static_cast<std::uint32_t>(fBytes.size()); }

private:
    void clearTail();

    std::uint32_t fLength = 0;
    std::vector<std::uint8_t> fBytes;
};

/// The number of bits set.
std::uint32_t sum(const RWBitVec& bits);
