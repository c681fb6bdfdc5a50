// Where the kit's streams put and take their bytes: an abstract sink and
// source. A sink answers false when it cannot take all the bytes offered; a
// source answers false when fewer bytes are left than asked; what it took then
// is unspecified, and the stream reading it goes bad.
#pragma once

#include <cstddef>
#include <cstdint>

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
};
