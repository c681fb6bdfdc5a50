/*
 * Checks how advances along a baseline become x and y steps, and how the arrays behind those steps
 * are made, stored and restored. An axis without movement has no array; its accessor returns null,
 * which `advancesOf` turns into an empty list for comparing. The stored-form tests compare against
 * images put together by hand, so they pin the order and width of the fields.
 */
#include "fonts/text_escapements.h"

#include "tests/fonts/stored_checks.h"
#include "tests/support/round_trip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace stored;

// Hands a heap copy to the holder, which owns it from then on. An empty list still allocates one
// element, but the adopted count stays 0.
GArrayHolder<SHORT> ownedArray(const std::vector<SHORT>& values) {
    GArrayHolder<SHORT> holder;
    SHORT* data = new SHORT[values.empty() ? 1 : values.size()];
    std::copy(values.begin(), values.end(), data);
    holder.adopt(data, static_cast<DWORD>(values.size()));
    return holder;
}

std::vector<SHORT> advancesOf(const SHORT* data, DWORD count) {
    return data ? std::vector<SHORT>(data, data + count) : std::vector<SHORT>();
}

struct AngleCase {
    float degrees;
    std::vector<SHORT> x;
    std::vector<SHORT> y;
};

TEST(TextEscapements, TurnAdvancesAlongTheBaselineAngle) {
    // An empty list means the axis has no array. Upward is negative y, so at 90 degrees an advance
    // of 10 becomes -10. At 45 degrees the end points 7.07 and 14.14 round to 7 and 14, which
    // gives two steps of 7.
    const AngleCase cases[] = {
        {0, {10, -3}, {}},
        {90, {}, {-10, 3}},
        {180, {-10, 3}, {}},
        {270, {}, {10, -3}},
        {45, {7, 7}, {-7, -7}},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        const std::vector<SHORT> advances = c.degrees == 45 ? std::vector<SHORT>{10, 10} : std::vector<SHORT>{10, -3};
        const GTextEscapements steps(GAngle(c.degrees), ownedArray(advances));
        // The count stays 2 even where one axis has no array.
        EXPECT_EQ(steps.count(), 2);
        EXPECT_EQ(advancesOf(steps.xAdvances(), steps.count()), c.x);
        EXPECT_EQ(advancesOf(steps.yAdvances(), steps.count()), c.y);
    }
}

TEST(TextEscapements, RightAngleLeavesTheCallersBorrowedArrayAlone) {
    SHORT advances[] = {4, 5};
    // The final 0 leaves the array with the caller, so the negated steps have to go into an array
    // of their own.
    const GTextEscapements steps(GAngle(90), GArrayHolder<SHORT>(advances, 2, 0));
    EXPECT_EQ(advances[0], 4);
    EXPECT_EQ(steps.yAdvanceAt(0), -4);
    EXPECT_EQ(steps.xAdvanceAt(0), 0);
}

TEST(TextEscapements, StepsAddUpToTheRoundedEndPoint) {
    std::vector<SHORT> advances(200);
    LONG total = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        // The advances run from 7 to 19 and repeat, for a total of 2580.
        advances[i] = static_cast<SHORT>(7 + i % 13);
        total += advances[i];
    }
    const GTextEscapements steps(GAngle(30), ownedArray(advances));
    LONG x = 0;
    LONG y = 0;
    for (DWORD i = 0; i < 200; ++i) {
        x += steps.xAdvanceAt(i);
        y += steps.yAdvanceAt(i);
    }
    const double radians = 30 * std::numbers::pi / 180;
    // The sum of the steps must match the end point rounded once: 2580 * cos 30 is 2234.35, so x
    // ends at 2234 and y at -1290. Rounding each step by itself would let the errors pile up over
    // 200 characters.
    EXPECT_EQ(x, static_cast<LONG>(std::trunc(std::cos(radians) * total + 0.5)));
    EXPECT_EQ(y, static_cast<LONG>(std::trunc(-(std::sin(radians) * total + 0.5))));
}

TEST(TextEscapements, SettingAValueMakesAnArrayOnlyWhenNeeded) {
    GTextEscapements steps(GArrayHolder<SHORT>(), GArrayHolder<SHORT>(), 3);
    // A missing array already reads as 0, so storing a 0 creates nothing; the 9 below does, with
    // zeros around it.
    steps.setXAdvanceAt(1, 0);
    EXPECT_EQ(steps.xAdvances(), nullptr);
    steps.setXAdvanceAt(1, 9);
    EXPECT_EQ(advancesOf(steps.xAdvances(), 3), (std::vector<SHORT>{0, 9, 0}));
    steps.setXAdvanceAt(3, 5);  // past the array: ignored
    EXPECT_EQ(steps.xAdvanceAt(3), 0);

    // The holder has a pointer but a count of 0, so the 6 must not be read and the array counts as
    // absent.
    SHORT empty[1] = {6};
    const GTextEscapements present(GArrayHolder<SHORT>(empty, 0, 0), GArrayHolder<SHORT>(), 1);
    EXPECT_EQ(present.xAdvanceAt(0), 0);
    EXPECT_EQ(present.xAdvances(), nullptr);
}

TEST(TextEscapements, RoundTripsEqualInEveryMediumAndStoresItsSize) {
    // Both arrays, one array and none, with the two extremes of SHORT among the values.
    const GTextEscapements samples[] = {
        GTextEscapements(ownedArray({1, -2, 32767}), ownedArray({-32768, 0, 5}), 3),
        GTextEscapements(ownedArray({4}), GArrayHolder<SHORT>(), 1),
        GTextEscapements(GArrayHolder<SHORT>(), GArrayHolder<SHORT>(), 2),
    };
    for (const GTextEscapements& steps : samples) {
        expectSizeIsBytesWritten(steps);
        for (const Medium& medium : kMedia) {
            SCOPED_TRACE(medium.name);
            const auto restored = medium.roundTrip(&steps);
            ASSERT_NE(restored, nullptr);
            EXPECT_TRUE(restored->equalContents(&steps));
        }
    }
}

TEST(TextEscapements, StoredImageIsFieldByField) {
    GTextEscapements steps(GArrayHolder<SHORT>(), ownedArray({3, -1}), 2);
    // The expected bytes are built without the 77, so the stamp must stay out of the image.
    steps.setStamp(77);
    // After the head come a 1, the count 2, a 0 for the absent x array and a 1 for the present y
    // array, whose two values follow without a length of their own.
    const auto expected =
        objectHead(803, 0) + bytesOf(DWORD{1}, WORD{2}, LONG{0}, LONG{1}, SHORT{3}, SHORT{-1});
    EXPECT_EQ(storeToBytes(&steps), expected);
}

TEST(TextEscapements, DamagedImagesFailCleanly) {
    const GTextEscapements steps(ownedArray({1, 2}), ownedArray({3, 4}), 2);
    expectEveryCutFails<GTextEscapements>(storeToBytes(&steps));
    const auto head = objectHead(803, 0);
    // A leading value of 2 instead of 1 is refused.
    EXPECT_EQ(restoreFromBytes<GTextEscapements>(head + bytesOf(DWORD{2}, WORD{0}, LONG{0}, LONG{0})), nullptr);
    // The count promises 65535 values, but a single one follows.
    EXPECT_EQ(restoreFromBytes<GTextEscapements>(head + bytesOf(DWORD{1}, WORD{0xFFFF}, LONG{1}, SHORT{1})),
              nullptr);
    // An array flag must be 0 or 1; here it is 2.
    EXPECT_EQ(restoreFromBytes<GTextEscapements>(head + bytesOf(DWORD{1}, WORD{0}, LONG{2}, LONG{0})), nullptr);
    // With both flags 0 the image is valid: the count survives without any array.
    const auto none = restoreFromBytes<GTextEscapements>(head + bytesOf(DWORD{1}, WORD{2}, LONG{0}, LONG{0}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->xAdvances(), nullptr);
    EXPECT_EQ(none->yAdvances(), nullptr);
    EXPECT_EQ(none->count(), 2);
}

}  // namespace
