// Memory-backed byte sinks and sources for the kit's streams.
#pragma once

#include "platform/toolsh/byte_io.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

/// A growable buffer, or one of fixed capacity that refuses (and keeps
/// nothing of) a write that would overflow it.
class RWMemoryBuffer : public RWByteSink {
public:
    explicit RWMemoryBuffer(std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : fCapacity(capacity) {}

    bool write(const std::uint8_t* bytes, std::size_t count) override;

    const std::vector<std::uint8_t>& bytes() const { return fBytes; }
    /// Hands the bytes written over, leaving the buffer empty.
    std::vector<std::uint8_t> release() { return std::exchange(fBytes, {}); }
    /// Room for `count` bytes, so that a large store grows its buffer once.
    void reserve(std::size_t count) { fBytes.reserve(std::min(count, fCapacity)); }

private:
    std::size_t fCapacity;
    std::vector<std::uint8_t> fBytes;
};

/// Reads a borrowed range of bytes; the range must outlive the reader.
class RWMemoryReader : public RWByteSource {
public:
    explicit RWMemoryReader(std::span<const std::uint8_t> bytes) {
        fWindow = bytes.data();
        fWindowEnd = bytes.data() + bytes.size();
    }

    bool read(std::uint8_t* bytes, std::size_t count) override;
    std::uint64_t bytesLeft() const override { return static_cast<std::uint64_t>(fWindowEnd - fWindow); }
};
