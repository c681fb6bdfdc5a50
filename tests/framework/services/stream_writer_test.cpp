// The platform services' writer streams: where the next byte goes, and the
// seek back that lets a length be patched in after what it counts.
#include "framework/services/stream_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

/// Writes 01 02 03 04, patches the second and third bytes to AA BB, and
/// writes 05 at the end.
void writePatched(GStreamWriter& writer) {
    RWvostream& out = writer.stream();
    out << BYTE{1} << BYTE{2} << BYTE{3} << BYTE{4};
    EXPECT_EQ(writer.position(), 4u);
    EXPECT_FALSE(writer.seek(5)) << "past what was written";
    EXPECT_EQ(writer.position(), 4u);
    ASSERT_TRUE(writer.seek(1));
    out << WORD{0xBBAA};
    EXPECT_EQ(writer.position(), 3u);
    ASSERT_TRUE(writer.seek(4));
    out << BYTE{5};
    EXPECT_TRUE(out.good());
}

TEST(StreamWriter, AMemoryWriterPatchesWhatItWroteAndStaysWithinItsBlock) {
    std::vector<BYTE> block(5, 0);
    const auto writer = GStreamWriter::intoMemory(block.data(), 5, 1);
    ASSERT_NE(writer, nullptr);
    writePatched(*writer);
    EXPECT_EQ(block, (std::vector<BYTE>{1, 0xAA, 0xBB, 4, 5}));
    writer->stream() << BYTE{6};
    EXPECT_TRUE(writer->stream().bad()) << "the block is full";
}

TEST(StreamWriter, AFileWriterPatchesWhatItWrote) {
    const auto path =
        std::filesystem::path(::testing::TempDir()) / ("stream_writer_" + std::to_string(::getpid()) + ".bin");
    {
        const auto writer = GStreamWriter::intoFile(path.string(), 1);
        ASSERT_NE(writer, nullptr);
        writePatched(*writer);
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<char>{1, static_cast<char>(0xAA), static_cast<char>(0xBB), 4, 5}));
    std::filesystem::remove(path);
}

}  // namespace
