#include "fonts/tt_font_pool.h"

#include "fonts/code_types.h"
#include "fonts/font_records.h"
#include "fonts/tt_font_file.h"
#include "framework/services/byte_cursor.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/stored_checks.h"
#include "tests/support/served_devices.h"
#include "framework/device/driver_server.h"
#include "winnt/fonts/tt_font_pool_nt.h"
#include "winnt/fonts/tt_outline_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <thread>

namespace {

using Handle = std::unique_ptr<GTTFontFile>;

constexpr LONG kEm = 200;

/// DejaVu Sans as the engine realises it at `emHeight` pixels, with the
/// simulations and the turn (counter-clockwise degrees) given.
FontRealization sansRealization(LONG emHeight, FLONG simulations = 0, double degrees = 0) {
    const double radians = degrees * std::acos(-1.0) / 180.0;
    const auto c = static_cast<FLOATL>(std::cos(radians));
    const auto s = static_cast<FLOATL>(std::sin(radians));
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = emHeight;
    realization.shape = XFORML{c, -s, s, c, 0, 0};
    realization.simulations = simulations;
    return realization;
}

/// The record the font's own engine path gives, no cache between.
std::vector<BYTE> ownOutline(const EngineFont& font, DWORD glyph) {
    std::vector<BYTE> record;
    EXPECT_TRUE(buildOutlineRecord(font.object(), glyph, SHORT(kEm), record));
    return record;
}

std::vector<BYTE> outlineBytes(const GBuffer& buffer) {
    return std::vector<BYTE>(buffer.data(), buffer.data() + buffer.length());
}

/// Every point of an outline record after its header, in design units:
/// each polygon's start point, then the points of its records.
std::vector<std::pair<LONG, LONG>> outlinePoints(const std::vector<BYTE>& record) {
    GByteCursor in(record);
    in.skip(10);
    std::vector<std::pair<LONG, LONG>> points;
    const auto point = [&](GByteCursor& from) {
        const auto x = static_cast<int32_t>(from.le32());
        const auto y = static_cast<int32_t>(from.le32());
        points.emplace_back(x >> 16, y >> 16);
    };
    while (in.ok() && in.remaining() >= 16) {
        const DWORD length = in.le32();
        GByteCursor polygon(in.take(length >= 4 ? length - 4 : 0));
        polygon.skip(4);
        point(polygon);
        while (polygon.ok() && polygon.remaining() >= 4) {
            polygon.skip(2);
            for (WORD n = polygon.le16(); n > 0 && polygon.ok(); --n)
                point(polygon);
        }
    }
    return points;
}

class TTFontPool : public ::testing::Test {
protected:
    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};

    Handle fontFile(const EngineFont& font) { return Handle(fPool->fontFileFor(font.platformFont())); }
    std::vector<BYTE> saved(DWORD device) {
        RWMemoryBuffer buffer;
        RWbostream out(buffer);
        EXPECT_EQ(fPool->saveTo(out, device), 1);
        return buffer.bytes();
    }
    int restore(const std::vector<BYTE>& bytes, DWORD device) {
        RWMemoryReader source(bytes);
        RWbistream in(source);
        return fPool->restoreFrom(in, device);
    }
};

}  // namespace

TEST_F(TTFontPool, OneReaderPerFaceWithKeysFromZero) {
    EngineFont sans(dejaVuFont(0), 40);
    EngineFont sansAgain(dejaVuFont(0), 83);
    EngineFont bold(dejaVuFont(1), 40);
    Handle a = fontFile(sans);
    Handle b = fontFile(sansAgain);
    Handle c = fontFile(bold);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->reader(), b->reader());
    EXPECT_NE(a->reader(), c->reader());
    EXPECT_EQ(a->reader()->key(), 0u);
    EXPECT_EQ(c->reader()->key(), 1u);
    EXPECT_EQ(a->reader()->useCount(), 2);
    EXPECT_EQ(fPool->entryCount(), 2u);

    fPool->clear();
    Handle d = fontFile(bold);
    EXPECT_EQ(d->reader()->key(), 0u);
    EXPECT_NE(d->reader(), c->reader());
}

// The engine slants the glyph paths of a simulated italic (and may embolden
// those of a simulated bold), and an outline record keeps the path's shape:
// each realisation's record is the one its own engine font draws, whichever
// realisation of the face asked for the glyph first, and a realisation asking
// again is answered from the cache without the engine.
TEST_F(TTFontPool, EachSimulatedStyleOfAFaceGetsItsOwnOutlines) {
    GFontDescriptionRecord description;
    description.emHeight = kEm;
    const struct {
        const char* name;
        FLONG simulations;
    } styles[] = {{"italic", FO_SIM_ITALIC}, {"bold", FO_SIM_BOLD}};
    for (const auto& style : styles) {
        for (const bool simulatedFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << style.name << (simulatedFirst ? " first" : " second"));
            EngineFont upright(sansRealization(kEm));
            EngineFont simulated(sansRealization(kEm, style.simulations));
            const EngineFont* order[] = {&upright, &simulated};
            if (simulatedFirst)
                std::swap(order[0], order[1]);
            std::vector<Handle> handles;
            for (const EngineFont* font : order) {
                void* f = font->platformFont();
                handles.push_back(fontFile(*font));
                GTTFontFile& handle = *handles.back();
                for (const WCHAR character : {u'r', u'\u00FC'}) {
                    SCOPED_TRACE(int(character));
                    const WORD glyph = handle.charToGlyph(f, 0, character, kUnicodeCodes);
                    const ULONG callsBefore = fontObjectCalls(font->object());
                    std::unique_ptr<GBuffer> outline;
                    ASSERT_GT(handle.loadGlyphData(f, 1, glyph, character, outline, 0, kUnicodeCodes, &description), 0u);
                    EXPECT_GT(fontObjectCalls(font->object()), callsBefore) << "drawn by another realisation";
                    EXPECT_EQ(outlineBytes(*outline), ownOutline(*font, glyph));

                    const ULONG callsCached = fontObjectCalls(font->object());
                    std::unique_ptr<GBuffer> again;
                    ASSERT_GT(handle.loadGlyphData(f, 1, glyph, character, again, 0, kUnicodeCodes, &description), 0u);
                    EXPECT_EQ(outlineBytes(*again), outlineBytes(*outline));
                    EXPECT_EQ(fontObjectCalls(font->object()), callsCached) << "not from the cache";
                }
            }
        }
    }
    // The engine slants the italic's paths; its bold leaves them as they
    // are (the writers embolden), so only the italic's records differ here.
    EngineFont upright(sansRealization(kEm));
    EngineFont italic(sansRealization(kEm, FO_SIM_ITALIC));
    EXPECT_NE(ownOutline(upright, 85), ownOutline(italic, 85));
}

// What the realisations of one style that share a reader (its sizes and
// turns) cache is what each of them draws: the engine's transform comes
// back out of the points, to within a design unit.
TEST_F(TTFontPool, SizesAndTurnsOfAStyleShareOutlinesTheyAllDraw) {
    struct Case {
        const char* name;
        LONG emHeight;
        double degrees;
    };
    const Case cases[] = {{"twice the size", 2 * kEm, 0}, {"a quarter turn", kEm, 90}, {"turned 30 degrees", 3 * kEm / 2, 30}};
    for (const bool italic : {false, true}) {
        EngineFont first(sansRealization(kEm, italic ? FO_SIM_ITALIC : 0));
        const Handle shared = fontFile(first);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (italic ? ", italic" : ""));
            EngineFont other(sansRealization(c.emHeight, italic ? FO_SIM_ITALIC : 0, c.degrees));
            EXPECT_EQ(fontFile(other)->reader(), shared->reader());
            for (const WCHAR character : {u'G', u'r', u'\u00DF'}) {
                const WORD glyph = shared->charToGlyph(first.platformFont(), 0, character, kUnicodeCodes);
                const auto expected = outlinePoints(ownOutline(first, glyph));
                const auto drawn = outlinePoints(ownOutline(other, glyph));
                ASSERT_EQ(drawn.size(), expected.size());
                ASSERT_GT(expected.size(), 4u);
                for (size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_NEAR(drawn[i].first, expected[i].first, 1) << "point " << i;
                    EXPECT_NEAR(drawn[i].second, expected[i].second, 1) << "point " << i;
                }
            }
        }
    }
}

TEST_F(TTFontPool, FacesThatOnlyShareTheirNamesGetReadersOfTheirOwn) {
    const std::vector<BYTE> impostor = renamed(dejaVuFont(4), u"DejaVu Serif", u"DejaVu Sans");
    EngineFont sans(dejaVuFont(0), 40);
    EngineFont serif(impostor, 40);
    ASSERT_TRUE(serif.valid());
    Handle a = fontFile(sans);
    Handle b = fontFile(serif);
    EXPECT_NE(a->reader(), b->reader());
    WORD sansGlyphs = 0;
    WORD serifGlyphs = 0;
    a->numGlyphs(sans.platformFont(), sansGlyphs);
    b->numGlyphs(serif.platformFont(), serifGlyphs);
    EXPECT_NE(sansGlyphs, serifGlyphs);
}

TEST_F(TTFontPool, UseCountsFollowHandlesDownloadsAndDevices) {
    EngineFont sans(dejaVuFont(0), 40);
    Handle first = fontFile(sans);
    GTTFontFileReader* reader = first->reader();
    Handle second = fontFile(sans);
    EXPECT_EQ(reader->useCount(), 2);
    second.reset();
    EXPECT_EQ(reader->useCount(), 1);

    first->markDownloaded(7);
    EXPECT_EQ(reader->useCount(), 2);
    EXPECT_EQ(fPool->downloadedCount(), 1u);
    first->markDownloaded(8);  // already held: no further use
    EXPECT_EQ(reader->useCount(), 2);

    first.reset();  // the spooled pages keep it; the entry goes
    EXPECT_EQ(reader->useCount(), 1);
    EXPECT_EQ(fPool->entryCount(), 0u);
    Handle fresh = fontFile(sans);
    EXPECT_NE(fresh->reader(), reader);

    const std::vector<BYTE> spool = saved(7);
    fPool->releaseDevice(7);  // no device restored it, and nothing uses it
    EXPECT_EQ(fPool->downloadedCount(), 0u);

    ASSERT_EQ(restore(spool, 7), 1);
    ASSERT_EQ(restore(spool, 9), 1);  // the same reader again, for another device
    ASSERT_EQ(fPool->downloadedCount(), 1u);
    GTTFontFileReader* restored = fPool->find(0, 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->useCount(), 2);
    EXPECT_EQ(restored->restoredDeviceCount(), 2u);
    fPool->release(restored);
    fPool->releaseDevice(7);
    EXPECT_EQ(fPool->downloadedCount(), 1u);  // device 9 still holds it
    fPool->releaseDevice(9);
    EXPECT_EQ(fPool->downloadedCount(), 0u);
}

TEST_F(TTFontPool, ARestoredOlderReaderKeepsTheLiveOne) {
    EngineFont sans(dejaVuFont(0), 40);
    Handle handle = fontFile(sans);
    GTTFontFileReader* live = handle->reader();
    handle->markDownloaded(3);
    const std::vector<BYTE> older = saved(3);
    live->bumpGeneration();
    live->bumpGeneration();

    ASSERT_EQ(restore(older, 4), 1);
    EXPECT_EQ(fPool->downloadedCount(), 1u);
    GTTFontFileReader* found = fPool->find(0, 2);
    EXPECT_EQ(found, live);
    EXPECT_EQ(live->restoredDeviceCount(), 1u);
    EXPECT_EQ(live->generation(), 2u);
    fPool->release(found);
}

TEST_F(TTFontPool, ADeviceThatMarkedNothingSavesNothing) {
    EngineFont sans(dejaVuFont(0), 40);
    Handle handle = fontFile(sans);
    handle->markDownloaded(3);
    EXPECT_EQ(saved(5), (std::vector<BYTE>{0, 0, 0, 0}));
    const std::vector<BYTE> once = saved(3);
    EXPECT_GT(once.size(), 4u);
    EXPECT_EQ(saved(3), (std::vector<BYTE>{0, 0, 0, 0}));  // no longer pending
}

// A full disk while a reader is written: the reader's lock, taken for the
// write, must not stay with the failed save.
TEST_F(TTFontPool, ASaveThatRunsOutOfRoomLeavesEveryReaderUnlocked) {
    EngineFont sans(dejaVuFont(0), 40);
    EngineFont bold(dejaVuFont(1), 40);
    Handle handles[] = {fontFile(sans), fontFile(bold)};
    handles[0]->preloadTables(sans.platformFont(), 0);  // each reader's part is now far past the room
    handles[1]->preloadTables(bold.platformFont(), 0);
    for (const Handle& handle : handles)
        handle->markDownloaded(3);
    {
        RWMemoryBuffer full(4096);
        RWbostream out(full);
        EXPECT_EQ(fPool->saveTo(out, 3), 0);
    }
    for (const Handle& handle : handles) {
        GTTFontFileReader* reader = handle->reader();
        if (reader->locked()) {
            ADD_FAILURE() << "the failed save kept the lock of reader " << reader->key();
            reader->unlock();  // so that the rest of the test and its teardown go on
        }
        std::thread other([reader] {  // takes the lock at once, as any other thread must
            reader->lock();
            reader->unlock();
        });
        other.join();
    }

    // Marked again, both go into the next save.
    for (const Handle& handle : handles)
        handle->markDownloaded(3);
    const std::vector<BYTE> spool = saved(3);
    EXPECT_GT(spool.size(), 2 * 4096u);
    EXPECT_EQ(GByteCursor(spool).le32(), 2u);
    ASSERT_EQ(restore(spool, 4), 1);
    EXPECT_EQ(fPool->downloadedCount(), 2u);
}

TEST_F(TTFontPool, HandlesFindTheirReaderAgainByKeyAndGeneration) {
    EngineFont sans(dejaVuFont(0), 40);
    Handle handle = fontFile(sans);
    handle->reader()->bumpGeneration();
    handle->markDownloaded(3);
    const std::vector<BYTE> image = storeToBytes(handle.get());
    expectSizeIsBytesWritten(*handle);
    auto back = restoreFromBytes<GTTFontFile>(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->reader(), handle->reader());
    EXPECT_TRUE(back->isEqual(handle.get()));
    expectEveryCutFails<GTTFontFile>(image);
}

TEST_F(TTFontPool, AHandleWithoutReaderFailsEveryOperation) {
    EngineFont sans(dejaVuFont(0), 40);
    // Key 0, generation 5: no reader of the pool has it.
    Handle handle = fontFile(sans);
    handle->markDownloaded(3);
    std::vector<BYTE> image = storeToBytes(handle.get());
    image[image.size() - 4] = 5;
    auto orphan = restoreFromBytes<GTTFontFile>(image);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->reader(), nullptr);
    void* f = sans.platformFont();
    std::unique_ptr<GBuffer> out;
    WORD count = 9;
    SHORT a = 9, b = 9;
    EXPECT_EQ(orphan->isUsable(f), 0);
    EXPECT_EQ(orphan->readTableAt(f, 0, 0, out), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(orphan->numGlyphs(f, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(orphan->underlineMetrics(f, 0, a, b), 0);
    EXPECT_EQ(orphan->charToGlyph(f, 0, 0x41, 16), 0);
    EXPECT_EQ(orphan->loadGlyphData(f, 1, 36, 0x41, out, 0, 16, nullptr), 0u);
    orphan->markDownloaded(3);

    // It stores a key no reader has.
    const std::vector<BYTE> stored = storeToBytes(orphan.get());
    EXPECT_EQ(stored.size(), image.size());
    EXPECT_EQ(GByteCursor(stored).seek(stored.size() - 8).be32(), 0xFFFFFFFFu);
    auto again = restoreFromBytes<GTTFontFile>(stored);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->reader(), nullptr);
}

TEST_F(TTFontPool, ThreadsAskingForOneFaceShareOneReader) {
    constexpr int kThreads = 8;
    std::vector<Handle> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            EngineFont font(dejaVuFont(0), 20 + t);
            for (int i = 0; i < 20; ++i)
                handles[t] = fontFile(font);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<GTTFontFileReader*> readers;
    for (const Handle& handle : handles)
        readers.insert(handle->reader());
    EXPECT_EQ(readers.size(), 1u);
    EXPECT_EQ((*readers.begin())->useCount(), kThreads);
    EXPECT_EQ(fPool->nextKey(), 1u);
}

TEST_F(TTFontPool, TheServersLastDeviceCloseEmptiesThePool) {
    ServedDevices served(fFactory.fDataFile);
    DWORD first = 0;
    DWORD second = 0;
    ASSERT_NE(served.open(u"Office Laser", first), nullptr);
    ASSERT_NE(served.open(u"Office Laser", second), nullptr);
    EngineFont sans(dejaVuFont(0), 40);
    fontFile(sans);
    EXPECT_EQ(fPool->nextKey(), 1u);
    served.server().closeDevice(first);
    EXPECT_EQ(fPool->nextKey(), 1u);
    served.server().closeDevice(second);
    EXPECT_EQ(fPool->nextKey(), 0u);
    EXPECT_EQ(fPool->entryCount(), 0u);
}
