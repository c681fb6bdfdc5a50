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

/// Index of the first byte that differs in `difference`, a word of two
/// byte sequences exclusive-or'ed; the word must not be 0.
inline std::size_t firstDifferentByte(std::uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(difference)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(difference)) / 8;
}

/// Bytes at the start of `a` and `b`, of `count` each, that are equal.
inline std::size_t equalPrefix(const BYTE* a, const BYTE* b, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (const std::uint64_t difference = load(a + i) ^ load(b + i))
            return i + firstDifferentByte(difference);
    }
    while (i < count && a[i] == b[i])
        ++i;
    return i;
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

/// Bytes at the start of `a` and `b`, at most 8 and at most `count`, that
/// differ.
inline std::size_t differentPrefix(const BYTE* a, const BYTE* b, std::size_t count) {
    if (count >= 8) {
        const std::uint64_t same = zeroByteMask(load(a) ^ load(b));
        return same ? firstDifferentByte(same) : 8;
    }
    std::size_t i = 0;
    while (i < count && a[i] != b[i])
        ++i;
    return i;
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
