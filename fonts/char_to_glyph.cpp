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

/// The tables that map a code type's codes; `complete` when each table
/// the mapping needs was read, so that its answers may be kept.
struct CmapTables {
    Table maxp;
    Table os2;
    Table cmap;
    Table mort;
    Table gsub;
    GCmapEntry entry;
    WORD page = 0;
    WORD lastChar = 0;
    bool complete = false;
};

// `OS/2` must reach past its character range (68 bytes) before its first
// and last characters are read.
CmapTables readCmapTables(GTTFontFileReader& reader, void* font, int vertical, DWORD codeType) {
    CmapTables tables;
    if (codeType == kGlyphIndexCodes)
        tables.maxp.length = reader.readTableAt(font, kTableMaxp, 1, tables.maxp.buffer);
    tables.os2.length = reader.readTableAt(font, kTableOS2, 1, tables.os2.buffer);
    tables.cmap.length = reader.readTableAt(font, kTableCmap, 1, tables.cmap.buffer);
    if (vertical) {
        tables.mort.length = reader.readTableAt(font, kTableMort, 1, tables.mort.buffer);
        if (tables.mort.length == 0)
            tables.gsub.length = reader.readTableAt(font, kTableGsub, 1, tables.gsub.buffer);
    }
    const bool mapped = tables.os2.length >= kOS2CharRangeEnd && tables.cmap.length != 0;
    tables.complete = mapped && (codeType != kGlyphIndexCodes || tables.maxp.length != 0);
    if (!mapped)
        return tables;
    reader.findCmapEntry(tables.cmap.bytes(), codeType, tables.entry);
    GByteCursor range = GByteCursor(tables.os2.bytes()).slice(kOS2FirstChar, 4);
    tables.page = range.be16() & 0xF000;
    tables.lastChar = range.be16();
    return tables;
}

/// The code in the encoding of the chosen subtable; false when it has no
/// form there.
bool codeInEncoding(const CmapTables& tables, WORD code, DWORD codeType, WORD& mapped) {
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    const auto toUnicode = [&](WORD value) {
        mapped = converter ? converter->toUnicode(value, int(codeType)) : WORD{0};
        return converter != nullptr;
    };
    mapped = code;
    const WORD encoding = tables.entry.encoding;
    if (encoding == kSymbolEncoding) {
        if (tables.page != 0)
            mapped = code < 0x100 ? code | tables.page : code;
        else if (tables.lastChar >= 0x100 && codeType != kUnicodeCodes &&
                 !(codeType == kSymbolCodes && majorVersion() <= 4))
            return toUnicode(code);
        return true;
    }
    if (encoding == kUnicodeEncoding) {
        if (codeType == kUnicodeCodes || codeType == kSymbolCodes)
            return true;
        if (tables.page != kSymbolPage)
            return toUnicode(code);
        mapped = code < 0x100 ? (code | kSymbolPage) : code;
        return true;
    }
    if (codeType != kUnicodeCodes)
        return true;
    const int target = codeTypeOfEncoding(encoding);
    if (target == 0 || !converter)
        return false;
    mapped = converter->fromUnicode(code, target);
    return true;
}

/// The glyph of the code through the chosen subtable, or 0.
WORD glyphThroughCmap(const CmapTables& tables, WORD code, DWORD codeType) {
    WORD mapped = 0;
    if (!tables.entry.found || !codeInEncoding(tables, code, codeType, mapped))
        return 0;
    GByteCursor subtable = GByteCursor(tables.cmap.bytes()).sliceFrom(tables.entry.offset);
    switch (tables.entry.format) {
    case 4: return GTTFontFileReader::lookupFormat4(subtable, mapped);
    case 2: return GTTFontFileReader::lookupFormat2(subtable, mapped);
    default: return 0;
    }
}

WORD verticalFormOf(const CmapTables& tables, WORD glyph) {
    if (tables.mort.length != 0)
        return GTTFontFileReader::verticalFormFromMort(tables.mort.bytes(), glyph);
    if (tables.gsub.length != 0)
        return GTTFontFileReader::verticalFormFromGsub(tables.gsub.bytes(), glyph);
    return glyph;
}

WORD glyphFrom(const CmapTables& tables, int vertical, WORD code, DWORD codeType) {
    if (codeType == kGlyphIndexCodes) {
        GByteCursor numGlyphs = GByteCursor(tables.maxp.bytes()).slice(4, 2);
        if (!numGlyphs.ok())
            return code;
        if (code < numGlyphs.be16())
            return code;
    }
    const WORD glyph = glyphThroughCmap(tables, code, codeType);
    return vertical ? verticalFormOf(tables, glyph) : glyph;
}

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

// A glyph is kept only when every table the mapping reads was read, as a
// platform font may be missing for a while.
WORD GTTFontFileReader::charToGlyph(void* font, int vertical, WORD code, DWORD codeType) {
    GCharacterMap* map = keptMap(codeType, vertical);
    WORD glyph = 0;
    if (map && map->find(code, glyph))
        return glyph;
    const CmapTables tables = readCmapTables(*this, font, vertical, codeType);
    glyph = glyphFrom(tables, vertical, code, codeType);
    if (map && tables.complete)
        map->put(code, glyph);
    return glyph;
}

const GCharacterMap* GTTFontFileReader::characterMap(DWORD codeType, int vertical) const {
    return codeType < kKeptCodeTypes ? fCharacterMaps[2 * codeType + (vertical ? 1 : 0)].load(std::memory_order_acquire)
                                     : nullptr;
}

GCharacterMap* GTTFontFileReader::keptMap(DWORD codeType, int vertical) {
    if (codeType >= kKeptCodeTypes)
        return nullptr;
    std::atomic<GCharacterMap*>& slot = fCharacterMaps[2 * codeType + (vertical ? 1 : 0)];
    GCharacterMap* map = slot.load(std::memory_order_relaxed);
    if (!map) {
        map = new GCharacterMap;
        slot.store(map, std::memory_order_release);
    }
    return map;
}
