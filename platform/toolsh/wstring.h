// The kit's wide strings: UTF-16 code units, stored as their 32-bit count and
// one 16-bit value per unit.
#pragma once

#include <cstdint>
#include <string>

class RWvostream;
class RWvistream;

RWvostream& operator<<(RWvostream& out, const std::u16string& text);
/// Refuses a stored count larger than the bytes left: the stream goes bad and
/// `text` is unchanged.
RWvistream& operator>>(RWvistream& in, std::u16string& text);

inline std::uint32_t wideStoreSize(const std::u16string& text) {
    return 4 + 2 * static_cast<std::uint32_t>(text.size());
}
