// A raw-byte stream (the encoding of `RWbostream`: fixed widths,
// little-endian) that stores each value straight into a vector its caller
// keeps, for writers that store one object after another into blocks: a
// value costs a store in place rather than a call to a sink, and the vector
// keeps its room from one object to the next, so that no size needs
// computing before a store.
//
// The vector is borrowed and must outlive the stream; the stream starts
// writing at its start and `bytes` answers what it wrote. A block of 4 GB
// or more (a block's length field cannot name it) makes the stream bad.
#pragma once

#include "platform/toolsh/vstream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class RWBlockOStream final : public RWbostream {
public:
    explicit RWBlockOStream(std::vector<std::uint8_t>& room);

    /// The bytes written so far; valid until the next write.
    std::span<const std::uint8_t> bytes() const {
        return {fRoom.data(), static_cast<std::size_t>(fPut - fRoom.data())};
    }

protected:
    void putInt(std::uint64_t bits, int width, bool isSigned) override;
    void putFloat(double v, std::uint64_t bits, int width) override;
    void putByteArray(const std::uint8_t* bytes, std::size_t count) override;
    void putByteRun(const std::uint8_t* bytes, std::size_t count) override;

private:
    /// Where the next `count` bytes go, null (the stream bad) when the
    /// block cannot hold them.
    std::uint8_t* take(std::size_t count);
    /// Makes room for `count` more bytes; false (the stream bad) when a
    /// block cannot hold them.
    bool grow(std::size_t count);

    // Borrowed: its size is the room it has; the stream's `fPut` is where
    // the next value goes in it and `fEnd` its end.
    std::vector<std::uint8_t>& fRoom;
};
