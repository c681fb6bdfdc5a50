/*
 * Packs a block of bytes as its count followed by LZW codes, and unpacks it again; either
 * direction answers an empty vector when it fails, so a payload with a count of 0 expands to the
 * same answer as a damaged one.
 */
#include "raster/lzw_payload.h"

#include "platform/toolsh/byte_buffers.h"
#include "raster/lzw_codec.h"

namespace {

constexpr std::size_t kCountBytes = 4;
// Smaller data gains nothing once the count and the end code are added.
constexpr std::size_t kSmallestCompressed = 13;
constexpr std::size_t kLeastSaving = 5;

}  // namespace

std::vector<BYTE> compressPayload(std::span<const BYTE> raw) {
    if (raw.size() < kSmallestCompressed || raw.size() > 0xFFFFFFFFu)
        return {};
    RWMemoryReader input(raw);
    // The codes may take at most size - 5 bytes, which with the 4 count bytes keeps the payload
    // smaller than the data: 100 raw bytes allow 95 of codes, 99 in all. The size check above also
    // keeps this subtraction from wrapping.
    RWMemoryBuffer codes(raw.size() - kLeastSaving);
    GLZWCodec codec;
    if (!codec.compress(input, codes))
        return {};
    const auto count = static_cast<DWORD>(raw.size());
    std::vector<BYTE> payload{static_cast<BYTE>(count), static_cast<BYTE>(count >> 8),
                              static_cast<BYTE>(count >> 16), static_cast<BYTE>(count >> 24)};
    payload.insert(payload.end(), codes.bytes().begin(), codes.bytes().end());
    return payload;
}

std::vector<BYTE> expandPayload(std::span<const BYTE> payload, std::size_t limit) {
    if (payload.size() < kCountBytes)
        return {};
    const DWORD count = DWORD{payload[0]} | DWORD{payload[1]} << 8 | DWORD{payload[2]} << 16 |
                        DWORD{payload[3]} << 24;
    // Tested before the buffer is made, so a damaged count cannot ask for more than the caller
    // allows.
    if (count > limit)
        return {};
    RWMemoryReader input(payload.subspan(kCountBytes));
    RWMemoryBuffer pixels(count);
    GLZWCodec codec;
    if (!codec.expand(input, pixels) || pixels.bytes().size() != count)
        return {};
    return pixels.bytes();
}
