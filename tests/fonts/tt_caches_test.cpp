// The table and glyph caches, alone and inside a reader: what they keep and
// hand out, their stored forms, damaged stored forms, and the reader's lock.
#include "fonts/glyph_cache.h"
#include "fonts/tt_table_cache.h"
#include "framework/core/critical_error.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/sfnt_builder.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace stored;

std::unique_ptr<GBuffer> owned(std::vector<BYTE> bytes) {
    BYTE* data = bytes.empty() ? nullptr : new BYTE[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    return std::make_unique<GBuffer>(data, DWORD(bytes.size()), true);
}

TEST(GlyphCache, KeepsDataThenOutlineInOneNodeAndCountsBoth) {
    auto reader = std::make_unique<ImageFontReader>();
    reader->cacheGlyph(7, owned({1, 2, 3}), nullptr);
    reader->cacheGlyph(7, nullptr, owned({9}));
    EXPECT_EQ(reader->glyphCache()->count(), 2u);
    EXPECT_EQ(reader->generation(), 2u);
    std::unique_ptr<GBuffer> part;
    ASSERT_EQ(reader->cachedGlyphData(7, part), 1);
    EXPECT_EQ(bufferBytes(part.get()), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_FALSE(part->owned());
    ASSERT_EQ(reader->cachedOutline(7, part), 1);
    EXPECT_EQ(bufferBytes(part.get()), std::vector<BYTE>{9});
    EXPECT_EQ(reader->cachedOutline(8, part), 0);
    EXPECT_EQ(part, nullptr);
}

TEST(GlyphCache, PlacesTheLastGlyphInTheLastPageAndRoundTrips) {
    GGlyphCache cache;
    cache.put(0xFFFF, new GGlyphCacheNode(owned({0xEE}).get(), nullptr));
    cache.put(0, new GGlyphCacheNode(owned({0x01}).get(), owned({2}).get()));
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        auto restored = medium.roundTrip(&cache);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(&cache));
        auto* glyphs = static_cast<GGlyphCache*>(restored.get());
        ASSERT_NE(glyphs->get(0xFFFF), nullptr);
        EXPECT_EQ(glyphs->get(0)->outlineLength(), 1u);
        EXPECT_EQ(glyphs->count(), 2u);
    }
    EXPECT_EQ(cache.binaryStoreSize() + 3, storeToBytes(&cache).size());
}

TEST(GlyphCache, AnEmptyPageEqualsNoPage) {
    GGlyphCache emptied;
    emptied.put(5, new GGlyphCacheNode(owned({1}).get(), nullptr));
    GGlyphCache taker;
    taker.adopt(emptied);  // leaves page 0 of `emptied` allocated and empty
    EXPECT_EQ(emptied.get(5), nullptr);
    ASSERT_NE(taker.get(5), nullptr);
    GGlyphCache fresh;
    fresh.setStamp(emptied.stamp());
    EXPECT_TRUE(emptied.equalContents(&fresh));
    EXPECT_TRUE(fresh.equalContents(&emptied));
}

TEST(TableCache, KeepsEmptyEntriesAndTheFirstOfTwoStores) {
    GTTTableCache cache;
    EXPECT_TRUE(cache.put(kTableHead, owned({1, 2})));
    EXPECT_TRUE(cache.put(kTableVhea, nullptr));
    auto view = cache.get(kTableHead);
    // A second store keeps the bytes the view shows.
    EXPECT_FALSE(cache.put(kTableHead, owned({7, 7, 7})));
    EXPECT_FALSE(cache.put(GTTTableCache::kEntries, owned({1})));
    EXPECT_EQ(bufferBytes(view.get()), (std::vector<BYTE>{1, 2}));
    EXPECT_EQ(cache.count(), 2u);
    auto empty = cache.get(kTableVhea);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_EQ(cache.get(kTableVmtx), nullptr);
    BYTE byte = 0;
    EXPECT_EQ(cache.copyPart(kTableHead, 1, &byte, 1), 1u);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(cache.copyPart(kTableHead, 2, &byte, 1), 0u);
    EXPECT_EQ(cache.copyPart(kTableHead, 0xFFFFFFFF, &byte, 2), 0u);
}

std::vector<BYTE> tableCacheImage(BYTE entries, std::vector<BYTE> body) {
    return objectHead(872) + bytesOf(DWORD{1}, entries, DWORD{3}) + body;
}

TEST(TableCache, RestoresFewerEntriesThanItHasAndRefusesMore) {
    // Two entries stored: entry 1 of one byte; the rest stay absent.
    const auto restored =
        restoreFromBytes<GTTTableCache>(tableCacheImage(2, bytesOf(LONG{0}, LONG{1}, DWORD{1}, BYTE{0x5A})));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->has(1));
    EXPECT_EQ(restored->length(1), 1u);
    for (DWORD i = 2; i < GTTTableCache::kEntries; ++i)
        EXPECT_FALSE(restored->has(i)) << i;
    EXPECT_EQ(restored->count(), 3u);
    EXPECT_EQ(restoreFromBytes<GTTTableCache>(tableCacheImage(27, bytesOf(LONG{0}))), nullptr);
    EXPECT_EQ(restoreFromBytes<GTTTableCache>(tableCacheImage(1, bytesOf(LONG{1}, DWORD{0xFFFFFFF0}, BYTE{1}))),
              nullptr);
}

TEST(GlyphCache, RefusesStoredCountsBeyondItsPagesOrTheBytesLeft) {
    auto image = [](SHORT pages, SHORT places, std::vector<BYTE> body) {
        return objectHead(869) + bytesOf(DWORD{1}, pages, places, DWORD{0}) + body;
    };
    EXPECT_NE(restoreFromBytes<GGlyphCache>(image(1, 2, bytesOf(LONG{1}, LONG{0}, LONG{0}))), nullptr);
    EXPECT_EQ(restoreFromBytes<GGlyphCache>(image(257, 1, bytesOf(LONG{0}))), nullptr);
    EXPECT_EQ(restoreFromBytes<GGlyphCache>(image(1, 257, bytesOf(LONG{1}))), nullptr);
    EXPECT_EQ(restoreFromBytes<GGlyphCache>(image(-1, 1, {})), nullptr);
    EXPECT_EQ(restoreFromBytes<GGlyphCache>(image(256, 256, bytesOf(LONG{1}, LONG{0}))), nullptr);
    const std::vector<BYTE> node = objectHead(870) + bytesOf(DWORD{1}, DWORD{0x7FFFFFFF}, BYTE{1});
    EXPECT_EQ(restoreFromBytes<GGlyphCacheNode>(node), nullptr);
    EXPECT_EQ(restoreFromBytes<GGlyphCache>(image(1, 1, bytesOf(LONG{1}, LONG{1}) + node)), nullptr);
}

TEST(CachedStoredForms, FailCleanlyAtEveryTruncation) {
    GGlyphCache glyphs;
    glyphs.put(300, new GGlyphCacheNode(owned({1, 2}).get(), owned({3}).get()));
    GTTTableCache tables;
    tables.put(0, owned({4, 5, 6}));
    tables.put(9, nullptr);
    for (const MPersistent* object : {static_cast<const MPersistent*>(&glyphs), static_cast<const MPersistent*>(&tables)}) {
        const std::vector<BYTE> image = storeToBytes(object);
        for (size_t cut = 0; cut < image.size(); cut += (cut < 64 || image.size() - cut < 64) ? 1 : 97) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
        }
    }
}

TEST(ReaderWithCaches, RoundTripsEqualAndReadsFromTheRestoredCaches) {
    ImageFontReader reader(
        sfnt::buildFont(sfnt::basicTables({sfnt::kSquare, sfnt::kSquare, sfnt::compositeGlyph({1})})));
    reader.preloadTables(nullptr, 0);
    reader.prepareGlyph(nullptr, 2, 0x43, 16, 16, nullptr, 0);
    WORD count = 0;
    reader.numGlyphs(nullptr, count);
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        auto restored = medium.roundTrip(&reader);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(&reader));
        // No image: everything it answers comes from what was stored.
        auto& copy = static_cast<ImageFontReader&>(*restored);
        EXPECT_EQ(copy.generation(), reader.generation());
        std::unique_ptr<GBuffer> glyph;
        EXPECT_EQ(copy.readGlyph(nullptr, 0, 2, glyph), 10u + 8u);
        ASSERT_EQ(copy.numGlyphs(nullptr, count), 1);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(copy.charToGlyph(nullptr, 0, 0x42, 16), 2);
    }
    EXPECT_EQ(reader.binaryStoreSize() + 3, storeToBytes(&reader).size());
    ImageFontReader bare;
    bare.setStamp(reader.stamp());
    EXPECT_FALSE(bare.equalContents(&reader));
    ImageFontReader source(reader);
    bare.adoptCaches(source);
    EXPECT_TRUE(bare.equalContents(&reader));
    EXPECT_EQ(source.tableCache()->length(kTableHead), 0u);  // moved over
}

struct Report {
    int kind;
    DWORD id;
    std::string source;
};
std::vector<Report> gReports;

void recordReport(int kind, DWORD id, const char* source, int, const char*) {
    gReports.push_back({kind, id, source});
}

TEST(ReaderLock, ReportsFailuresToTakeOrReleaseIt) {
    FontTestFactory& factory = FontTestFactory::make();
    const GCriticalErrorReporter previous = setCriticalErrorReporter(recordReport);
    gReports.clear();
    {
        ImageFontReader working;
        working.lock();
        EXPECT_TRUE(working.locked());
        working.unlock();
        EXPECT_FALSE(working.locked());
    }
    EXPECT_TRUE(gReports.empty());
    factory.fLocksFail = true;
    ImageFontReader failing;
    failing.lock();
    failing.unlock();
    setCriticalErrorReporter(previous);
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0].kind, kCriticalShutDown);
    EXPECT_EQ(gReports[0].id, 301u);
    EXPECT_EQ(gReports[0].source, "ttftfile");
    EXPECT_EQ(gReports[1].id, 302u);
    EXPECT_EQ(gReports[1].source, "ttftfile");
    factory.fLocksFail = false;
}

TEST(ReaderDevices, ListEachIdOnceAndRemoveTheFirst) {
    ImageFontReader reader;
    reader.addPendingDevice(4);
    reader.addPendingDevice(4);
    EXPECT_TRUE(reader.hasPendingDevice(4));
    reader.removePendingDevice(4);
    EXPECT_FALSE(reader.hasPendingDevice(4));
    reader.addRestoredDevice(1);
    reader.addRestoredDevice(2);
    reader.addRestoredDevice(1);
    EXPECT_EQ(reader.restoredDeviceCount(), 2u);
    reader.removeRestoredDevice(1);
    EXPECT_EQ(reader.restoredDeviceCount(), 1u);
}

}  // namespace
