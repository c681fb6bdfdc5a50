// The reader over small fonts built in the test: the layouts and limits of
// `loca`, `glyf`, the metric tables and the table cache, composite glyphs
// well and badly formed, and fonts whose counts and offsets point outside
// their tables.
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/sfnt_builder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Tables = std::map<std::string, std::vector<BYTE>>;

std::unique_ptr<ImageFontReader> readerOf(const Tables& tables, bool mayCache = false) {
    auto reader = std::make_unique<ImageFontReader>(sfnt::buildFont(tables), mayCache);
    EXPECT_TRUE(reader->opened());
    return reader;
}

std::set<WORD> cachedGlyphs(const ImageFontReader& reader) {
    std::set<WORD> glyphs;
    for (DWORD g = 0; g <= 0xFFFF && reader.glyphCache(); ++g)
        if (reader.glyphCache()->get(WORD(g)))
            glyphs.insert(WORD(g));
    return glyphs;
}

TEST(BuiltFontReader, RequiresEachOfTheTenTables) {
    EXPECT_EQ(readerOf(sfnt::basicTables({sfnt::kSquare, sfnt::kSquare}))->hasRequiredTables(nullptr), 1);
    for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "OS/2"}) {
        Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare});
        tables.erase(tag);
        EXPECT_EQ(readerOf(tables)->hasRequiredTables(nullptr), 0) << tag;
    }
}

TEST(BuiltFontReader, ReadsShortLocaOffsetsDoubled) {
    // Glyph 0 takes 32 bytes, glyphs 1 to 4 none, glyph 5 sixteen: its
    // entries are 0x0010 and 0x0018.
    const std::vector<BYTE> first(32, 0x11);
    const std::vector<BYTE> fifth(16, 0x55);
    auto reader = readerOf(sfnt::basicTables({first, {}, {}, {}, {}, fifth}, 0));
    std::unique_ptr<GBuffer> data;
    EXPECT_EQ(reader->readGlyph(nullptr, 0, 5, data), 16u);
    EXPECT_EQ(bufferBytes(data.get()), fifth);
    EXPECT_EQ(reader->glyphOffset(nullptr, 5), 32u);
    EXPECT_EQ(reader->readGlyph(nullptr, 0, 3, data), 0u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 0u);
}

TEST(BuiltFontReader, AGlyphEndingBeforeItsStartIsEmptyAndStillCached) {
    Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare, sfnt::kSquare}, 1);
    auto& loca = tables["loca"];
    std::swap_ranges(loca.begin() + 4, loca.begin() + 8, loca.begin() + 8);  // glyph 1's start and end
    auto reader = readerOf(tables);
    std::unique_ptr<GBuffer> data;
    EXPECT_EQ(reader->readGlyph(nullptr, 1, 1, data), 0u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 0u);
    EXPECT_EQ(cachedGlyphs(*reader), std::set<WORD>{1});
}

TEST(BuiltFontReader, GlyphsOutsideTheFontOrItsGlyfTableReadNothing) {
    Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare}, 1);
    auto reader = readerOf(tables);
    std::unique_ptr<GBuffer> data;
    EXPECT_EQ(reader->readGlyph(nullptr, 0, 2, data), 0u);  // past numGlyphs
    EXPECT_EQ(data, nullptr);
    // The last entry points past the end of `glyf`.
    auto& loca = tables["loca"];
    loca[loca.size() - 2] = 0x40;
    auto damaged = readerOf(tables);
    EXPECT_EQ(damaged->readGlyph(nullptr, 1, 1, data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(damaged->glyphCache(), nullptr);
    // An end that claims four gigabytes is refused before anything is made
    // for it.
    std::fill(loca.end() - 4, loca.end(), 0xFF);
    EXPECT_EQ(readerOf(tables)->readGlyph(nullptr, 1, 1, data), 0u);
    EXPECT_EQ(data, nullptr);
}

TEST(BuiltFontReader, CachesOnlyTablesBelowTheLimit) {
    for (DWORD size : {249999u, 250000u}) {
        SCOPED_TRACE(size);
        Tables tables = sfnt::basicTables({sfnt::kSquare});
        tables["kern"] = std::vector<BYTE>(size, 0x4B);
        const bool kept = size < GTTFontFileReader::kMaxCachedTable;
        auto whole = readerOf(tables, true);
        std::unique_ptr<GBuffer> table;
        EXPECT_EQ(whole->readTableAt(nullptr, kTableKern, 1, table), size);
        EXPECT_EQ(whole->tableCache() && whole->tableCache()->has(kTableKern), kept);
        auto part = readerOf(tables, true);
        BYTE bytes[3] = {};
        EXPECT_EQ(part->readTablePartAt(nullptr, kTableKern, size - 3, 1, bytes, 3), 3u);
        EXPECT_EQ(bytes[2], 0x4B);
        EXPECT_EQ(part->tableCache() && part->tableCache()->has(kTableKern), kept);
        EXPECT_EQ(part->readTablePartAt(nullptr, kTableKern, size - 2, 1, bytes, 3), 0u);
    }
}

TEST(BuiltFontReader, ReadsThroughTheCacheOnceATableIsKept) {
    auto reader = readerOf(sfnt::basicTables({sfnt::kSquare}), true);
    std::unique_ptr<GBuffer> first;
    reader->readTableAt(nullptr, kTableName, 1, first);
    const int reads = reader->fRawReads;
    std::unique_ptr<GBuffer> second;
    EXPECT_EQ(reader->readTableAt(nullptr, kTableName, 1, second), 6u);
    EXPECT_EQ(bufferBytes(second.get()), bufferBytes(first.get()));
    EXPECT_EQ(reader->fRawReads, reads);
    // A missing table is kept as an empty entry: an empty buffer the first
    // time, none once it comes from the cache.
    EXPECT_EQ(reader->readTableAt(nullptr, kTableVmtx, 1, second), 0u);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->length(), 0u);
    EXPECT_TRUE(reader->tableCache()->has(kTableVmtx));
    EXPECT_EQ(reader->readTableAt(nullptr, kTableVmtx, 1, second), 0u);
    EXPECT_EQ(second, nullptr);
}

TEST(BuiltFontReader, GlyphsPastTheLongMetricsShareTheLastAdvance) {
    Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare, sfnt::kSquare, sfnt::kSquare});
    tables["hhea"] = sfnt::hhea(2);
    tables["hmtx"] = sfnt::hmtx({{600, 10}, {700, -20}}, {-30, 40});
    auto reader = readerOf(tables);
    struct Case {
        DWORD glyph;
        WORD advance;
        SHORT bearing;
    };
    for (const Case c : {Case{0, 600, 10}, Case{1, 700, -20}, Case{2, 700, -30}, Case{3, 700, 40}}) {
        WORD advance = 0;
        SHORT bearing = 0;
        ASSERT_EQ(reader->horizontalMetrics(nullptr, c.glyph, advance, bearing), 1) << c.glyph;
        EXPECT_EQ(advance, c.advance);
        EXPECT_EQ(bearing, c.bearing);
    }
    WORD advance = 0;
    SHORT bearing = 0;
    EXPECT_EQ(reader->horizontalMetrics(nullptr, 4, advance, bearing), 0);  // past the trailing array
    EXPECT_EQ(reader->verticalMetrics(nullptr, 0, advance, bearing), 0);    // no vhea
}

TEST(BuiltFontReader, NoLongMetricsAnswersNoMetrics) {
    Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare});
    tables["hhea"] = sfnt::hhea(0);
    auto reader = readerOf(tables);
    WORD advance = 7;
    SHORT bearing = 7;
    EXPECT_EQ(reader->horizontalMetrics(nullptr, 1, advance, bearing), 0);
    EXPECT_EQ(advance, 7);
}

TEST(BuiltFontReader, FillsEachMetricCacheOnceAndRaisesTheGeneration) {
    auto reader = readerOf(sfnt::basicTables({sfnt::kSquare, sfnt::kSquare, sfnt::kSquare}));
    WORD count = 0;
    SHORT descender = 0;
    ASSERT_EQ(reader->numGlyphs(nullptr, count), 1);
    EXPECT_EQ(count, 3);
    const DWORD generation = reader->generation();
    const int reads = reader->fRawReads;
    ASSERT_EQ(reader->numGlyphs(nullptr, count), 1);
    EXPECT_EQ(reader->generation(), generation);
    EXPECT_EQ(reader->fRawReads, reads);
    ASSERT_EQ(reader->typoDescender(nullptr, descender), 1);
    EXPECT_EQ(descender, -200);
    EXPECT_EQ(reader->generation(), generation + 1);
}

TEST(BuiltFontReader, ASecondPreloadDoesNothing) {
    auto reader = readerOf(sfnt::basicTables({sfnt::kSquare, sfnt::kSquare}));
    EXPECT_EQ(reader->preloadTables(nullptr, 0), 1);
    ASSERT_NE(reader->tableCache(), nullptr);
    EXPECT_EQ(reader->tableCache()->count(), 14u);
    EXPECT_TRUE(reader->tableCache()->has(kTableMort));  // missing: an empty entry
    EXPECT_EQ(cachedGlyphs(*reader), std::set<WORD>{0});
    const int reads = reader->fRawReads;
    const DWORD generation = reader->generation();
    EXPECT_EQ(reader->preloadTables(nullptr, 0), 1);
    EXPECT_EQ(reader->fRawReads, reads);
    EXPECT_EQ(reader->generation(), generation);
}

TEST(BuiltFontReader, PreparesACompositeOfACompositeWithEveryComponent) {
    auto reader = readerOf(sfnt::basicTables(
        {sfnt::kSquare, sfnt::kSquare, sfnt::compositeGlyph({1}), sfnt::compositeGlyph({2, 1}), sfnt::kSquare}));
    EXPECT_EQ(reader->prepareGlyph(nullptr, 3, 0x44, 16, 16, nullptr, 0), 1);
    EXPECT_EQ(cachedGlyphs(*reader), (std::set<WORD>{1, 2, 3}));
    // Only the glyph asked for gets its outline record.
    std::unique_ptr<GBuffer> outline;
    EXPECT_EQ(reader->cachedOutline(3, outline), 1);
    EXPECT_EQ(reader->cachedOutline(2, outline), 0);
    EXPECT_EQ(reader->cachedOutline(1, outline), 0);
}

TEST(BuiltFontReader, RefusesCompositesThatNameThemselvesOrAnAncestor) {
    auto reader = readerOf(sfnt::basicTables({sfnt::kSquare, sfnt::compositeGlyph({1}), sfnt::compositeGlyph({3}),
                                              sfnt::compositeGlyph({0, 2})}));
    EXPECT_EQ(reader->prepareGlyph(nullptr, 1, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(reader->prepareGlyph(nullptr, 2, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(reader->prepareGlyph(nullptr, 3, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(reader->prepareGlyph(nullptr, 0, 0, 0, 0, nullptr, 0), 1);
}

TEST(BuiltFontReader, BoundsTheNestingOfComposites) {
    // Glyph k names glyph k - 1; glyph 0 is simple.
    std::vector<std::vector<BYTE>> glyphs = {sfnt::kSquare};
    for (unsigned k = 1; k <= 40; ++k)
        glyphs.push_back(sfnt::compositeGlyph({k - 1}));
    auto reader = readerOf(sfnt::basicTables(glyphs));
    const DWORD deepest = GTTFontFileReader::kMaxComponentDepth - 1;
    EXPECT_EQ(reader->prepareGlyph(nullptr, deepest, 0, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(reader->prepareGlyph(nullptr, deepest + 1, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(reader->prepareGlyph(nullptr, 40, 0, 0, 0, nullptr, 0), 0);
}

TEST(BuiltFontReader, StopsACompositeWalkAtTheEndOfItsData) {
    for (size_t cut : {10u, 11u, 12u, 13u, 15u}) {
        SCOPED_TRACE(cut);
        std::vector<BYTE> composite = sfnt::compositeGlyph({0, 0});
        composite.resize(cut);
        auto reader = readerOf(sfnt::basicTables({sfnt::kSquare, composite}));
        EXPECT_EQ(reader->prepareGlyph(nullptr, 1, 0, 0, 0, nullptr, 0), 1);
    }
}

TEST(BuiltFontReader, RefusesADirectoryWhoseRecordsPassTheImage) {
    std::vector<BYTE> image = sfnt::buildFont(sfnt::basicTables({sfnt::kSquare}));
    image[4] = 0x10;  // numTables 4106
    EXPECT_FALSE(ImageFontReader(image).opened());
    EXPECT_FALSE(GSfntDirectory::open(image, DWORD(image.size() - 11)));
    EXPECT_FALSE(GSfntDirectory::open(image, 0xFFFFFFFF));
}

TEST(BuiltFontReader, DirectoryDropsTablesOutsideTheImageAndKeepsTheLaterOfTwins) {
    std::vector<BYTE> image = sfnt::buildFont({{"aaaa", {1, 2}}, {"bbbb", {3, 4, 5}}, {"cccc", {6}}});
    // The second record takes the first's tag; the third's length passes
    // the end of the image.
    std::copy_n(image.begin() + 12, 4, image.begin() + 28);
    image[12 + 32 + 15] = 0xFF;
    auto directory = GSfntDirectory::open(image, 0);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->tableCount(), 1u);
    EXPECT_EQ(std::vector<BYTE>(directory->table(sfntTag("aaaa")).begin(), directory->table(sfntTag("aaaa")).end()),
              (std::vector<BYTE>{3, 4, 5}));
    EXPECT_FALSE(directory->has(sfntTag("cccc")));
}

TEST(BuiltFontReader, AShortOS2AnswersNoDescenderAndNoGlyphs) {
    Tables tables = sfnt::basicTables({sfnt::kSquare, sfnt::kSquare});
    tables["OS/2"] = sfnt::os2(0x20, 0x7E, 60);
    auto reader = readerOf(tables);
    SHORT descender = 0;
    EXPECT_EQ(reader->typoDescender(nullptr, descender), 0);
    EXPECT_EQ(reader->charToGlyph(nullptr, 0, 0x41, 16), 0);
}

}  // namespace
