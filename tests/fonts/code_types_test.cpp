// The code types' PCL symbol sets and the code types PCL downloads take.
#include "fonts/code_types.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(CodeTypes, ThePclSymbolSetOfEachKind) {
    // The table tries gaps and out-of-range kinds as well as mapped ones: 24, 52, 56, 99 and -1
    // must all answer 0, as 0, 10, 11 and 13 do. Kinds 20 and 21 share one symbol set.
    const std::pair<LONG, WORD> table[] = {
        {0, 0},       {1, 1},       {2, 2},       {3, 0x26D},   {4, 0x275},    {5, 0x125},    {6, 0xB4},
        {7, 0x127},   {8, 0x128},   {9, 0x136},   {10, 0},      {11, 0},       {12, 0x26C},   {13, 0},
        {14, 0x132},  {15, 0x274},  {16, 0x24E},  {17, 0x26B},  {18, 0x243},   {19, 0x283},   {20, 0x268},
        {21, 0x268},  {22, 0x248},  {23, 0x254},  {24, 0},      {52, 0},       {53, 0x486C},  {54, 0x48AC},
        {55, 0x1CC},  {56, 0},      {99, 0},      {-1, 0},
    };
    for (auto [kind, symbolSet] : table)
        EXPECT_EQ(pclSymbolSet(kind), symbolSet) << kind;
}

TEST(CodeTypes, DownloadsOfGlyphIndicesAndDoubleByteTextUseAllocatedCodes) {
    for (LONG kind = 0; kind < 60; ++kind) {
        // Kinds 1 and 16 to 23 come out as 2 and the rest keep their number, so 15 stays 15 and 24
        // stays 24.
        const bool allocated = kind == 1 || (kind >= 16 && kind <= 23);
        EXPECT_EQ(downloadCodeType(kind), allocated ? 2 : kind) << kind;
    }
}

}  // namespace
