// PCL XL font download: TrueType fonts as PCL XL TrueType fonts (scaling
// technology 1) with their outlines, other fonts as bitmap fonts (scaling
// technology 254) with rendered glyphs, glyph by glyph as the text needs
// them, within the printer-memory budget. Numbers inside font headers and
// character data are big-endian, as the PCL XL font format lays them out;
// the operators around them use the stream's own order.

#include "pclxl/lynxel.h"

#include "fonts/big_endian_bytes.h"
#include "fonts/char_code_allocator.h"
#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/sfnt_tag.h"
#include "fonts/text_string.h"
#include "fonts/truetype_pieces.h"
#include "fonts/tt_font.h"
#include "fonts/unicode_converter.h"
#include "framework/services/buffer.h"
#include "pclxl/lynxel_downloaded_font.h"
#include "pclxl/xl_font_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_value_writers.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <span>

namespace {

constexpr WORD kMaxCapacity = 1024;
constexpr WORD kDefaultCode = 0xFFFF;  // the default glyph's code and every component's
constexpr DWORD kLynxelFontDownloadCharacterBudget = 250;  // bytes reserved per TrueType character
constexpr DWORD kFontBudget = 650;
constexpr DWORD kTrueTypeHeaderReserve = 682;
constexpr DWORD kBitmapHeaderReserve = 658;
constexpr size_t kLargestPiece = 0xFFFF;
// A character's data size is a 16-bit value that includes the class
// header: larger outlines are not sent, larger bitmaps go in bands.
constexpr size_t kLargestCharacter = 0xFFFF;
constexpr size_t kBitmapCharacterHeader = 10;  // format, class, offsets, width and height
constexpr BYTE kTrueTypeScaling = 1;
constexpr BYTE kBitmapScaling = 254;
constexpr WORD kNoRotation = 0xFFDC;

// The fixed segments of TrueType headers: galley characters (GC) and
// vertical exclusions (VE), tag and size included.
constexpr BYTE kGC0[] = {0x47, 0x43, 0, 0, 0, 0x06, 0, 0, 0xFF, 0xFF, 0, 0};
constexpr BYTE kGC1[] = {0x47, 0x43, 0, 0, 0, 0x0C, 0, 0, 0xFF, 0xFF, 0, 0x01, 0, 0, 0, 0xFF, 0, 0xA5};
constexpr BYTE kGC2[] = {0x47, 0x43, 0,    0,    0,    0x18, 0,    0,    0xFF, 0xFF, 0,    0x03, 0,    0x20, 0, 0x7D,
                         0xFF, 0x65, 0x20, 0x3E, 0x20, 0x3E, 0xFF, 0x65, 0xFF, 0x61, 0xFF, 0x9F, 0xFF, 0x65};
constexpr BYTE kVE0[] = {0x56, 0x45, 0, 0, 0, 0x06, 0, 0x01, 0, 0, 0, 0x7F};
constexpr BYTE kVE1[] = {0x56, 0x45, 0, 0, 0, 0x06, 0, 0x01, 0, 0, 0, 0xFF};
constexpr BYTE kVE16[] = {0x56, 0x45, 0,    0,    0,    0x12, 0,    0x04, 0,    0,    0,    0xFF,
                          0x20, 0xA9, 0x20, 0xA9, 0xFF, 0x60, 0xFF, 0xDF, 0xFF, 0xE7, 0xFF, 0xFF};
constexpr BYTE kVE17U[] = {
    0x56, 0x45, 0,    0,    0,    0x5E, 0,    0x17, 0,    0,    0,    0xA6, 0,    0xA9, 0,    0xAF, 0,    0xB2,
    0,    0xB3, 0,    0xB5, 0,    0xB5, 0,    0xB7, 0,    0xF6, 0,    0xF8, 0,    0xFF, 0x20, 0xA9, 0x20, 0xA9,
    0x21, 0x95, 0x21, 0x95, 0x21, 0xB5, 0x21, 0xB5, 0x22, 0xA0, 0x22, 0xA0, 0x25, 0x50, 0x25, 0x51, 0x25, 0x54,
    0x25, 0x54, 0x25, 0x57, 0x25, 0x57, 0x25, 0x5A, 0x25, 0x5A, 0x25, 0x5D, 0x25, 0x5D, 0x25, 0x60, 0x25, 0x60,
    0x25, 0x63, 0x25, 0x63, 0x25, 0x66, 0x25, 0x66, 0x25, 0x69, 0x25, 0x69, 0x25, 0x6C, 0x25, 0x6C, 0x25, 0x91,
    0x25, 0x92, 0xFF, 0x60, 0xFF, 0xDF, 0xFF, 0xE7, 0xFF, 0xFF};
constexpr BYTE kVE18U[] = {0x56, 0x45, 0,    0,    0,    0x36, 0,    0x0D, 0,    0,    0,    0xA6, 0,    0xA9,
                           0,    0xAF, 0,    0xB2, 0,    0xDF, 0,    0xE2, 0,    0xE7, 0,    0xEB, 0,    0xEB,
                           0,    0xEE, 0,    0xF1, 0,    0xF4, 0,    0xF6, 0,    0xF8, 0,    0xF8, 0,    0xFB,
                           0,    0xFB, 0,    0xFD, 0,    0xFF, 0x20, 0xA9, 0x20, 0xA9, 0xFF, 0x60, 0xFF, 0xDF,
                           0xFF, 0xE7, 0xFF, 0xFF};
constexpr BYTE kVE23U[] = {0x56, 0x45, 0,    0,    0,    0x32, 0,    0x0C, 0,    0,    0,    0xA1, 0,    0xA4,
                           0,    0xA4, 0,    0xA6, 0,    0xA6, 0,    0xA9, 0,    0xAF, 0,    0xB2, 0,    0xB3,
                           0,    0xB6, 0,    0xB6, 0,    0xB9, 0,    0xD6, 0,    0xD8, 0,    0xF6, 0,    0xF8,
                           0,    0xFF, 0x20, 0xA9, 0x20, 0xA9, 0xFF, 0x60, 0xFF, 0xDF, 0xFF, 0xE7, 0xFF, 0xFF};
constexpr BYTE kNullSegment[] = {0xFF, 0xFF, 0, 0, 0, 0};
// Class 0, at the origin, one dot wide and high, and that dot blank.
constexpr BYTE kBlankCharacter[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};

/// The galley segment for a font of character set `charSet` addressed in
/// `codeType`; empty for none.
std::span<const BYTE> galleySegment(LONG charSet, LONG codeType) {
    if (charSet != kShiftJisCodes)
        return kGC0;
    if (codeType == kShiftJisCodes || codeType == kAllocatorCodes)
        return kGC1;
    if (codeType == kUnicodeCodes)
        return kGC2;
    return {};
}

/// The vertical-exclusion segment for a vertical font of character set `s`
/// printing text of code type `t`; empty for none.
std::span<const BYTE> verticalExclusion(LONG s, LONG t) {
    switch (s) {
    case kShiftJisCodes:
        return t == kShiftJisCodes ? std::span<const BYTE>(kVE1) : t == kUnicodeCodes ? kVE17U : std::span<const BYTE>();
    case kTraditionalChineseCodes:
        return t == s ? std::span<const BYTE>(kVE0) : t == kUnicodeCodes ? kVE23U : std::span<const BYTE>();
    case kSimplifiedChineseCodes:
    case kSimplifiedChineseCodesB:
        return t == kSimplifiedChineseCodes || t == kSimplifiedChineseCodesB ? std::span<const BYTE>(kVE0)
               : t == kUnicodeCodes                                         ? kVE18U
                                                                             : std::span<const BYTE>();
    case kKoreanCodes:
    case kKoreanCodesB:
    case kJohabCodes:
        return t >= kKoreanCodes && t <= kJohabCodes ? std::span<const BYTE>(kVE0)
               : t == kUnicodeCodes                  ? kVE16
                                                     : std::span<const BYTE>();
    case kUnicodeCodes:
        return kVE16;
    default:
        return kVE0;
    }
}

WORD capacityOf(WORD firstChar, WORD lastChar) {
    const LONG count = LONG{lastChar} - LONG{firstChar} + 1;
    return static_cast<WORD>(std::clamp<LONG>(count, 0, kMaxCapacity));
}

/// Glyph blocks of 256 characters and the flag for more than one.
DWORD blocksOf(WORD n) {
    return n > 255 ? (DWORD{n} + 255) / 256 : 1;
}
DWORD bigOf(WORD n) {
    return n > 255 ? 1 : 0;
}

std::vector<BYTE> lynxelFontDownloadReadTable(const GTTFont& font, DWORD index) {
    std::unique_ptr<GBuffer> buffer;
    const DWORD length = font.readTableAt(index, 1, buffer);
    if (!buffer || !buffer->data())
        return {};
    return std::vector<BYTE>(buffer->data(), buffer->data() + std::min(length, buffer->length()));
}

// A code the allocator had no code left for comes out as 0: it is skipped.
bool lynxelFontDownloadIsUnassigned(const GTextString& codes, WORD code, WORD own) {
    return code == 0 && own != 0 && codes.codeType() == kAllocatorCodes;
}

DWORD lynxelFontDownloadMissingCodes(const GLynxelDownloadedFont& record, const GTextString& own, const GTextString& codes) {
    DWORD missing = 0;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        if (!record.isCodeSent(code) && !lynxelFontDownloadIsUnassigned(codes, code, own.codeAt(i)))
            ++missing;
    }
    return missing;
}

constexpr int kWindowsLatinCodes = 4;

void appendUtf8(std::string& out, WORD value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | value >> 6));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | value >> 12));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

void lynxelFontDownloadPutWord(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}

}  // namespace

// ---- records and budget ----

// The family name is held in the Windows Latin code page; the printer gets
// it in UTF-8, so that a name outside ASCII reads the same on every printer.
RWCString GLynxel::takeDownloadName(const char* kind, const GFont& font) {
    char number[16];
    const int length = std::snprintf(number, sizeof number, "%ld", static_cast<long>(takeFontNameNumber()));
    std::string name(number, static_cast<size_t>(std::max(length, 0)));
    name += kind;
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    for (const char c : font.faceName().view()) {
        const auto byte = static_cast<BYTE>(c);
        WORD value = byte;
        if (byte >= 0x80 && converter) {
            if (const WORD converted = converter->toUnicode(byte, kWindowsLatinCodes))
                value = converted;
        }
        appendUtf8(name, value);
    }
    return RWCString(name);
}

void GLynxel::makeRoom(DWORD bytes) {
    while (budget().room() < bytes) {
        if (downloadedFontList()->evictLeastRecentlyUsed() == 0)
            return;
    }
}

// A TrueType font whose header cannot be sent (a table missing or
// unreadable) goes as a bitmap font: a font the printer never defined would
// make it refuse the text.
GLynxelDownloadedFontRef* GLynxel::createDownload(GFont& font, LONG codeType, LONG textCodeType) {
    auto* reference = new GLynxelDownloadedFontRef(this);
    GLynxelDownloadedFont& record = reference->lynxel();
    record.setCodeType(codeType);
    font.setDownloadedFont(reference);
    bool sent = false;
    if (const auto* trueType = dynamic_cast<const GTTFont*>(&font); trueType && (font.fontType() & 2)) {
        record.setKind(GDownloadedFont::kTrueTypeData);
        record.setName(takeDownloadName("TT", font));
        sent = downloadTrueTypeHeader(*trueType, record, textCodeType);
        if (sent)
            downloadDefaultGlyphs(*trueType, record);
    }
    if (!sent && (font.fontType() & 1)) {
        record.setKind(GDownloadedFont::kBitmapGlyphs);
        record.setName(takeDownloadName("BM", font));
        downloadBitmapHeader(bitmapView(font), record);
    } else if (!sent) {
        record.setCapacity(0);
        record.setStamp(takeFontStamp());
    }
    fontList().add(font.metrics(), font.renderingValues(), reference->clone());
    return reference;
}

// Pieces of a header go in ReadFontHeader blocks of at most 0xFFFF bytes.
void GLynxel::writeFontHeaderData(const BYTE* bytes, size_t count) {
    for (size_t at = 0; at < count;) {
        const size_t piece = std::min(count - at, kLargestPiece);
        xlReadFontHeader(fStream, static_cast<uint16_t>(piece));
        xlDataLength(fStream, piece);
        xlRawBytes(fStream, bytes + at, piece);
        at += piece;
    }
}

// ---- TrueType ----

bool GLynxel::downloadTrueTypeHeader(const GTTFont& font, GLynxelDownloadedFont& record, LONG textCodeType) {
    for (DWORD index : {kTableHead, kTableMaxp, kTableHhea, kTableHmtx}) {
        if (font.tableLengthAt(index) == 0)
            return false;
    }
    WORD glyphCount = 0;
    SHORT rotation = 0;
    if (!font.numGlyphs(glyphCount) || (font.isVertical() && !font.typoDescender(rotation)))
        return false;
    std::vector<truetype::GlobalTable> tables;
    for (DWORD index : {kTableCvt, kTableFpgm, kTableGdir, kTableHead, kTableMaxp, kTablePrep}) {
        if (index == kTableGdir) {
            tables.push_back({kTableTags[kTableGdir], {}});
            continue;
        }
        if (font.tableLengthAt(index) == 0)
            continue;
        std::vector<BYTE> data = lynxelFontDownloadReadTable(font, index);
        if (data.empty())
            return false;
        tables.push_back({kTableTags[index], std::move(data)});
    }
    const std::vector<BYTE> global = truetype::globalTrueTypeData(tables);
    const DWORD v = static_cast<DWORD>(global.size());
    record.setVerticalMetrics(font.isVertical() && font.tableLengthAt(kTableVhea) != 0 &&
                              font.tableLengthAt(kTableVmtx) != 0);
    const WORD n = capacityOf(font.firstChar(), font.lastChar());
    record.setCapacity(n);
    const DWORD g = ((budget().mode() + blocksOf(n) + bigOf(n)) * 256 + glyphCount) * 4;
    makeRoom(g + v + kTrueTypeHeaderReserve);

    const RWCString& name = record.name();
    xlBeginFontHeader(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length(), 0);
    std::vector<BYTE> piece = {0, 0};
    lynxelFontDownloadPutWord(piece, pclSymbolSet(record.codeType()));
    piece.push_back(kTrueTypeScaling);
    piece.push_back(0);
    lynxelFontDownloadPutWord(piece, n);
    writeFontHeaderData(piece.data(), piece.size());
    piece = {'G', 'T'};
    lynxelFontDownloadPutWord(piece, static_cast<WORD>(v >> 16));
    lynxelFontDownloadPutWord(piece, static_cast<WORD>(v));
    writeFontHeaderData(piece.data(), piece.size());
    // The offset table, the directory, then each padded table on its own.
    const size_t directoryEnd = 12 + 16 * tables.size();
    writeFontHeaderData(global.data(), 12);
    writeFontHeaderData(global.data() + 12, directoryEnd - 12);
    size_t at = directoryEnd;
    for (const truetype::GlobalTable& table : tables) {
        const size_t padded = (table.data.size() + 3) & ~size_t{3};
        if (padded != 0)
            writeFontHeaderData(global.data() + at, padded);
        at += padded;
    }
    DWORD charged = v + 14;
    const std::span<const BYTE> galley = galleySegment(font.charSet(), record.codeType());
    if (!galley.empty()) {
        writeFontHeaderData(galley.data(), galley.size());
        charged += static_cast<DWORD>(galley.size());
    }
    if (font.isVertical()) {
        const std::span<const BYTE> exclusion = verticalExclusion(font.charSet(), textCodeType);
        if (!exclusion.empty()) {
            writeFontHeaderData(exclusion.data(), exclusion.size());
            charged += static_cast<DWORD>(exclusion.size());
        }
        if (static_cast<WORD>(rotation) != kNoRotation) {
            piece = {'V', 'R', 0, 0, 0, 4, 0, 0};
            lynxelFontDownloadPutWord(piece, static_cast<WORD>(rotation));
            writeFontHeaderData(piece.data(), piece.size());
            charged += static_cast<DWORD>(piece.size());
        }
    }
    writeFontHeaderData(kNullSegment, sizeof kNullSegment);
    xlEndFontHeader(fStream);
    record.addBytes(charged);
    record.addBytes(g + kFontBudget);
    return true;
}

void GLynxel::downloadDefaultGlyphs(const GTTFont& font, GLynxelDownloadedFont& record) {
    const RWCString& name = record.name();
    xlBeginChar(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length());
    record.markCodeSent(kDefaultCode);
    DWORD total = downloadGlyph(font, record, 0, kDefaultCode);
    if (font.charSet() == kShiftJisCodes) {
        const bool unicode = record.codeType() == kUnicodeCodes;
        const WORD code = unicode ? 0xFF65 : 165;
        const WORD glyph = font.charToGlyph(code, static_cast<DWORD>(unicode ? kUnicodeCodes : kShiftJisCodes));
        if (glyph != 0) {
            record.markCodeSent(code);
            total += downloadGlyph(font, record, glyph, code);
        }
    }
    xlEndChar(fStream);
    record.addBytes(total);
}

void GLynxel::downloadTrueTypeGlyphs(const GTTFont& font, GLynxelDownloadedFont& record, const GTextString& own,
                                     const GTextString& codes) {
    DWORD missing = lynxelFontDownloadMissingCodes(record, own, codes);
    if (missing == 0 || record.capacity() == 0)
        return;
    if (record.capacity() < missing + record.glyphCount()) {
        record.release();
        missing = codes.length();
    }
    makeRoom(kLynxelFontDownloadCharacterBudget * missing);
    if (record.bytes() == 0) {
        if (!downloadTrueTypeHeader(font, record, own.codeType()))
            return;
        downloadDefaultGlyphs(font, record);
    }
    DWORD total = 0;
    bool begun = false;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        const WORD ownCode = own.codeAt(i);
        if (record.isCodeSent(code) || lynxelFontDownloadIsUnassigned(codes, code, ownCode))
            continue;
        record.markCodeSent(code);
        record.addGlyphCount(1);
        const WORD glyph = font.charToGlyph(ownCode, static_cast<DWORD>(own.codeType()));
        if (glyph == 0)
            continue;  // the printer falls back to the default glyph
        if (!begun) {
            const RWCString& name = record.name();
            xlBeginChar(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length());
            begun = true;
        }
        total += downloadGlyph(font, record, glyph, code);
    }
    if (begun)
        xlEndChar(fStream);
    record.addBytes(total);
}

// Class 1 characters carry the horizontal metrics, class 2 the vertical
// ones too: a composite goes without the flag that would let a component
// lend it that component's metrics, so that every reading places it by its
// own. Components not yet sent follow as the default code, which the
// printer finds them by through the outline's glyph indices.
DWORD GLynxel::downloadGlyph(const GTTFont& font, GLynxelDownloadedFont& record, WORD glyph, WORD code) {
    DWORD total = 0;
    std::unique_ptr<GBuffer> data;
    const bool vertical = font.isVertical() && record.verticalMetrics();
    const size_t header = vertical ? 12 : 10;
    const auto sendOne = [&](WORD g, int depth) -> std::span<const BYTE> {
        record.markGlyphSent(g);
        const DWORD length = font.readGlyph(1, g, data);
        std::span<const BYTE> outline;
        if (data && data->data())
            outline = std::span<const BYTE>(data->data(), std::min(length, data->length()));
        if (outline.size() > kLargestCharacter - header)
            return {};
        WORD advance = 0;
        SHORT bearing = 0;
        font.horizontalMetrics(g, advance, bearing);
        fFontBytes.clear();
        fFontBytes.push_back(1);
        fFontBytes.push_back(vertical ? 2 : 1);
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(outline.size() + header - 2));
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(bearing));
        lynxelFontDownloadPutWord(fFontBytes, advance);
        if (vertical) {
            WORD verticalAdvance = 0;
            SHORT top = 0;
            font.verticalMetrics(g, verticalAdvance, top);
            lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(top));
        }
        lynxelFontDownloadPutWord(fFontBytes, g);
        fFontBytes.insert(fFontBytes.end(), outline.begin(), outline.end());
        truetype::clearComponentMetrics(std::span<BYTE>(fFontBytes).subspan(header));
        const size_t size = fFontBytes.size();
        xlReadChar(fStream, depth == 0 ? code : kDefaultCode, static_cast<uint32_t>(size));
        xlDataLength(fStream, size);
        xlRawBytes(fStream, fFontBytes.data(), size);
        total += static_cast<DWORD>(size);
        return outline;
    };
    truetype::sendWithComponents(glyph, [&](WORD g) { return !record.isGlyphSent(g); }, sendOne);
    return total;
}

// ---- bitmaps ----

void GLynxel::downloadBitmapHeader(const GScaledFont& font, GLynxelDownloadedFont& record) {
    const WORD n = capacityOf(font.firstChar(), font.lastChar());
    record.setCapacity(n);
    const DWORD g = (budget().mode() + blocksOf(n) + bigOf(n)) * 1024;
    makeRoom(g + kBitmapHeaderReserve);
    const RWCString& name = record.name();
    xlBeginFontHeader(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length(), 0);
    std::vector<BYTE> piece = {0, 0};
    lynxelFontDownloadPutWord(piece, pclSymbolSet(record.codeType()));
    piece.push_back(kBitmapScaling);
    piece.push_back(0);
    lynxelFontDownloadPutWord(piece, n);
    writeFontHeaderData(piece.data(), piece.size());
    piece = {'B', 'R', 0, 0, 0, 4};
    lynxelFontDownloadPutWord(piece, static_cast<WORD>(fXResolution));
    lynxelFontDownloadPutWord(piece, static_cast<WORD>(fYResolution));
    writeFontHeaderData(piece.data(), piece.size());
    writeFontHeaderData(kNullSegment, sizeof kNullSegment);
    xlEndFontHeader(fStream);
    record.addBytes(24);
    record.addBytes(g + kFontBudget);
    record.setStamp(takeFontStamp());
    // A blank default character, which characters without a bitmap (a
    // space, a code the font lacks) fall back to, as a TrueType font's
    // default glyph serves its missing characters.
    xlBeginChar(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length());
    xlReadChar(fStream, kDefaultCode, sizeof kBlankCharacter);
    xlDataLength(fStream, sizeof kBlankCharacter);
    xlRawBytes(fStream, kBlankCharacter, sizeof kBlankCharacter);
    xlEndChar(fStream);
    record.markCodeSent(kDefaultCode);
    record.addBytes(sizeof kBlankCharacter);
}

// Glyph bitmaps arrive with rows padded to 32 bits; the printer takes rows
// of whole bytes as wide as the ink, so the rows are cut to the rightmost
// column that holds a dot.
struct GLynxel::GlyphRows {
    const BYTE* pixels = nullptr;  // borrowed from the font's bitmap
    size_t stride = 0;             // bytes a row in `pixels`
    size_t rows = 0;
    size_t width = 0;  // dots; 0 for a glyph without a dot
    SHORT left = 0;
    SHORT top = 0;

    size_t rowBytes() const { return (width + 7) / 8; }

    static GlyphRows of(const GBuffer& bitmap, DWORD length, const GGlyphBitmapMetrics& metrics) {
        GlyphRows glyph;
        glyph.pixels = bitmap.data();
        glyph.stride = static_cast<size_t>(metrics.rowWidth) / 8;
        glyph.rows = std::min<size_t>(static_cast<size_t>(metrics.rows),
                                      std::min<DWORD>(length, bitmap.length()) / std::max<size_t>(glyph.stride, 1));
        glyph.left = metrics.xOrigin;
        glyph.top = metrics.yOrigin;
        for (size_t row = 0; row < glyph.rows; ++row) {
            for (size_t column = glyph.stride; column > 0 && column * 8 > glyph.width; --column) {
                const BYTE dots = glyph.pixels[row * glyph.stride + column - 1];
                if (dots != 0) {
                    glyph.width = std::max(glyph.width, column * 8 - static_cast<size_t>(std::countr_zero(dots)));
                    break;
                }
            }
        }
        return glyph;
    }
};

bool GLynxel::downloadBitmapGlyphs(const GScaledFont& font, GLynxelDownloadedFont& record, const GTextString& own,
                                   const GTextString& codes) {
    DWORD missing = lynxelFontDownloadMissingCodes(record, own, codes);
    if (missing == 0 || record.capacity() == 0)
        return true;
    if (record.capacity() < missing + record.glyphCount()) {
        record.release();
        missing = codes.length();
    }
    const DWORD h = static_cast<DWORD>(std::max<SHORT>(font.height(), 0));
    makeRoom(h * (h / 8) * missing);
    if (record.bytes() == 0)
        downloadBitmapHeader(font, record);
    DWORD total = 0;
    bool begun = false;
    bool whole = true;
    std::unique_ptr<GBuffer> bitmap;
    for (WORD i = 0; i < codes.length() && whole; ++i) {
        const WORD code = codes.codeAt(i);
        const WORD ownCode = own.codeAt(i);
        if (record.isCodeSent(code) || lynxelFontDownloadIsUnassigned(codes, code, ownCode))
            continue;
        record.markCodeSent(code);
        record.addGlyphCount(1);
        GGlyphBitmapMetrics metrics;
        const DWORD length = font.glyphBitmap(ownCode, 0, metrics, bitmap);
        if (!bitmap || !bitmap->data() || length == 0 || metrics.rowWidth <= 0 || metrics.rows <= 0)
            continue;
        const GlyphRows glyph = GlyphRows::of(*bitmap, length, metrics);
        if (glyph.width == 0)
            continue;
        if (!begun) {
            const RWCString& name = record.name();
            xlBeginChar(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length());
            begun = true;
        }
        whole = sendBitmapBands(record, code, glyph, total);
    }
    if (begun)
        xlEndChar(fStream);
    record.addBytes(total);
    return whole;
}

// A character's data size is a 16-bit value, and a later ReadChar of the
// same code replaces the character rather than adding to it: a bitmap too
// large for one ReadChar goes as bands of rows, the top one under the
// character's own code and each further one as a character of its own
// under a code of the writer's sequence that no text carries, its top
// offset moved down by the rows above it. The text names the further
// bands after the character, so that all are drawn from one origin.
bool GLynxel::sendBitmapBands(GLynxelDownloadedFont& record, WORD code, const GlyphRows& glyph, DWORD& total) {
    const size_t bandRows = (kLargestCharacter - kBitmapCharacterHeader) / glyph.rowBytes();
    std::vector<WORD> further;
    for (size_t first = bandRows; first < glyph.rows; first += bandRows) {
        const WORD next = codeAllocator() ? codeAllocator()->takeCode() : 0;
        if (next == 0 || LONG{glyph.top} - static_cast<LONG>(first) < SHRT_MIN)
            return false;
        further.push_back(next);
    }
    for (size_t band = 0; band <= further.size(); ++band) {
        const size_t first = band * bandRows;
        const size_t rows = std::min(bandRows, glyph.rows - first);
        const size_t size = kBitmapCharacterHeader + rows * glyph.rowBytes();
        fFontBytes.clear();
        fFontBytes.push_back(0);
        fFontBytes.push_back(0);
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(glyph.left));
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(glyph.top - static_cast<LONG>(first)));
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(glyph.width));
        lynxelFontDownloadPutWord(fFontBytes, static_cast<WORD>(rows));
        for (size_t row = first; row < first + rows; ++row) {
            const BYTE* pixels = glyph.pixels + row * glyph.stride;
            fFontBytes.insert(fFontBytes.end(), pixels, pixels + glyph.rowBytes());
        }
        xlReadChar(fStream, band == 0 ? code : further[band - 1], static_cast<uint32_t>(size));
        xlDataLength(fStream, size);
        xlRawBytes(fStream, fFontBytes.data(), fFontBytes.size());
        total += static_cast<DWORD>(size);
    }
    if (!further.empty()) {
        record.addGlyphCount(static_cast<WORD>(further.size()));
        record.setFurtherBands(code, std::move(further));
    }
    return true;
}
