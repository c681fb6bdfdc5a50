// The stored form of objects as raw bytes. Tests store and restore through
// these so that a whole image can be cut, mutated or compared; and they write
// streams field by field so that older versions and corrupt data can be fed
// to the readers.
#pragma once

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// Stores `object` through the kit's object writer into a raw stream.
inline std::vector<std::uint8_t> storeToBytes(const RWCollectable* object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, object);
    EXPECT_TRUE(out.good());
    return buffer.bytes();
}

/// Restores an object of kind T from a raw stream; null on failure.
template <class T>
std::unique_ptr<T> restoreFromBytes(std::span<const std::uint8_t> bytes) {
    RWMemoryReader source(bytes);
    RWbistream in(source);
    T* object = rwReadObjectAs<T>(in);
    if (in.bad()) {
        EXPECT_EQ(object, nullptr) << "a failed restore handed out an object";
        return nullptr;
    }
    return std::unique_ptr<T>(object);
}

// In a namespace of its own: an operator+ on byte vectors is too broad to
// offer every test unasked.
namespace stored {

// The object writer's tags.
inline constexpr std::uint8_t kNil = 0;
inline constexpr std::uint8_t kNew = 1;
inline constexpr std::uint8_t kRef = 2;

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
