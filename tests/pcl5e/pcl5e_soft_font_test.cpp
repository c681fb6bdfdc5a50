// Soft fonts of the PCL 5e writer judged against FreeType: TrueType headers
// and characters byte for byte against the font's own tables and glyphs,
// bitmap characters against FreeType's monochrome rendering.

#include "pcl5e/soft_font_format.h"
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/sfnt_builder.h"
#include "tests/pcl5e/text_fixture.h"

#include <map>
#include <set>
#include <string>

namespace {

// The code for glyphs that are sent without a character code of their own: glyph 0 and the
// components of composites. One font can therefore hold several characters under it, and a lookup
// by this code alone cannot tell them apart.
constexpr unsigned kSpaceCode = 65535;

// Reads two bytes, high byte first. The casts stop a byte such as 0xFD from being sign-extended,
// and at() throws when the data end too early, so a header cut short fails the test instead of
// yielding stray values.
unsigned wordAt(const std::string& data, size_t at) {
    return static_cast<unsigned>(static_cast<BYTE>(data.at(at)) << 8 | static_cast<BYTE>(data.at(at + 1)));
}

unsigned dword(const std::string& data, size_t at) {
    return wordAt(data, at) << 16 | wordAt(data, at + 2);
}

// The data exclude the id and the size field, so they can be compared directly with a font table.
struct Segment {
    std::string id;
    std::string data;
};

/// The segments after the 72-byte descriptor, the null one last.
std::vector<Segment> segmentsOf(const std::string& header, bool longSizes) {
    std::vector<Segment> segments;
    size_t at = 72;
    while (at + 2 <= header.size()) {
        Segment segment{header.substr(at, 2), {}};
        at += 2;
        // The width of the size field depends on the header format, not on the segment: four bytes
        // in format 16, two in format 15. With the wrong choice, every later segment would be read
        // from the wrong place.
        const size_t size = longSizes ? dword(header, at) : wordAt(header, at);
        at += longSizes ? 4 : 2;
        segment.data = header.substr(at, size);
        at += size;
        segments.push_back(segment);
        // The null segment is kept in the result and then ends the walk, because the bytes after
        // it close the header and would otherwise be taken for another segment id.
        if (segment.id == "\xFF\xFF")
            break;
    }
    return segments;
}

std::string asString(const std::vector<BYTE>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

/// The glyph's "glyf" entry, found through "loca".
std::string glyfEntry(const FreeTypeFace& face, unsigned glyph) {
    const std::vector<BYTE> head = face.table("head");
    const std::vector<BYTE> loca = face.table("loca");
    const std::vector<BYTE> glyf = face.table("glyf");
    // The offset format is a 16-bit field at byte 50 of "head", so its low byte at 51 tells long
    // offsets (1) from short ones (0).
    const bool longOffsets = head.at(51) == 1;
    const auto offset = [&](unsigned index) -> size_t {
        if (longOffsets)
            return size_t{loca.at(4 * index)} << 24 | size_t{loca.at(4 * index + 1)} << 16 |
                   size_t{loca.at(4 * index + 2)} << 8 | loca.at(4 * index + 3);
        // Short offsets are stored halved: an entry of 0x0012 stands for byte 36 of "glyf".
        return 2 * (size_t{loca.at(2 * index)} << 8 | loca.at(2 * index + 1));
    };
    // A glyph ends where the next begins. "loca" has one entry more than there are glyphs, so this
    // works for the last one too, and a glyph without an outline has two equal offsets and gives
    // an empty string.
    return std::string(glyf.begin() + static_cast<long>(offset(glyph)),
                       glyf.begin() + static_cast<long>(offset(glyph + 1)));
}

using Ink = std::set<std::pair<int, int>>;

/// FreeType's monochrome rendering of `glyph` at `pixels`, as the pixels
/// set relative to the glyph origin (y upward).
Ink freeTypeInk(const FreeTypeFace& face, unsigned glyph, unsigned pixels) {
    // A width of 0 makes FreeType use the height for both directions. This changes the size set on
    // the shared face.
    FT_Set_Pixel_Sizes(face.face(), 0, pixels);
    Ink ink;
    if (FT_Load_Glyph(face.face(), glyph, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0 ||
        FT_Render_Glyph(face.face()->glyph, FT_RENDER_MODE_MONO) != 0)
        return ink;
    const FT_GlyphSlot slot = face.face()->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // Pixels are packed from the high bit down, with pitch bytes to a row: column 10 is
            // byte 1, mask 0x20. Rows count downward while y counts upward, so the row is
            // subtracted from bitmap_top.
            if (bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column / 8] & (0x80 >> (column % 8)))
                ink.insert({slot->bitmap_left + static_cast<int>(column), slot->bitmap_top - static_cast<int>(row)});
        }
    }
    return ink;
}

// Uses the same coordinates as freeTypeInk, so the two sets can be compared directly. Because only
// set pixels are kept, blank margins in either bitmap make no difference.
Ink pclInk(const PclSoftCharacter& character) {
    Ink ink;
    for (int row = 0; row < character.height; ++row) {
        for (int column = 0; column < character.width; ++column) {
            if (character.ink(column, row))
                ink.insert({character.left + column, character.top - row});
        }
    }
    return ink;
}

}  // namespace

class Pcl5eSoftFont : public TextTest {
protected:
    // An independent reading of the same font bytes that the writer is given, so expected tables,
    // glyph numbers and pixels do not come from the code under test.
    FreeTypeFace fJudge{dejaVuSans()};

    /// The one soft font the stream sent.
    static const PclSoftFont& onlyFont(const PclSoftFonts& fonts) {
        // The result refers into `fonts`, so a caller must keep the PclSoftFonts in a named
        // variable for as long as it uses the font.
        EXPECT_TRUE(fonts.ok) << fonts.error;
        EXPECT_EQ(fonts.fonts.size(), 1u);
        return fonts.fonts.begin()->second;
    }

    // Each char16_t is looked up as a whole code point, so surrogate pairs do not work here. A
    // character the font lacks becomes glyph 0.
    std::vector<WORD> glyphsOf(std::u16string_view text) const {
        std::vector<WORD> glyphs;
        for (char16_t c : text)
            glyphs.push_back(static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), c)));
        return glyphs;
    }
};

TEST_F(Pcl5eSoftFont, ATrueTypeHeaderWithTwoByteSupportCarriesItsSegments) {
    startTextJob(true);
    const PclReadResult read = print(run(dejaVu(), unicode(u"A"), kUnicodeCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->number(), 27464);
    const std::string& header = headers[0]->data;
    EXPECT_EQ(wordAt(header, 0), 72u);
    EXPECT_EQ(static_cast<BYTE>(header[2]), 16);
    EXPECT_EQ(static_cast<BYTE>(header[3]), 3);
    EXPECT_EQ(wordAt(header, 8), 5763u);   // cell width
    EXPECT_EQ(wordAt(header, 10), 3472u);  // cell height
    // A symbol set is sent as its number times 32 plus the letter's place in the alphabet: 16 x 32
    // + 1 = 513.
    EXPECT_EQ(wordAt(header, 14), 513u);   // 16A
    EXPECT_EQ(wordAt(header, 16), 651u);   // the space's advance
    EXPECT_EQ(wordAt(header, 38), 65535u);
    // The name field is always 16 bytes; the 11 letters are filled up with five zeros, which is
    // why the expected string needs an explicit length.
    EXPECT_EQ(header.substr(48, 16), std::string("DejaVu Sans\0\0\0\0\0", 16));
    EXPECT_EQ(wordAt(header, 64), 2048u);

    const std::vector<Segment> segments = segmentsOf(header, true);
    std::vector<std::string> ids;
    for (const Segment& s : segments)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"CE", "CC", "GC", "PA", "GT", "\xFF\xFF"}));
    EXPECT_EQ(segments[0].data, std::string("\x00\x00\x00\x02\xFF\xFF\x00\x00", 8));
    // Bytes 32 to 41 of "OS/2" are the font's ten PANOSE digits, which the PA segment must carry
    // unchanged.
    EXPECT_EQ(segments[3].data, asString(fJudge.table("OS/2")).substr(32, 10));

    // The last header byte is a checksum that brings the sum from byte 64 onward to a multiple of
    // 256. If the bytes before it added up to 0x1234, it would be 0xCC, since 0x34 + 0xCC = 0x100.
    unsigned sum = 0;
    for (size_t i = 64; i < header.size(); ++i)
        sum += static_cast<BYTE>(header[i]);
    EXPECT_EQ(sum % 256, 0u);

    const PclSoftFonts fonts = readSoftFonts(read);
    const PclSoftCharacter* space = onlyFont(fonts).character(kSpaceCode);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->glyph, 0u);
}

TEST_F(Pcl5eSoftFont, TheGlobalTrueTypeDataHoldTheFontsOwnTables) {
    startTextJob(true);
    const PclReadResult read = print(run(dejaVu(), unicode(u"A"), kUnicodeCodes));
    // Index 4 is the place of GT after CE, CC, GC and PA, and holds only for the long-size header
    // that startTextJob(true) brings about.
    const std::string gt = segmentsOf(read.escapes(')', 's', 'W').at(0)->data, true).at(4).data;
    EXPECT_EQ(dword(gt, 0), 0x00010000u);
    ASSERT_EQ(wordAt(gt, 4), 8u);
    // The search fields follow from the table count: 8 x 16 = 128 is the search range, 3 is the
    // base-2 logarithm of 8, and 8 x 16 - 128 leaves a range shift of 0.
    EXPECT_EQ(wordAt(gt, 6), 128u);
    EXPECT_EQ(wordAt(gt, 8), 3u);
    EXPECT_EQ(wordAt(gt, 10), 0u);
    const char* tags[] = {"cvt ", "fpgm", "gdir", "head", "hhea", "hmtx", "maxp", "prep"};
    // The first table follows the 12-byte header and eight 16-byte directory entries: 12 + 8 x 16
    // = 140.
    size_t expectedOffset = 140;
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(tags[i]);
        const size_t entry = 12 + 16 * i;
        EXPECT_EQ(gt.substr(entry, 4), tags[i]);
        const size_t offset = dword(gt, entry + 8), length = dword(gt, entry + 12);
        // "gdir" has a directory entry but no data: offset, length and checksum are all zero. It
        // must not advance the expected offset, hence the continue.
        if (std::string(tags[i]) == "gdir") {
            EXPECT_EQ(offset + length + dword(gt, entry + 4), 0u);
            continue;
        }
        EXPECT_EQ(offset, expectedOffset);
        // table() takes a reference to an array of five chars, which a pointer from `tags` cannot
        // supply, so the tag is copied into one with its closing zero.
        char tag[5] = {};
        std::copy(tags[i], tags[i] + 4, tag);
        EXPECT_EQ(gt.substr(offset, length), asString(fJudge.table(reinterpret_cast<const char(&)[5]>(tag))));
        // Tables begin on four-byte boundaries, so a length of 5 takes up 8 bytes. The final size
        // check then shows that the last table is padded too and that nothing follows it.
        expectedOffset += (length + 3) & ~size_t{3};
    }
    EXPECT_EQ(gt.size(), expectedOffset);
}

TEST_F(Pcl5eSoftFont, WithoutTwoByteSupportTheHeaderIsFormatFifteenWithShortSizes) {
    startTextJob(false);
    const PclReadResult read = print(run(dejaVu(), unicode(u"A"), kUnicodeCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 1u);
    // This is 52 bytes less than the format 16 header for the same font. Six of them come from the
    // shorter size fields of the three remaining segments, the others from the absent CE, CC and
    // GC.
    EXPECT_EQ(headers[0]->number(), 27412);
    EXPECT_EQ(static_cast<BYTE>(headers[0]->data[2]), 15);
    EXPECT_EQ(wordAt(headers[0]->data, 38), 255u);
    std::vector<std::string> ids;
    for (const Segment& s : segmentsOf(headers[0]->data, false))
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"PA", "GT", "\xFF\xFF"}));
    EXPECT_EQ(readSoftFonts(read).fonts.begin()->second.character(kSpaceCode), nullptr);
}

TEST_F(Pcl5eSoftFont, EachCharacterCarriesItsGlyphAsTheFontHoldsIt) {
    startTextJob(true);
    const std::u16string text = u"Ag9 %é";
    const PclReadResult read = print(run(dejaVu(), unicode(text), kUnicodeCodes));
    const std::string all = read.summary();
    // The 262 bytes are 8 of block header, 252 of glyph data, a reserved byte and a checksum. The
    // header checked at the end agrees: its size field 0x0100 = 256 counts the glyph data plus the
    // four bytes of size and glyph number, and 0x24 is the glyph number of A.
    EXPECT_NE(all.find("ESC*c65E ESC(s262W"), std::string::npos) << all;
    const PclSoftFonts fonts = readSoftFonts(read);
    const PclSoftFont& font = onlyFont(fonts);
    for (char16_t c : text) {
        SCOPED_TRACE(static_cast<int>(c));
        const unsigned code = c < 128 ? c : 32768u;  // é is the first code the allocator assigns
        const PclSoftCharacter* character = font.character(code);
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->glyph, FT_Get_Char_Index(fJudge.face(), c));
        EXPECT_EQ(std::string(character->glyphData.begin(), character->glyphData.end()),
                  glyfEntry(fJudge, character->glyph));
        EXPECT_TRUE(character->checksumOk);
    }
    const auto blocks = read.escapes('(', 's', 'W');
    const std::string a = blocks.at(1)->data;  // after the glyph sent as 65535
    EXPECT_EQ(a.substr(0, 8), std::string("\x0F\x00\x02\x0F\x01\x00\x00\x24", 8));
}

TEST_F(Pcl5eSoftFont, ACompositeSendsItsComponentsOnceAfterIt) {
    const unsigned aGlyph = FT_Get_Char_Index(fJudge.face(), u'A');
    const unsigned composite = FT_Get_Char_Index(fJudge.face(), u'Á');
    EXPECT_TRUE(softfont::componentGlyphs({}).empty());
    const std::string entry = glyfEntry(fJudge, composite);
    const std::vector<WORD> parts =
        softfont::componentGlyphs(std::span(reinterpret_cast<const BYTE*>(entry.data()), entry.size()));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], aGlyph);

    startTextJob(true);
    GTTFont& alone = dejaVu();
    const PclSoftFonts alonesFonts = readSoftFonts(print(run(alone, unicode(u"Á"), kUnicodeCodes)));
    const PclSoftFont& first = onlyFont(alonesFonts);
    // The components share one code, so the list is walked in sending order instead of using
    // character(). Glyph 0 is left out because it is sent under that code as well.
    std::vector<unsigned> sent;
    for (const auto& [code, character] : first.characters)
        if (code == kSpaceCode && character.glyph != 0)
            sent.push_back(character.glyph);
    EXPECT_EQ(sent, (std::vector<unsigned>{parts[0], parts[1]}));

    // A different face name makes this a font of its own, with nothing sent yet. A comes first in
    // the text and goes out under code 65, so Á then needs only its accent as an extra glyph.
    GTTFont& pair = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu Pair"; });
    const PclSoftFonts both = readSoftFonts(print(run(pair, unicode(u"AÁ"), kUnicodeCodes)));
    sent.clear();
    for (const auto& [code, character] : both.fonts.rbegin()->second.characters)
        if (code == kSpaceCode && character.glyph != 0)
            sent.push_back(character.glyph);
    EXPECT_EQ(sent, (std::vector<unsigned>{parts[1]}));
}

TEST_F(Pcl5eSoftFont, BitmapCharactersAreFreeTypesRendering) {
    startTextJob(false);
    GBitmapFont& font = dejaVuBitmap(83, [](GFontCreationRecord&) {});
    const std::vector<WORD> glyphs = glyphsOf(u"Hg@jW,");
    const PclReadResult read = print(run(font, glyphs, kGlyphIndexCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->data.size(), 68u);
    EXPECT_EQ(static_cast<BYTE>(headers[0]->data[2]), 20);
    EXPECT_EQ(headers[0]->data.substr(38, 2), std::string("\x00\xFF", 2));
    const PclSoftFonts fonts = readSoftFonts(read);
    const PclSoftFont& soft = onlyFont(fonts);
    ASSERT_EQ(soft.characters.size(), glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(glyphs[i]);
        // With kGlyphIndexCodes the character code is the glyph number itself, which works in a
        // single font only while the numbers stay within the 255 given in the header.
        EXPECT_EQ(soft.characters[i].first, glyphs[i]);
        EXPECT_EQ(pclInk(soft.characters[i].second), freeTypeInk(fJudge, glyphs[i], 83));
    }
}

TEST_F(Pcl5eSoftFont, PageFontsCarryFreeTypesRenderingToo) {
    startTextJob(false);
    // A last character of 300 does not fit one-byte codes, so the writer splits the font into
    // pages of 256 glyphs, each sent as its own soft font.
    GBitmapFont& font = dejaVuBitmap(83, [](GFontCreationRecord& r) { r.description.lastChar = 300; });
    const std::vector<WORD> glyphs = glyphsOf(u"Ok€");  // € lies past glyph 255
    ASSERT_GT(glyphs[2], 255);
    const PclReadResult read = print(run(font, glyphs, kGlyphIndexCodes));
    const PclSoftFonts fonts = readSoftFonts(read);
    ASSERT_TRUE(fonts.ok) << fonts.error;
    ASSERT_EQ(fonts.fonts.size(), 2u) << read.summary();  // pages 0 and 1
    std::vector<const PclSoftCharacter*> characters;
    for (const auto& [id, soft] : fonts.fonts) {
        EXPECT_EQ(soft.header.size(), 68u);
        // Symbol set 9U by the same rule as above: 9 x 32 + 21 = 309.
        EXPECT_EQ(wordAt(soft.header, 14), 309u);
        for (const auto& [code, character] : soft.characters)
            characters.push_back(&character);
    }
    const std::vector<const PclToken*> selects = read.escapes('(', 0, 'X');
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_NE(selects[0]->number(), selects[1]->number());
    ASSERT_EQ(characters.size(), 3u);
    // The pixels of all three glyphs are pooled around one origin. The fonts list their characters
    // by page, so this comparison does not depend on that order, but it does not show which glyph
    // a differing pixel belongs to.
    Ink expected, actual;
    for (size_t i = 0; i < 3; ++i) {
        Ink ink = freeTypeInk(fJudge, glyphs[i], 83);
        expected.insert(ink.begin(), ink.end());
        Ink sent = pclInk(*characters[i]);
        actual.insert(sent.begin(), sent.end());
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(Pcl5eSoftFont, BitmapCapacityFollowsTheCharacterRange) {
    startTextJob(true);
    GBitmapFont& narrow = dejaVuBitmap(83, [](GFontCreationRecord&) {});
    GBitmapFont& wide = dejaVuBitmap(83, [](GFontCreationRecord& r) {
        r.description.faceName = "DejaVu Wide";
        r.description.firstChar = 0;
        r.description.lastChar = 1999;
    });
    // The mode enters both lower bounds, so it is read once before anything is printed.
    const WORD mode = fWriter->budget().mode();
    print(run(narrow, glyphsOf(u"H"), kGlyphIndexCodes));
    EXPECT_EQ(static_cast<GPcl5eDownloadedFontRef*>(narrow.downloadedFont())->capacity(), 224);
    // The budget is cumulative. Noting it here lets the last check measure the wide font alone.
    const DWORD afterNarrow = fWriter->budget().used();
    EXPECT_GE(afterNarrow, (mode + 1u) * 1024 + 650 + 90);
    print(run(wide, glyphsOf(u"H"), kGlyphIndexCodes));
    // The range 0 to 1999 covers 2000 codes, yet the capacity stops at 1024. The bound below
    // counts four more units of 1024 than the narrow font's.
    EXPECT_EQ(static_cast<GPcl5eDownloadedFontRef*>(wide.downloadedFont())->capacity(), 1024);
    EXPECT_GE(fWriter->budget().used() - afterNarrow, (mode + 4u + 1u) * 1024 + 650 + 90);
}

TEST(SoftFontFormat, ALongBitmapGoesInPiecesOfSixteenThousandFourHundred) {
    const std::vector<BYTE> rows(40000, 0x5A);
    // 320 pixels are 40 bytes a row, and 1000 rows make the 40000 bytes. The first block holds 16
    // header bytes and 16384 of data, the second 2 and 16400, the third 2 and 7216, which adds up
    // to 40000 again.
    const auto blocks = softfont::bitmapCharacterBlocks(-3, 70, 320, 1000, rows);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 16400u);
    EXPECT_EQ(blocks[1].size(), 16402u);
    EXPECT_EQ(blocks[2].size(), 7218u);
    // The numbers are high byte first: 0xFFFD is -3, 1 and 64 make 320, 3 and 0xE8 make 1000. The
    // last pair, 5 and 0, is 1280, four times the width, as the advance is given in quarter dots.
    EXPECT_EQ(std::vector<BYTE>(blocks[0].begin(), blocks[0].begin() + 16),
              (std::vector<BYTE>{4, 0, 14, 1, 0, 0, 0xFF, 0xFD, 0, 70, 1, 64, 3, 0xE8, 5, 0}));
    EXPECT_EQ(blocks[1][0], 4);
    EXPECT_EQ(blocks[1][1], 1);
    // Splitting starts only where the whole block would pass 32767 bytes: 16 + 32751 just fits,
    // one byte more does not. The data length alone decides, so it need not match the 8 x 2 size
    // given.
    const auto single = softfont::bitmapCharacterBlocks(0, 0, 8, 2, std::vector<BYTE>(32751));
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(softfont::bitmapCharacterBlocks(0, 0, 8, 2, std::vector<BYTE>(32752)).size(), 2u);
}

TEST(SoftFontFormat, ATrueTypeCharacterOverTheCommandsLimitGoesInContinuationBlocks) {
    struct Case {
        size_t glyphBytes;
        std::vector<size_t> blockSizes;
    };
    // A whole character takes 10 bytes beyond its glyph data, and each continuation block repeats
    // 2. So 32757 fills one block exactly, and 32758 leaves one byte over, sent as 3. For 40000,
    // 40010 - 32767 + 2 = 7245. At 65531 the size field, glyph bytes plus 4, reaches its 16-bit
    // limit of 65535.
    const Case cases[] = {
        {32757, {32767}},
        {32758, {32767, 3}},
        {40000, {32767, 7245}},
        {65531, {32767, 32767, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphBytes);
        std::vector<BYTE> data(c.glyphBytes);
        // Multiples of 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern,
        // so that a lost, doubled or misplaced piece shows up in the comparison.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<BYTE>(i * 7 + i / 251);
        const auto blocks = softfont::trueTypeCharacterBlocks(0x1234, data);
        std::vector<size_t> sizes;
        for (const std::vector<BYTE>& block : blocks)
            sizes.push_back(block.size());
        EXPECT_EQ(sizes, c.blockSizes);
        ASSERT_FALSE(blocks.empty());
        const WORD dataSize = static_cast<WORD>(c.glyphBytes + 4);
        EXPECT_EQ(std::vector<BYTE>(blocks[0].begin(), blocks[0].begin() + 8),
                  (std::vector<BYTE>{0x0F, 0x00, 0x02, 0x0F, BYTE(dataSize >> 8), BYTE(dataSize), 0x12, 0x34}));
        // Does what the printer does: drops the 8-byte header of the first block and the 2-byte
        // header of each later one, then joins the rest.
        std::vector<BYTE> joined(blocks[0].begin() + 8, blocks[0].end());
        for (size_t b = 1; b < blocks.size(); ++b) {
            EXPECT_EQ(blocks[b][0], 0x0F);
            EXPECT_EQ(blocks[b][1], 0x01);
            joined.insert(joined.end(), blocks[b].begin() + 2, blocks[b].end());
        }
        ASSERT_EQ(joined.size(), c.glyphBytes + 2);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), joined.begin()));
        EXPECT_EQ(joined[c.glyphBytes], 0);  // the reserved byte, then the checksum
    }
}

TEST(SoftFontFormat, StrokeWeights) {
    // Light weights are negative numbers in one byte: 251 is -5, 252 is -4 and 253 is -3. A weight
    // outside the table, such as 1000, counts as normal, 0.
    const std::pair<WORD, BYTE> cases[] = {{100, 251}, {200, 252}, {300, 253}, {400, 0}, {500, 0},
                                           {600, 1},   {700, 3},   {800, 4},   {900, 5}, {1000, 0}};
    for (auto [weight, stroke] : cases)
        EXPECT_EQ(softfont::strokeWeight(weight), stroke) << weight;
}

/// DejaVu Sans with its "prep" grown past what a 16-bit segment size holds.
const std::vector<BYTE>& grownDejaVu(const FreeTypeFace& judge) {
    // Built on the first call only, so a later `judge` is not looked at and must stand for the
    // same font. The returned reference stays valid until the program ends.
    static const std::vector<BYTE> grown = [&] {
        std::map<std::string, std::vector<BYTE>> tables;
        const std::vector<BYTE>& image = dejaVuSans();
        // The table count is the 16-bit number at byte 4 of the font file. The directory starts at
        // byte 12, with 16 bytes an entry and the tag first.
        const size_t count = size_t{image[4]} << 8 | image[5];
        for (size_t i = 0; i < count; ++i) {
            char name[5] = {};
            std::copy(&image[12 + 16 * i], &image[12 + 16 * i] + 4, name);
            tables[name] = judge.table(reinterpret_cast<const char(&)[5]>(name));
        }
        // 70000 is above 65535, the most a two-byte segment size can say, and "prep" is part of
        // the GT segment.
        tables["prep"].resize(70000, 0);
        return sfnt::buildFont(tables);
    }();
    return grown;
}

TEST_F(Pcl5eSoftFont, GlobalDataTooLongForShortSizesGoAsABitmapFont) {
    // Without two-byte support only short segment sizes are available, so the writer has to give
    // up on TrueType. The 68-byte format 20 header and the format 4 characters show that it went
    // over to bitmaps.
    startTextJob(false);
    const PclReadResult read = print(run(dejaVuReading(grownDejaVu(fJudge)), unicode(u"Ab"), kUnicodeCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 1u) << read.summary();
    EXPECT_EQ(headers[0]->data.size(), 68u);
    EXPECT_EQ(static_cast<BYTE>(headers[0]->data[2]), 20);
    const PclSoftFonts fonts = readSoftFonts(read);
    for (const auto& [code, character] : onlyFont(fonts).characters)
        EXPECT_EQ(character.format, 4) << code;
}

TEST_F(Pcl5eSoftFont, LongSegmentSizesCarryLongGlobalData) {
    // The same font stays TrueType here, because format 16 gives segment sizes in four bytes.
    startTextJob(true);
    const PclReadResult read = print(run(dejaVuReading(grownDejaVu(fJudge)), unicode(u"Ab"), kUnicodeCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(static_cast<BYTE>(headers[0]->data[2]), 16);
    EXPECT_GT(headers[0]->data.size(), 70000u);
}

/// A font whose glyph for "A" is a square with `instructions` bytes of
/// instructions, so its "glyf" entry is 34 + `instructions` bytes long.
std::vector<BYTE> fontWithALongGlyph(size_t instructions) {
    std::vector<BYTE> glyph = sfnt::simpleGlyph({{0, 0}, {1000, 0}, {1000, 1400}, {0, 1400}});
    // With one contour, the instruction length sits at bytes 12 and 13, after the 10-byte glyph
    // header and one two-byte end point. The program goes in right behind it at 14, ahead of the
    // flags and coordinates. These four points take 4 + 16 bytes, which gives the 34.
    glyph[12] = static_cast<BYTE>(instructions >> 8);
    glyph[13] = static_cast<BYTE>(instructions);
    std::vector<BYTE> program(instructions);
    for (size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<BYTE>(i * 7 + i / 251);
    glyph.insert(glyph.begin() + 14, program.begin(), program.end());
    // The small square becomes glyph 0 and the long glyph becomes glyph 1, the one that "A" leads
    // to.
    return sfnt::buildFont(sfnt::basicTables({sfnt::simpleGlyph({{0, 0}, {10, 10}}), glyph}));
}

TEST_F(Pcl5eSoftFont, ATrueTypeGlyphOfFortyThousandBytesGoesInBlocksThePrinterJoins) {
    const std::vector<BYTE> image = fontWithALongGlyph(40000 - 34);
    const FreeTypeFace crafted(image);
    const std::string glyph = glyfEntry(crafted, 1);
    ASSERT_EQ(glyph.size(), 40000u);
    startTextJob(false);
    const PclReadResult read = print(run(dejaVuReading(image), unicode(u"A"), kUnicodeCodes));
    std::vector<size_t> sizes;
    for (const PclToken* block : read.escapes('(', 's', 'W'))
        sizes.push_back(block->data.size());
    // The 40000 bytes split as in the block test above: 32767, then 7243 remaining bytes with a
    // 2-byte header. No other block appears, since without two-byte support glyph 0 is not sent.
    EXPECT_EQ(sizes, (std::vector<size_t>{32767, 7245})) << read.summary();
    const PclSoftFonts fonts = readSoftFonts(read);
    const PclSoftFont& font = onlyFont(fonts);
    const PclSoftCharacter* a = font.character(u'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->glyph, 1u);
    EXPECT_EQ(std::string(a->glyphData.begin(), a->glyphData.end()), glyph);
    EXPECT_TRUE(a->checksumOk);
}
