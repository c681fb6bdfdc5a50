/*
 * Checks that the font monitor and the font dictionaries of the devices stay in step. The monitor
 * is one object for the whole process; it marks, per font key and code index, which devices hold a
 * font. Putting, removing, taking and merging fonts in a dictionary must move those marks. When
 * the engine destroys a realization, the monitor calls the devices marked for it, and they drop
 * their fonts. The last test runs destruction against copying on several threads.
 */
#include "winnt/device/font_monitor.h"

#include "fonts/resource_dictionary.h"
#include "platform/gdi/drawing_objects.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/plain_render_device.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/fonts/font_record_nt.h"
#include "winnt/device/resource_dictionary_nt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

/// A device that counts the monitor's calls.
class WatchedDevice : public PlainRenderDevice {
public:
    using PlainRenderDevice::PlainRenderDevice;
    // Counts the call and passes it on, as the base class does the actual removal.
    int fontRealizationGone(std::uint64_t fontId, int codeIndex) override {
        ++fGone;
        return PlainRenderDevice::fontRealizationGone(fontId, codeIndex);
    }
    // Atomic because the call arrives on the thread that destroys the font, which need not be the
    // one using the device.
    std::atomic<int> fGone{0};
};

class FontMonitor : public ::testing::Test {
protected:
    // The monitor outlives the test, so its marks are cleared here to keep them out of the next
    // one. This body runs before the device members are destroyed.
    ~FontMonitor() override { GFontMonitor::instance().clear(); }

    GFont* newFont(GRenderDevice* device) { return new TestFont(new TestFontImp(sampleCreationRecord()), device); }
    GResourceDictionary& dictionary(GRenderDevice& device) { return *device.resourceDictionary(); }
    /// The key of the engine font with `unique` as its unique number.
    static GResourceKey keyOf(ULONG unique) { return GResourceKey{unique} * kKeysPerRealization; }
    /// The engine destroys the font, whose record the driver frees.
    static void destroyFont(ULONG unique) {
        // Only the unique number and the record are filled in. The record's ownership passes to
        // DrvDestroyFont, which must also clear the pointer.
        FONTOBJ font{};
        font.iUniq = unique;
        font.pvConsumer = new GFontRecordNT;
        DrvDestroyFont(&font);
        EXPECT_EQ(font.pvConsumer, nullptr);
    }

    FontTestFactory& fFactory = FontTestFactory::make();
    WatchedDevice fFirst{3};
    WatchedDevice fSecond{4};
    GFontMonitor& fMonitor = GFontMonitor::instance();
};

TEST_F(FontMonitor, DevicesOfThisPlatformKeepTheMonitorInStep) {
    // The remaining tests rely on this: they work through the dictionaries and expect the marks to
    // follow.
    EXPECT_NE(dynamic_cast<GResourceDictionaryNT*>(fFirst.resourceDictionary()), nullptr);
}

TEST_F(FontMonitor, DestroyingARealizationTakesItsFontsFromEveryDevice) {
    constexpr ULONG kUnique = 1u << 27;  // its key needs more than 32 bits
    // keyOf widens the number before multiplying, so the product is not cut to 32 bits.
    const GResourceKey key = keyOf(kUnique);
    dictionary(fFirst).putFont(key, newFont(&fFirst), 3);
    dictionary(fSecond).putFont(key, newFont(&fSecond), 3);
    dictionary(fSecond).putFont(key, newFont(&fSecond), 16);
    dictionary(fFirst).putFont(keyOf(7), newFont(&fFirst), 3);
    EXPECT_NE(dictionary(fFirst).copyFont(key, 3), nullptr);
    EXPECT_EQ(dictionary(fFirst).copyFont(key, 2), nullptr);
    EXPECT_EQ(dictionary(fFirst).copyFont(keyOf(0), 3), nullptr);
    EXPECT_TRUE(dictionary(fSecond).containsFont(key, 16));
    EXPECT_EQ(fMonitor.isMarked(key, 3, &fSecond), 1);

    destroyFont(kUnique);
    EXPECT_EQ(fFirst.fGone, 1);
    // A device is called once per code index marked for it: the second device holds 3 and 16 under
    // this key, the first only 3.
    EXPECT_EQ(fSecond.fGone, 2);
    for (WatchedDevice* device : {&fFirst, &fSecond}) {
        for (int codeIndex : {3, 16}) {
            EXPECT_EQ(dictionary(*device).copyFont(key, codeIndex), nullptr);
            EXPECT_FALSE(dictionary(*device).containsFont(key, codeIndex));
        }
    }
    EXPECT_EQ(dictionary(fFirst).fontEntries(), 1u);  // the other realization stays
    // The monitor's record of the font went with the realization, so there is nothing left to
    // forget.
    EXPECT_EQ(fMonitor.forgetFont(key), 0);
    destroyFont(kUnique);  // unknown now: nobody is called
    EXPECT_EQ(fFirst.fGone + fSecond.fGone, 3);
}

TEST_F(FontMonitor, AFontNotMarkedForItsDeviceIsNotCopied) {
    dictionary(fFirst).putFont(keyOf(9), newFont(&fFirst), 0);
    // Takes away the marks but leaves the dictionary entry in place. The count stays 1 and yet no
    // copy is given out, so it is the mark that decides.
    fMonitor.forgetOwner(&fFirst);
    EXPECT_EQ(dictionary(fFirst).fontEntries(), 1u);
    EXPECT_EQ(dictionary(fFirst).copyFont(keyOf(9), 0), nullptr);
    EXPECT_FALSE(dictionary(fFirst).containsFont(keyOf(9), 0));
}

TEST_F(FontMonitor, ACodeIndexPastTheFlagsIsRefused) {
    const int alive = TestFontImp::gAlive;
    // Valid indexes run from 0 to kCodeIndexes - 1. The dictionary owns the font it is handed, so
    // it must delete a refused one, which the unchanged gAlive shows.
    dictionary(fFirst).putFont(keyOf(9), newFont(&fFirst), kCodeIndexes);
    EXPECT_EQ(dictionary(fFirst).fontEntries(), 0u);
    EXPECT_EQ(TestFontImp::gAlive, alive);
    fMonitor.mark(keyOf(9), kCodeIndexes, &fFirst);
    EXPECT_EQ(fMonitor.isMarked(keyOf(9), kCodeIndexes, &fFirst), 0);
    EXPECT_EQ(fMonitor.isMarked(keyOf(9), -1, &fFirst), 0);
}

TEST_F(FontMonitor, MarksFollowPutsRemovalsAndTakes) {
    GResourceDictionary& first = dictionary(fFirst);
    first.putFont(keyOf(1), newFont(&fFirst), 0);
    first.putFont(keyOf(1), newFont(&fFirst), 1);
    first.putFont(keyOf(2), newFont(&fFirst), 0);
    std::vector<GResourceKey> fonts;
    fMonitor.collectFonts(&fFirst, fonts);
    // Three marks but two fonts: a key is listed once, however many code indexes it is marked for.
    EXPECT_EQ(fonts.size(), 2u);
    EXPECT_EQ(first.removeFont(keyOf(1), 0), 1);
    EXPECT_EQ(fMonitor.isMarked(keyOf(1), 0, &fFirst), 0);
    EXPECT_TRUE(first.takeFont(keyOf(1), 1));
    EXPECT_EQ(fMonitor.isMarked(keyOf(1), 1, &fFirst), 0);
    first.clearAll();
    fonts.clear();
    fMonitor.collectFonts(&fFirst, fonts);
    EXPECT_TRUE(fonts.empty());
    EXPECT_EQ(fMonitor.unmark(keyOf(2), 0, &fFirst), 0);  // no record left
}

// As at a DC reset: the new device's dictionary goes into the old one's.
TEST_F(FontMonitor, AMergeGivesTheOtherDeviceTheFontsItLacksWithTheirMarks) {
    using Map = GResourceDictionary::Map;
    GResourceDictionary& fresh = dictionary(fSecond);
    GResourceDictionary& old = dictionary(fFirst);
    GFont* lacking = newFont(&fSecond);
    GFont* held = newFont(&fFirst);
    // Code index 0 exists only in the new dictionary and has to move; index 1 exists in both, and
    // there the old device keeps its own font.
    fresh.putFont(keyOf(5), lacking, 0);
    fresh.putFont(keyOf(5), newFont(&fSecond), 1);
    old.putFont(keyOf(5), held, 1);
    fresh.put(Map::kFirst, 8, newFont(&fSecond));
    fresh.put(Map::kThird, 9, newFont(&fSecond));

    fresh.mergeInto(old);
    // The source ends up empty, including the font that lost against the one already held.
    EXPECT_EQ(fresh.fontEntries() + fresh.entries(Map::kFirst) + fresh.entries(Map::kThird), 0u);
    EXPECT_NE(old.peek(8), nullptr);
    EXPECT_NE(old.peek(9), nullptr);
    EXPECT_EQ(fMonitor.isMarked(keyOf(5), 0, &fFirst), 1);
    EXPECT_EQ(fMonitor.isMarked(keyOf(5), 0, &fSecond), 0);
    EXPECT_EQ(lacking->owner(), &fFirst);
    const std::unique_ptr<GFont> kept = old.copyFont(keyOf(5), 1);
    ASSERT_NE(kept, nullptr);
    // copyFont gives out a separate font object, so the shared body is compared to tell which of
    // the two fonts survived.
    EXPECT_EQ(kept->implementation(), held->implementation());
    std::vector<GResourceKey> fonts;
    fMonitor.collectFonts(&fSecond, fonts);
    EXPECT_TRUE(fonts.empty());
}

TEST_F(FontMonitor, TheDifferenceListsWhatOneOwnerHoldsAndTheOtherLacks) {
    fMonitor.mark(keyOf(1), 2, &fFirst);
    fMonitor.mark(keyOf(1), 4, &fFirst);
    fMonitor.mark(keyOf(1), 4, &fSecond);
    fMonitor.mark(keyOf(3), 0, &fFirst);
    // Creates a record without marks. It counts towards fontCount, making three with keys 1 and 3,
    // but appears in no difference.
    fMonitor.ensureFont(keyOf(6));
    std::vector<std::pair<GResourceKey, int>> difference;
    fMonitor.collectDifference(&fFirst, &fSecond, difference);
    // Sorted so that the check does not depend on the order in which the monitor lists its
    // records.
    std::sort(difference.begin(), difference.end());
    // Of the first owner's (1,2), (1,4) and (3,0), only (1,4) is also held by the second and drops
    // out.
    EXPECT_EQ(difference, (std::vector<std::pair<GResourceKey, int>>{{keyOf(1), 2}, {keyOf(3), 0}}));
    EXPECT_EQ(fMonitor.fontCount(), 3u);
    EXPECT_EQ(fMonitor.forgetFont(keyOf(6)), 1);
    fMonitor.forgetOwner(&fFirst);
    fMonitor.forgetOwner(&fSecond);
}

// How many copies succeed depends on timing, so nothing is checked about them. What must hold is
// that no font and no mark remains after the final sweep.
TEST_F(FontMonitor, AFontDestroyedWhileDevicesCopyFontsOnOtherThreads) {
    constexpr ULONG kFonts = 40;
    std::atomic<bool> go{false};
    auto copier = [&](WatchedDevice& device, std::vector<std::unique_ptr<GFont>>& copies) {
        // Both copiers wait until the engine thread is running, so that their work overlaps with
        // the destruction.
        while (!go)
            std::this_thread::yield();
        for (ULONG unique = 1; unique <= kFonts; ++unique) {
            dictionary(device).putFont(keyOf(unique), newFont(&device), 0);
            for (int i = 0; i < 5; ++i) {
                // The font may be destroyed between the put and the copy, so a null answer is
                // normal here. Each thread fills a vector of its own and needs no lock for it.
                if (auto copy = dictionary(device).copyFont(keyOf(unique), 0))
                    copies.push_back(std::move(copy));
            }
        }
    };
    std::vector<std::unique_ptr<GFont>> firstCopies;
    std::vector<std::unique_ptr<GFont>> secondCopies;
    std::thread first(copier, std::ref(fFirst), std::ref(firstCopies));
    std::thread second(copier, std::ref(fSecond), std::ref(secondCopies));
    std::thread engine([&] {
        go = true;
        for (int round = 0; round < 3; ++round) {
            for (ULONG unique = 1; unique <= kFonts; ++unique)
                destroyFont(unique);
        }
    });
    first.join();
    second.join();
    engine.join();
    // A font put after the engine's third round had passed its number is still there, so
    // everything is destroyed once more when the threads have ended.
    for (ULONG unique = 1; unique <= kFonts; ++unique)
        destroyFont(unique);
    EXPECT_EQ(dictionary(fFirst).fontEntries() + dictionary(fSecond).fontEntries(), 0u);
    EXPECT_EQ(fMonitor.fontCount(), 0u);
}

}  // namespace
