#include "platform/toolsh/crc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> filled(std::size_t count, std::uint8_t value) {
    return std::vector<std::uint8_t>(count, value);
}

std::vector<std::uint8_t> rising(std::size_t count, int step) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(step > 0 ? i : count - 1 - i);
    return bytes;
}

// The check value of the CRC catalogue and the test vectors of RFC 3720
// (iSCSI, B.4), which uses this checksum.
TEST(Crc32c, GivesThePublishedValues) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t crc;
    } cases[] = {
        {"nothing", {}, 0x00000000},
        {"123456789", bytesOf("123456789"), 0xE3069283},
        {"32 zeros", filled(32, 0x00), 0x8A9136AA},
        {"32 ones", filled(32, 0xFF), 0x62A8AB43},
        {"32 rising", rising(32, 1), 0x46DD794E},
        {"32 falling", rising(32, -1), 0x113FDB5C},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rwCrc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.name;
}

// A block's checksum runs over its head and then its bytes: every split,
// whole words or not, must give the checksum of the whole.
TEST(Crc32c, CarriesOnAcrossASplitAtAnyByte) {
    std::vector<std::uint8_t> bytes = rising(37, 1);
    bytes[5] = 0xA5;
    const std::uint32_t whole = rwCrc32c(bytes.data(), bytes.size());
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        const std::uint32_t first = rwCrc32c(bytes.data(), split);
        EXPECT_EQ(rwCrc32c(bytes.data() + split, bytes.size() - split, first), whole) << split;
    }
}

TEST(Crc32c, ChangesWithAnyOneBit) {
    std::vector<std::uint8_t> bytes = rising(19, 1);
    const std::uint32_t before = rwCrc32c(bytes.data(), bytes.size());
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        EXPECT_NE(rwCrc32c(bytes.data(), bytes.size()), before) << bit;
        bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
}

}  // namespace
