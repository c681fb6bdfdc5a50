/*
 * Answers whether a number is a defined operator code or attribute number, from two 256-bit sets,
 * each filled once on its first use and only read after that.
 */
#include "pclxl/xl_validity_tables.h"

#include <bitset>
#include <initializer_list>

namespace {

struct CodeRange {
    uint8_t first;
    uint8_t last;
};

using CodeSet = std::bitset<256>;

CodeSet makeSet(std::initializer_list<CodeRange> ranges) {
    CodeSet set;
    // Both ends are included: {0x41, 0x44} sets four codes. The counter is wider than a byte, so
    // even a range up to 0xFF would end.
    for (const CodeRange range : ranges)
        for (unsigned code = range.first; code <= range.last; ++code)
            set.set(code);
    return set;
}

const CodeSet& operatorCodes() {
    static const CodeSet set = makeSet({{0x41, 0x44}, {0x46, 0x4C}, {0x4F, 0x56}, {0x58, 0x58},
                                        {0x5B, 0x82}, {0x84, 0x86}, {0x91, 0x99}, {0x9B, 0x9B},
                                        {0x9D, 0xA3}, {0xA8, 0xAA}, {0xB0, 0xB6}, {0xB8, 0xB9},
                                        {0xBF, 0xBF}});
    return set;
}

const CodeSet& attributeNumbers() {
    static const CodeSet set = makeSet({{0x01, 0x2D}, {0x2F, 0x36}, {0x41, 0x54}, {0x61, 0x69},
                                        {0x6B, 0x73}, {0x78, 0x78}, {0x81, 0x82}, {0x86, 0x86},
                                        {0x88, 0x8C}, {0x8F, 0x8F}, {0x91, 0xAD}, {0xAF, 0xB1}});
    return set;
}

}  // namespace

bool xlOperatorDefined(uint32_t code) {
    // The bound test comes first because bitset::test throws on a position past the end; 0x146 is
    // refused, not cut to 0x46.
    return code < 256 && operatorCodes().test(code);
}

bool xlAttributeDefined(uint32_t number) {
    return number < 256 && attributeNumbers().test(number);
}
