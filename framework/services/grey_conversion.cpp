/*
 * Computes grey bytes in integer arithmetic. The weighted and table conversions share one state
 * that no lock guards, so the setters must finish before rendering starts; until then it is all
 * zero and both answer 0.
 */
#include "framework/services/grey_conversion.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct GreyState {
    BYTE shift = 0;
    BYTE weights[3] = {};
    BYTE tables[5][256] = {};
};

GreyState gGrey;

enum GreyConversionTable { kRed, kGreen, kBlue, kTone, kBlend };

}  // namespace

BYTE greyFixed(BYTE red, BYTE green, BYTE blue) {
    // The weights add up to 255, so adding 255 keeps the ends exact: white gives (255 x 255 + 255)
    // >> 8 = 255, black gives 0.
    return static_cast<BYTE>((76u * red + 151u * green + 28u * blue + 255u) >> 8);
}

BYTE greyWeighted(BYTE red, BYTE green, BYTE blue) {
    const unsigned sum = red * gGrey.weights[0] + green * gGrey.weights[1] + blue * gGrey.weights[2];
    // A shift of 32 or more leaves nothing of a 32-bit sum.
    return static_cast<BYTE>(gGrey.shift < 32 ? sum >> gGrey.shift : 0);
}

BYTE greyFromTables(BYTE red, BYTE green, BYTE blue) {
    const unsigned t = (gGrey.tables[kRed][red] + gGrey.tables[kGreen][green] + gGrey.tables[kBlue][blue]) % 256;
    // Half the sum of the differences is the largest component minus the smallest: 200, 100, 50
    // gives (50 + 150 + 100) / 2 = 150.
    const unsigned spread = (std::abs(green - blue) + std::abs(blue - red) + std::abs(red - green)) >> 1;
    const unsigned s = gGrey.tables[kBlend][spread];
    // A blend of 255 gives exactly the toned grey, 0 exactly `t`.
    return static_cast<BYTE>((gGrey.tables[kTone][t] * s + t * (255 - s) + 255) >> 8);
}

void setGreyWeights(std::span<const BYTE, 4> shiftAndWeights) {
    gGrey.shift = shiftAndWeights[0];
    std::copy_n(shiftAndWeights.begin() + 1, 3, gGrey.weights);
}

void loadGreyTables(std::span<const BYTE, 1280> tables) {
    for (int table = 0; table < 5; ++table)
        std::copy_n(tables.begin() + 256 * table, 256, gGrey.tables[table]);
}
