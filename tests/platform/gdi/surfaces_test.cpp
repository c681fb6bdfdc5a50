/*
 * Exercises engine bitmaps from creation through locking and erasing to deletion. Most tests hand
 * in their own pixel buffer through LockedBitmap, let the engine work on the locked surface, and
 * then look at the surface's fields or at the raw bytes. A bitmap has to be unlocked before it can
 * be deleted, an order the helper keeps and one test checks directly.
 */
#include "platform/gdi/surfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

/// A locked engine bitmap, unlocked and deleted at the end of the scope.
class LockedBitmap {
public:
    // The surface is locked from the handle made just before it, so fBitmap must stay declared
    // ahead of fSurface. Neither result is checked here.
    LockedBitmap(LONG width, LONG height, LONG stride, ULONG format, FLONG flags, void* bits = nullptr)
        : fBitmap(EngCreateBitmap({width, height}, stride, format, flags, bits)),
          fSurface(EngLockSurface(reinterpret_cast<HSURF>(fBitmap))) {}
    ~LockedBitmap() {
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    // A copy would unlock and delete the same bitmap a second time.
    LockedBitmap(const LockedBitmap&) = delete;
    LockedBitmap& operator=(const LockedBitmap&) = delete;

    SURFOBJ* surface() const { return fSurface; }

private:
    HBITMAP fBitmap;
    SURFOBJ* fSurface;
};

TEST(EngCreateBitmap, DescribesTopDownAndBottomUpRows) {
    std::vector<BYTE> bits(4 * 3);
    LockedBitmap topDown(4, 3, 4, BMF_8BPP, BMF_TOPDOWN, bits.data());
    ASSERT_NE(topDown.surface(), nullptr);
    EXPECT_EQ(topDown.surface()->iType, STYPE_BITMAP);
    EXPECT_EQ(topDown.surface()->pvScan0, bits.data());
    EXPECT_EQ(topDown.surface()->lDelta, 4);
    EXPECT_EQ(topDown.surface()->cjBits, 12u);
    EXPECT_EQ(topDown.surface()->fjBitmap, BMF_TOPDOWN);

    LockedBitmap bottomUp(4, 3, 4, BMF_8BPP, 0, bits.data());
    // The top row of a bottom-up bitmap is stored last: two rows of 4 bytes lie before it, hence
    // offset 8 and a negative step, while pvBits still names the start of the buffer.
    EXPECT_EQ(bottomUp.surface()->pvScan0, bits.data() + 8);
    EXPECT_EQ(bottomUp.surface()->lDelta, -4);
    EXPECT_EQ(bottomUp.surface()->pvBits, bits.data());
}

TEST(EngCreateBitmap, RefusesWhatItCannotHold) {
    struct Case {
        SIZEL size;
        LONG stride;
        ULONG format;
    };
    // In the last case 0x10000 rows of 0x10000 bytes make 2 to the power of 32, which wraps to 0
    // in 32 bits and would look small.
    const Case cases[] = {
        {{0, 4}, 4, BMF_8BPP},          // no width
        {{4, -1}, 4, BMF_8BPP},         // negative height
        {{33, 1}, 4, BMF_1BPP},         // a row needs 5 bytes
        {{4, 4}, 12, BMF_24BPP},        // a row needs 12: fits
        {{4, 4}, 4, BMF_8RLE},          // compressed
        {{4, 4}, 4, 0},                 // no format
        {{0x10000, 0x10000}, 0x10000, BMF_8BPP},  // 4 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const HBITMAP bitmap = EngCreateBitmap(c.size, c.stride, c.format, 0, nullptr);
        // The 24-bit entry is the only one expected to succeed, so its format serves as the mark;
        // another 24-bit case would need a field of its own.
        const bool fits = c.format == BMF_24BPP;
        EXPECT_EQ(bitmap != nullptr, fits);
        if (bitmap) {
            EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
        }
    }
}

TEST(EngDeleteSurface, RefusesLockedAndUnknownSurfaces) {
    const HBITMAP bitmap = EngCreateBitmap({8, 8}, 8, BMF_8BPP, 0, nullptr);
    const HSURF surface = reinterpret_cast<HSURF>(bitmap);
    SURFOBJ* locked = EngLockSurface(surface);
    ASSERT_NE(locked, nullptr);
    // The refusal must leave the surface intact, since the same handle is unlocked and then
    // deleted with success below.
    EXPECT_FALSE(EngDeleteSurface(surface));
    EngUnlockSurface(locked);
    EXPECT_TRUE(EngDeleteSurface(surface));
    EXPECT_FALSE(EngDeleteSurface(surface));
    EXPECT_EQ(EngLockSurface(surface), nullptr);
}

// Each row of the expected image is written left to right as the bytes the
// rows hold; pixels outside the rectangle keep their value.
TEST(EngEraseSurface, FillsExactlyTheRectangleInEveryFormat) {
    struct Case {
        ULONG format;
        LONG stride;
        ULONG color;
        std::vector<BYTE> row;  // an erased row, x from 0 to 11
    };
    // The right edge is excluded, so pixels 3 to 10 are filled. With 1 bit the leftmost pixel is
    // the high bit: pixels 3 to 7 give 0x1F and 8 to 10 give 0xE0. Only the colour's low bits
    // count, so 0x1234 writes 0x34, and 0xABCD is stored low byte first.
    const Case cases[] = {
        {BMF_1BPP, 4, 0xFFFFFFFF, {0x1F, 0xE0, 0x00, 0x00}},
        {BMF_4BPP, 8, 0xFFFFFFFA, {0x00, 0x0A, 0xAA, 0xAA, 0xAA, 0xA0, 0x00, 0x00}},
        {BMF_8BPP, 12, 0x1234, {0, 0, 0, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0}},
        {BMF_16BPP, 24, 0xABCD,
         {0, 0, 0, 0, 0, 0, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB,
          0xCD, 0xAB, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<BYTE> bits(static_cast<size_t>(c.stride) * 4);
        LockedBitmap bitmap(12, 4, c.stride, c.format, BMF_TOPDOWN, bits.data());
        RECTL rect{3, 1, 11, 3};
        ASSERT_TRUE(EngEraseSurface(bitmap.surface(), &rect, c.color));
        const std::vector<BYTE> blank(static_cast<size_t>(c.stride), 0);
        for (size_t y = 0; y < 4; ++y) {
            const std::vector<BYTE> row(bits.begin() + y * c.stride, bits.begin() + (y + 1) * c.stride);
            EXPECT_EQ(row, (y == 1 || y == 2) ? c.row : blank) << "row " << y;
        }
    }
}

TEST(EngEraseSurface, WritesThreeBytesAPixelAndCutsTheRectangleToTheBitmap) {
    std::vector<BYTE> bits(2 * 8, 0);
    LockedBitmap bitmap(2, 2, 8, BMF_24BPP, 0, bits.data());
    // Cut to the bitmap this leaves one pixel, x 0 in row 1. Its three bytes go out lowest first,
    // and the two padding bytes of the row stay 0.
    RECTL rect{-5, 1, 1, 99};  // bottom-up: row 1 is stored first
    ASSERT_TRUE(EngEraseSurface(bitmap.surface(), &rect, 0x00112233));
    const std::vector<BYTE> expected{0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bits, expected);
}

TEST(EngEraseSurface, RefusesSurfacesTheEngineDidNotMake) {
    std::vector<BYTE> bits(64);
    LockedBitmap bitmap(8, 8, 8, BMF_8BPP, 0, bits.data());
    RECTL rect{0, 0, 8, 8};
    // The copy carries the real handle and bit pointers, so its fields alone do not show that it
    // is not the engine's own object. Taken at its word, a size of 1000 x 1000 would let the fill
    // run past the 64 bytes.
    SURFOBJ forged = *bitmap.surface();
    forged.sizlBitmap = {1000, 1000};
    EXPECT_FALSE(EngEraseSurface(&forged, &rect, 1));
    EXPECT_FALSE(EngEraseSurface(nullptr, &rect, 1));
    EXPECT_FALSE(EngEraseSurface(bitmap.surface(), nullptr, 1));
    EXPECT_EQ(bits, std::vector<BYTE>(64, 0));
}

}  // namespace
