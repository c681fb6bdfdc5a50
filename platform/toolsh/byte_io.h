// Where the kit's streams put and take their bytes: an abstract sink and
// source. A sink answers false when it cannot take all the bytes offered; a
// source answers false when fewer bytes are left than asked; what it took then
// is unspecified, and the stream reading it goes bad.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

/// Stores the low `width` bytes of `bits` (1, 2, 4 or 8) at `at`, least
/// significant first.
inline void storeLittleEndian(std::uint8_t* at, std::uint64_t bits, int width) {
    if constexpr (std::endian::native == std::endian::little) {
        switch (width) {
        case 1: *at = static_cast<std::uint8_t>(bits); return;
        case 2: std::memcpy(at, &bits, 2); return;
        case 4: std::memcpy(at, &bits, 4); return;
        case 8: std::memcpy(at, &bits, 8); return;
        default: break;
        }
    }
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

class RWByteSink {
public:
    virtual ~RWByteSink() = default;
    virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
};

class RWByteSource {
public:
    virtual ~RWByteSource() = default;
    virtual bool read(std::uint8_t* bytes, std::size_t count) = 0;
    /// Bytes that can still be read; readers bound stored counts by it.
    virtual std::uint64_t bytesLeft() const = 0;

    /// `read`, copied straight from the source's bytes in memory when it
    /// keeps them there: a stream takes most of its values a few bytes at
    /// a time.
    bool take(std::uint8_t* bytes, std::size_t count) {
        if (count <= static_cast<std::size_t>(fWindowEnd - fWindow) && fWindow) {
            if (count != 0)
                std::memcpy(bytes, fWindow, count);
            fWindow += count;
            return true;
        }
        return read(bytes, count);
    }

    /// Takes a value of `width` bytes (1, 2, 4 or 8), least significant
    /// first, straight from the bytes in memory; false, taking nothing, when
    /// they hold fewer or the source keeps none there.
    bool takeLittleEndian(std::uint64_t& bits, int width) {
        if (!fWindow || static_cast<std::size_t>(fWindowEnd - fWindow) < static_cast<std::size_t>(width))
            return false;
        switch (width) {
        case 1: bits = *fWindow; break;
        case 2: bits = loadLittleEndian<std::uint16_t>(fWindow); break;
        case 4: bits = loadLittleEndian<std::uint32_t>(fWindow); break;
        case 8: bits = loadLittleEndian<std::uint64_t>(fWindow); break;
        default: return false;
        }
        fWindow += width;
        return true;
    }

protected:
    template <class T>
    static T loadLittleEndian(const std::uint8_t* bytes) {
        T value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, bytes, sizeof value);
        } else {
            for (std::size_t i = 0; i < sizeof value; ++i)
                value |= static_cast<T>(T{bytes[i]} << (8 * i));
        }
        return value;
    }

    /// The bytes in memory that `take` hands out without `read`, and their
    /// end; a source that has none leaves both null.
    const std::uint8_t* fWindow = nullptr;
    const std::uint8_t* fWindowEnd = nullptr;
};
