#include "platform/toolsh/vstream.h"

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/cstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

struct StreamKind {
    const char* name;
    std::function<std::unique_ptr<RWvostream>(RWByteSink&)> makeWriter;
    std::function<std::unique_ptr<RWvistream>(RWByteSource&)> makeReader;
};

const StreamKind kKinds[] = {
    {"portable", [](RWByteSink& s) { return std::make_unique<RWpostream>(s); },
     [](RWByteSource& s) { return std::make_unique<RWpistream>(s); }},
    {"binary", [](RWByteSink& s) { return std::make_unique<RWbostream>(s); },
     [](RWByteSource& s) { return std::make_unique<RWbistream>(s); }},
    {"endian", [](RWByteSink& s) { return std::make_unique<RWeostream>(s); },
     [](RWByteSource& s) { return std::make_unique<RWeistream>(s); }},
};

class EveryStreamKind : public ::testing::TestWithParam<StreamKind> {};

TEST_P(EveryStreamKind, TypedValuesRoundTripAtTheirLimits) {
    using L8 = std::numeric_limits<std::int8_t>;
    using L16 = std::numeric_limits<std::int16_t>;
    using L32 = std::numeric_limits<std::int32_t>;
    using L64 = std::numeric_limits<std::int64_t>;
    const std::string withNul("a\0b", 3);
    RWMemoryBuffer buffer;
    {
        auto out = GetParam().makeWriter(buffer);
        *out << 'x' << L8::min() << std::uint8_t{255} << L16::min() << std::uint16_t{65535} << L32::min()
             << std::uint32_t{0xFFFFFFFF} << L64::min() << std::uint64_t{~0ull} << 1.5f << -0.1
             << std::numeric_limits<double>::denorm_min() << RWCString(withNul) << RWCString();
        ASSERT_TRUE(out->good());
    }
    RWMemoryReader source(buffer.bytes());
    auto in = GetParam().makeReader(source);
    char c = 0;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f = 0;
    double d = 0, tiny = 0;
    RWCString s1, s2("not empty");
    *in >> c >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> d >> tiny >> s1 >> s2;
    ASSERT_TRUE(in->good());
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(i8, L8::min());
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i16, L16::min());
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, L32::min());
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(i64, L64::min());
    EXPECT_EQ(u64, ~0ull);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.1);
    EXPECT_EQ(tiny, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(s1.str(), withNul);
    EXPECT_TRUE(s2.isNull());
    EXPECT_EQ(in->bytesLeft(), 0u);
}

TEST_P(EveryStreamKind, ReadingPastTheEndGoesBadAndKeepsTheTarget) {
    RWMemoryBuffer buffer;
    GetParam().makeWriter(buffer)->operator<<(std::uint16_t{7});
    RWMemoryReader source(buffer.bytes());
    auto in = GetParam().makeReader(source);
    std::uint16_t first = 0;
    std::uint32_t second = 42;
    *in >> first >> second;
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(in->bad());
    EXPECT_EQ(second, 42u);
    // Bad stays bad, even where bytes would be left.
    *in >> first;
    EXPECT_TRUE(in->bad());
}

TEST_P(EveryStreamKind, AStringLongerThanTheBytesLeftIsRefused) {
    RWMemoryBuffer buffer;
    GetParam().makeWriter(buffer)->operator<<(std::uint32_t{0x7FFFFFF0});
    RWMemoryReader source(buffer.bytes());
    auto in = GetParam().makeReader(source);
    RWCString text("kept");
    *in >> text;
    EXPECT_TRUE(in->bad());
    EXPECT_EQ(text.str(), "kept");
}

TEST_P(EveryStreamKind, AFullFixedBufferMakesTheStreamBad) {
    RWMemoryBuffer buffer(6);
    auto out = GetParam().makeWriter(buffer);
    *out << std::uint8_t{1};
    EXPECT_TRUE(out->good());
    *out << std::uint64_t{~0ull} << std::uint64_t{1};
    EXPECT_TRUE(out->bad());
    EXPECT_LE(buffer.bytes().size(), 6u);
}

// Stored objects written byte by byte before runs were written at once must
// still read, and the other way round.
TEST_P(EveryStreamKind, ARunOfBytesIsStoredAsItsSingleBytes) {
    const std::uint8_t run[] = {0, 1, 0x7F, 0x80, 0xFF};
    RWMemoryBuffer one, single;
    {
        auto out = GetParam().makeWriter(one);
        out->put(nullptr, 0);  // an empty blob has no bytes to point at
        out->put(run, sizeof run);
    }
    {
        auto out = GetParam().makeWriter(single);
        for (const std::uint8_t byte : run)
            *out << byte;
    }
    EXPECT_EQ(one.bytes(), single.bytes());

    RWMemoryReader source(one.bytes());
    auto in = GetParam().makeReader(source);
    std::uint8_t back[sizeof run] = {};
    in->get(nullptr, 0);
    in->get(back, sizeof back);
    ASSERT_TRUE(in->good());
    EXPECT_TRUE(std::equal(back, back + sizeof back, run));

    RWMemoryReader shortSource(one.bytes());
    auto shortIn = GetParam().makeReader(shortSource);
    std::uint8_t tooMany[sizeof run + 1] = {};
    shortIn->get(tooMany, sizeof tooMany);
    EXPECT_TRUE(shortIn->bad());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryStreamKind, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryStream, WritesFixedWidthLittleEndian) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    out << std::uint32_t{0x11223344} << std::int16_t{-2} << 'A' << RWCString("hi");
    const std::vector<std::uint8_t> expected = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 'A',
                                                2,    0,    0,    0,    'h',  'i'};
    EXPECT_EQ(buffer.bytes(), expected);
}

TEST(EndianStream, ReadsEitherByteOrderAndRefusesAMissingMark) {
    const std::uint8_t bigEndian[] = {0xFE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xFE};
    RWMemoryReader big(bigEndian);
    RWeistream in(big);
    std::uint32_t value = 0;
    std::int16_t negative = 0;
    in >> value >> negative;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(negative, -2);

    const std::uint8_t unmarked[] = {0x11, 0x22, 0x33, 0x44};
    RWMemoryReader plain(unmarked);
    RWeistream refused(plain);
    EXPECT_TRUE(refused.bad());
}

TEST(PortableStream, RefusesMalformedText) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"256\n", "too wide for a byte"},
        {"-1\n", "negative for an unsigned byte"},
        {"12x\n", "trailing garbage"},
        {"\n", "empty line"},
        {"12", "no line end"},
        {"123456789012345678901234567890123456789012345\n", "overlong line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string text = c.text;
        RWMemoryReader source({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        RWpistream in(source);
        std::uint8_t value = 9;
        in >> value;
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(value, 9);
    }
}

}  // namespace
