/*
 * Checks how a port name's prefix, digit and trailing colon decide its kind, regardless of letter
 * case.
 */
#include "framework/services/port_name.h"

#include <gtest/gtest.h>

namespace {

TEST(PortName, ClassifiesEveryKindOfName) {
    // LPT and COM take one digit with an optional colon, so LPT12 is kOther. LPTA: fails that
    // pattern, but its final colon still makes it kNamed. FILE needs its colon.
    const struct {
        const char16_t* name;
        GPortKind kind;
    } cases[] = {
        {u"\\\\server\\printer", GPortKind::kNetwork},
        {u"\\\\", GPortKind::kNetwork},
        {u"LPT1:", GPortKind::kParallel},
        {u"lpt2", GPortKind::kParallel},
        {u"Lpt9:", GPortKind::kParallel},
        {u"LPT12", GPortKind::kOther},
        {u"LPT1x", GPortKind::kOther},
        {u"LPTA:", GPortKind::kNamed},
        {u"COM3", GPortKind::kSerial},
        {u"com4:", GPortKind::kSerial},
        {u"FILE:", GPortKind::kFile},
        {u"file:", GPortKind::kFile},
        {u"FILE", GPortKind::kOther},
        {u"MYPORT:", GPortKind::kNamed},
        {u"USB001", GPortKind::kOther},
        {u"", GPortKind::kOther},
        {u"\u00E9cran:", GPortKind::kNamed},
    };
    for (const auto& c : cases) {
        // Each UTF-16 unit is narrowed to one char, which is enough for a trace label.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(classifyPortName(c.name), c.kind);
    }
}

}  // namespace
