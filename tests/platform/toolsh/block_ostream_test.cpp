#include "platform/toolsh/block_ostream.h"

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/cstring.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

/// Every kind of value the raw stream writes, with a run of bytes long
/// enough to make the block stream grow its room.
void writeEveryKind(RWvostream& out, const std::vector<std::uint8_t>& run) {
    out << 'x' << std::numeric_limits<std::int8_t>::min() << std::uint8_t{255} << std::int16_t{-2}
        << std::uint16_t{65535} << std::int32_t{-70000} << std::uint32_t{0x11223344}
        << std::numeric_limits<std::int64_t>::min() << std::uint64_t{0x0102030405060708} << 1.5f << -0.1
        << RWCString("text") << RWCString();
    out.putBytes(run.data(), run.size());
    out.put(run.data(), 3);
}

std::vector<std::uint8_t> rawBytes(const std::vector<std::uint8_t>& run) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    writeEveryKind(out, run);
    EXPECT_TRUE(out.good());
    return buffer.bytes();
}

std::vector<std::uint8_t> blockBytes(std::vector<std::uint8_t>& room, const std::vector<std::uint8_t>& run) {
    RWBlockOStream out(room);
    writeEveryKind(out, run);
    EXPECT_TRUE(out.good());
    return {out.bytes().begin(), out.bytes().end()};
}

// The page file's blocks are read by the raw stream's reader, so the block
// stream must write exactly its bytes, whatever room it was lent.
TEST(BlockStream, WritesTheRawStreamsBytesAndStartsEachBlockAtTheStartOfItsRoom) {
    std::vector<std::uint8_t> longRun(10000);
    for (std::size_t i = 0; i < longRun.size(); ++i)
        longRun[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> shortRun = {0, 0x80, 0xFF};

    std::vector<std::uint8_t> room;
    EXPECT_EQ(blockBytes(room, longRun), rawBytes(longRun));
    EXPECT_GE(room.size(), rawBytes(longRun).size());
    // A later block on the same room holds only its own bytes.
    EXPECT_EQ(blockBytes(room, shortRun), rawBytes(shortRun));
}

}  // namespace
