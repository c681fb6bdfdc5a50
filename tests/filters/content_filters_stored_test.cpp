// Every content filter stored and restored: through each kind of stream and
// a file, with the size it announces, and refused whole when cut short.
#include "filters/back_cover_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/filters_classes.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/reducing_filter.h"
#include "filters/watermark_filter.h"
#include "framework/core/iterator.h"
#include "pipeline/peripheral_composite.h"
#include "tests/support/printer_class_sets.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stores each content filter, restores it and compares the result, with one table of samples
// driving nearly all tests. The classes are registered once for the whole program, since a
// restored object is made from its stored class number. Every test builds fresh filters from the
// table and checks the round trip, the announced size, cut or altered bytes, or the order in a
// chain. The byte positions used rest on one layout: three bytes of object header, the stage part,
// then the filter's own part.
std::vector<ClassSet> classSets() {
    std::vector<ClassSet> sets = pcl5ePrinterClassSets();
    sets.push_back({registerFiltersClasses, unregisterFiltersClasses});
    return sets;
}

// Kept only for the effect of its initialiser, which registers the classes while the globals are
// set up, before a test runs.
const auto* const gRegistration = registerClassesForTheProgram(classSets());

struct Sample {
    const char* name;
    // Makes a new filter at each call, and the caller takes it over.
    std::function<GPeripheral*()> make;
    /// Bytes after the stage part, or -1 when nothing at all is stored.
    int ownBytes;
};

// The order of the rows is also the order of the chain in AChainOfTheFiltersComesBackInOrder, so a
// new row needs its class number at the same place in the list there.
const Sample kSamples[] = {
    {"watermark", [] { return new GWatermarkFilter("Watermark", nullptr, nullptr, 1102); }, 4},
    {"colour control, mode 3", [] { return new GHuewiseFilter("Huewise", nullptr, nullptr, 1107, 3); }, 6},
    {"back cover", [] { return new GBackCoverFilter(1111); }, 4},
    {"letterhead", [] { return new GLetterheadFilter(); }, 4},
    {"reducing", [] { return new GReducingFilter(1112); }, 4},
    {"extension data, first", [] { return new GAAFilter1(); }, -1},
    {"extension data, second", [] { return new GAAFilter2(); }, -1},
};

/// The size of the stage part alone.
std::uint32_t stagePartSize(const GPeripheral& stage) {
    // The qualified name switches off virtual dispatch; a plain call would return the size of the
    // whole filter.
    return stage.GPeripheral::binaryStoreSize();
}

TEST(ContentFilterStore, EachFilterComesBackAsItWentThroughEveryMedium) {
    for (const Sample& sample : kSamples) {
        const std::unique_ptr<GPeripheral> stage(sample.make());
        for (const Medium& medium : kMedia) {
            SCOPED_TRACE(std::string(sample.name) + " through " + medium.name);
            const std::unique_ptr<MPersistent> restored = medium.roundTrip(stage.get());
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(restored->isA(), stage->isA());
            // Filters that store nothing are compared by class only.
            if (sample.ownBytes >= 0) {
                EXPECT_TRUE(restored->equalContents(stage.get()));
            }
        }
        // The mode is checked by name as well, for the one sample that has it; 3 is the value
        // given in the table.
        const auto* huewise = dynamic_cast<const GHuewiseFilter*>(stage.get());
        if (huewise) {
            const std::unique_ptr<MPersistent> restored = kMedia[0].roundTrip(stage.get());
            EXPECT_EQ(static_cast<const GHuewiseFilter*>(restored.get())->mode(), 3);
        }
    }
}

TEST(ContentFilterStore, EachFilterAnnouncesExactlyTheBytesItWrites) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<GPeripheral> stage(sample.make());
        const std::vector<std::uint8_t> bytes = storeToBytes(stage.get());
        EXPECT_EQ(rwStoreSize(stage.get()), bytes.size());
        // The object writer's tag and class number come first.
        EXPECT_EQ(stage->binaryStoreSize(), bytes.size() - 3);
        if (sample.ownBytes < 0) {
            // Such a filter is stored as the three header bytes alone.
            EXPECT_EQ(stage->binaryStoreSize(), 0u);
        } else {
            EXPECT_EQ(stage->binaryStoreSize(), stagePartSize(*stage) + static_cast<std::uint32_t>(sample.ownBytes));
        }
    }
}

TEST(ContentFilterStore, AStoredFilterCutAtAnyByteIsRefusedWhole) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<GPeripheral> stage(sample.make());
        const std::vector<std::uint8_t> image = storeToBytes(stage.get());
        // The full length is left out because it would restore. A filter that stores nothing has
        // three bytes and is cut at 0, 1 and 2.
        for (size_t cut = 0; cut < image.size(); ++cut) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
        }
    }
}

// The version follows the stage part; a version the class does not know
// leaves the stream bad and nothing restored.
TEST(ContentFilterStore, AnUnknownClassVersionIsRefused) {
    for (const Sample& sample : kSamples) {
        if (sample.ownBytes < 0)
            continue;
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<GPeripheral> stage(sample.make());
        std::vector<std::uint8_t> image = storeToBytes(stage.get());
        // Index of the first byte after the stage part. For the watermark filter, with four bytes
        // of its own, that is the fourth byte from the end.
        const size_t version = 3 + stagePartSize(*stage);
        ASSERT_LT(version, image.size());
        // Flipping one bit always gives a value other than the stored one.
        image[version] ^= 0x40;
        EXPECT_EQ(restoreFromBytes<MPersistent>(image), nullptr);
    }
}

// As the printer's stored chain holds them: each comes back in its place,
// those that store nothing as new ones.
TEST(ContentFilterStore, AChainOfTheFiltersComesBackInOrder) {
    GPeripheralComposite chain("Filters", nullptr, nullptr, 109, 0, 6, 2);
    for (const Sample& sample : kSamples)
        chain.add(sample.make());
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const std::unique_ptr<MPersistent> restored = medium.roundTrip(&chain);
        ASSERT_NE(restored, nullptr);
        std::vector<RWClassID> classes;
        const auto stages = restored->createIterator();
        while (stages->advance())
            classes.push_back(stages->current()->isA());
        // The numbers follow the sample table, not their size: 1114 stands before 1112. The last
        // two are the filters without stored data.
        EXPECT_EQ(classes, (std::vector<RWClassID>{1102, 1107, 1111, 1114, 1112, 1115, 1116}));
    }
}

TEST(ContentFilterStore, ACopyOfAHuewiseFilterKeepsItsModeAndNoChoices) {
    const GHuewiseFilter filter("Huewise", nullptr, nullptr, 1107, 1);
    const std::unique_ptr<GHuewiseFilter> copied(filter.copy());
    EXPECT_EQ(copied->mode(), 1);
    for (int kind = 0; kind < 3; ++kind) {
        // In both tables -1 means that nothing has been chosen.
        EXPECT_EQ(copied->halftone(kind), -1);
        EXPECT_EQ(copied->colorMap(kind), -1);
    }
}

}  // namespace
