// Character codes of every code type to glyphs: the `cmap` subtable for the
// code type, the code brought into that subtable's encoding, its lookup,
// and the vertical form for vertical fonts.
#include "fonts/tt_font_file_reader.h"

#include "fonts/code_types.h"
#include "fonts/unicode_converter.h"
#include "framework/services/byte_cursor.h"
#include "framework/services/os_factory.h"

#include <array>

namespace {

constexpr WORD kWindowsPlatform = 3;
constexpr WORD kSymbolEncoding = 0;
constexpr WORD kUnicodeEncoding = 1;
// usFirstCharIndex and usLastCharIndex of `OS/2`.
constexpr size_t kOS2FirstChar = 64;
constexpr size_t kOS2CharRangeEnd = 68;
constexpr WORD kSymbolPage = 0xF000;

constexpr std::array<WORD, 1> kSymbolRow = {0};
constexpr std::array<WORD, 2> kShiftJisRow = {2, 1};
constexpr std::array<WORD, 2> kPrcRow = {3, 1};
constexpr std::array<WORD, 2> kWansungRow = {5, 1};
constexpr std::array<WORD, 2> kJohabRow = {6, 1};
constexpr std::array<WORD, 2> kBig5Row = {4, 1};
constexpr std::array<WORD, 1> kUnicodeRow = {1};

/// The code type whose code set a `cmap` encoding uses, 0 for none.
int codeTypeOfEncoding(WORD encoding) {
    switch (encoding) {
    case 2: return kShiftJisCodes;
    case 3: return kSimplifiedChineseCodes;
    case 4: return kTraditionalChineseCodes;
    case 5: return kKoreanCodesB;
    case 6: return kJohabCodes;
    default: return 0;
    }
}

/// The position of `encoding` in `row`, or the row's size when absent.
size_t rank(std::span<const WORD> row, WORD encoding) {
    size_t i = 0;
    while (i < row.size() && row[i] != encoding)
        ++i;
    return i;
}

/// The system's major version: 4 for NT 4.0, 5 for Windows 2000.
DWORD majorVersion() {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->osVersion().version >> 16 : 0;
}

/// Holds a table read through `readTableAt` and frees it on leaving.
struct Table {
    std::unique_ptr<GBuffer> buffer;
    DWORD length = 0;
    std::span<const BYTE> bytes() const {
        return buffer && length ? std::span<const BYTE>(buffer->data(), length) : std::span<const BYTE>();
    }
};

}  // namespace

std::span<const WORD> GTTFontFileReader::cmapPreference(DWORD codeType) {
    switch (codeType) {
    case kSymbolCodes: return kSymbolRow;
    case kShiftJisCodes: return kShiftJisRow;
    case kSimplifiedChineseCodes:
    case kSimplifiedChineseCodesB: return kPrcRow;
    case kKoreanCodes:
    case kKoreanCodesB: return kWansungRow;
    case kJohabCodes: return kJohabRow;
    case kTraditionalChineseCodes: return kBig5Row;
    default: return kUnicodeRow;
    }
}

// Records that do not fit the table, or whose subtable's format does not,
// are passed over: nothing is read outside `cmap`.
void GTTFontFileReader::findCmapEntry(std::span<const BYTE> cmap, DWORD codeType, GCmapEntry& entry) {
    entry = GCmapEntry{};
    const std::span<const WORD> row = cmapPreference(codeType);
    GByteCursor table(cmap);
    table.skip(2);
    const WORD numTables = table.be16();
    GByteCursor records = table.slice(4, size_t{numTables} * 8);
    if (!records.ok())
        return;
    for (WORD i = 0; i < numTables; ++i) {
        const WORD platform = records.be16();
        const WORD encoding = records.be16();
        const DWORD offset = records.be32();
        if (platform != kWindowsPlatform)
            continue;
        if (entry.found && rank(row, encoding) >= rank(row, entry.encoding))
            continue;
        GByteCursor format = table.slice(offset, 2);
        if (!format.ok())
            continue;
        entry = GCmapEntry{true, format.be16(), offset, platform, encoding};
        if (!row.empty() && encoding == row.front())
            return;
    }
}

WORD GTTFontFileReader::charToGlyph(void* font, int vertical, WORD code, DWORD codeType) {
    if (codeType == kGlyphIndexCodes) {
        Table maxp;
        maxp.length = readTableAt(font, kTableMaxp, 1, maxp.buffer);
        GByteCursor numGlyphs = GByteCursor(maxp.bytes()).slice(4, 2);
        if (!numGlyphs.ok())
            return code;
        if (code < numGlyphs.be16())
            return code;
    }
    const WORD glyph = mapThroughCmap(font, code, codeType);
    return vertical ? verticalForm(font, glyph) : glyph;
}

// The glyph, or 0 when the code has none. `OS/2` must reach past its
// character range (68 bytes) before its first and last characters are read.
WORD GTTFontFileReader::mapThroughCmap(void* font, WORD code, DWORD codeType) {
    Table os2;
    Table cmap;
    os2.length = readTableAt(font, kTableOS2, 1, os2.buffer);
    cmap.length = readTableAt(font, kTableCmap, 1, cmap.buffer);
    if (os2.length < kOS2CharRangeEnd || cmap.length == 0)
        return 0;
    GCmapEntry entry;
    findCmapEntry(cmap.bytes(), codeType, entry);
    if (!entry.found)
        return 0;
    GByteCursor range = GByteCursor(os2.bytes()).slice(kOS2FirstChar, 4);
    const WORD page = range.be16() & 0xF000;
    const WORD lastChar = range.be16();
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    bool unconverted = false;
    auto toUnicode = [&](WORD value) {
        unconverted = !converter;
        return converter ? converter->toUnicode(value, int(codeType)) : WORD{0};
    };
    WORD mapped = code;
    if (entry.encoding == kSymbolEncoding) {
        if (page != 0) {
            if (code < 0x100)
                mapped = code | page;
        } else if (lastChar >= 0x100 && codeType != kUnicodeCodes &&
                   !(codeType == kSymbolCodes && majorVersion() <= 4)) {
            mapped = toUnicode(code);
        }
    } else if (entry.encoding == kUnicodeEncoding) {
        if (codeType != kUnicodeCodes && codeType != kSymbolCodes) {
            if (page == kSymbolPage)
                mapped = code < 0x100 ? (code | kSymbolPage) : code;
            else
                mapped = toUnicode(code);
        }
    } else if (codeType == kUnicodeCodes) {
        const int target = codeTypeOfEncoding(entry.encoding);
        if (target == 0 || !converter)
            return 0;
        mapped = converter->fromUnicode(code, target);
    }
    if (unconverted)
        return 0;
    GByteCursor subtable = GByteCursor(cmap.bytes()).sliceFrom(entry.offset);
    switch (entry.format) {
    case 4: return lookupFormat4(subtable, mapped);
    case 2: return lookupFormat2(subtable, mapped);
    default: return 0;
    }
}

WORD GTTFontFileReader::verticalForm(void* font, WORD glyph) {
    Table mort;
    mort.length = readTableAt(font, kTableMort, 1, mort.buffer);
    if (mort.length != 0)
        return verticalFormFromMort(mort.bytes(), glyph);
    Table gsub;
    gsub.length = readTableAt(font, kTableGsub, 1, gsub.buffer);
    if (gsub.length != 0)
        return verticalFormFromGsub(gsub.bytes(), glyph);
    return glyph;
}
