// PCL XL font download: TrueType headers and glyphs judged by FreeType,
// bitmap fonts judged by FreeType's monochrome rendering, the budget and
// eviction, and damaged fonts and seeded random runs.

#include "fonts/char_code_allocator.h"
#include "graphics/graphic_bundle.h"
#include "graphics/transform_attribute.h"
#include "pipeline/null_command.h"
#include "tests/fonts/freetype_face.h"
#include "tests/pclxl/lynxel_text_fixture.h"
#include "tests/pclxl/xl_protocol.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t be(const Bytes& data, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | data.at(at + i);
    return value;
}

Bytes glyfEntry(const FreeTypeFace& face, unsigned glyph) {
    const std::vector<BYTE> head = face.table("head");
    const std::vector<BYTE> loca = face.table("loca");
    const std::vector<BYTE> glyf = face.table("glyf");
    const bool longOffsets = head.at(51) == 1;
    const auto offset = [&](unsigned index) -> size_t {
        return longOffsets ? be(loca, 4 * index, 4) : 2 * be(loca, 2 * index, 2);
    };
    return Bytes(glyf.begin() + static_cast<long>(offset(glyph)), glyf.begin() + static_cast<long>(offset(glyph + 1)));
}

/// A `glyf` entry as the printer must get it: a composite's components
/// keep their flags but for USE_MY_METRICS (0x0200), which would take the
/// composite's metrics from a component's hmtx entry, a table the printer
/// is never sent. The second answer tells whether any component had it.
std::pair<Bytes, bool> withoutLentMetrics(Bytes entry) {
    bool lent = false;
    if (entry.size() < 10 || !(entry[0] & 0x80))
        return {entry, lent};
    for (size_t at = 10; at + 4 <= entry.size();) {
        const uint32_t flags = be(entry, at, 2);
        lent = lent || (flags & 0x0200);
        entry[at] = static_cast<BYTE>(entry[at] & ~0x02);
        at += 4 + ((flags & 0x0001) ? 4 : 2) + ((flags & 0x0080) ? 8 : (flags & 0x0040) ? 4 : (flags & 0x0008) ? 2 : 0);
        if (!(flags & 0x0020))
            break;
    }
    return {entry, lent};
}

Bytes padded(std::vector<BYTE> table) {
    table.resize((table.size() + 3) & ~size_t{3});
    return table;
}

/// The glyph index a TrueType character carries.
unsigned glyphOf(const Bytes& data) {
    return parseTrueTypeChar(data).glyph;
}

/// The code a ReadChar defines.
WORD codeOf(const XLOp& op) {
    return static_cast<WORD>(attrValue(op, xlattr::kCharCode));
}

/// The codes and x advances of the first Text of `ops`.
std::pair<std::vector<double>, std::vector<double>> firstText(const std::vector<XLOp>& ops) {
    for (const XLOp& op : ops) {
        if (op.code == xlop::kText)
            return {attrArray(op, xlattr::kTextData), attrArray(op, xlattr::kXSpacingData)};
    }
    return {};
}

/// The ReadChar operators of `ops`, in order.
std::vector<const XLOp*> readChars(const std::vector<XLOp>& ops) {
    std::vector<const XLOp*> chars;
    for (const XLOp& op : ops) {
        if (op.code == xlop::kReadChar)
            chars.push_back(&op);
    }
    return chars;
}

size_t directoryEntry(const std::vector<BYTE>& image, const char* tag) {
    const size_t tables = be(image, 4, 2);
    for (size_t i = 0; i < tables; ++i) {
        if (std::memcmp(&image.at(12 + 16 * i), tag, 4) == 0)
            return 12 + 16 * i;
    }
    return 0;
}

using Ink = std::set<std::pair<int, int>>;

Ink freeTypeInk(const FreeTypeFace& face, unsigned glyph, unsigned pixels) {
    FT_Set_Pixel_Sizes(face.face(), 0, pixels);
    Ink ink;
    if (FT_Load_Glyph(face.face(), glyph, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0 ||
        FT_Render_Glyph(face.face()->glyph, FT_RENDER_MODE_MONO) != 0)
        return ink;
    const FT_GlyphSlot slot = face.face()->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if (bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column / 8] & (0x80 >> (column % 8)))
                ink.insert({slot->bitmap_left + static_cast<int>(column), slot->bitmap_top - static_cast<int>(row)});
        }
    }
    return ink;
}

/// The dots of a class 0 character relative to its origin (y upward);
/// rows are (width + 7) / 8 bytes.
Ink xlInk(const Bytes& data) {
    Ink ink;
    const int left = static_cast<int16_t>(be(data, 2, 2));
    const int top = static_cast<int16_t>(be(data, 4, 2));
    const size_t width = be(data, 6, 2), height = be(data, 8, 2);
    const size_t rowBytes = (width + 7) / 8;
    EXPECT_EQ(data.size(), 10 + height * rowBytes);
    for (size_t row = 0; row < height; ++row) {
        for (size_t column = 0; column < width; ++column) {
            if (data.at(10 + row * rowBytes + column / 8) & (0x80 >> (column % 8)))
                ink.insert({left + static_cast<int>(column), top - static_cast<int>(row)});
        }
    }
    return ink;
}

/// The least font memory the printer model takes: 10 units of 10485 bytes.
constexpr DWORD kSmallestMemory = 10 * 10485;

/// Ninety-nine letters, digits and signs DejaVu Sans draws, each once.
constexpr const char16_t* kManyLetters =
    u"bcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~"
    u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9";

class LynxelFontDownload : public LynxelTextTest {
protected:
    /// DejaVu Sans at 83 dots under the face name `face`.
    GTTFont& dejaVuNamed(const char* face) {
        return dejaVu(83, [face](GFontCreationRecord& r) { r.description.faceName = face; });
    }

    FreeTypeFace fJudge{dejaVuSans()};
};

}  // namespace

TEST_F(LynxelFontDownload, TheFirstRunSendsTheTrueTypeHeaderTheDefaultGlyphAndItsCharacters) {
    ASSERT_NE(fJudge.face(), nullptr);
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    startTextJob();
    GTTFont& font = dejaVu();
    const std::vector<XLOp> ops = print(run(font, unicode(u"A"), kUnicodeCodes));
    const XLFontTable table = fontTable();
    ASSERT_EQ(table.defined, (std::vector<std::string>{"0TTDejaVu Sans"}));
    const XLOp* begin = firstOf(ops, xlop::kBeginFontHeader);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(attrValue(*begin, xlattr::kFontFormat), 0);

    std::vector<Bytes> pieces;
    for (const XLOp& op : ops) {
        if (op.code == xlop::kReadFontHeader)
            pieces.push_back(op.data);
    }
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(hexOf(pieces[0]), "00 00 00 02 01 00 00 E0");  // 224 characters, 32 to 255
    EXPECT_EQ(hexOf(pieces[1]), "47 54 00 00 08 D8");
    EXPECT_EQ(hexOf(pieces[2]), "00 01 00 00 00 06 00 40 00 02 00 20");
    const Bytes& directory = pieces[3];
    ASSERT_EQ(directory.size(), 96u);
    const char* tags[] = {"cvt ", "fpgm", "gdir", "head", "maxp", "prep"};
    size_t offset = 108, piece = 4;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(std::string(directory.begin() + 16 * i, directory.begin() + 16 * i + 4), tags[i]);
        if (i == 2) {
            EXPECT_EQ(be(directory, 16 * i + 8, 4), 0u);
            EXPECT_EQ(be(directory, 16 * i + 12, 4), 0u);
            continue;
        }
        char tag[5] = {};
        std::memcpy(tag, tags[i], 4);
        const Bytes expected = padded(fJudge.table(*reinterpret_cast<const char(*)[5]>(tag)));
        EXPECT_EQ(be(directory, 16 * i + 8, 4), offset);
        EXPECT_EQ(pieces.at(piece), expected);
        offset += expected.size();
        ++piece;
    }
    EXPECT_EQ(offset, 0x8D8u);  // the "GT" segment's size
    EXPECT_EQ(hexOf(pieces.at(piece)), "47 43 00 00 00 06 00 00 FF FF 00 00");
    EXPECT_EQ(hexOf(pieces.at(piece + 1)), "FF FF 00 00 00 00");
    EXPECT_EQ(pieces.size(), piece + 2);

    const std::vector<const XLOp*> chars = readChars(ops);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(attrValue(*chars[0], xlattr::kCharCode), 0xFFFF);
    EXPECT_EQ(glyphOf(chars[0]->data), 0u);
    EXPECT_EQ(attrValue(*chars[1], xlattr::kCharCode), 0x41);
    const Bytes& a = chars[1]->data;
    ASSERT_EQ(a.size(), 262u);
    EXPECT_EQ(hexOf(Bytes(a.begin(), a.begin() + 10)), "01 01 01 04 00 10 05 79 00 24");
    EXPECT_EQ(glyphOf(a), FT_Get_Char_Index(fJudge.face(), u'A'));
    EXPECT_EQ(Bytes(a.begin() + 10, a.end()), glyfEntry(fJudge, glyphOf(a)));
    EXPECT_EQ(Bytes(chars[0]->data.begin() + 10, chars[0]->data.end()), glyfEntry(fJudge, 0));
}

TEST_F(LynxelFontDownload, CompositesSendTheirComponentsOnceAsTheDefaultCode) {
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    const unsigned composite = FT_Get_Char_Index(fJudge.face(), u'Á');
    const unsigned aGlyph = FT_Get_Char_Index(fJudge.face(), u'A');
    startTextJob();
    GTTFont& alone = dejaVu();
    const std::vector<const XLOp*> chars = [&] {
        static std::vector<XLOp> ops;
        ops = print(run(alone, unicode(u"Á"), kUnicodeCodes));
        return readChars(ops);
    }();
    std::vector<unsigned> glyphs, codes;
    bool lent = false;
    for (const XLOp* op : chars) {
        glyphs.push_back(glyphOf(op->data));
        codes.push_back(static_cast<unsigned>(attrValue(*op, xlattr::kCharCode)));
        const auto [entry, lends] = withoutLentMetrics(glyfEntry(fJudge, glyphOf(op->data)));
        lent = lent || lends;
        EXPECT_EQ(Bytes(op->data.begin() + 10, op->data.end()), entry);
    }
    EXPECT_TRUE(lent) << "the font's Á takes no component's metrics";
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0], 0u);
    EXPECT_EQ(glyphs[1], composite);
    EXPECT_EQ(glyphs[2], aGlyph);
    EXPECT_EQ(codes, (std::vector<unsigned>{0xFFFF, 0xC1, 0xFFFF, 0xFFFF}));

    GTTFont& after = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu After"; });
    print(run(after, unicode(u"A"), kUnicodeCodes));
    EXPECT_EQ(readChars(print(run(after, unicode(u"AÁ"), kUnicodeCodes))).size(), 2u);
    EXPECT_EQ(readChars(print(run(after, unicode(u"AÁ"), kUnicodeCodes))).size(), 0u);
    fontTable();
}

TEST_F(LynxelFontDownload, ARunOfNewCharactersSendsOneCharacterBlock) {
    startTextJob();
    GTTFont& font = dejaVu();
    print(run(font, unicode(u"A"), kUnicodeCodes));
    const std::vector<XLOp> ops = print(run(font, unicode(u"bcdef"), kUnicodeCodes));
    EXPECT_EQ(countOf(ops, xlop::kBeginChar), 1u);
    EXPECT_EQ(countOf(ops, xlop::kReadChar), 5u);
    EXPECT_EQ(countOf(ops, xlop::kEndChar), 1u);
    EXPECT_EQ(countOf(print(run(font, unicode(u"fedcb"), kUnicodeCodes)), xlop::kReadChar), 0u);
    fontTable();
}

TEST_F(LynxelFontDownload, BitmapFontsCarryTheResolutionAndFreeTypesDots) {
    startTextJob();
    GBitmapFont& font = dejaVuBitmap(83);
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    // The engine stand-in renders glyph indices.
    const std::vector<WORD> glyphs = {static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), 'A')),
                                      static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), 'g'))};
    const std::vector<XLOp> ops = print(run(font, glyphs, kGlyphIndexCodes));
    const XLFontTable table = fontTable();
    ASSERT_EQ(table.defined, (std::vector<std::string>{"0BMDejaVu Bitmap"}));
    const XLFontHeader header = parseFontHeader(table.fonts.at("0BMDejaVu Bitmap").header);
    ASSERT_TRUE(header.ok);
    EXPECT_EQ(header.scaling, 254);
    EXPECT_EQ(header.symbolSet, 2);
    EXPECT_EQ(header.count, 224);
    ASSERT_EQ(header.segments.size(), 2u);
    EXPECT_EQ(header.segments[0].tag, "BR");
    EXPECT_EQ(hexOf(header.segments[0].data), "02 58 02 58");
    std::vector<const XLOp*> chars = readChars(ops);
    ASSERT_EQ(chars.size(), 3u);
    // First a blank default character for characters without dots.
    EXPECT_EQ(attrValue(*chars[0], xlattr::kCharCode), 0xFFFF);
    EXPECT_EQ(hexOf(chars[0]->data), "00 00 00 00 00 00 00 01 00 01 00");
    chars.erase(chars.begin());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hexOf(Bytes(chars[i]->data.begin(), chars[i]->data.begin() + 2)), "00 00");
        EXPECT_EQ(xlInk(chars[i]->data), freeTypeInk(fJudge, glyphs[i], 83));
    }
}

// The printer draws a bitmap font's characters through the page transform,
// as it draws everything else: the glyphs go at the font's own size, also
// when a page transform is in force and its render mode asks text to follow
// the transform's scale. 'H' of DejaVu Sans at 84 dots under a scale of 0.5
// is as tall as FreeType draws it at 84, within a dot: made at 42, it would
// print halved twice.
TEST_F(LynxelFontDownload, ABitmapFontGoesAtItsOwnSizeUnderThePageTransform) {
    startTextJob();
    fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), 84));
    GFontCreationRecord record = recordOf("DejaVu Bitmap", 84, fEngineFonts.back()->platformFont());
    record.rendering.renderMode |= 0x10000;
    fKeepers.push_back(std::make_unique<GBitmapFont>(record, nullptr));
    const GFont& font = *fKeepers.back();
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    const auto glyph = static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), 'H'));

    auto* placement = new GGraphicBundle();
    placement->add(new GTransformAttribute(0, GPoint{300, 400}, GScaleFactors{0.5f, 0.5f}));
    ASSERT_EQ(send(new GNullCommand(placement, 0)), 0);
    GTextStringGraphic* graphic = run(font, {glyph}, kGlyphIndexCodes);
    graphic->setAttributes(new GGraphicBundle());
    const std::vector<XLOp> ops = print(graphic);
    const std::vector<const XLOp*> chars = readChars(ops);
    ASSERT_FALSE(chars.empty());
    const auto height = [](const Ink& ink) {
        int top = INT_MIN, bottom = INT_MAX;
        for (const auto& [x, y] : ink) {
            top = std::max(top, y);
            bottom = std::min(bottom, y);
        }
        return ink.empty() ? 0 : top - bottom + 1;
    };
    const int printed = height(xlInk(chars.back()->data));
    EXPECT_NEAR(printed, height(freeTypeInk(fJudge, glyph, 84)), 1);
}

TEST_F(LynxelFontDownload, AFontOf300CharactersReservesTwoBlocks) {
    startTextJob();
    GTTFont& font = dejaVu(83, [](GFontCreationRecord& r) {
        r.description.firstChar = 0;
        r.description.lastChar = 299;
    });
    const DWORD before = fWriter->budget().used();
    print(run(font, unicode(u"A"), kUnicodeCodes));
    const XLFontTable table = fontTable();
    const XLFontHeader header = parseFontHeader(table.fonts.at("0TTDejaVu Sans").header);
    EXPECT_EQ(header.count, 300);
    WORD glyphs = 0;
    ASSERT_TRUE(font.numGlyphs(glyphs));
    size_t characters = 0;
    for (const auto& [code, data] : table.fonts.at("0TTDejaVu Sans").chars)
        characters += data.size();
    for (const auto& data : table.fonts.at("0TTDejaVu Sans").defaults)
        characters += data.size();
    characters -= table.fonts.at("0TTDejaVu Sans").chars.at(0xFFFF).size();
    // The header's data and segments, then the estimate with b = 2, big = 1.
    const DWORD estimate = ((fWriter->budget().mode() + 2 + 1) * 256 + glyphs) * 4 + 650;
    EXPECT_EQ(fWriter->budget().used() - before, 0x8D8 + 14 + 12 + estimate + characters);
}

// The least memory the printer takes holds three outline faces and a bitmap
// face; a fourth outline face pushes out the one used longest ago.
TEST_F(LynxelFontDownload, ASmallBudgetEvictsTheOlderFontAndALaterRunSendsItAgain) {
    startTextJob({}, kSmallestMemory);
    GTTFont& first = dejaVu(83);
    GBitmapFont& bitmap = dejaVuBitmap(40);
    print(run(first, unicode(u"Hello"), kUnicodeCodes));
    print(byteRun(bitmap, "x", 4));
    for (const char* face : {"DejaVu Two", "DejaVu Three"}) {
        const std::vector<XLOp> filling = print(run(dejaVuNamed(face), unicode(u"Fill"), kUnicodeCodes));
        EXPECT_EQ(countOf(filling, xlop::kRemoveFont), 0u) << face;
    }
    const std::vector<XLOp> evicting = print(run(dejaVuNamed("DejaVu Other"), unicode(u"World"), kUnicodeCodes));
    const XLOp* removed = firstOf(evicting, xlop::kRemoveFont);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(attrText(*removed, xlattr::kFontName), "0TTDejaVu Sans");
    EXPECT_EQ(countOf(evicting, xlop::kRemoveFont), 1u);
    EXPECT_LE(fWriter->budget().used(), kSmallestMemory);
    const std::vector<XLOp> again = print(run(first, unicode(u"Hello"), kUnicodeCodes));
    EXPECT_EQ(countOf(again, xlop::kBeginFontHeader), 1u);
    const XLFontTable table = fontTable();
    EXPECT_EQ(table.defined.front(), "0TTDejaVu Sans");
    EXPECT_EQ(table.defined.at(1), "1BMDejaVu Bitmap");
    EXPECT_EQ(table.defined.at(4), "4TTDejaVu Other");
}

// The font a run prints with is the one used longest ago and the memory is
// nearly full: making room for its glyphs pushes the other fonts out, never
// it.
TEST_F(LynxelFontDownload, MakingRoomNeverEvictsTheFontTheRunPrintsWith) {
    startTextJob({}, kSmallestMemory);
    GTTFont& font = dejaVu();
    print(run(font, unicode(u"A"), kUnicodeCodes));
    for (const char* face : {"DejaVu Two", "DejaVu Three"})
        print(run(dejaVuNamed(face), unicode(u"Fill"), kUnicodeCodes));
    const std::vector<XLOp> ops = print(run(font, unicode(kManyLetters), kUnicodeCodes));
    ASSERT_EQ(countOf(ops, xlop::kRemoveFont), 1u);
    EXPECT_EQ(attrText(*firstOf(ops, xlop::kRemoveFont), xlattr::kFontName), "1TTDejaVu Two");
    EXPECT_EQ(countOf(ops, xlop::kText), 1u);
    fontTable();
}

TEST_F(LynxelFontDownload, ATrueTypeFontWhoseHeaderCannotBeSentGoesAsABitmapFont) {
    startTextJob();
    std::vector<BYTE> image = dejaVuSans();
    image.at(directoryEntry(image, "hhea") + 3) = 'X';
    GTTFont& font = dejaVu(83, [](GFontCreationRecord&) {}, &image);
    const std::vector<XLOp> ops = print(run(font, unicode(u"Hi"), kUnicodeCodes));
    const XLFontTable table = fontTable();
    ASSERT_EQ(table.defined.size(), 1u);
    EXPECT_EQ(table.defined.front().substr(1, 2), "BM");
    EXPECT_EQ(parseFontHeader(table.fonts.at(table.defined.front()).header).scaling, 254);
    EXPECT_EQ(countOf(ops, xlop::kText), 1u);
    EXPECT_EQ(countOf(ops, xlop::kReadChar), 3u);  // the blank default and the two
}

TEST_F(LynxelFontDownload, DamagedFontsAndRandomRunsReadNothingOutsideAndKeepTheFontTable) {
    std::mt19937 random(40);
    startTextJob({}, 200000);
    const std::vector<BYTE>& clean = dejaVuSans();
    std::deque<std::vector<BYTE>> images;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        std::vector<BYTE> image = clean;
        const size_t tables = be(image, 4, 2);
        const size_t entry = 12 + 16 * (random() % tables);
        switch (round % 4) {
        case 0:  // a table cut short
            image.resize(be(image, entry + 8, 4) + random() % std::max<uint32_t>(be(image, entry + 12, 4), 1));
            break;
        case 1:  // a forged offset or length
            for (size_t b = 0; b < 4; ++b)
                image.at(entry + 8 + 4 * (random() % 2) + b) = static_cast<BYTE>(random());
            break;
        case 2: {  // composites naming themselves or overrunning their data
            const size_t glyf = be(image, directoryEntry(image, "glyf") + 8, 4);
            for (int i = 0; i < 64; ++i)
                image.at(glyf + random() % be(image, directoryEntry(image, "glyf") + 12, 4)) = 0xFF;
            break;
        }
        default:  // counts forged anywhere in the first tables
            for (int i = 0; i < 16; ++i)
                image.at(random() % std::min<size_t>(image.size(), 4096)) = static_cast<BYTE>(random());
            break;
        }
        images.push_back(std::move(image));
        const auto size = static_cast<SHORT>(random() % 3 == 0 ? 0 : random() % 4000);
        GTTFont& font = dejaVu(83,
                               [&](GFontCreationRecord& r) {
                                   r.description.faceName = "Damaged " + std::to_string(round);
                                   r.description.emHeight = size;
                                   r.rendering.baselineAngle = GAngle(static_cast<float>(random() % 720) - 360);
                               },
                               &images.back());
        std::vector<WORD> codes;
        const size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i) {
            const WORD picks[] = {0, 0xFFFF, static_cast<WORD>(random()), static_cast<WORD>(0x20 + random() % 0x60),
                                  0x00C1};
            codes.push_back(picks[random() % 5]);
        }
        if (codes.empty()) {
            EXPECT_EQ(send(run(font, {}, kUnicodeCodes)), 0);
            continue;
        }
        print(run(font, codes, random() % 4 == 0 ? kGlyphIndexCodes : kUnicodeCodes));
    }
    fontTable();
}

TEST_F(LynxelFontDownload, AVerticalJapaneseFontCarriesItsGalleyExclusionAndRotation) {
    startTextJob();
    GTTFont& font = dejaVu(83, [](GFontCreationRecord& r) {
        r.description.charSet = 17;
        r.description.vertical = 1;
        r.description.faceName = "DejaVu Vertical";
    });
    SHORT descender = 0;
    ASSERT_TRUE(font.typoDescender(descender));
    ASSERT_NE(static_cast<WORD>(descender), 0xFFDC);
    const std::vector<XLOp> ops = print(run(font, unicode(u"AB"), kUnicodeCodes));
    const XLFontTable table = fontTable();
    const XLFontHeader header = parseFontHeader(table.fonts.at("0TTDejaVu Vertical").header);
    ASSERT_TRUE(header.ok);
    EXPECT_EQ(header.symbolSet, 2);
    std::vector<std::string> tags;
    for (const XLFontSegment& segment : header.segments)
        tags.push_back(segment.tag);
    ASSERT_EQ(tags, (std::vector<std::string>{"GT", "GC", "VE", "VR", "\xFF\xFF"}));
    EXPECT_EQ(hexOf(header.segments[1].data), "00 00 FF FF 00 01 00 00 00 FF 00 A5");
    EXPECT_EQ(header.segments[2].data.size(), 0x5Eu);
    EXPECT_EQ(hexOf(Bytes(header.segments[2].data.begin(), header.segments[2].data.begin() + 6)),
              "00 17 00 00 00 A6");
    EXPECT_EQ(be(header.segments[3].data, 0, 2), 0u);
    EXPECT_EQ(be(header.segments[3].data, 2, 2), static_cast<WORD>(descender));
    // DejaVu Sans has no vertical metrics: its characters stay class 1.
    for (const XLOp* op : readChars(ops))
        EXPECT_EQ(op->data.at(1), 1);
    const XLOp* setFont = firstOf(ops, xlop::kSetFont);
    ASSERT_NE(setFont, nullptr);
}

// A TrueType character's data holds its own 16-bit size: an outline that
// would pass it is not sent, and its code falls to the default character.
TEST_F(LynxelFontDownload, OutlinesTooLargeForTheirSizeFieldAreSkippedAndTheirCodesKept) {
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    startTextJob();
    std::vector<BYTE> image = dejaVuSans();
    const size_t head = be(image, directoryEntry(image, "head") + 8, 4);
    const size_t loca = be(image, directoryEntry(image, "loca") + 8, 4);
    const size_t glyfLength = be(image, directoryEntry(image, "glyf") + 12, 4);
    ASSERT_EQ(image.at(head + 51), 1) << "long offsets";
    const unsigned a = FT_Get_Char_Index(fJudge.face(), u'A');
    // The outline of "A" now runs 70000 bytes into the glyphs that follow.
    const uint32_t start = be(image, loca + 4 * a, 4);
    ASSERT_LT(start + 70000u, glyfLength);
    const uint32_t end = start + 70000;
    for (size_t b = 0; b < 4; ++b)
        image.at(loca + 4 * (a + 1) + b) = static_cast<BYTE>(end >> (24 - 8 * b));
    GTTFont& font = dejaVu(83, [](GFontCreationRecord&) {}, &image);
    const std::vector<XLOp> ops = print(run(font, unicode(u"AA"), kUnicodeCodes));
    const std::vector<const XLOp*> chars = readChars(ops);
    ASSERT_EQ(chars.size(), 1u) << "the default glyph alone";
    EXPECT_EQ(attrValue(*chars[0], xlattr::kCharCode), 0xFFFF);
    EXPECT_EQ(countOf(ops, xlop::kText), 1u);
    EXPECT_EQ(countOf(print(run(font, unicode(u"A"), kUnicodeCodes)), xlop::kReadChar), 0u) << "the code stays sent";
    fontTable();
}

// A bitmap too large for one character (its data size is 16 bits) goes in
// bands of rows, each a character of its own, all placed from the glyph's
// origin: together they hold FreeType's dots of the glyph. The text names
// the further bands after the character, with no advance before the last,
// and so does a later run, which sends nothing.
TEST_F(LynxelFontDownload, ABitmapTooLargeForOneCharacterGoesInBandsDrawnFromItsOrigin) {
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    startTextJob();
    GBitmapFont& huge = dejaVuBitmap(1200, "DejaVu Huge");
    const auto w = static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), u'W'));
    const auto dot = static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), u'.'));
    const std::vector<XLOp> ops = print(run(huge, {w, dot}, kGlyphIndexCodes));
    const std::vector<const XLOp*> chars = readChars(ops);
    ASSERT_GE(chars.size(), 4u) << "the blank default, two bands at least and the full stop";
    EXPECT_EQ(codeOf(*chars[1]), w);
    EXPECT_EQ(codeOf(*chars.back()), dot);
    Ink bands;
    std::vector<double> texts = {static_cast<double>(w)};
    for (size_t i = 1; i + 1 < chars.size(); ++i) {
        EXPECT_LE(chars[i]->data.size(), 0xFFFFu);
        const Ink ink = xlInk(chars[i]->data);
        bands.insert(ink.begin(), ink.end());
        if (i > 1)
            texts.push_back(codeOf(*chars[i]));
    }
    EXPECT_EQ(bands, freeTypeInk(fJudge, w, 1200));
    std::vector<double> advances(texts.size() - 1, 0);
    advances.insert(advances.end(), {40, 0});  // the run's own: the last character's is 0
    texts.push_back(dot);
    EXPECT_EQ(firstText(ops), std::pair(texts, advances));
    const std::vector<XLOp> again = print(run(huge, {w, dot}, kGlyphIndexCodes));
    EXPECT_EQ(countOf(again, xlop::kReadChar), 0u);
    EXPECT_EQ(firstText(again), std::pair(texts, advances));
    fontTable();
}

// Bands need codes no text carries: once the writer has handed out every
// code, a glyph too large for one character fails its run, which writes
// no text.
TEST_F(LynxelFontDownload, AGlyphNoCharacterCanCarryFailsItsRun) {
    ASSERT_TRUE(fJudge.selectCharmap(3, 1));
    startTextJob();
    while (fWriter->codeAllocator()->takeCode() != 0) {
    }
    GBitmapFont& huge = dejaVuBitmap(1200, "DejaVu Huge");
    const auto w = static_cast<WORD>(FT_Get_Char_Index(fJudge.face(), u'W'));
    EXPECT_EQ(send(run(huge, {w}, kGlyphIndexCodes)), GLynxel::kGlyphUnsent);
    EXPECT_EQ(countOf(takeRead().ops, xlop::kText), 0u);
}
