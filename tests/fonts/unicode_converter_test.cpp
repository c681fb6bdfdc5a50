#include "fonts/unicode_converter.h"

#include "tests/fonts/font_test_factory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class UnicodeConverterInstance : public ::testing::Test {
protected:
    // Each test starts without a service, whatever ran before it.
    void SetUp() override {
        delete GUnicodeConverter::instance();
        fFactory.fConvertersMade = 0;
    }
    void TearDown() override { delete GUnicodeConverter::instance(); }

    FontTestFactory& fFactory = FontTestFactory::make();
};

TEST_F(UnicodeConverterInstance, EightThreadsMeetOneServiceMadeOnce) {
    std::vector<GUnicodeConverter*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = GUnicodeConverter::instance(); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (GUnicodeConverter* service : seen)
        EXPECT_EQ(service, seen[0]);
    EXPECT_EQ(fFactory.fConvertersMade, 1);
    EXPECT_EQ(GUnicodeConverter::instance(), seen[0]);
    EXPECT_EQ(fFactory.fConvertersMade, 1);
}

TEST_F(UnicodeConverterInstance, DeletedServiceIsForgottenAndMadeAgain) {
    delete GUnicodeConverter::instance();
    EXPECT_NE(GUnicodeConverter::instance(), nullptr);
    EXPECT_EQ(fFactory.fConvertersMade, 2);
}

// The test service stands on the code-page stand-in, which other tests use
// to convert text strings; these cases check it answers what the code pages
// hold.
TEST(CodePageTestConverter, ConvertsThroughTheKindsCodePage) {
    CodePageTestConverter converter;
    EXPECT_EQ(converter.fromUnicode(0x00E9, 4), 0xE9);
    EXPECT_EQ(converter.fromUnicode(0x3042, 17), 0x82A0);
    EXPECT_EQ(converter.toUnicode(0xE9, 5), 0x00E9);
    EXPECT_EQ(converter.toUnicode(0x82A0, 17), 0x3042);
    EXPECT_EQ(converter.fromUnicode(0x3042, 4), 0);  // not in the set
    EXPECT_EQ(converter.fromUnicode(0x41, 3), 0);    // a kind without a code page
}

}  // namespace
