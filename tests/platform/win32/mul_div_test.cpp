#include "platform/win32/mul_div.h"

#include <gtest/gtest.h>

namespace {

TEST(MulDiv, ScalesWithoutOverflowAndRoundsHalvesAway) {
    const struct {
        LONG number, numerator, denominator, result;
    } cases[] = {
        {5100, 25400, 600, 215900}, {1, 1, 2, 1},    {-1, 1, 2, -1},   {3, 1, 2, 2},
        {2000000000, 3, 4, 1500000000}, {7, -3, 2, -11}, {7, 3, -2, -11}, {-7, -3, 2, 11},
        {5, 5, 0, -1},              {0x7FFFFFFF, 2, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

}  // namespace
