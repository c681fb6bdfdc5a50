#include "platform/toolsh/file.h"
#include "platform/toolsh/vstream.h"

#include "tests/kernel/file_fixture.h"

#include <gmock/gmock.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class KernelKitFile : public KernelFileTest {};

TEST_F(KernelKitFile, TheKitsFilesGoThroughTheLayerWhileItRuns) {
    const std::string file = path("kit.bin");
    {
        RWFile out(file.c_str());
        ASSERT_TRUE(out.isValid());
        EXPECT_TRUE(out.IsEmpty());
        RWbostream stream(out);
        stream << std::uint32_t{0x01020304} << std::int16_t{-2} << 1.5f;
        EXPECT_EQ(out.CurOffset(), 10u);
        EXPECT_TRUE(out.SeekToBegin());
        EXPECT_EQ(out.bytesLeft(), 10u);
        std::uint8_t first = 0;
        EXPECT_TRUE(out.read(&first, 1));
        EXPECT_EQ(first, 0x04);
        EXPECT_TRUE(out.SeekToEnd());
        EXPECT_TRUE(out.write(reinterpret_cast<const std::uint8_t*>("!"), 1));
        // While open the mapped file holds its growth slack.
        EXPECT_EQ(sizeOf(file), 4096u);
    }
    EXPECT_EQ(contents(file), (Bytes{4, 3, 2, 1, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, '!'}));
    EXPECT_TRUE(RWFile::Exists(file.c_str()));
    EXPECT_FALSE(RWFile::Exists(path("none").c_str()));
    EXPECT_THAT(debugText(), ::testing::HasSubstr("--KMMapFileOpen: " + file));
}

TEST_F(KernelKitFile, ReadingPastTheEndFailsAndASeekRecovers) {
    const std::string file = path("short.bin");
    writeFile(file, Bytes{1, 2, 3});
    RWFile in(file.c_str(), "rb");
    ASSERT_TRUE(in.isValid());
    std::uint8_t bytes[4] = {};
    EXPECT_FALSE(in.read(bytes, 4));
    EXPECT_FALSE(in.SeekTo(std::uint64_t{1} << 40));
    EXPECT_TRUE(in.SeekTo(1));
    EXPECT_TRUE(in.read(bytes, 2));
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST_F(KernelKitFile, AfterStopTheKitsFilesAreTheHostsAgain) {
    stop();
    clearDebugText();
    const std::string file = path("host.bin");
    {
        RWFile out(file.c_str(), "wb");
        ASSERT_TRUE(out.isValid());
        EXPECT_TRUE(out.write(reinterpret_cast<const std::uint8_t*>("ab"), 2));
        EXPECT_TRUE(out.Flush());
        EXPECT_EQ(sizeOf(file), 2u);
    }
    EXPECT_EQ(debugText(), "");
}

}  // namespace
