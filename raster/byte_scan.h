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

/// Counts, over `count` bytes, the positions where `row` equals `seed`
/// (into `seedEqual`) and the positions from 1 on where `row` equals the
/// byte before it (into `runEqual`), in one pass. Sixteen bytes a step, in
/// byte-wide counters that are summed before they can overflow.
inline void countRowMatches(const BYTE* row, const BYTE* seed, std::size_t count, std::size_t& seedEqual,
                            std::size_t& runEqual) {
    using Vector = BYTE __attribute__((vector_size(16)));
    constexpr std::size_t kStep = sizeof(Vector);
    constexpr std::size_t kStepsPerSum = 255;
    auto loadVector = [](const BYTE* p) {
        Vector v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto sum = [](Vector v) {
        std::size_t total = 0;
        for (std::size_t lane = 0; lane < kStep; ++lane)
            total += v[lane];
        return total;
    };
    seedEqual = 0;
    runEqual = 0;
    std::size_t i = 0;
    while (i + kStep + 1 <= count) {
        Vector seedCounts{};
        Vector runCounts{};
        for (std::size_t steps = 0; steps < kStepsPerSum && i + kStep + 1 <= count; ++steps, i += kStep) {
            const Vector bytes = loadVector(row + i);
            seedCounts -= reinterpret_cast<Vector>(bytes == loadVector(seed + i));
            runCounts -= reinterpret_cast<Vector>(bytes == loadVector(row + i + 1));
        }
        seedEqual += sum(seedCounts);
        runEqual += sum(runCounts);
    }
    for (; i < count; ++i) {
        seedEqual += row[i] == seed[i];
        runEqual += i + 1 < count && row[i + 1] == row[i];
    }
}

}  // namespace byte_scan
