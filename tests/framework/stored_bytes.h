// Hand-built raw streams for the device-description tests: the bytes of
// stored objects written field by field, so that older versions and corrupt
// data can be fed to the readers.
#pragma once

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

#include <cstdint>
#include <vector>

namespace stored {

inline constexpr std::uint8_t kNil = 0;
inline constexpr std::uint8_t kNew = 1;

// Bytes before a class's own version when `saveGuts` writes it: the
// MPersistent part, and the GAttribute part after it.
inline constexpr size_t kPersistentPart = 12;
inline constexpr size_t kAttributePart = kPersistentPart + 8;

template <class... V>
std::vector<std::uint8_t> bytesOf(const V&... values) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    (out << ... << values);
    return buffer.bytes();
}

inline std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Tag, class number and the MPersistent part of a stored object.
inline std::vector<std::uint8_t> objectHead(std::uint16_t number, DWORD objectId = 5) {
    return bytesOf(kNew, number, DWORD{1}, objectId, DWORD{77});
}

/// The same with the GAttribute part.
inline std::vector<std::uint8_t> attributeHead(std::uint16_t number, DWORD objectId = 5) {
    return objectHead(number, objectId) + bytesOf(DWORD{1}, LONG{1});
}

/// A stored display name.
inline std::vector<std::uint8_t> displayNameBytes(const char* text) {
    return objectHead(786, 0) + bytesOf(DWORD{1}, RWCString(), RWCString(text), WORD{0});
}

}  // namespace stored
