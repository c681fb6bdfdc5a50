// Word-at-a-time scans over rows of bytes, for the encoders' inner loops:
// a printed page is mostly long stretches of equal bytes, which these pass
// eight bytes per step.
#pragma once

#include "platform/win32/windows_types.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace byte_scan {

inline std::uint64_t load(const BYTE* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

/// Index, in memory order, of the first non-zero byte of a word that is
/// not 0.
inline std::size_t firstDifferentByte(std::uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(difference)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(difference)) / 8;
}

/// Bytes from `p` on, at most `count`, equal to `value`.
inline std::size_t runOf(BYTE value, const BYTE* p, std::size_t count) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (const std::uint64_t difference = load(p + i) ^ pattern)
            return i + firstDifferentByte(difference);
    }
    while (i < count && p[i] == value)
        ++i;
    return i;
}

/// A word with 0x80 in each byte where `word` has a zero byte, else 0.
inline std::uint64_t zeroByteMask(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~((((word & kLow7) + kLow7) | word) | kLow7);
}

/// One bit per byte of a word of two 8-byte sequences exclusive-or'ed: bit
/// k set when the byte at offset k differs.
inline unsigned changedByteBits(std::uint64_t difference) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t changed = ~zeroByteMask(difference) & kHighBits;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(((changed >> 7) * 0x0102040810204080ull) >> 56);
    else
        return static_cast<unsigned>(((changed >> 7) * 0x8040201008040201ull) >> 56);
}

/// The first j from `from` (at least 1) up to, not including, `to` where
/// p[j - 1], p[j] and p[j + 1] are equal, or `to`; p[to] must be readable.
inline std::size_t firstTriple(const BYTE* p, std::size_t from, std::size_t to) {
    std::size_t j = from;
    for (; j + 8 <= to; j += 8) {
        const std::uint64_t word = load(p + j);
        const std::uint64_t triples = zeroByteMask(word ^ load(p + j - 1)) & zeroByteMask(word ^ load(p + j + 1));
        if (triples)
            return j + firstDifferentByte(triples);
    }
    for (; j < to; ++j) {
        if (p[j] == p[j - 1] && p[j + 1] == p[j])
            return j;
    }
    return to;
}

/// Positions from 1 to `count` - 1 where `row` holds the byte before it,
/// sixteen bytes a step in byte-wide counters that are summed before they
/// can overflow.
inline std::size_t countRepeats(const BYTE* row, std::size_t count) {
    using Vector = BYTE __attribute__((vector_size(16)));
    constexpr std::size_t kStep = sizeof(Vector);
    constexpr std::size_t kStepsPerSum = 255;
    auto loadVector = [](const BYTE* p) {
        Vector v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    std::size_t repeats = 0;
    std::size_t i = 0;
    while (i + kStep + 1 <= count) {
        Vector counts{};
        for (std::size_t steps = 0; steps < kStepsPerSum && i + kStep + 1 <= count; ++steps, i += kStep)
            counts -= reinterpret_cast<Vector>(loadVector(row + i) == loadVector(row + i + 1));
        for (std::size_t lane = 0; lane < kStep; ++lane)
            repeats += counts[lane];
    }
    for (; i + 1 < count; ++i)
        repeats += row[i + 1] == row[i];
    return repeats;
}

}  // namespace byte_scan
