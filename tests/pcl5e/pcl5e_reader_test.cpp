// The test-side PCL 5e reader itself: what it splits, decodes and refuses.
#include "tests/support/pcl5e_reader.h"

#include "pcl5e/pcl_template_engine.h"
#include "tests/pcl5e/pcl5e_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(Pcl5eReader, SplitsEscapesWithTheirDataAndGl2Instructions) {
    const std::string stream = std::string("\x1b" "E\x1b&l0u0Z\x1b*c3W") + std::string("\x00\x01\x02", 3) +
                               "\x1b%BIN;SP1PU10,20RR100,50.0\x1b%0A\f";
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.summary(), "ESCE ESC&l0U ESC&l0Z ESC*c3W[3] ESC%B IN SP1 PU10,20 RR100,50.0 ESC%0A BYTE 0C");
    EXPECT_EQ(read.escapes('*', 'c', 'W')[0]->data, std::string("\x00\x01\x02", 3));
    EXPECT_FALSE(read.endsInGl2);
}

TEST(Pcl5eReader, DecodesEncodedPolylinesAsTheEngineWritesThem) {
    GPclTemplateEngine engine;
    for (BOOL sevenBit : {FALSE, TRUE}) {
        SCOPED_TRACE(sevenBit);
        engine.setSevenBit(sevenBit);
        std::string stream = sevenBit ? "PE7=<" : "PE=<";
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0", {{1000, -20}});
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0", {{-1000, 0}});
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0;", {{32767, -32768}});
        const PclReadResult read = readPcl5e(stream, true);
        ASSERT_TRUE(read.ok) << read.error;
        const auto lines = read.instructions("PE");
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0]->points.size(), 3u);
        EXPECT_TRUE(lines[0]->points[0].penUp);
        EXPECT_TRUE(lines[0]->points[0].absolute);
        EXPECT_EQ(lines[0]->points[0].atX, 1000);
        EXPECT_EQ(lines[0]->points[0].atY, -20);
        EXPECT_EQ(lines[0]->points[1].atX, 0);
        EXPECT_EQ(lines[0]->points[2].atX, 32767);
        EXPECT_EQ(lines[0]->points[2].atY, -32788);
    }
}

TEST(Pcl5eReader, RefusesWhatAPrinterCouldNotParse) {
    const struct {
        std::string stream;
        bool inGl2;
    } cases[] = {
        {"\x1b*c9W12", false},          // data count beyond the end
        {"\x1b*cW", false},             // data without a count
        {"\x1b&l1", false},             // cut short
        {"\x1b&l1\x01", false},         // no terminator
        {"\x1b", false},                // escape at the end
        {"PE=<\xc1", true},             // no semicolon
        {"PE\x41;", true},              // a number without its last digit
        {"PE\xc2;", true},              // one coordinate
        {"PU1,2\x01", true},            // a stray byte in GL/2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        EXPECT_FALSE(readPcl5e(c.stream, c.inGl2).ok);
    }
}

}  // namespace
