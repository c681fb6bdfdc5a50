// Palettes: the default white and black, grey detection, copies that own
// their colours, and the stored form.
#include "raster/palette_table.h"

#include "graphics/rgb_color.h"
#include "platform/toolsh/ordered_vector.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using namespace stored;

GRGBColor rgbAt(const GPaletteTable& palette, DWORD index) {
    return palette.at(index)->toRGBColor();
}

TEST(PaletteTable, StartsWhiteThenBlackAndIsGrey) {
    GPaletteTable palette;
    ASSERT_EQ(palette.entries(), 2u);
    EXPECT_EQ(rgbAt(palette, 0).red(), 255);
    EXPECT_EQ(rgbAt(palette, 0).alpha(), 255);
    EXPECT_EQ(rgbAt(palette, 1).blue(), 0);
    EXPECT_EQ(rgbAt(palette, 1).alpha(), 255);
    EXPECT_EQ(palette.isGray(), 1);
    // Index 2 equals entries(), the first one out of range, and at() throws rather than returning
    // null.
    EXPECT_THROW(palette.at(2), RWBoundsErr);
}

TEST(PaletteTable, IsGreyOnlyWhenEveryColourIs) {
    // Alpha is 0 here, yet the colour must count as grey: only red, green and blue decide.
    const GRGBColor grey(7, 7, 7, 0);
    const GRGBColor red(200, 0, 0, 255);
    const GColor* greys[] = {&grey, &grey};
    const GColor* mixed[] = {&grey, &red, &grey};
    EXPECT_EQ(GPaletteTable(greys).isGray(), 1);
    EXPECT_EQ(GPaletteTable(mixed).isGray(), 0);
    // A palette without colours is grey, since nothing in it is coloured.
    EXPECT_EQ(GPaletteTable(std::span<const GColor* const>()).isGray(), 1);
}

TEST(PaletteTable, CopiesOwnTheirColours) {
    const GRGBColor red(200, 0, 0, 255);
    const GColor* colors[] = {&red};
    auto original = std::make_unique<GPaletteTable>(colors);
    // The constructor must store its own copy of the colour, not the caller's pointer.
    EXPECT_NE(original->at(0), &red);
    GPaletteTable copy(*original);
    EXPECT_NE(copy.at(0), original->at(0));
    EXPECT_TRUE(copy.equalContents(original.get()));
    // The original is destroyed before the copy is read, so a copy that shared its colours would
    // fail here.
    original.reset();
    EXPECT_EQ(rgbAt(copy, 0).red(), 200);
    GPaletteTable assigned;
    // The target starts with the two default entries, which the assignment must replace and not
    // extend.
    assigned = copy;
    EXPECT_TRUE(assigned.equalContents(&copy));
    // Differs from the first red by 1 in green alone, so equalContents must compare the components
    // exactly.
    const GRGBColor other(200, 1, 0, 255);
    const GColor* otherColors[] = {&other};
    EXPECT_FALSE(GPaletteTable(otherColors).equalContents(&copy));
}

TEST(PaletteTable, StoresCountThenColourObjects) {
    GPaletteTable palette;
    palette.setObjectId(3);
    std::vector<BYTE> image = storeToBytes(&palette);
    ASSERT_GE(image.size(), 23u);
    // The second number is the count of colours, 2 for the default palette. The size check above
    // keeps this slice of bytes 15 to 22 inside the image.
    EXPECT_EQ(std::vector<BYTE>(image.begin() + 15, image.begin() + 23), bytesOf(DWORD{1}, DWORD{2}));
    EXPECT_EQ(palette.binaryStoreSize() + 3, image.size());
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const auto restored = medium.roundTrip(&palette);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(&palette));
    }
}

TEST(PaletteTable, RefusesCountsBeyondTheBytesAndObjectsThatAreNotColours) {
    // The count promises 1000 colours but no bytes follow. The next stream holds an empty palette
    // where a colour belongs, and the last one a nil object.
    EXPECT_EQ(restoreFromBytes<GPaletteTable>(objectHead(553) + bytesOf(DWORD{1}, DWORD{1000})), nullptr);
    EXPECT_EQ(restoreFromBytes<GPaletteTable>(objectHead(553) + bytesOf(DWORD{1}, DWORD{1}) +
                                              objectHead(553) + bytesOf(DWORD{1}, DWORD{0})),
              nullptr);
    EXPECT_EQ(restoreFromBytes<GPaletteTable>(objectHead(553) + bytesOf(DWORD{1}, DWORD{1}, kNil)), nullptr);
    const GPaletteTable palette;
    const std::vector<BYTE> image = storeToBytes(&palette);
    // Tries each shorter prefix, the empty one included. Only the full length is left out, as that
    // one is valid.
    for (size_t cut = 0; cut < image.size(); ++cut)
        EXPECT_EQ(restoreFromBytes<GPaletteTable>(std::span(image).first(cut)), nullptr) << cut;
}

}  // namespace
