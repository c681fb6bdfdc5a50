/*
 * Checks three ways of turning a red, green and blue triple into one grey byte. The weighted and
 * table forms read settings that setGreyWeights and loadGreyTables must install first.
 */
#include "framework/services/grey_conversion.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Triple {
    BYTE red, green, blue, grey;
};

// The three primaries give 76, 151 and 28, which add up to white's 255. A red of 1 gives 1, so a
// fraction is not dropped.
TEST(GreyConversion, FixedWeightsRoundUp) {
    const Triple cases[] = {
        {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 76}, {0, 255, 0, 151}, {0, 0, 255, 28}, {1, 0, 0, 1},
        {128, 128, 128, 128},
    };
    for (const Triple& c : cases)
        EXPECT_EQ(greyFixed(c.red, c.green, c.blue), c.grey) << int(c.red) << ',' << int(c.green) << ',' << int(c.blue);
}

TEST(GreyConversion, WeightsAndShiftAreTheCallers) {
    // Red and blue weigh 1, green weighs 2, and the sum is shifted right by 2: (2 * 200 + 40) / 4
    // = 110.
    const std::array<BYTE, 4> weights = {2, 1, 2, 1};
    setGreyWeights(weights);
    EXPECT_EQ(greyWeighted(100, 100, 100), 100);
    EXPECT_EQ(greyWeighted(40, 0, 0), 10);
    EXPECT_EQ(greyWeighted(0, 200, 40), 110);
}

TEST(GreyConversion, TablesBlendTheToneByHowColouredTheTripleIs) {
    std::array<BYTE, 1280> tables{};
    for (int i = 0; i < 256; ++i) {
        tables[i] = static_cast<BYTE>(i);                   // red
        tables[256 + i] = static_cast<BYTE>(i / 2);         // green
        tables[512 + i] = static_cast<BYTE>(i / 4);         // blue
        tables[768 + i] = static_cast<BYTE>(255 - i);       // tone
        // Entry 0 serves equal channels and keeps the plain sum. For 120, 100, 80 the sum is 190,
        // and the full tone gives 255 - 190 = 65.
        tables[1024 + i] = static_cast<BYTE>(i ? 255 : 0);  // blend: any colour takes the tone
    }
    loadGreyTables(tables);
    const Triple cases[] = {
        {100, 100, 100, 175},  // neutral: the plain sum 100 + 50 + 25
        {120, 100, 80, 65},    // coloured: the tone of 120 + 50 + 20
        {255, 255, 255, 189},  // the sum 445 wraps to 189
    };
    for (const Triple& c : cases)
        EXPECT_EQ(greyFromTables(c.red, c.green, c.blue), c.grey) << int(c.red);
}

}  // namespace
