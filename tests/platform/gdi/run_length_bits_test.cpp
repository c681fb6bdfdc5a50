// Encoded 4- and 8-bit bitmaps through the engine: worked encodings, random
// images written by an encoder of the test's own (runs, literals, moves and
// row ends) and read back through EngCopyBits, damaged encodings, and a
// seeded mutation loop.
#include "platform/gdi/run_length_bits.h"

#include "platform/gdi/surfaces.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

/// Pixels of a top-down image, one byte each.
struct Image {
    LONG width = 0;
    LONG height = 0;
    Bytes pixels;
    // Row 0 is the top row. There is no range check, so callers keep x and y inside the image.
    BYTE at(LONG x, LONG y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// Encodes one row: runs of equal pixels as counted pairs, else literals;
/// a run of zeros reaching the row's end is left to the row-end escape, a
/// zero stretch inside the row is skipped with a move when `moves`.
void encodeRow(const Image& image, LONG y, bool fourBit, bool moves, Bytes& out) {
    LONG x = 0;
    // Packs literal pixels. With 4 bits the even pixel opens a byte in the high half and the odd
    // one fills the low half, so 1, 2, 3 become 0x12, 0x30.
    const auto packed = [&](LONG from, LONG count) {
        Bytes bytes;
        for (LONG i = 0; i < count; ++i) {
            const BYTE p = image.at(from + i, y);
            if (!fourBit)
                bytes.push_back(p);
            else if (i % 2 == 0)
                bytes.push_back(static_cast<BYTE>(p << 4));
            else
                bytes.back() |= p;
        }
        return bytes;
    };
    while (x < image.width) {
        // Length of the run starting at x, at most 255 because the count is stored in one byte.
        LONG same = 1;
        const BYTE p = image.at(x, y);
        while (x + same < image.width && same < 255 && image.at(x + same, y) == p)
            ++same;
        // The move is 0, 2, then the columns to the right and the rows up. It relies on skipped
        // pixels reading back as 0, and it needs pixels after the zeros; a zero run that touches
        // the row's end goes to the branches below.
        if (moves && p == 0 && same >= 2 && x + same < image.width) {
            out.insert(out.end(), {0, 2, static_cast<BYTE>(same), 0});
        } else if (same >= 3 || image.width - x < 3) {
            // Also taken when fewer than three pixels are left, because a literal cannot be that
            // short: after a 0, the values 0, 1 and 2 mean end of row, end of bitmap and move.
            out.push_back(static_cast<BYTE>(same));
            out.push_back(fourBit ? static_cast<BYTE>(p << 4 | p) : p);
        } else {
            // Three pixels are sure to be left here. The literal grows until three equal pixels
            // lie ahead, which are better given as a run: 1, 2, 3, 4, 4, 4 with 8 bits becomes 0,
            // 3, 1, 2, 3, 0 and then 3, 4.
            LONG count = 3;
            while (x + count < image.width && count < 255 &&
                   !(x + count + 2 < image.width && image.at(x + count, y) == image.at(x + count + 1, y) &&
                     image.at(x + count, y) == image.at(x + count + 2, y)))
                ++count;
            const Bytes bytes = packed(x, count);
            out.push_back(0);
            out.push_back(static_cast<BYTE>(count));
            out.insert(out.end(), bytes.begin(), bytes.end());
            // Literals are padded to an even number of bytes, counted after packing: five 4-bit
            // pixels take three bytes and one of padding.
            if (bytes.size() % 2)
                out.push_back(0);
            // From here on it holds the pixels consumed, so the step below suits a literal as well
            // as a run or a move.
            same = count;
        }
        x += same;
    }
}

/// The encoding of the image, bottom row first.
Bytes encode(const Image& image, bool fourBit, bool moves) {
    Bytes out;
    for (LONG y = image.height - 1; y >= 0; --y) {
        encodeRow(image, y, fourBit, moves, out);
        // The top row, y 0, is written last and closes with the end of the bitmap; the other rows
        // close with the end of a row.
        out.insert(out.end(), {0, static_cast<BYTE>(y == 0 ? 1 : 0)});
    }
    return out;
}

// The seed alone decides the image, so a failing seed can be run again. With 4 bits the values
// stay below 16, as packing needs.
Image randomImage(LONG width, LONG height, unsigned seed, bool fourBit) {
    std::mt19937 random(seed);
    Image image{width, height, Bytes(static_cast<size_t>(width) * height)};
    BYTE current = 0;
    for (BYTE& p : image.pixels) {
        // Long runs, short literals and zero stretches, all likely.
        if (random() % 4 == 0)
            current = static_cast<BYTE>(random() % (fourBit ? 16 : 256));
        // The zero stays current for the next pixels too, which makes the stretches that encodeRow
        // can turn into moves.
        if (random() % 9 == 0)
            current = 0;
        p = current;
    }
    return image;
}

/// The encoded bits expanded through an engine bitmap and EngCopyBits into
/// an 8-bit bitmap, read top row first; empty when the copy is refused.
Bytes throughEngine(Bytes& bits, bool fourBit, LONG width, LONG height) {
    // For the run-length formats the stride argument carries the byte count of the encoded data
    // instead of a row's length.
    HBITMAP source = EngCreateBitmap(SIZEL{width, height}, static_cast<LONG>(bits.size()),
                                     fourBit ? BMF_4RLE : BMF_8RLE, 0, bits.data());
    // The target's rows are rounded up to four bytes, so a width of 5 has a stride of 8 and only
    // the first 5 bytes of a row are pixels.
    HBITMAP target = EngCreateBitmap(SIZEL{width, height}, (width + 3) / 4 * 4, BMF_8BPP, 0, nullptr);
    SURFOBJ* from = EngLockSurface(reinterpret_cast<HSURF>(source));
    SURFOBJ* to = EngLockSurface(reinterpret_cast<HSURF>(target));
    EXPECT_NE(from, nullptr);
    EXPECT_NE(to, nullptr);
    Bytes pixels;
    RECTL whole{0, 0, width, height};
    if (from && to && EngCopyBits(to, from, nullptr, nullptr, &whole, nullptr)) {
        for (LONG y = 0; y < height; ++y) {
            // The target is stored bottom-up, so pvScan0 is its top row and lDelta is negative;
            // the offset has to be computed as a signed value.
            const BYTE* row = static_cast<const BYTE*>(to->pvScan0) + std::ptrdiff_t{y} * to->lDelta;
            pixels.insert(pixels.end(), row, row + width);
        }
    }
    // Unlocking comes first because EngDeleteSurface refuses a surface that is still locked.
    EngUnlockSurface(from);
    EngUnlockSurface(to);
    EngDeleteSurface(reinterpret_cast<HSURF>(source));
    EngDeleteSurface(reinterpret_cast<HSURF>(target));
    return pixels;
}

TEST(RunLengthBits, WorkedEncodingsExpandBottomRowFirst) {
    // 8-bit, 4 x 2: bottom row a run and a literal pair, top row a move.
    Bytes eight{2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 9, 0, 1};
    // 4 pixels alternating 1 and 2 form the bottom row; the literal 0x34, 0x56 forms the top one
    // and needs no padding, being two bytes.
    Bytes four{4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1};
    // These eight bytes fill the bottom row completely, but without the end escape the whole
    // result is empty.
    EXPECT_EQ(expandRunLengthBits(Bytes(eight.begin(), eight.begin() + 8), false, 5, 2), Bytes{})
        << "no end of bitmap";
    // The bottom row is 7, 7 from the run and 1, 2, 3 from the literal. Above it the move skips
    // two pixels, the run gives 9, 9, and the last pixel is never written and stays 0.
    EXPECT_EQ(throughEngine(eight, false, 5, 2), (Bytes{0, 0, 9, 9, 0, 7, 7, 1, 2, 3}));
    EXPECT_EQ(throughEngine(four, true, 4, 2), (Bytes{3, 4, 5, 6, 1, 2, 1, 2}));
}

TEST(RunLengthBits, RandomImagesComeBackThroughTheEngine) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const bool fourBit : {false, true}) {
            // Widths run from 1 to 61 and heights from 1 to 9, so odd widths and single rows
            // occur; seed 9 gives 3 x 1. Even seeds use moves.
            const LONG width = static_cast<LONG>(1 + seed * 7 % 61);
            const LONG height = static_cast<LONG>(1 + seed % 9);
            const Image image = randomImage(width, height, seed, fourBit);
            Bytes bits = encode(image, fourBit, seed % 2 == 0);
            EXPECT_EQ(throughEngine(bits, fourBit, width, height), image.pixels)
                << "seed " << seed << (fourBit ? " 4-bit" : " 8-bit");
        }
    }
}

TEST(RunLengthBits, DamagedEncodingsAreRefused) {
    const struct {
        const char* what;
        Bytes bits;
    } cases[] = {
        {"ends without the end escape", {2, 7, 0, 0}},
        {"a run past the row", {5, 7, 0, 1}},
        {"a literal past the row", {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}},
        {"a literal past the bits", {0, 4, 1, 2}},
        {"a move past the bitmap", {0, 2, 0, 3, 0, 1}},
        {"a move past the row", {0, 2, 5, 0, 0, 1}},
        {"a move cut short", {0, 2, 1}},
        {"rows past the bitmap", {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
        {"nothing", {}},
    };
    // Each case is read as 4 x 2 with 8 bits. A good encoding would give 8 bytes, so an empty
    // result can only mean refusal.
    for (const auto& c : cases)
        EXPECT_TRUE(expandRunLengthBits(c.bits, false, 4, 2).empty()) << c.what;
    EXPECT_EQ(EngCreateBitmap(SIZEL{4, 2}, 0, BMF_8RLE, 0, nullptr), nullptr);
}

TEST(RunLengthBits, CopiesOnlyIntoAnEightBitBitmapInsideBothBounds) {
    Bytes bits{4, 1, 0, 0, 4, 2, 0, 1};
    HBITMAP source = EngCreateBitmap(SIZEL{4, 2}, static_cast<LONG>(bits.size()), BMF_8RLE, 0, bits.data());
    HBITMAP wrong = EngCreateBitmap(SIZEL{4, 2}, 4, BMF_4BPP, 0, nullptr);
    HBITMAP target = EngCreateBitmap(SIZEL{4, 2}, 4, BMF_8BPP, 0, nullptr);
    SURFOBJ* from = EngLockSurface(reinterpret_cast<HSURF>(source));
    SURFOBJ* bad = EngLockSurface(reinterpret_cast<HSURF>(wrong));
    SURFOBJ* to = EngLockSurface(reinterpret_cast<HSURF>(target));
    RECTL whole{0, 0, 4, 2};
    // Reaches column 5 of a target 4 wide. The offset below does the same to the source, by
    // reading from column 1 on.
    RECTL past{1, 0, 5, 2};
    POINTL offset{1, 0};
    EXPECT_FALSE(EngCopyBits(bad, from, nullptr, nullptr, &whole, nullptr));
    EXPECT_FALSE(EngCopyBits(to, from, nullptr, nullptr, &past, nullptr));
    EXPECT_FALSE(EngCopyBits(to, from, nullptr, nullptr, &whole, &offset));
    // Taken after the refused copies, so the change seen below comes from the successful one.
    const ULONG stamp = to->iUniq;
    EXPECT_TRUE(EngCopyBits(to, from, nullptr, nullptr, &whole, nullptr));
    EXPECT_NE(to->iUniq, stamp) << "new bits, new stamp";
    for (SURFOBJ* s : {from, bad, to})
        EngUnlockSurface(s);
    for (HBITMAP h : {source, wrong, target})
        EngDeleteSurface(reinterpret_cast<HSURF>(h));
}

TEST(RunLengthBits, SurvivesMutatedEncodings) {
    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        const bool fourBit = round % 2 == 1;
        const LONG width = static_cast<LONG>(1 + random() % 40);
        const LONG height = static_cast<LONG>(1 + random() % 8);
        Bytes bits = encode(randomImage(width, height, round, fourBit), fourBit, true);
        // The modulo is sound because each row adds at least its two-byte ending, so the encoding
        // is not empty here. The cut below may leave nothing at all.
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bits[random() % bits.size()] = static_cast<BYTE>(random());
        if (random() % 3 == 0)
            bits.resize(random() % (bits.size() + 1));
        const Bytes pixels = expandRunLengthBits(bits, fourBit, width, height);
        // A changed encoding may still be valid, so the pixels themselves are not compared: the
        // result must be either empty or the full image, never a part of it.
        EXPECT_TRUE(pixels.empty() || pixels.size() == static_cast<size_t>(width) * height);
    }
}

}  // namespace
