// Where the kit's streams put and take their bytes: an abstract sink and
// source. A sink answers false when it cannot take all the bytes offered; a
// source answers false when fewer bytes are left than asked; what it took then
// is unspecified, and the stream reading it goes bad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

protected:
    /// The bytes in memory that `take` hands out without `read`, and their
    /// end; a source that has none leaves both null.
    const std::uint8_t* fWindow = nullptr;
    const std::uint8_t* fWindowEnd = nullptr;
};
