// Bitmaps: layout, row fetches in every format, run-length decoding,
// reducing colour depth, shared implementations and stored forms, and bits
// too short for their geometry.
#include "graphics/bitmap.h"

#include "framework/core/composite.h"
#include "framework/core/iterator.h"
#include "framework/services/grey_conversion.h"
#include "graphics/rgb_color.h"
#include "raster/lzw_payload.h"
#include "raster/palette_table.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A bitmap that owns a copy of `bits`.
GBitmap makeBitmap(const Bytes& bits, SHORT width, SHORT height, BYTE bitsPerPixel, BYTE alignment = 1,
                   LONG compression = kPlainRows, LONG colorOrder = 0, GPaletteTable* palette = nullptr) {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[bits.size() ? bits.size() : 1];
    // An empty vector may have a null `data()`, so the copy is skipped. The array still has one
    // byte then, while `byteCount` stays 0.
    if (!bits.empty())
        std::memcpy(d.bits, bits.data(), bits.size());
    d.byteCount = static_cast<DWORD>(bits.size());
    d.rowAlignment = alignment;
    d.bounds = GRect{0, 0, width, height};
    d.bitsPerPixel = bitsPerPixel;
    d.planes = 1;
    d.colorOrder = colorOrder;
    d.compression = compression;
    d.palette = palette;
    return GBitmap(d);
}

// Cuts the buffer to the byte count that `getScanline` returns, so a refused row comes back empty.
// The 0xEE filling exposes bytes that were counted but not written. The buffer holds 64 bytes, so
// callers must ask for no more than that.
Bytes fetch(const GBitmap& bitmap, LONG left, LONG right, LONG row, int format) {
    Bytes out(64, 0xEE);
    out.resize(bitmap.getScanline(out.data(), left, right, row, format));
    return out;
}

// The three weights differ, so mixed-up channels change the result: (30, 20, 10) gives 30 + 40 +
// 30 = 100, while (10, 20, 30) gives 10 + 40 + 90 = 140.
BYTE fakeGrey(BYTE r, BYTE g, BYTE b) {
    return static_cast<BYTE>(r + 2 * g + 3 * b);
}

TEST(Bitmap, LaysOutRowsAndFetchesTheCasesOfItsFormats) {
    // Ten one-bit pixels need two bytes, which alignment 4 pads to a stride of four, so eight
    // bytes hold both rows. Columns 3 to 10 are seven bits and fit in one byte.
    const GBitmap narrow = makeBitmap(Bytes(8, 0), 10, 2, 1, 4);
    EXPECT_EQ(narrow.imp()->rowBytes(), 2u);
    EXPECT_EQ(narrow.imp()->stride(), 4u);
    EXPECT_EQ(narrow.rowBytes(3, 10), 1u);

    struct Case {
        const char* name;
        GBitmap bitmap;
        // `right` is the column after the last one fetched.
        LONG left, right;
        int format;
        Bytes expected;
    };
    GBitmap pixel24 = makeBitmap({10, 20, 30}, 1, 1, 24);
    // Set before the table below copies the handle, so the copies in the cases are made from a
    // bitmap that already has the conversion.
    pixel24.setGrayConversion(fakeGrey);
    // In the first case 0xAB 0xC0 is 10101011 11000000, and the eight bits from column 3 are
    // 01011110, or 0x5E. In the 4 bit case the pixels are 1 to 6; columns 1 to 3 give 2, 3, 4, and
    // the unused half of the last byte is 0. For 16 bits, 0x7FFF has 31 in each channel, and 31
    // shifted left by 3 is 248. A range reaching beyond the width is refused as a whole, not
    // clipped.
    const Case cases[] = {
        {"1 bit shifted by 3", makeBitmap({0xAB, 0xC0}, 16, 1, 1), 3, 11, 3, {0x5E}},
        {"1 bit whole bytes", makeBitmap({0xAB, 0xC0}, 16, 1, 1), 0, 16, 3, {0xAB, 0xC0}},
        {"4 bit from an odd column", makeBitmap({0x12, 0x34, 0x56}, 6, 1, 4), 1, 4, 3, {0x23, 0x40}},
        {"8 bit copied", makeBitmap({1, 2, 3, 4}, 4, 1, 8), 1, 3, 2, {2, 3}},
        {"24 bit as B G R", pixel24, 0, 1, kBlueGreenRed, {10, 20, 30}},
        {"24 bit as R G B", pixel24, 0, 1, kRedGreenBlue, {30, 20, 10}},
        {"24 bit as grey", pixel24, 0, 1, kComplementedGrey, {fakeGrey(30, 20, 10)}},
        {"24 bit in R G B order as B G R", makeBitmap({30, 20, 10}, 1, 1, 24, 1, kPlainRows, 1), 0, 1,
         kBlueGreenRed, {10, 20, 30}},
        {"16 bit 5-5-5 white", makeBitmap({0xFF, 0x7F}, 1, 1, 16), 0, 1, kRedGreenBlue, {248, 248, 248}},
        {"16 bit red as B G R", makeBitmap({0x00, 0x7C}, 1, 1, 16), 0, 1, kBlueGreenRed, {0, 0, 248}},
        {"32 bit", makeBitmap({1, 2, 3, 0}, 1, 1, 32), 0, 1, kRedGreenBlue, {3, 2, 1}},
        {"32 bit as grey with the fixed conversion", makeBitmap({1, 2, 3, 0}, 1, 1, 32), 0, 1, kGreyFetch,
         {greyFixed(3, 2, 1)}},
        {"columns past the width", makeBitmap({1, 2}, 2, 1, 8), 0, 3, 2, {}},
        {"no columns", makeBitmap({1, 2}, 2, 1, 8), 1, 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fetch(c.bitmap, c.left, c.right, 0, c.format), c.expected);
    }
    EXPECT_EQ(pixel24.bitsPerPixel(), 24);
    // A 16 bit bitmap reports 24, in line with the three bytes per pixel that its colour fetches
    // deliver.
    EXPECT_EQ(makeBitmap({0, 0}, 1, 1, 16).bitsPerPixel(), 24);
}

TEST(Bitmap, FetchesBottomUpRowsFromTheEnd) {
    GBitmapDescription d;
    Bytes bits{1, 2};
    // Only borrowed, as `owned` is not set, so `bits` has to outlive the bitmap.
    d.bits = bits.data();
    d.byteCount = 2;
    d.bounds = GRect{0, 0, 1, 2};
    d.bitsPerPixel = 8;
    d.bottomUp = 1;
    const GBitmap bitmap(d);
    // Row 0 is the top of the picture, which a bottom-up bitmap stores last.
    EXPECT_EQ(fetch(bitmap, 0, 1, 0, 2), Bytes{2});
    EXPECT_EQ(fetch(bitmap, 0, 1, 1, 2), Bytes{1});
    EXPECT_EQ(bitmap.imp()->owned(), 0) << "the caller's bits stay the caller's";
}

TEST(Bitmap, DecodesRunLengthInput) {
    struct Case {
        const char* name;
        Bytes input;
        SHORT width, height;
        BYTE bitsPerPixel, alignment;
        LONG compression;
        std::vector<Bytes> rows;
    };
    // A pair is a count and a value; a count of 0 introduces a code: 0 ends the line, 1 ends the
    // picture, 2 moves by the next two bytes, and 3 or more copies that many pixels as they are.
    // The pair 6, 0x12 alternates 1 and 2 and carries on into the next row: 1 2 1, then 2 1 2. The
    // three absolute pixels 7, 8, 9 are followed by a padding byte. In the delta case the 6 lands
    // one column right and one row down.
    const Case cases[] = {
        {"8 bit run and end of line", {3, 5, 0, 0, 0, 1}, 4, 2, 8, 4, kRunLength8, {{5, 5, 5, 0}, {0, 0, 0, 0}}},
        {"4 bit run", {3, 0x12, 0, 1}, 3, 1, 4, 1, kRunLength4, {{0x12, 0x10}}},
        {"4 bit run across rows", {6, 0x12, 0, 1}, 3, 2, 4, 4, kRunLength4,
         {{0x12, 0x10, 0, 0}, {0x21, 0x20, 0, 0}}},
        {"8 bit absolute run with padding", {0, 3, 7, 8, 9, 0, 1, 4, 0, 1}, 4, 2, 8, 1, kRunLength8,
         {{7, 8, 9, 4}, {0, 0, 0, 0}}},
        {"8 bit delta", {0, 2, 1, 1, 1, 6, 0, 1}, 3, 2, 8, 1, kRunLength8, {{0, 0, 0}, {0, 6, 0}}},
        {"input ending early", {2, 9, 0}, 3, 1, 8, 1, kRunLength8, {{9, 9, 0}}},
        {"absolute run longer than the input", {0, 9, 1, 2}, 3, 1, 8, 1, kRunLength8, {{0, 0, 0}}},
        {"runs past the last row", {255, 1, 255, 1}, 2, 2, 8, 1, kRunLength8, {{1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GBitmap bitmap = makeBitmap(c.input, c.width, c.height, c.bitsPerPixel, c.alignment, c.compression);
        ASSERT_FALSE(bitmap.isNull());
        // Decoding has taken place by the time the bitmap is built, so it counts as plain rows
        // from here on.
        EXPECT_EQ(bitmap.isCompressed(), 0);
        const DWORD stride = bitmap.imp()->stride();
        // The decoded buffer is one row longer than the picture: with a height of 2 and a stride
        // of 4 it has 12 bytes.
        EXPECT_EQ(bitmap.dataSize(), (c.height + 1u) * stride);
        for (SHORT row = 0; row < c.height; ++row)
            EXPECT_EQ(Bytes(bitmap.bits() + row * stride, bitmap.bits() + (row + 1) * stride), c.rows[row]);
    }
}

TEST(Bitmap, SurvivesMutatedRunLengthInput) {
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        Bytes input(random() % 40);
        // About a quarter of the bytes are forced into 0 to 3, so that escapes and their codes
        // turn up far more often than in evenly spread bytes.
        for (BYTE& b : input)
            b = static_cast<BYTE>(random() % 4 == 0 ? random() % 4 : random());
        const SHORT width = static_cast<SHORT>(1 + random() % 9);
        // Heights run from 0 to 4, so pictures without rows are included, and the five rows
        // fetched below always go at least one beyond the end. Odd rounds use 8 bits, even ones 4.
        const GBitmap bitmap = makeBitmap(input, width, static_cast<SHORT>(random() % 5), round % 2 ? 8 : 4, 4,
                                          round % 2 ? kRunLength8 : kRunLength4);
        Bytes row(64);
        for (LONG y = 0; y < 5; ++y)
            bitmap.getScanline(row.data(), 0, width, y, 2);
    }
}

TEST(Bitmap, RefusesRowsTheBitsDoNotHold) {
    // The rows are four bytes long, so only one byte of the second row exists. That row is refused
    // altogether and not delivered in part.
    const GBitmap shortBits = makeBitmap({1, 2, 3, 4, 5}, 4, 2, 8);
    EXPECT_EQ(fetch(shortBits, 0, 4, 0, 2), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(fetch(shortBits, 0, 4, 1, 2).empty());
    EXPECT_TRUE(fetch(shortBits, 0, 4, 2, 2).empty());
    EXPECT_TRUE(fetch(shortBits, 0, 4, -1, 2).empty());
    EXPECT_TRUE(fetch(shortBits, -1, 2, 0, 2).empty());
    GBitmapDescription none;
    none.bounds = GRect{0, 0, 4, 4};
    none.bitsPerPixel = 8;
    // A byte count without any bits is ignored, and the size is reported as 0.
    none.byteCount = 100;
    const GBitmap noBits(none);
    EXPECT_EQ(noBits.dataSize(), 0u);
    EXPECT_TRUE(fetch(noBits, 0, 4, 0, 2).empty());
}

GBitmap twoColourImage(SHORT side) {
    Bytes bits;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Makes the pixel at (0, 0) red, which puts red first in the palette of the reduced
            // image.
            const bool red = (x + y) % 3 == 0;
            bits.insert(bits.end(), {BYTE(red ? 0 : 255), BYTE(red ? 0 : 255), 255});  // B G R
        }
    return makeBitmap(bits, side, side, 24);
}

TEST(Bitmap, ReducesSmallImagesOfFewColours) {
    // Side 100 makes 30,000 bytes of pixels and is reduced; side 200 makes 120,000 and comes back
    // with the same implementation, although it has the same two colours. The limit lies somewhere
    // between them.
    const GBitmap small = twoColourImage(100);
    const GBitmap reduced = small.reduceColorDepth();
    ASSERT_EQ(reduced.bitsPerPixel(), 1);
    ASSERT_NE(reduced.palette(), nullptr);
    ASSERT_EQ(reduced.palette()->entries(), 2u);
    EXPECT_EQ(reduced.palette()->at(0)->toRGBColor().green(), 0) << "the first pixel is red";
    EXPECT_EQ(reduced.palette()->at(1)->toRGBColor().green(), 255);
    EXPECT_EQ(fetch(reduced, 0, 8, 0, 3), Bytes{0x6D}) << "0 1 1 0 1 1 0 1";

    const GBitmap large = twoColourImage(200);
    const GBitmap same = large.reduceColorDepth();
    EXPECT_EQ(same.imp(), large.imp());

    Bytes many;
    // From 256 on, `i >> 8` puts a 1 into green, so all 300 pixels differ. Eight bits can number
    // only 256 colours, and the bitmap is handed back as it is.
    for (int i = 0; i < 300; ++i)
        many.insert(many.end(), {BYTE(i), BYTE(i >> 8), 0});
    const GBitmap colourful = makeBitmap(many, 300, 1, 24);
    EXPECT_EQ(colourful.reduceColorDepth().imp(), colourful.imp()) << "257 colours";
    Bytes few;
    for (int i = 0; i < 30; ++i)
        few.insert(few.end(), {BYTE(i % 3), 0, 0});
    const GBitmap three = makeBitmap(few, 30, 1, 24).reduceColorDepth();
    // Three colours are too many for one bit, and the result goes straight to eight.
    EXPECT_EQ(three.bitsPerPixel(), 8);
    EXPECT_EQ(three.palette()->entries(), 3u);
    EXPECT_EQ(fetch(three, 0, 4, 0, 3), (Bytes{0, 1, 2, 0}));
}

TEST(Bitmap, HandlesShareOneImplementation) {
    // On the heap so that this handle can be destroyed before the other. The implementation must
    // live on until its last handle goes.
    auto* first = new GBitmap(makeBitmap({1, 2, 3, 4}, 2, 2, 8));
    GBitmap second = *first;
    EXPECT_EQ(second.imp(), first->imp());
    EXPECT_EQ(second.useCount(), 2);
    delete first;
    EXPECT_EQ(second.useCount(), 1);
    EXPECT_EQ(fetch(second, 0, 2, 1, 2), (Bytes{3, 4}));
    GBitmap empty;
    EXPECT_EQ(empty.isNull(), 1);
    empty = second;
    EXPECT_EQ(second.useCount(), 2);
}

TEST(Bitmap, MakeOwnedCopiesBorrowedBits) {
    Bytes bits{1, 2};
    GBitmapDescription d;
    d.bits = bits.data();
    d.byteCount = 2;
    d.bounds = GRect{0, 0, 2, 1};
    d.bitsPerPixel = 8;
    GBitmap bitmap(d);
    bitmap.makeOwned();
    // Changes the caller's array after the copy was made. A bitmap still borrowing it would
    // deliver 9 as its first pixel.
    bits[0] = 9;
    EXPECT_EQ(bitmap.imp()->owned(), 1);
    EXPECT_EQ(fetch(bitmap, 0, 2, 0, 2), (Bytes{1, 2}));
}

TEST(Bitmap, ImplementationsDifferingOnlyInOwnershipAreEqual) {
    Bytes bits{1, 2};
    GBitmapDescription d;
    d.bits = bits.data();
    d.byteCount = 2;
    d.bounds = GRect{0, 0, 2, 1};
    d.bitsPerPixel = 8;
    // Alignment, planes, colour order and compression are left at the description's defaults here,
    // while `makeBitmap` sets them explicitly.
    const GBitmap borrowed(d);
    const GBitmap owned = makeBitmap(bits, 2, 1, 8);
    EXPECT_TRUE(borrowed.equalContents(&owned));
    EXPECT_FALSE(makeBitmap({1, 3}, 2, 1, 8).equalContents(&owned));
}

TEST(Bitmap, StoresAndRestoresWithItsPaletteAndBits) {
    const GBitmap bitmap = makeBitmap({1, 0, 1, 1}, 2, 2, 8, 1, kPlainRows, 0, new GPaletteTable);
    const std::vector<BYTE> image = storeToBytes(&bitmap);
    // The three extra bytes are the tag and the class number, which `binaryStoreSize` does not
    // count.
    EXPECT_EQ(bitmap.binaryStoreSize() + 3, image.size());
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const auto restored = medium.roundTrip(&bitmap);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(&bitmap));
        const auto& copy = static_cast<const GBitmap&>(*restored);
        EXPECT_EQ(fetch(copy, 0, 2, 1, 2), (Bytes{1, 1}));
        // A restored bitmap has no caller to borrow from, so it owns its bits.
        EXPECT_EQ(copy.imp()->owned(), 1);
    }
    // A handle without an implementation must also survive the trip and come back as null, not as
    // a failed restore.
    const GBitmap empty;
    const auto restoredEmpty = kMedia[1].roundTrip(&empty);
    ASSERT_NE(restoredEmpty, nullptr);
    EXPECT_EQ(static_cast<const GBitmap&>(*restoredEmpty).isNull(), 1);
}

TEST(Bitmap, AnImplementationSharedInOneStreamIsStoredOnceAndSharedAgain) {
    auto* first = new GBitmap(makeBitmap(Bytes(100, 7), 10, 10, 8));
    auto* second = new GBitmap(*first);
    MPersistentComposite both;
    both.add(first);
    both.add(second);
    const std::vector<BYTE> image = storeToBytes(&both);
    MPersistentComposite apart;
    // These two have equal bits but separate implementations, so the 100 bytes are written twice.
    // Sharing in the stream goes by identity and not by content.
    apart.add(new GBitmap(makeBitmap(Bytes(100, 7), 10, 10, 8)));
    apart.add(new GBitmap(makeBitmap(Bytes(100, 7), 10, 10, 8)));
    EXPECT_GT(storeToBytes(&apart).size(), image.size() + 100) << "the shared bits are stored once";
    const auto restored = restoreFromBytes<MPersistentComposite>(image);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->entries(), 2u);
    auto children = restored->createIterator();
    std::vector<const GBitmap*> bitmaps;
    while (children->advance())
        bitmaps.push_back(dynamic_cast<const GBitmap*>(children->current()));
    ASSERT_NE(bitmaps[0], nullptr);
    ASSERT_NE(bitmaps[1], nullptr);
    EXPECT_EQ(bitmaps[0]->imp(), bitmaps[1]->imp());
    // Exactly the two restored handles hold the implementation; a higher count would mean that the
    // reader had kept a reference and the bits would never be released.
    EXPECT_EQ(bitmaps[0]->useCount(), 2);
}

TEST(Bitmap, RefusesDamagedStoredForms) {
    const GBitmap bitmap = makeBitmap({1, 0, 1, 1}, 2, 2, 8, 1, kPlainRows, 0, new GPaletteTable);
    const std::vector<BYTE> image = storeToBytes(&bitmap);
    for (size_t cut = 0; cut < image.size(); ++cut)
        EXPECT_EQ(restoreFromBytes<GBitmap>(std::span(image).first(cut)), nullptr) << cut;
    std::mt19937 random(4);
    for (int round = 0; round < 2000; ++round) {
        std::vector<BYTE> damaged = image;
        for (int n = 1 + round % 4; n > 0; --n)
            damaged[random() % damaged.size()] = static_cast<BYTE>(random());
        const auto restored = restoreFromBytes<GBitmap>(damaged);
        // Damage that hits only a pixel or another harmless value can still restore, so null is
        // not demanded. What does restore has to cope with the fetches below.
        if (!restored)
            continue;
        Bytes row(300000);
        // Includes one row before and one after the original two. Formats cycle by 5 and the
        // number of damaged bytes by 4, so all 20 combinations come up.
        for (LONG y = -1; y < 3; ++y)
            restored->getScanline(row.data(), 0, 2, y, round % 5);
    }
}

TEST(Bitmap, ExpandsAnLZWPayloadIntoPlainRows) {
    const Bytes pixels(64, 0x42);
    Bytes payload = compressPayload(pixels);
    // Also guards the write to `payload[0]` further down.
    ASSERT_FALSE(payload.empty());
    const GBitmap compressed = makeBitmap(payload, 8, 8, 8, 1, kLZWPayload);
    EXPECT_EQ(compressed.isCompressed(), 1);
    EXPECT_TRUE(fetch(compressed, 0, 8, 0, 2).empty()) << "rows come only from the expanded bitmap";
    const GBitmap expanded = compressed.expanded();
    ASSERT_FALSE(expanded.isNull());
    // Row 7 is the last one, so the expansion must have produced all 64 bytes.
    EXPECT_EQ(fetch(expanded, 0, 8, 7, 2), Bytes(8, 0x42));
    // One more than the 64 bytes that were packed. The altered payload gives a null bitmap instead
    // of a partly filled one.
    payload[0] = 65;
    EXPECT_TRUE(makeBitmap(payload, 8, 8, 8, 1, kLZWPayload).expanded().isNull());
}

}  // namespace
