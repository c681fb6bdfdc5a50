// Text and path conversions as each flavour makes them: this file is built
// into a program of each flavour, the kernel one converting through the
// engine.
#include "framework/services/string_conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(StringConversionFlavours, AnsiTextRoundTripsTheWesternCodePage) {
    const struct {
        std::u16string wide;
        std::string narrow;
    } cases[] = {
        {u"", ""},
        {u"Letter", "Letter"},
        {u"caf\u00E9 \u20AC5", "caf\xE9 \x80" "5"},
        {std::u16string(300, u'\u00FC'), std::string(300, '\xFC')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(narrowAnsi(c.wide), c.narrow);
        EXPECT_EQ(widenAnsi(c.narrow), c.wide);
    }
}

TEST(StringConversionFlavours, ACharacterTheCodePageLacksNarrowsToAQuestionMark) {
    EXPECT_EQ(narrowAnsi(u"a\u4E00b"), "a?b");
    std::string narrow;
    EXPECT_EQ(toNarrowString(u"\u4E00\u00E9", narrow), 1);
    EXPECT_EQ(narrow, "?\xE9");
}

#ifdef PD_KERNEL
// The kernel layer's files open the platform's own paths.
TEST(StringConversionFlavours, KernelFilePathsKeepThePlatformFormAndRefuseWhatIsNotAscii) {
    EXPECT_EQ(fileSystemPath(u"\\SystemRoot\\System32\\Spool\\Printers\\1-2.pag"),
              "\\SystemRoot\\System32\\Spool\\Printers\\1-2.pag");
    EXPECT_EQ(fileSystemPath(u"\\??\\C:\\fonts\\d.fnt"), "\\??\\C:\\fonts\\d.fnt");
    EXPECT_EQ(fileSystemPath(u"\\SystemRoot\\caf\u00E9"), "");
    EXPECT_EQ(fileSystemPath(std::u16string(u"a\0b", 3)), "");
}
#endif

}  // namespace
