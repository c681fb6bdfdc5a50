// Raster paints: shared implementations, the writer calls they make, their
// flags, and their stored form.
#include "graphics/raster_paint.h"

#include "framework/core/composite.h"
#include "framework/core/iterator.h"
#include "tests/graphics/recording_writer.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

// Allocates a new array on each call and marks it as owned, so paints made from separate calls do
// not share pixels by accident.
GBitmap image() {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[8]{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    d.byteCount = 8;
    d.bounds = GRect{0, 0, 8, 8};
    d.bitsPerPixel = 1;
    return GBitmap(d);
}

TEST(RasterPaint, CopiesShareOneImplementation) {
    GRasterPaint paint(image(), 1, 1);
    EXPECT_EQ(paint.useCount(), 1);
    {
        // The count goes from 1 to 2 with the copy and to 3 with the assignment. When the block
        // ends both handles let go, and it must be back at 1.
        GRasterPaint copy(paint);
        EXPECT_EQ(copy.imp(), paint.imp());
        EXPECT_EQ(paint.useCount(), 2);
        GRasterPaint assigned;
        assigned = copy;
        EXPECT_EQ(paint.useCount(), 3);
    }
    EXPECT_EQ(paint.useCount(), 1);
    paint.setImplementationValue(9);
    EXPECT_EQ(paint.implementationValue(), 9);
}

TEST(RasterPaint, FlagsTellHatchDitherAndPatternApart) {
    // In these rows the transparency answer follows the kind flag and the scaling answer follows
    // the hatch flag. Only zero or not zero is compared.
    const struct {
        int hatch, kind;
        LONG honours, scales;
    } cases[] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        GRasterPaint paint(image(), c.hatch, c.kind);
        EXPECT_EQ(paint.honoursTransparency() != 0, c.honours != 0);
        EXPECT_EQ(paint.scalesWithResolution() != 0, c.scales != 0);
    }
}

TEST(RasterPaint, CallsTheWritersRasterOperations) {
    RecordingWriter writer;
    GRasterPaint paint(image(), 0, 0);
    paint.dispatchAsPen(&writer);
    paint.dispatchAsBrush(&writer);
    EXPECT_EQ(writer.fLog, (std::vector<std::string>{"setPenRasterPaint", "setBrushRasterPaint"}));
}

TEST(RasterPaint, AnEmptyPaintMakesItsImplementationOnFirstUse) {
    GRasterPaint paint;
    EXPECT_EQ(paint.implementationValue(), 0);
    paint.setImplementationValue(3);
    // Setting the value does not create an implementation, so the value is held by the paint
    // itself. It is bitmap() that makes one, with a null bitmap in it.
    EXPECT_EQ(paint.imp(), nullptr);
    ASSERT_NE(paint.bitmap(), nullptr);
    EXPECT_NE(paint.imp(), nullptr);
    EXPECT_EQ(paint.bitmap()->isNull(), 1);
}

TEST(RasterPaint, TwoCopiesInOneStreamComeBackSharingTheirImplementation) {
    GRasterPaint paint(image(), 1, 0);
    paint.setImplementationValue(4);
    MPersistentComposite pair;
    pair.add(new GRasterPaint(paint));
    pair.add(new GRasterPaint(paint));
    const auto bytes = storeToBytes(&pair);
    const std::unique_ptr<MPersistentComposite> restored = restoreFromBytes<MPersistentComposite>(bytes);
    ASSERT_NE(restored, nullptr);
    std::vector<GRasterPaint*> paints;
    auto items = restored->createIterator();
    // The iterator starts before the first item, so advance() comes ahead of current().
    while (items->advance())
        paints.push_back(dynamic_cast<GRasterPaint*>(items->current()));
    ASSERT_EQ(paints.size(), 2u);
    ASSERT_NE(paints[0], nullptr);
    ASSERT_NE(paints[1], nullptr);
    // Restoring two separate implementations with equal contents would pass the equality check
    // below, but not this one.
    EXPECT_EQ(paints[0]->imp(), paints[1]->imp());
    EXPECT_TRUE(paints[0]->equalContents(&paint));
    EXPECT_EQ(paints[0]->implementationValue(), 4);
    EXPECT_EQ(paints[0]->hatchFlag(), 1);
    // The paint was made with a hatch flag of 1 and a kind flag of 0, yet the kind reads 1: being
    // a hatch turns it on.
    EXPECT_EQ(paints[0]->patternKindFlag(), 1);
}

TEST(RasterPaint, EveryTruncationFailsCleanly) {
    GRasterPaint paint(image(), 0, 1);
    const auto bytes = storeToBytes(&paint);
    EXPECT_EQ(rwStoreSize(&paint), bytes.size());
    // Includes the empty input and leaves out the full length, which is meant to restore.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GRasterPaint>(std::span(bytes).first(cut)), nullptr);
    }
}

}  // namespace
