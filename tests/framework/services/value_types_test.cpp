#include "framework/device/download_budget.h"
#include "framework/device/tt_font_file_entry.h"
#include "framework/services/angle.h"
#include "framework/services/buffer.h"
#include "framework/settings/sparse_bit_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(Angle, IsBroughtIntoOneTurn) {
    const struct {
        float given, held;
    } cases[] = {
        {0, 0},     {359.5f, 359.5f}, {360, 0},      {725, 5},      {-30, 330},  {-360, 0},
        {-725, 355}, {-1080, 0},      {1.0e9f, 280}, {std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},  {-1.0e-7f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_FLOAT_EQ(GAngle(c.given).degrees(), c.held);
    }
    EXPECT_TRUE(std::signbit(GAngle(-0.0f).degrees()));
}

TEST(Angle, SineAndCosineTakeDegrees) {
    EXPECT_NEAR(GAngle(90).sin(), 1.0, 1e-6);
    EXPECT_NEAR(GAngle(180).cos(), -1.0, 1e-6);
}

TEST(DownloadBudget, ConsumesAndReleasesWithinTheLimit) {
    struct Step {
        enum { kConsume, kRelease, kSetLimit, kReset } op;
        DWORD n;
        DWORD answer;
        DWORD used;
    };
    const std::vector<Step> steps = {
        {Step::kConsume, 1048570, 6, 1048570}, {Step::kConsume, 10, 0, 1048576}, {Step::kRelease, 20, 20, 1048556},
        {Step::kReset, 0, 0x100000, 0},        {Step::kConsume, 5, 1048571, 5},  {Step::kRelease, 20, 1048576, 0},
        {Step::kSetLimit, 100, 0, 0},          {Step::kConsume, 40, 60, 40},      {Step::kConsume, 0xFFFFFFFF, 0, 100},
    };
    GDownloadBudget budget;
    EXPECT_EQ(budget.limit(), 0x100000u);
    EXPECT_EQ(budget.mode(), 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        switch (step.op) {
        case Step::kConsume: EXPECT_EQ(budget.consume(step.n), step.answer); break;
        case Step::kRelease: EXPECT_EQ(budget.release(step.n), step.answer); break;
        case Step::kSetLimit: budget.setLimit(step.n); break;
        case Step::kReset: EXPECT_EQ(budget.reset(), step.answer); break;
        }
        EXPECT_EQ(budget.used(), step.used);
        EXPECT_EQ(budget.room(), budget.limit() - budget.used());
    }
    GDownloadBudget copy = budget;
    EXPECT_EQ(copy, budget);
    copy.setMode(2);
    EXPECT_NE(copy, budget);
}

int collect(DWORD bit, void* into) {
    static_cast<std::vector<DWORD>*>(into)->push_back(bit);
    return static_cast<int>(bit);
}

TEST(SparseBitSet, KeepsScatteredBitsInOrder) {
    GSparseBitSet set;
    std::vector<DWORD> bits;
    EXPECT_EQ(set.forEach(collect, &bits), 0);
    for (DWORD bit : {300u, 5u, 0xFFFFFFFFu, 127u, 128u, 5u})
        set.set(bit);
    EXPECT_EQ(set.forEach(collect, &bits), -1);
    EXPECT_EQ(bits, (std::vector<DWORD>{5, 127, 128, 300, 0xFFFFFFFF}));
    EXPECT_EQ(set.test(300), 1);
    EXPECT_EQ(set.test(301), 0);
    EXPECT_EQ(set.test(100000), 0);
    set.reset(300);
    set.reset(100000);
    EXPECT_EQ(set.test(300), 0);
    set.clear();
    EXPECT_EQ(set.test(5), 0);
}

TEST(Buffer, DetachHandsOverOwnedDataAndCopiesBorrowedData) {
    BYTE borrowed[3] = {1, 2, 3};
    GBuffer view(borrowed, 3, false);
    BYTE* copy = view.detach();
    ASSERT_NE(copy, borrowed);
    EXPECT_EQ(std::memcmp(copy, borrowed, 3), 0);

    GBuffer owner(copy, 3, true);
    EXPECT_EQ(owner.detach(), copy);
    EXPECT_FALSE(owner.owned());
    delete[] copy;

    GBuffer empty(nullptr, 0, false);
    EXPECT_EQ(empty.detach(), nullptr);
    EXPECT_EQ(empty.makeOwned(), 1);
}

TEST(Buffer, CloneAndMakeOwnedGiveTheirOwnBlocks) {
    BYTE borrowed[2] = {7, 8};
    GBuffer view(borrowed, 2, false);
    const auto clone = view.clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->owned());
    EXPECT_NE(clone->data(), borrowed);
    EXPECT_EQ(view.makeOwned(), 1);
    EXPECT_TRUE(view.owned());
    EXPECT_NE(view.data(), borrowed);
    EXPECT_EQ(view.data()[1], 8);
}

TEST(TTFontFileEntry, EntriesOfOneReaderAreEqual) {
    auto* fileA = reinterpret_cast<GTTFontFileReader*>(0x1000);
    auto* fileB = reinterpret_cast<GTTFontFileReader*>(0x2000);
    const GTTFontFileEntry a(fileA), alsoA(fileA), b(fileB);
    EXPECT_TRUE(a.equals(a));
    EXPECT_TRUE(a.equals(alsoA));
    EXPECT_FALSE(a.equals(b));
}

}  // namespace
