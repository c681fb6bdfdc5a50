#include "platform/toolsh/crc32c.h"

#include <array>
#include <cstring>

namespace {

// The Castagnoli polynomial, bit-reversed as the reflected CRC takes it.
constexpr std::uint32_t kCastagnoli = 0x82F63B78;

constexpr std::array<std::uint32_t, 256> byteTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t crc = value;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? kCastagnoli : 0);
        table[value] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kByteTable = byteTable();

std::uint32_t crcByBytes(std::uint32_t state, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        state = kByteTable[(state ^ bytes[i]) & 0xFF] ^ (state >> 8);
    return state;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PD_CRC32C_INSTRUCTION 1

__attribute__((target("sse4.2"))) std::uint32_t crcByInstruction(std::uint32_t state, const std::uint8_t* bytes,
                                                                  std::size_t count) {
    std::uint64_t wide = state;
    for (; count >= 8; count -= 8, bytes += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    auto narrow = static_cast<std::uint32_t>(wide);
    for (; count > 0; --count, ++bytes)
        narrow = __builtin_ia32_crc32qi(narrow, *bytes);
    return narrow;
}

bool hasCrcInstruction() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

}  // namespace

std::uint32_t rwCrc32c(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    const std::uint32_t state = ~crc;
#ifdef PD_CRC32C_INSTRUCTION
    if (hasCrcInstruction())
        return ~crcByInstruction(state, bytes, count);
#endif
    return ~crcByBytes(state, bytes, count);
}

#undef PD_CRC32C_INSTRUCTION
