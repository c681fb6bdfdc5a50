/*
 * Exercises a 16-bit range attribute with a minimum, a maximum, a step and a value. Bad input is
 * adjusted and not refused: a bound that would cross the other stops at it, a step below 1 becomes
 * 1, and the constructor, setValue and the step methods keep the value within the bounds. The
 * cases are tables of start and expected states, compared field by field through expectRange.
 */
#include "framework/settings/range_attribute.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fields follow the order of the constructor's first four arguments, so the table rows read
// like constructor calls.
struct Range {
    SHORT minimum, maximum, step, value;
};

void expectRange(const GRangeAttribute& range, Range expected) {
    EXPECT_EQ(range.minimum(), expected.minimum);
    EXPECT_EQ(range.maximum(), expected.maximum);
    EXPECT_EQ(range.step(), expected.step);
    EXPECT_EQ(range.value(), expected.value);
}

TEST(RangeAttribute, ConstructorKeepsBoundsStepAndValueConsistent) {
    // In the first row the maximum of 5 lies below the minimum of 10 and is raised to 10, the step
    // of 0 becomes 1, and the value of 20 is cut to 10.
    const struct {
        Range given, expected;
    } cases[] = {
        {{10, 5, 0, 20}, {10, 10, 1, 10}},
        {{1, 999, 1, 0}, {1, 999, 1, 1}},
        {{1, 999, 5, 1000}, {1, 999, 5, 999}},
        {{-50, 50, -3, 7}, {-50, 50, 1, 7}},
        {{-32768, 32767, 100, 0}, {-32768, 32767, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given.minimum << ".." << c.given.maximum << " step "
                                        << c.given.step << " value " << c.given.value);
        // The last argument is the object id, which plays no part in these rules.
        expectRange(GRangeAttribute(c.given.minimum, c.given.maximum, c.given.step, c.given.value, 1), c.expected);
    }
    expectRange(GRangeAttribute(), {0, 0, 1, 0});
}

TEST(RangeAttribute, ChangesFollowTheRangeRules) {
    // Moving a bound leaves the value alone: setMinimum(20) on 1..10 stops at 10, and the value
    // stays 5. The rows near the 16-bit limits check that sums do not wrap: 100 + 32767 is 32867,
    // too large for a SHORT, and has to end at 32767.
    const struct {
        const char* what;
        Range start;
        // Usually a single call; the last row makes two, where the zero step is stored as 1 and
        // the decrement then takes 6 to 5.
        std::function<void(GRangeAttribute&)> change;
        Range expected;
    } cases[] = {
        {"value above the maximum", {1, 999, 1, 5}, [](auto& r) { r.setValue(1000); }, {1, 999, 1, 999}},
        {"value below the minimum", {1, 999, 1, 5}, [](auto& r) { r.setValue(-4); }, {1, 999, 1, 1}},
        {"minimum above the maximum", {1, 10, 1, 5}, [](auto& r) { r.setMinimum(20); }, {10, 10, 1, 5}},
        {"maximum below the minimum", {1, 10, 1, 5}, [](auto& r) { r.setMaximum(-3); }, {1, 1, 1, 5}},
        {"step of zero", {0, 10, 2, 0}, [](auto& r) { r.setStep(0); }, {0, 10, 1, 0}},
        {"negative step", {0, 10, 2, 0}, [](auto& r) { r.setStep(-4); }, {0, 10, 1, 0}},
        {"increment", {0, 10, 3, 4}, [](auto& r) { r.increment(); }, {0, 10, 3, 7}},
        {"increment past the maximum", {0, 10, 3, 9}, [](auto& r) { r.increment(); }, {0, 10, 3, 10}},
        {"increment at the maximum", {0, 10, 3, 10}, [](auto& r) { r.increment(); }, {0, 10, 3, 10}},
        {"increment at the largest number", {-5, 32767, 1, 32767}, [](auto& r) { r.increment(); },
         {-5, 32767, 1, 32767}},
        {"increment by a large step", {-32768, 32767, 32767, 100}, [](auto& r) { r.increment(); },
         {-32768, 32767, 32767, 32767}},
        {"decrement past the minimum", {0, 10, 3, 2}, [](auto& r) { r.decrement(); }, {0, 10, 3, 0}},
        {"decrement at the smallest number", {-32768, 5, 2, -32767}, [](auto& r) { r.decrement(); },
         {-32768, 5, 2, -32768}},
        {"decrement after a zero step", {0, 10, 2, 6}, [](auto& r) { r.setStep(0); r.decrement(); },
         {0, 10, 1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The start rows are consistent already, so the constructor passes them through unchanged
        // and the result shows the effect of the change alone.
        GRangeAttribute range(c.start.minimum, c.start.maximum, c.start.step, c.start.value, 1);
        c.change(range);
        expectRange(range, c.expected);
    }
}

TEST(RangeAttribute, ContainsIsInclusiveAtBothEnds) {
    // The probes sit on each bound and one beyond it.
    const GRangeAttribute range(-2, 8, 1, 0, 1);
    EXPECT_TRUE(range.contains(-2));
    EXPECT_TRUE(range.contains(8));
    EXPECT_FALSE(range.contains(-3));
    EXPECT_FALSE(range.contains(9));
}

TEST(RangeAttribute, EqualityComparesEveryField) {
    const GRangeAttribute range(0, 10, 2, 4, 7);
    const GRangeAttribute same(0, 10, 2, 4, 7);
    EXPECT_TRUE(range.equalContents(&same));
    // Each entry differs from range in one field only, in the order minimum, maximum, step, value
    // and id, so a field left out of the comparison would be noticed.
    const GRangeAttribute others[] = {{1, 10, 2, 4, 7}, {0, 11, 2, 4, 7}, {0, 10, 3, 4, 7}, {0, 10, 2, 5, 7},
                                      {0, 10, 2, 4, 8}};
    for (const GRangeAttribute& other : others)
        EXPECT_FALSE(range.equalContents(&other));
}

}  // namespace
