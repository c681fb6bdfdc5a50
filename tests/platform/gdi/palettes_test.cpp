/*
 * Makes engine palettes in indexed and bit-field mode, checks that a second delete of the same
 * handle fails, and checks the argument combinations for which creation returns null.
 */
#include "platform/gdi/palettes.h"

#include <gtest/gtest.h>

namespace {

TEST(EngCreatePalette, MakesPalettesEachDeletedOnce) {
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    const HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    const HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xFF0000, 0x00FF00, 0x0000FF);
    ASSERT_NE(indexed, nullptr);
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(EngDeletePalette(indexed));
    EXPECT_FALSE(EngDeletePalette(indexed));
    EXPECT_TRUE(EngDeletePalette(fields));
}

TEST(EngCreatePalette, RefusesUnknownModesAndMissingEntries) {
    ULONG color = 0;
    EXPECT_EQ(EngCreatePalette(0x20, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 1, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, &color, 0, 0, 0), nullptr);
    // Only one colour stands behind the pointer, so this huge count has to be refused before the
    // entries are read.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0x7FFFFFFF, &color, 0, 0, 0), nullptr);
    EXPECT_FALSE(EngDeletePalette(nullptr));
}

}  // namespace
