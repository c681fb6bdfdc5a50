#pragma once

// The operator codes and attribute numbers the stream accepts: those the
// PCL XL protocol defines (class 2.0 numbering with the later additions this
// driver sends). Anything else is refused before a byte is written.
//
// The tables are built when the library is compiled, so a check is one
// look-up: cheap enough for every operator and attribute of a page.

#include <array>
#include <cstdint>
#include <initializer_list>

struct XLCodeRange {
    uint8_t first;
    uint8_t last;
};

using XLCodeTable = std::array<bool, 256>;

constexpr XLCodeTable xlMakeCodeTable(std::initializer_list<XLCodeRange> ranges) {
    XLCodeTable table{};
    for (const XLCodeRange range : ranges)
        for (unsigned code = range.first; code <= range.last; ++code)
            table[code] = true;
    return table;
}

inline constexpr XLCodeTable kXLOperatorCodes =
    xlMakeCodeTable({{0x41, 0x44}, {0x46, 0x4C}, {0x4F, 0x56}, {0x58, 0x58}, {0x5B, 0x82},
                     {0x84, 0x86}, {0x91, 0x99}, {0x9B, 0x9B}, {0x9D, 0xA3}, {0xA8, 0xAA},
                     {0xB0, 0xB6}, {0xB8, 0xB9}, {0xBF, 0xBF}});

inline constexpr XLCodeTable kXLAttributeNumbers =
    xlMakeCodeTable({{0x01, 0x2D}, {0x2F, 0x36}, {0x41, 0x54}, {0x61, 0x69}, {0x6B, 0x73},
                     {0x78, 0x78}, {0x81, 0x82}, {0x86, 0x86}, {0x88, 0x8C}, {0x8F, 0x8F},
                     {0x91, 0xAD}, {0xAF, 0xB1}});

constexpr bool xlOperatorDefined(uint32_t code) {
    return code < kXLOperatorCodes.size() && kXLOperatorCodes[code];
}

constexpr bool xlAttributeDefined(uint32_t number) {
    return number < kXLAttributeNumbers.size() && kXLAttributeNumbers[number];
}
