/*
 * Exercises the records of fonts downloaded to a printer and the list that keeps them, with a
 * recording writer standing in for the output side. Each download is held twice, by a reference in
 * the list and by one the test keeps, so a record can be inspected after it was released, evicted
 * or dropped by its list. The checks compare three things: the record's own state, the byte budget
 * of the writer and the removal commands in the writer's log.
 */
#include "fonts/downloaded_font_list.h"

#include "tests/graphics/recording_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A concrete reference; copying it yields another reference to the same record, not a second
// record.
class WriterRef : public GDownloadedFontRef {
public:
    using GDownloadedFontRef::GDownloadedFontRef;
    GDownloadedFontRef* clone() const override { return new WriterRef(*this); }
};

/// Finds nothing; the tests here look at the list's own operations.
class WriterList : public GDownloadedFontList {
public:
    GDownloadedFontRef* findMatching(const GFont&) override { return nullptr; }
    /// Adds a download of `kind` holding `bytes`, stamped `stamp`; answers
    /// a reference the test holds.
    std::unique_ptr<GDownloadedFontRef> download(GPdl* writer, const char* name, LONG kind, DWORD bytes,
                                                 DWORD stamp) {
        // The record is filled in completely before it enters the list. The list gets one
        // reference and the caller another, which makes two uses.
        auto* record = new GDownloadedFont(writer);
        record->setName(name);
        record->setKind(kind);
        record->addBytes(bytes);
        record->setStamp(stamp);
        add(GFontDescriptionRecord{}, GFontRenderingRecord{}, new WriterRef(record));
        return std::make_unique<WriterRef>(record);
    }
};

class Downloads : public ::testing::Test {
protected:
    // Picks the lines that begin with the command name, so whatever else the writer logs does not
    // disturb the comparisons.
    std::vector<std::string> removals() const {
        std::vector<std::string> lines;
        for (const std::string& line : fWriter.fLog) {
            if (line.rfind("removeDownloadedFont", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // Belongs to the fixture and so outlives the lists, which are local to the test bodies and may
    // still reach the writer as they end.
    RecordingWriter fWriter;
};

TEST_F(Downloads, ANewRecordStartsAsItsWriterExpects) {
    GDownloadedFont record(&fWriter);
    EXPECT_EQ(record.listed(), 1);
    EXPECT_EQ(record.writerShort(), -1);
    EXPECT_EQ(record.kind(), GDownloadedFont::kNone);
    EXPECT_EQ(record.bytes(), 0u);
    EXPECT_EQ(record.addGlyphCount(3), 3);
    record.markGlyph(0x41);
    record.markGlyph(0x20);
    std::vector<DWORD> codes;
    // The codes arrive in ascending order although 0x41 was marked first. A nonzero answer from
    // the callback is handed back but does not stop the walk, since both codes are collected.
    EXPECT_EQ(record.forEachGlyph(
                  [](DWORD code, void* user) {
                      static_cast<std::vector<DWORD>*>(user)->push_back(code);
                      return 7;
                  },
                  &codes),
              7);
    EXPECT_EQ(codes, (std::vector<DWORD>{0x20, 0x41}));
    record.unmarkGlyph(0x20);
    EXPECT_EQ(record.isGlyphMarked(0x20), 0);
}

TEST_F(Downloads, ReleaseGivesBudgetBackOnce) {
    WriterList list;
    const auto font = list.download(&fWriter, "1TT", GDownloadedFont::kTrueTypeData, 300, 1);
    font->markGlyph(65);
    font->addGlyphCount(1);
    EXPECT_EQ(fWriter.budget().used(), 300u);
    // The second call must change nothing: the 300 bytes are returned once and one removal is
    // sent. Release forgets the glyph marks and the count, while name and kind stay readable.
    font->release();
    font->release();
    EXPECT_EQ(fWriter.budget().used(), 0u);
    EXPECT_EQ(removals(), (std::vector<std::string>{"removeDownloadedFont 1TT"}));
    EXPECT_EQ(font->glyphCount(), 0);
    EXPECT_EQ(font->isGlyphMarked(65), 0);
    EXPECT_EQ(font->name(), RWCString("1TT"));
    EXPECT_EQ(font->kind(), GDownloadedFont::kTrueTypeData);
}

TEST_F(Downloads, AResidentStandInIsNeitherRemovedNorEvicted) {
    WriterList list;
    // With 50 bytes and stamp 0 it would be the first choice for eviction if its kind did not
    // exempt it.
    const auto font = list.download(&fWriter, "resident", GDownloadedFont::kResidentStandsIn, 50, 0);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 0u);
    font->release();
    EXPECT_TRUE(removals().empty());
    EXPECT_EQ(fWriter.budget().used(), 0u);
}

TEST_F(Downloads, EvictionTakesTheOldestStampAndTheFirstAddedOnATie) {
    WriterList list;
    // The stamp 0xFFFFFFFF keeps a download from eviction: the fourth call below answers 0
    // although these 10 bytes are still held.
    const auto pinned = list.download(&fWriter, "pinned", GDownloadedFont::kBitmapGlyphs, 10, 0xFFFFFFFF);
    const auto newer = list.download(&fWriter, "newer", GDownloadedFont::kBitmapGlyphs, 20, 0x80000001);
    const auto first = list.download(&fWriter, "first", GDownloadedFont::kTrueTypeData, 30, 0x80000000);
    const auto second = list.download(&fWriter, "second", GDownloadedFont::kBitmapGlyphs, 40, 0x80000000);
    // Has the oldest stamp but no bytes to give back, so eviction passes over it and takes "first"
    // with its 30 bytes.
    const auto empty = list.download(&fWriter, "empty", GDownloadedFont::kBitmapGlyphs, 0, 0);
    EXPECT_EQ(list.totalBytes(), 100u);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 30u);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 40u);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 20u);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 0u);
    EXPECT_EQ(removals(), (std::vector<std::string>{"removeDownloadedFont first", "removeDownloadedFont second",
                                                    "removeDownloadedFont newer"}));
    EXPECT_EQ(list.totalBytes(), 10u);
    // Unlike eviction, this takes the pinned download too, which brings the total from 10 to 0.
    list.releaseAll();
    EXPECT_EQ(list.totalBytes(), 0u);
}

TEST_F(Downloads, ARecordWithoutWriterSendsAndChargesNothing) {
    WriterList list;
    // Eviction still reports the 70 bytes of a record with a null writer, but there is no output
    // to send a removal to and no budget to credit.
    const auto font = list.download(nullptr, "orphan", GDownloadedFont::kBitmapGlyphs, 70, 1);
    EXPECT_EQ(list.evictLeastRecentlyUsed(), 70u);
    EXPECT_TRUE(fWriter.fLog.empty());
    EXPECT_EQ(fWriter.budget().used(), 0u);
}

TEST_F(Downloads, TheListsEndUnlistsRecordsThatFontsStillHold) {
    std::unique_ptr<GDownloadedFontRef> held;
    {
        WriterList list;
        held = list.download(&fWriter, "kept", GDownloadedFont::kBitmapGlyphs, 5, 1);
        EXPECT_EQ(held->record()->useCount(), 2);
    }
    // The end of the list drops its reference, 2 uses to 1, and marks the record as unlisted; the
    // remaining reference keeps the record alive and its name readable.
    EXPECT_EQ(held->listed(), 0);
    EXPECT_EQ(held->record()->useCount(), 1);
    EXPECT_EQ(held->name(), RWCString("kept"));
    std::unique_ptr<GDownloadedFontRef> clone(held->clone());
    EXPECT_EQ(clone->record(), held->record());
    EXPECT_EQ(held->record()->useCount(), 2);
}

}  // namespace
