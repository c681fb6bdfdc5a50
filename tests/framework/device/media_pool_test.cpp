// Media geometry and equality, dispatch of the paper model to a stage, and
// the media queries of a pool.
#include "framework/device/bin.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/media_pool.h"
#include "framework/device/tray.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/setting_ids.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests media as plain values, as objects dispatched to a set of handlers, and as the choices of a
// pool. The helper here makes a medium whose printable area is 200 smaller than its size each way
// and starts at 100, 100; samplePool fills a pool with six of them. The iterator and the find
// methods then select from that pool by orientation, resolution and size or id. The order of
// adding matters, because the iterator yields its matches in that order.
GMedia* media(const char* name, SHORT mediaId, GShortPair size, LONG orientation, WORD x, WORD y) {
    return new GMedia(name, size, {static_cast<SHORT>(size.x - 200), static_cast<SHORT>(size.y - 200)}, {100, 100},
                      orientation, mediaId, x, y, setting::mediaPoolEntry, 0, "", "Plain");
}

// Id 1 stands for three entries that differ in orientation or resolution, so an id alone does not
// settle which medium is meant. Legal is there only with unequal axes, 600 by 1200. The tests
// spell out names and sizes from this list, so a change here reaches most of them.
std::unique_ptr<GMediaPool> samplePool() {
    auto pool = std::make_unique<GMediaPool>(setting::mediaPool);
    pool->add(media("Letter", 1, {5100, 6600}, 0, 600, 600));
    pool->add(media("Letter", 1, {6600, 5100}, 90, 600, 600));
    pool->add(media("A4", 9, {4960, 7015}, 0, 600, 600));
    pool->add(media("Letter", 1, {2550, 3300}, 0, 300, 300));
    pool->add(media("Legal", 5, {5100, 8400}, 0, 600, 1200));
    pool->add(media("Executive", 7, {4350, 6300}, 0, 600, 600));
    return pool;
}

// The iterator stands before its first match until advance is called, so currentMedia is read only
// after advance has answered true. The walk begins wherever the iterator stands; nothing is reset
// here.
std::vector<std::string> namesOf(GMediaPoolIterator& iterator) {
    std::vector<std::string> names;
    while (iterator.advance())
        names.push_back(iterator.currentMedia()->name().str());
    return names;
}

TEST(Media, DerivesItsPrintableRectangleAndFarMargins) {
    // The two offsets differ so that swapped axes would show. The right edge is 100 + 4900 = 5000
    // and the bottom edge 150 + 6400 = 6550.
    const GMedia letter("Letter", {5100, 6600}, {4900, 6400}, {100, 150}, 0, 1, 600, 600, 190, 0, "", "");
    SHORT left = 0, top = 0, right = 0, bottom = 0;
    letter.printableRect(left, top, right, bottom);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 150);
    EXPECT_EQ(right, 5000);
    EXPECT_EQ(bottom, 6550);
    GShortPair margins;
    // The far margins are what the printable area leaves over: 5100 - 5000 = 100 across and 6600 -
    // 6550 = 50 down. The value returned is equal to the second of the two.
    EXPECT_EQ(letter.farMargins(margins), 50);
    EXPECT_EQ(margins, (GShortPair{100, 50}));
}

TEST(Media, EveryFieldCountsForEquality) {
    const GMedia base("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 3, "aux", "Plain");
    // Each row changes one constructor argument, in parameter order, so a field that equalContents
    // left out would make its own row fail. A new field of GMedia needs a row of its own.
    const GMedia variants[] = {
        GMedia("Legal", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5101, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6401}, {100, 100}, 0, 1, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {101, 100}, 0, 1, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 90, 1, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 2, 600, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 300, 600, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 300, 190, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 191, 3, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 4, "aux", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 3, "", "Plain"),
        GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 3, "aux", "Letterhead"),
    };
    const GMedia copy(base);
    EXPECT_TRUE(base.equalContents(&copy));
    for (const GMedia& variant : variants)
        EXPECT_FALSE(base.equalContents(&variant)) << variant.name().str();
}

TEST(Media, SettersChangeOnlyWhatTheyName) {
    // A default medium already has object id 190 and a resolution of 600, but no size, which the
    // last expectation finds still at 0 by 0 after the setters have run.
    GMedia medium;
    EXPECT_EQ(medium.objectId(), 190u);
    EXPECT_EQ(medium.xResolution(), 600);
    medium.setMediaId(16384);
    medium.setMediaType("Letterhead");
    medium.setAuxName("x");
    medium.setAuxValue(7);
    EXPECT_EQ(medium.mediaId(), 16384);
    EXPECT_EQ(medium.mediaType(), RWCString("Letterhead"));
    EXPECT_EQ(medium.auxName(), RWCString("x"));
    EXPECT_EQ(medium.auxValue(), 7);
    EXPECT_EQ(medium.size(), (GShortPair{0, 0}));
}

// Each override answers a number of its own, so the value that comes back through dispatchTo tells
// which handler was reached.
class PaperHandlers : public GPeripheralHandlers {
public:
    WORD handleMedia(GMedia*) override { return fMediaStatus; }
    WORD handleTray(GTray*) override { return fTrayStatus; }
    WORD handleEnumAttribute(GEnumAttribute*) override { return fEnumStatus; }

    // The three values differ from each other and from the 1 and 0 expected for the bin and the
    // custom size, so no two routes can be confused.
    WORD fMediaStatus = 11, fTrayStatus = 12, fEnumStatus = 13;
};

TEST(Media, DispatchReachesTheHandlerOfEachClass) {
    PaperHandlers handlers;
    GMedia medium;
    GTray tray;
    GBin bin;
    GCustomMediaSize custom;
    GMediaPool pool;
    EXPECT_EQ(medium.dispatchTo(&handlers), 11);
    EXPECT_EQ(tray.dispatchTo(&handlers), 12);
    // A pool arrives at the handler for enumerations, not at the one for media.
    EXPECT_EQ(pool.dispatchTo(&handlers), 13);
    // PaperHandlers overrides nothing that these two reach, so their answers 1 and 0 come from
    // outside it.
    EXPECT_EQ(bin.dispatchTo(&handlers), 1);
    EXPECT_EQ(custom.dispatchTo(&handlers), 0);
}

TEST(MediaPool, TheIteratorPassesOrientationResolutionAndSizeWithinInclusiveBounds) {
    const auto pool = samplePool();
    // A medium must lie within the bounds on both axes. A maximum of 5100 by 6600 keeps Letter,
    // which is exactly that size, and drops A4 for its height of 7015; a minimum width of 4351
    // drops Executive, which is 4350 wide. 32767 is the largest SHORT and so sets no upper limit.
    const struct {
        const char* what;
        LONG orientation;
        WORD x, y;
        GShortPair minimum, maximum;
        std::vector<std::string> names;
    } cases[] = {
        {"any size", 0, 600, 600, {0, 0}, {32767, 32767}, {"Letter", "A4", "Executive"}},
        {"bounds included", 0, 600, 600, {4350, 6300}, {5100, 6600}, {"Letter", "Executive"}},
        {"one dot too narrow", 0, 600, 600, {4351, 0}, {32767, 32767}, {"Letter", "A4"}},
        {"turned", 90, 600, 600, {0, 0}, {32767, 32767}, {"Letter"}},
        {"low resolution", 0, 300, 300, {0, 0}, {32767, 32767}, {"Letter"}},
        {"unequal axes", 0, 600, 1200, {0, 0}, {32767, 32767}, {"Legal"}},
        {"nothing", 180, 600, 600, {0, 0}, {32767, 32767}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One iterator serves both walks below, so the second one checks its restart and not a
        // fresh start.
        auto iterator = pool->mediaIterator(c.orientation, c.x, c.y, c.minimum, c.maximum);
        EXPECT_EQ(namesOf(*iterator), c.names);
        // After the last match the iterator starts over.
        EXPECT_EQ(namesOf(*iterator), c.names);
    }
}

TEST(MediaPool, ResetAndReplaceWorkThroughTheFilteringIterator) {
    const auto pool = samplePool();
    auto iterator = pool->mediaIterator(0, 600, 600, {0, 0}, {32767, 32767});
    // Two steps reach A4, the third entry of the pool, because the turned Letter in between does
    // not pass the filter.
    ASSERT_TRUE(iterator->advance());
    ASSERT_TRUE(iterator->advance());
    EXPECT_EQ(iterator->currentMedia()->name(), RWCString("A4"));
    // The position replaced is that of the pool and not a count of matches, so A5 takes the place
    // of A4 and the turned Letter stays. A5 passes the filter itself and therefore shows up in the
    // walk after the reset.
    iterator->replaceCurrent(media("A5", 11, {3500, 4960}, 0, 600, 600));
    iterator->reset();
    EXPECT_EQ(namesOf(*iterator), (std::vector<std::string>{"Letter", "A5", "Executive"}));
}

TEST(MediaPool, FindMediaAnswersTheFirstMatchOrNull) {
    const auto pool = samplePool();
    const GMedia* letter = pool->findMedia(1, 0, 600, 600);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->size(), (GShortPair{5100, 6600}));
    EXPECT_EQ(pool->findMediaAtResolution(1, 0, 300)->size(), (GShortPair{2550, 3300}));
    EXPECT_EQ(pool->findMediaAtResolution(1, 90, 600)->orientation(), 90);
    EXPECT_EQ(pool->findMedia(5, 0, 600, 1200)->name(), RWCString("Legal"));
    // Legal exists at 600 by 1200, but a single resolution has to match both axes.
    EXPECT_EQ(pool->findMediaAtResolution(5, 0, 600), nullptr);
    EXPECT_EQ(pool->findMedia(2, 0, 600, 600), nullptr);
    EXPECT_EQ(GMediaPool().findMedia(1, 0, 600, 600), nullptr);
}

TEST(MediaPool, IsAnEnumerationOfMedia) {
    auto pool = samplePool();
    // The pointers are compared, so this is the same object and not an equal one; the current
    // choice is the medium added first.
    EXPECT_EQ(pool->current(), pool->findMedia(1, 0, 600, 600));
    EXPECT_EQ(pool->familyId(), GEnumAttribute::kClassNumber);
    // Counted before the two additions, both of which must leave the number as it is.
    const auto entries = pool->entries();
    pool->add(new GBin("Upper", 1, 0));                   // not a medium
    pool->add(media("Letter", 1, {5100, 6600}, 0, 600, 600));  // equal to a choice
    EXPECT_EQ(pool->entries(), entries);
}

}  // namespace
