/*
 * Draws extras one at a time from a stepper and checks their values and when it stops being
 * active. The constructor takes a character record, a break record and two flags, for a constant
 * extra and for breaks that also take the character extra.
 */
#include "framework/services/advance_stepper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each call can use up a step, so the results depend on earlier draws.
std::vector<SHORT> characterExtras(GAdvanceStepper& stepper, int count) {
    std::vector<SHORT> extras;
    for (int i = 0; i < count; ++i)
        extras.push_back(stepper.nextCharacterExtra());
    return extras;
}

}  // namespace

TEST(AdvanceStepper, SpreadsSevenOverThreeCharactersWithTheRemainderLast) {
    GAdvanceStepper stepper({2, 3, 1, 3, 3}, {}, 0, 0);
    EXPECT_EQ(stepper.isActive(), 1);
    // Seven over three gives 2 each with 1 left over, which goes to the last character.
    EXPECT_EQ(characterExtras(stepper, 3), (std::vector<SHORT>{2, 2, 3}));
    EXPECT_EQ(stepper.isActive(), 0);
}

TEST(AdvanceStepper, AConstantExtraNeverRunsOut) {
    GAdvanceStepper stepper({5, 0, 0, 0, 0}, {}, 1, 0);
    EXPECT_EQ(characterExtras(stepper, 1000), std::vector<SHORT>(1000, 5));
    EXPECT_EQ(stepper.isActive(), 1);
}

TEST(AdvanceStepper, RecordsWithoutStepsLeaveTheStepperInactive) {
    EXPECT_EQ(GAdvanceStepper().isActive(), 0);
    EXPECT_EQ(GAdvanceStepper({4, 1, 0, 0, 0}, {4, 1, 0, 0, 0}, 0, 0).isActive(), 0);
    EXPECT_EQ(GAdvanceStepper({0, 1, 0, 3, 0}, {}, 0, 0).isActive(), 0);  // nothing to give
    // A break record with a step is enough on its own.
    EXPECT_EQ(GAdvanceStepper({}, {1, 1, 0, 1, 0}, 0, 0).isActive(), 1);
}

TEST(AdvanceStepper, AUsedUpRecordStaysAtZeroStepsAndAsleep) {
    GAdvanceStepper stepper({3, 1, 0, 1, 0}, {}, 0, 0);
    EXPECT_EQ(stepper.nextCharacterExtra(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stepper.nextCharacterExtra(), 0);
    EXPECT_EQ(stepper.characterRecord().remaining, 0);
    EXPECT_EQ(stepper.isActive(), 0);
}

TEST(AdvanceStepper, ABreakTakesTheCharacterExtraOnlyWhenAskedTo) {
    GAdvanceStepper taking({1, 1, 0, 2, 0}, {10, 1, 0, 1, 0}, 0, 1);
    // The break's 10 plus the character's 1, which also uses one of the two character steps.
    EXPECT_EQ(taking.nextBreakExtra(), 11);
    EXPECT_EQ(taking.characterRecord().remaining, 1);
    GAdvanceStepper apart({1, 1, 0, 2, 0}, {10, 1, 0, 1, 0}, 0, 0);
    EXPECT_EQ(apart.nextBreakExtra(), 10);
    EXPECT_EQ(apart.characterRecord().remaining, 2);
}
