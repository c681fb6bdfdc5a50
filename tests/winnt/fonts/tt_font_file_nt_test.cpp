/*
 * Checks the reading of font tables, outlines and line metrics through a font object, with
 * FreeType's view of the same DejaVu files as the measure. Some tests alter the table directory of
 * a copied image and hand it to a live font with showImage, to reach duplicate tags and missing
 * tables. Outline records are taken apart by summarise, which walks their polygons and checks that
 * the lengths add up. File data is big-endian and read with GByteCursor, whereas outline records
 * are little-endian and read with le16 and le32.
 */
#include "winnt/fonts/tt_font_file_nt.h"

#include "fonts/font_records.h"
#include "fonts/sfnt_tag.h"
#include "framework/services/byte_cursor.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/freetype_face.h"

#include <gtest/gtest.h>

#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>

namespace {

/// What a test reads back from an outline record.
struct OutlineSummary {
    SHORT emHeight = 0;
    SHORT box[4] = {};  // xLeft, xRight, yTop, yBottom
    int polygons = 0;
    bool consistent = true;  // polygon lengths and record kinds add up
};

WORD le16(const BYTE* p) {
    return WORD(p[0] | p[1] << 8);
}

DWORD le32(const BYTE* p) {
    // The high word is widened before the shift, so a value of 0x8000 or more does not run into
    // the sign bit of an int.
    return DWORD(le16(p)) | DWORD(le16(p + 2)) << 16;
}

// Walks a record made of a 10-byte head, the em height and four box edges of two bytes each,
// followed by polygons. A polygon has a 16-byte header that starts with its total length, then
// curve records of a kind, a count and 8-byte points. The head is read before any check, so the
// record must not be empty.
OutlineSummary summarise(const GBuffer& record) {
    OutlineSummary summary;
    const BYTE* p = record.data();
    const size_t size = record.length();
    summary.emHeight = SHORT(le16(p));
    for (int i = 0; i < 4; ++i)
        summary.box[i] = SHORT(le16(p + 2 + 2 * i));
    size_t at = 10;
    while (at < size) {
        const DWORD length = le32(p + at);
        // The length includes the header. Refusing anything below 16 also keeps a zero length from
        // looping forever.
        if (length < 16 || length > size - at || le32(p + at + 4) != 0)
            return summary.consistent = false, summary;
        ++summary.polygons;
        for (size_t r = at + 16; r < at + length;) {
            const WORD kind = le16(p + r);
            const WORD count = le16(p + r + 2);
            // Kind 1 may carry any number of points, kind 0x82 exactly three.
            if ((kind != 1 && kind != 0x82) || (kind == 0x82 && count != 3))
                return summary.consistent = false, summary;
            r += 4 + 8 * size_t(count);
            // The curve records must end exactly where the polygon does; the loop stops on an
            // exact fit and this catches an overrun.
            if (r > at + length)
                return summary.consistent = false, summary;
        }
        at += length;
    }
    return summary;
}

// Renames a directory entry in place. Entries of 16 bytes follow a 12-byte header and begin with
// the tag. The array type admits only four-character literals, whose terminating zero is not
// copied.
void setTag(std::vector<BYTE>& image, size_t record, const char (&tag)[5]) {
    std::memcpy(&image[12 + 16 * record], tag, 4);
}

DWORD recordLength(const std::vector<BYTE>& image, size_t record) {
    // The length is the last of the four 32-bit fields of an entry, after tag, checksum and
    // offset.
    return GByteCursor(image).seek(12 + 16 * record + 12).be32();
}

WORD tableCount(const std::vector<BYTE>& image) {
    return GByteCursor(image).seek(4).be16();
}

}  // namespace

TEST(TTFontFileNT, TablesAreFreeTypesAsViewsIntoTheImage) {
    for (size_t f = 0; f < dejaVuFonts().size(); ++f) {
        // Held by reference because the pointer check below compares against this very storage,
        // which a copy would not share.
        const std::vector<BYTE>& image = dejaVuFont(f);
        SCOPED_TRACE(dejaVuFonts()[f]);
        EngineFont font(image, 40);
        ASSERT_TRUE(font.valid());
        FreeTypeFace judge(image);
        GTTFontFileNT reader;
        FT_ULong count = 0;
        // Without a tag pointer FreeType returns the number of tables in place of a length.
        FT_Sfnt_Table_Info(judge.face(), 0, nullptr, &count);
        for (FT_UInt i = 0; i < count; ++i) {
            FT_ULong tag = 0;
            FT_ULong length = 0;
            ASSERT_EQ(FT_Sfnt_Table_Info(judge.face(), i, &tag, &length), 0);
            std::vector<BYTE> expected(length);
            FT_Load_Sfnt_Table(judge.face(), tag, 0, expected.data(), &length);
            EXPECT_EQ(reader.tableLength(font.platformFont(), DWORD(tag)), length);
            std::unique_ptr<GBuffer> table;
            ASSERT_EQ(reader.readTable(font.platformFont(), DWORD(tag), table, DWORD(length)), length);
            EXPECT_FALSE(table->owned());
            EXPECT_TRUE(table->data() >= image.data() && table->data() + length <= image.data() + image.size());
            EXPECT_EQ(0, std::memcmp(table->data(), expected.data(), length));
        }
    }
}

// Both tags now occur twice. The right answer for "name" is its original record, since the false
// one is record 0; for "OS/2" it is the renamed last record. A search that stopped at the first
// match would fail both.
TEST(TTFontFileNT, ADuplicateTagAnswersTheLaterRecord) {
    std::vector<BYTE> image = dejaVuSans();
    const size_t last = tableCount(image) - 1;
    setTag(image, 0, "name");  // an earlier record with the tag of a later one
    setTag(image, last, "OS/2");
    EngineFont font(dejaVuSans(), 40);
    font.showImage(image);
    GTTFontFileNT reader;
    // The unaltered file has a single "name" record, which gives the index of the genuine one.
    const std::vector<BYTE> original = dejaVuSans();
    size_t nameRecord = 0;
    for (size_t r = 0; r <= last; ++r)
        if (std::memcmp(&original[12 + 16 * r], "name", 4) == 0)
            nameRecord = r;
    EXPECT_EQ(reader.tableLength(font.platformFont(), sfntTag("name")), recordLength(image, nameRecord));
    EXPECT_EQ(reader.tableLength(font.platformFont(), sfntTag("OS/2")), recordLength(image, last));
}

TEST(TTFontFileNT, PartsOfTablesCopyOnlyWhatLiesWithin) {
    EngineFont font(dejaVuSans(), 40);
    GTTFontFileNT reader;
    void* f = font.platformFont();
    const DWORD headLength = reader.tableLength(f, sfntTag("head"));
    BYTE bytes[8] = {};
    // A null buffer of size 0 asks for the length of the table.
    EXPECT_EQ(reader.copyTableBytes(f, sfntTag("head"), 0, nullptr, 0), LONG(headLength));
    EXPECT_EQ(reader.copyTableBytes(f, sfntTag("head"), 0, bytes, 0), 0);  // nothing into an unsized buffer
    // Eight bytes from four before the end run past it, and the whole request is refused rather
    // than cut short.
    EXPECT_EQ(reader.copyTableBytes(f, sfntTag("head"), headLength - 4, bytes, 8), -1);
    EXPECT_EQ(reader.copyTableBytes(f, sfntTag("head"), 12, bytes, 4), 4);
    EXPECT_EQ(GByteCursor(bytes, 4).be32(), 0x5F0F3CF5u);  // the magic number
    EXPECT_EQ(reader.copyTableBytes(f, sfntTag("zzzz"), 0, nullptr, 0), -1);
    // Tag 0 counts offsets from the start of the font instead of from a table.
    EXPECT_EQ(reader.copyTableBytes(f, 0, 0, bytes, 4), 4);  // the directory itself
    EXPECT_EQ(GByteCursor(bytes, 4).be32(), 0x00010000u);
    // Also runs past the end, but here the refusal is 0, where copyTableBytes answers -1.
    EXPECT_EQ(reader.readTablePart(f, sfntTag("head"), headLength - 2, bytes, 4), 0u);
    EXPECT_EQ(reader.tableLength(nullptr, sfntTag("head")), 0u);

    std::unique_ptr<GBuffer> glyph;
    EXPECT_GT(reader.readGlyph(f, 0, 36, glyph), 0u);
    EXPECT_FALSE(glyph->owned());
    EXPECT_EQ(reader.readGlyph(f, 0, 3, glyph), 0u);  // the space has no contours
    EXPECT_EQ(reader.readGlyph(nullptr, 0, 36, glyph), 0u);
    // Even after a failed read the pointer holds a buffer, an empty one.
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->length(), 0u);
}

TEST(TTFontFileNT, FindsTheMemberOfACollectionByFullName) {
    const std::vector<BYTE> collection = buildCollection({dejaVuFont(0), dejaVuFont(1), dejaVuFont(4)});
    // The member offsets of a collection start at byte 12, so the second is at 16.
    const DWORD secondMember = GByteCursor(collection).seek(16).be32();
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        EngineFont font(collection, 40, 1, vertical);
        ASSERT_TRUE(font.valid());
        // Neither a found member nor a failure yields 7, so the checks show that the offset was
        // written.
        DWORD offset = 7;
        EXPECT_EQ(findFontInCollection(font.object(), collection, offset), 1);
        EXPECT_EQ(offset, secondMember);
        EXPECT_EQ(fontRecordOf(font.object())->directoryOffset, secondMember);
        GTTFontFileNT reader;
        FreeTypeFace bold(dejaVuFont(1));
        // The second member is dejaVuFont(1), so a table length equal to that font's shows that
        // lookups start from the member's own directory.
        EXPECT_EQ(reader.tableLength(font.platformFont(), sfntTag("glyf")), bold.table("glyf").size());
    }
    EngineFont mono(dejaVuFont(2), 40);
    DWORD offset = 7;
    // This font is not among the three members, and the offset is reset to 0. A plain font file
    // also gives 0, so only the return value tells the two apart.
    EXPECT_EQ(findFontInCollection(mono.object(), collection, offset), 0);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(findFontInCollection(mono.object(), dejaVuFont(2), offset), 1);
    EXPECT_EQ(offset, 0u);
}

TEST(TTFontFileNT, ScalesFontUnitsTowardZero) {
    struct Case {
        SHORT value;
        SHORT size;
        WORD unitsPerEm;
        SHORT expected;
    };
    // The sum is (value × size + unitsPerEm - 1) / unitsPerEm, cut toward zero: 205 × 40 gives
    // 10247 / 2048 = 5, and -205 × 40 gives -6153 / 2048 = -3. The product for 2048 × 83 does not
    // fit a SHORT. An em of 0 units yields 0 instead of a division.
    const Case cases[] = {{-205, 40, 2048, -3}, {205, 40, 2048, 5}, {0, 40, 2048, 0},
                          {2048, 83, 2048, 83}, {90, 83, 2048, 4}, {10, 10, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GTTFontFileNT::scaleFontUnits(c.value, c.size, c.unitsPerEm), c.expected) << c.value;
}

TEST(TTFontFileNT, UnderlineAndStrikeoutScaleTheEngineMetrics) {
    EngineFont font(dejaVuSans(), 83);
    GTTFontFileNT reader;
    EXPECT_EQ(GTTFontFileNT::emHeightPixels(font.object()), 83);
    SHORT position = 0;
    SHORT thickness = 0;
    // post: underline -40, 90; OS/2: strike-out 530, 102; 2048 units per em.
    ASSERT_EQ(reader.underlineMetrics(font.platformFont(), 0, position, thickness), 1);
    EXPECT_EQ(position, 0);  // (-40 × 83 + 2047) / 2048 truncates to 0
    EXPECT_EQ(thickness, 4);
    ASSERT_EQ(reader.strikeoutMetrics(font.platformFont(), 0, position, thickness), 1);
    // 530 × 83 + 2047 is 46037, and 46037 / 2048 is cut to 22; the thickness is 10513 / 2048, cut
    // to 5.
    EXPECT_EQ(position, 22);
    EXPECT_EQ(thickness, 5);
    EXPECT_EQ(reader.underlineMetrics(nullptr, 0, position, thickness), 0);
    // The position was 22 before, so a failed call clears it.
    EXPECT_EQ(position, 0);
}

TEST(TTFontFileNT, OutlineRecordsFollowEveryGlyphOfTheFont) {
    // At 2048 pixels to the em of 2048 units, design units come back exact.
    EngineFont font(dejaVuSans(), 2048);
    FreeTypeFace judge(dejaVuSans());
    GTTFontFileNT reader;
    GFontDescriptionRecord description;
    description.emHeight = 2048;
    const FT_Long glyphs = judge.face()->num_glyphs;
    int withOutline = 0;
    for (FT_Long glyph = 0; glyph < glyphs; ++glyph) {
        SCOPED_TRACE(glyph);
        // Keeps the outline in unhinted font units, which is what the engine font gives at this
        // size.
        ASSERT_EQ(FT_Load_Glyph(judge.face(), FT_UInt(glyph), FT_LOAD_NO_SCALE), 0);
        FT_Outline& outline = judge.face()->glyph->outline;
        std::unique_ptr<GBuffer> record;
        const DWORD length = reader.loadGlyphData(font.platformFont(), 0, DWORD(glyph), 0, record, 0, 16, &description);
        if (outline.n_points == 0) {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(reader.glyphOutline(font.platformFont(), DWORD(glyph), 0, 16), 0u);
            continue;
        }
        ++withOutline;
        ASSERT_GT(length, 0u);
        // For a glyph with an outline the answer is 64 more than the record length, while an empty
        // glyph gets a plain 0 without that addition.
        EXPECT_EQ(reader.glyphOutline(font.platformFont(), DWORD(glyph), 0, 16), length + 64);
        const OutlineSummary summary = summarise(*record);
        EXPECT_TRUE(summary.consistent);
        EXPECT_EQ(summary.emHeight, 2048);
        EXPECT_EQ(summary.polygons, outline.n_contours);
        FT_BBox box;
        // This is the exact box of the curves, not of their control points. Extremes of a curve
        // can fall between whole units, hence the tolerance of 1.
        FT_Outline_Get_BBox(&outline, &box);
        EXPECT_NEAR(summary.box[0], box.xMin, 1);
        EXPECT_NEAR(summary.box[1], box.xMax, 1);
        EXPECT_NEAR(summary.box[2], box.yMax, 1);
        EXPECT_NEAR(summary.box[3], box.yMin, 1);
    }
    // Empty glyphs skip the checks above, so this makes sure that the loop did not pass by
    // skipping nearly everything.
    EXPECT_GT(withOutline, 5000);
}

TEST(TTFontFileNT, AStraightFigureInOneChunkHasTheSizeOfItsPoints) {
    EngineFont font(dejaVuSans(), 83);
    GTTFontFileNT reader;
    GFontDescriptionRecord description;
    description.emHeight = 83;
    std::unique_ptr<GBuffer> record;
    const DWORD l = 79;
    // 54 bytes are 10 of head, 16 of polygon header with the start point, 4 of curve record header
    // and 3 points of 8. The polygon length of 44 is that less the head.
    ASSERT_EQ(reader.loadGlyphData(font.platformFont(), 1, l, 0, record, 0, 16, &description), 54u);
    // The start point, then one line record with the three other corners.
    const BYTE* p = record->data();
    EXPECT_EQ(le16(p), 83);
    EXPECT_EQ(le32(p + 10), 44u);
    EXPECT_EQ(le16(p + 26), 1);
    EXPECT_EQ(le16(p + 28), 3);
    // Offset 18 is the x of the start point in 16.16 fixed point, with the fraction in the low
    // word.
    EXPECT_EQ(le32(p + 14 + 4) & 0xFFFF, 0u);  // whole design units
    const ULONG calls = fontObjectCalls(font.object());
    std::unique_ptr<GBuffer> again;
    EXPECT_EQ(reader.loadGlyphData(font.platformFont(), 0, l, 0, again, 0, 16, &description), 54u);
    EXPECT_EQ(0, std::memcmp(again->data(), record->data(), 54));
    EXPECT_EQ(fontObjectCalls(font.object()), calls);  // from the glyph cache
    const DWORD space = 3;
    EXPECT_EQ(reader.loadGlyphData(font.platformFont(), 0, space, 0, record, 0, 16, &description), 0u);
    EXPECT_EQ(reader.glyphOutline(font.platformFont(), space, 0, 16), 0u);
}

TEST(TTFontFileNT, AFontLackingARequiredTableIsUnusableAndPreparesNothing) {
    std::vector<BYTE> image = dejaVuSans();
    for (size_t r = 0; r < tableCount(image); ++r)
        if (std::memcmp(&image[12 + 16 * r], "loca", 4) == 0)
            setTag(image, r, "xxxx");
    // Made from the intact file and only then shown the image without "loca".
    EngineFont font(dejaVuSans(), 40);
    font.showImage(image);
    GTTFontFileNT reader;
    EXPECT_EQ(reader.hasRequiredTables(font.platformFont()), 0);
    EXPECT_EQ(reader.prepareGlyph(font.platformFont(), 36, 0x41, 16, 16, nullptr, 0), 0);
    // The refusal comes before a glyph cache is set up.
    EXPECT_EQ(reader.glyphCache(), nullptr);

    // The same reader and font now pass, so the earlier refusal was not remembered.
    font.showImage(dejaVuSans());
    EXPECT_EQ(reader.hasRequiredTables(font.platformFont()), 1);
}
