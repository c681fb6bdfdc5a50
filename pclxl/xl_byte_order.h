#pragma once

// Byte order of the values the writers store. The stream binding sends
// multi-byte values low byte first; font and glyph data embedded in it keep
// the high-byte-first order of their own formats.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

enum class XLByteOrder { LowFirst, HighFirst };

/// Stores value's sizeof(T) bytes at out in the given order; real32 values
/// go as their IEEE single-precision bits.
template <class T>
void xlStoreValue(T value, XLByteOrder order, uint8_t* out) {
    static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 4);
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                    std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
    const Bits bits = std::bit_cast<Bits>(value);
    if (order == XLByteOrder::LowFirst && std::endian::native == std::endian::little) {
        std::memcpy(out, &bits, sizeof bits);
        return;
    }
    for (unsigned i = 0; i < sizeof(T); ++i) {
        const unsigned shift = order == XLByteOrder::LowFirst ? 8 * i : 8 * (sizeof(T) - 1 - i);
        out[i] = static_cast<uint8_t>(bits >> shift);
    }
}
