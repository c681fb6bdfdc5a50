// Dither matrices: thresholds and the row cursor, their stored forms old and
// new, and the rules by which the writers pick one.
#include "raster/dither_matrix.h"

#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace stored;

// Two rows of four, where the second row starts at 10, so a wrong row or column shows up in the
// value read back.
const BYTE kThresholds4x2[] = {0, 1, 2, 3, 10, 11, 12, 13};

TEST(DitherMatrix, AnswersThresholdsAndZeroOutside) {
    GDitherMatrix matrix(4, 2, kThresholds4x2, 600, 9);
    // Row comes first, then column: row 1, column 2 is 12.
    EXPECT_EQ(matrix.thresholdAt(1, 2), 12);
    EXPECT_EQ(matrix.thresholdAt(2, 0), 0);
    // Column 4 is just past row 0. Reading on through the flat array would give 10, so the 0
    // proves that the width is checked as well as the height.
    EXPECT_EQ(matrix.thresholdAt(0, 4), 0);
    EXPECT_EQ(matrix.yResolution(), 600);
    BYTE copied[8] = {};
    EXPECT_EQ(matrix.copyThresholds(copied, 4, 2), 8u);
    EXPECT_EQ(std::vector<BYTE>(copied, copied + 8), std::vector<BYTE>(kThresholds4x2, kThresholds4x2 + 8));
}

TEST(DitherMatrix, CopiesARowWrappedAtTheStartColumn) {
    GDitherMatrix matrix(4, 2, kThresholds4x2, 600, 9);
    BYTE row[4] = {};
    // Start column 3 in row 1 gives 13 first, then wraps to 10, 11, 12 of the same row.
    matrix.copyRowWrapped(row, 3, 1);
    EXPECT_EQ(std::vector<BYTE>(row, row + 4), (std::vector<BYTE>{13, 10, 11, 12}));
    // The cursor takes column before row, the reverse of thresholdAt. Six steps over a width of
    // four show that it wraps within row 0 and does not run on into row 1.
    matrix.setRowCursor(2, 0);
    std::vector<BYTE> walked;
    for (int i = 0; i < 6; ++i)
        walked.push_back(matrix.nextThreshold());
    EXPECT_EQ(walked, (std::vector<BYTE>{2, 3, 0, 1, 2, 3}));
}

TEST(DitherMatrix, StoresItsFieldsInTheirOrder) {
    // A 2 by 1 matrix takes only the first two thresholds, 0 and 1. The two resolutions differ so
    // that swapping them in the stored form would be noticed.
    GDitherMatrix matrix(2, 1, kThresholds4x2, 300, 600, 1, 4, -1, 9);
    matrix.setDownloadFlag(1);
    const std::vector<BYTE> expected = objectHead(774, 9) +
                                       bytesOf(DWORD{3}, WORD{2}, WORD{1}, BYTE{0}, BYTE{1}, WORD{300}, DWORD{1},
                                               WORD{600}, WORD{1}, WORD{4}, SHORT{-1});
    std::vector<BYTE> image = storeToBytes(&matrix);
    // Must stop the test on a mismatch, since the copy below writes into bytes 11 to 14 of the
    // image.
    ASSERT_EQ(image.size(), expected.size());
    // The stamp is the one field that differs from one run to the next.
    std::copy_n(expected.begin() + 11, 4, image.begin() + 11);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(matrix.binaryStoreSize() + 3, image.size());  // tag and class number
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const auto restored = medium.roundTrip(&matrix);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(&matrix));
    }
}

TEST(DitherMatrix, Version1RestoresYResolutionFromXAndKeepsTheRest) {
    // A version 1 form ends after the x resolution, so the fields checked below as 0 have no bytes
    // here.
    const std::vector<BYTE> image =
        objectHead(774) + bytesOf(DWORD{1}, WORD{2}, WORD{1}, BYTE{7}, BYTE{8}, WORD{300});
    const auto matrix = restoreFromBytes<GDitherMatrix>(image);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->xResolution(), 300);
    EXPECT_EQ(matrix->yResolution(), 300);
    EXPECT_EQ(matrix->thresholdAt(0, 1), 8);
    EXPECT_EQ(matrix->bitsPerPixel(), 0);
    EXPECT_EQ(matrix->modeCode(), 0);
    EXPECT_EQ(matrix->variant(), 0);
    EXPECT_EQ(matrix->downloadFlag(), 0u);
}

TEST(DitherMatrix, RefusesDamagedForms) {
    struct Case {
        const char* name;
        std::vector<BYTE> image;
    };
    // The 200 by 200 case claims 40000 thresholds with two bytes left. The 256-wide case carries
    // all 256 thresholds and a resolution, so only its width is at fault.
    const Case cases[] = {
        {"version 0", objectHead(774) + bytesOf(DWORD{0})},
        {"version 4", objectHead(774) + bytesOf(DWORD{4}, WORD{1}, WORD{1}, BYTE{0}, WORD{300})},
        {"more thresholds than bytes", objectHead(774) + bytesOf(DWORD{1}, WORD{200}, WORD{200}, WORD{300})},
        {"wider than a byte", objectHead(774) + bytesOf(DWORD{1}, WORD{256}, WORD{1}) + std::vector<BYTE>(258)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restoreFromBytes<GDitherMatrix>(c.image), nullptr);
    }
}

TEST(FindDitherMatrix, FollowsTheMatchingRules) {
    const BYTE t[] = {128};
    auto make = [&](WORD x, WORD y, BYTE bpp, BYTE mode, SHORT variant) {
        return GCountedPtr(new GDitherMatrix(1, 1, t, x, y, bpp, mode, variant, 0));
    };
    // The order matters, because the search answers the first match after the position and the
    // cases name matrices by index.
    const std::vector<GCountedPtr> matrices{
        make(600, 600, 1, 2, 5),    // 0
        make(600, 300, 0, 0, 0),    // 1
        make(600, 600, 0, 0, 0),    // 2
        make(300, 300, 8, 1, 0),    // 3
        make(600, 600, 1, 0, -1),   // 4
    };
    struct Case {
        const char* name;
        WORD x, y;
        BYTE bpp, mode;
        SHORT variant;
        BOOL alternativeOnly;
        LONG start;
        LONG found;  // -1: none
    };
    // With variant 6 wanted, matrix 0 fails on its variant 5 and matrix 2 is taken, since its
    // depth 0 matches whatever mode and variant are asked for. With alternativeOnly set, matrices
    // 0 and 2 are passed over and matrix 4, of variant -1, answers.
    const Case cases[] = {
        {"exact", 600, 600, 1, 2, 5, 0, -1, 0},
        {"wanted depth 0 takes any depth", 600, 600, 0, 2, 5, 0, -1, 0},
        {"matrix depth 0 serves any", 600, 600, 4, 7, 9, 0, -1, 2},
        {"other y resolution", 600, 300, 1, 1, 1, 0, -1, 1},
        {"variant 0 wanted takes any", 600, 600, 1, 2, 0, 0, -1, 0},
        {"variant differs", 600, 600, 1, 2, 6, 0, -1, 2},
        {"alternative only skips other variants", 600, 600, 1, 2, 5, 1, -1, 4},
        {"alternative only at 300", 300, 300, 8, 1, 0, 1, -1, -1},
        {"search goes on after the position", 600, 600, 1, 2, 5, 0, 0, 2},
        {"end reached", 600, 600, 1, 2, 5, 0, 2, -1},
        {"depth differs", 300, 300, 1, 1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search starts one past this index, so -1 begins at matrix 0, and a match writes its
        // own index back.
        LONG position = c.start;
        GDitherMatrix* found = findDitherMatrix(c.x, c.y, c.bpp, c.mode, c.variant, matrices, position,
                                                c.alternativeOnly);
        if (c.found < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, matrices[c.found].get());
            EXPECT_EQ(position, c.found);
        }
    }
}

}  // namespace
