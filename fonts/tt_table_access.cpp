// Tables whole and in part, through the table cache, and the metric values
// the writers download with.
#include "fonts/tt_font_file_reader.h"

#include "framework/services/byte_cursor.h"

#include <array>
#include <cstring>
#include <new>

namespace {

constexpr std::array<DWORD, 10> kRequiredTables = {kTableCmap, kTableGlyf, kTableHead, kTableHhea, kTableHmtx,
                                                   kTableLoca, kTableMaxp, kTableName, kTablePost, kTableOS2};

// Of the required tables, `glyf`, `loca` and `post` are not listed. Preparing glyph 0 during the
// preload goes through `loca`, and through `glyf` when that glyph has data.
constexpr std::array<DWORD, 14> kPreloadedTables = {kTableCmap, kTableMaxp, kTableMort, kTableName,
                                                    kTableOS2,  kTableCvt,  kTableHead, kTableFpgm,
                                                    kTableHhea, kTableHmtx, kTableVhea, kTableVmtx,
                                                    kTableGsub, kTablePrep};

// Byte offsets of the values the reader takes from the fixed tables.
constexpr DWORD kMaxpNumGlyphs = 4;
constexpr DWORD kOS2TypoDescender = 70;
constexpr DWORD kMetricCountAt = 34;  // numberOfHMetrics, numOfLongVerMetrics
constexpr DWORD kHeadBoundingBox = 36;

// Cached under a table's index, an empty buffer records that the font lacks the table, so later
// calls can answer 0 without asking the font again.
std::unique_ptr<GBuffer> emptyOwnedBuffer() {
    return std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(nullptr, 0, true));
}

std::unique_ptr<GBuffer> ttTableAccessCopyOf(const GBuffer& buffer) {
    if (buffer.length() == 0)
        return emptyOwnedBuffer();
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[buffer.length()]);
    if (!bytes)
        return nullptr;
    std::memcpy(bytes.get(), buffer.data(), buffer.length());
    return std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(bytes.release(), buffer.length(), true));
}

// The high byte comes first: 0x01, 0x2C gives 300.
WORD be16(const BYTE* bytes) {
    return static_cast<WORD>(bytes[0] << 8 | bytes[1]);
}

}  // namespace

int GTTFontFileReader::hasRequiredTables(void* font) {
    for (DWORD index : kRequiredTables)
        if (tableLength(font, kTableTags[index]) == 0)
            return 0;
    return 1;
}

DWORD GTTFontFileReader::tableLengthAt(void* font, DWORD index) {
    if (index >= kKnownTableCount)
        return 0;
    // The index is checked first because it also subscripts `kTableTags`. A table recorded as
    // absent is in the cache with length 0, which is then the answer.
    if (tableCache() && tableCache()->has(index))
        return tableCache()->length(index);
    return tableLength(font, kTableTags[index]);
}

DWORD GTTFontFileReader::readTablePartAt(void* font, DWORD index, DWORD offset, int mayCache, BYTE* destination,
                                         DWORD length) {
    if (index >= kKnownTableCount)
        return 0;
    // A request for 0 bytes would equal a cache answer of 0 even with nothing cached, hence the
    // second test.
    if (copyCachedTablePart(index, offset, destination, length) == length && length > 0)
        return length;
    const DWORD tag = kTableTags[index];
    // With caching allowed, a request for a few bytes loads the whole table, so that later
    // requests are served from memory. Tables of `kMaxCachedTable` bytes or more fall through to
    // the partial read at the end.
    if (mayCache && mayCacheTables()) {
        const DWORD tableSize = tableLength(font, tag);
        if (tableSize == 0) {
            cacheTable(index, emptyOwnedBuffer());
            return 0;
        }
        // Has to come before the copy below, which does not check its range. In a table of 54
        // bytes, 8 bytes at 36 fit and 8 bytes at 50 do not.
        if (!GByteCursor::fits(offset, length, tableSize))
            return 0;
        if (tableSize < kMaxCachedTable) {
            std::unique_ptr<GBuffer> table;
            if (readTable(font, tag, table, tableSize) != tableSize || !table || table->length() != tableSize)
                return 0;
            std::memcpy(destination, table->data() + offset, length);
            cacheTable(index, std::move(table));
            return length;
        }
    }
    return readTablePart(font, tag, offset, destination, length);
}

DWORD GTTFontFileReader::readTableAt(void* font, DWORD index, int mayCache, std::unique_ptr<GBuffer>& out) {
    out.reset();
    if (index >= kKnownTableCount)
        return 0;
    if (tableCache() && tableCache()->has(index)) {
        if (tableCache()->length(index) == 0)
            return 0;
        return cachedTable(index, out);
    }
    const DWORD tag = kTableTags[index];
    const bool caching = mayCache && mayCacheTables();
    const DWORD tableSize = tableLength(font, tag);
    if (tableSize == 0) {
        if (caching) {
            out = emptyOwnedBuffer();
            cacheTable(index, emptyOwnedBuffer());
        }
        return 0;
    }
    // A short read counts as a failure, and `out` is dropped so that the caller never sees part of
    // a table.
    if (readTable(font, tag, out, tableSize) != tableSize || !out || out->length() != tableSize) {
        out.reset();
        return 0;
    }
    // The caller owns `out`, so the cache gets its own copy. A table that is too large to cache is
    // still handed out.
    if (caching && tableSize < kMaxCachedTable)
        cacheTable(index, ttTableAccessCopyOf(*out));
    return tableSize;
}

// Tables that cannot be read are passed over and the flag is set all the same. While it is set, a
// further call does nothing, even for another `charSet`.
int GTTFontFileReader::preloadTables(void* font, DWORD charSet) {
    if (fTablesPreloaded)
        return 1;
    for (DWORD index : kPreloadedTables) {
        if (tableCache() && tableCache()->has(index))
            continue;
        const DWORD tableSize = tableLength(font, kTableTags[index]);
        if (tableSize == 0) {
            cacheTable(index, emptyOwnedBuffer());
            continue;
        }
        std::unique_ptr<GBuffer> table;
        if (readTable(font, kTableTags[index], table, tableSize) == tableSize && table &&
            table->length() == tableSize)
            cacheTable(index, ttTableAccessCopyOf(*table));
    }
    // With a `codeType` of 0 the work ends once the data of the glyph and its components is
    // cached; no outline record is made.
    prepareGlyph(font, 0, 0, 0, 0, nullptr, 0);
    if (charSet == 17)
        prepareGlyph(font, charToGlyph(font, 0, 0xA5, 17), 165, 0, 0, nullptr, 0);
    fTablesPreloaded = 1;
    return 1;
}

template <class T>
int GTTFontFileReader::cachedValue(void* font, Cached<T>& cache, DWORD index, DWORD offset, T& value) {
    // The flag is set only after a successful read, so a failed one is tried again next time. The
    // cast to T decides the sign: 0xFF38 is 65336 as a WORD and -200 as a SHORT.
    if (!cache.flag) {
        BYTE bytes[2] = {};
        if (readTablePartAt(font, index, offset, 0, bytes, 2) != 2)
            return 0;
        cache.value = static_cast<T>(be16(bytes));
        cache.flag = 1;
        // A newly learned value changes what the reader holds, and the pool compares generations
        // to choose between a restored reader and an existing one.
        bumpGeneration();
    }
    value = cache.value;
    return 1;
}

int GTTFontFileReader::numGlyphs(void* font, WORD& count) {
    return cachedValue(font, fScalars.glyphCount, kTableMaxp, kMaxpNumGlyphs, count);
}

int GTTFontFileReader::typoDescender(void* font, SHORT& descender) {
    return cachedValue(font, fScalars.typoDescender, kTableOS2, kOS2TypoDescender, descender);
}

DWORD GTTFontFileReader::headBoundingBox(void* font, SHORT box[4]) {
    BYTE bytes[8] = {};
    // All four values are read in one piece, so `box` is either filled completely or left
    // untouched.
    if (readTablePartAt(font, kTableHead, kHeadBoundingBox, 1, bytes, 8) != 8)
        return 0;
    for (int i = 0; i < 4; ++i)
        box[i] = static_cast<SHORT>(be16(bytes + 2 * i));
    return 8;
}

int GTTFontFileReader::horizontalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing) {
    return metrics(font, glyph, fScalars.hMetricCount, kTableHhea, kTableHmtx, advance, sideBearing);
}

int GTTFontFileReader::verticalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing) {
    return metrics(font, glyph, fScalars.vMetricCount, kTableVhea, kTableVmtx, advance, sideBearing);
}

// Glyphs past the long metrics share the last advance and have their side
// bearings in the trailing array. A font with no long metrics at all has no
// advance to share: it answers 0 rather than reading before the table.
int GTTFontFileReader::metrics(void* font, DWORD glyph, Cached<WORD>& count, DWORD headerIndex,
                               DWORD metricsIndex, WORD& advance, SHORT& sideBearing) {
    WORD longMetrics = 0;
    if (!cachedValue(font, count, headerIndex, kMetricCountAt, longMetrics) || longMetrics == 0 || glyph > 0xFFFF)
        return 0;
    const bool isLong = glyph < longMetrics;
    // A long metric is four bytes, advance then side bearing; the trailing bearings take two each.
    // With 3 long metrics, glyph 1 has its advance at 4 and its bearing at 6. Glyph 5 shares the
    // advance at 8 and has its bearing at 2 * (3 + 5) = 16, the third entry of the array that
    // starts at 12.
    const DWORD advanceAt = 4 * (isLong ? glyph : longMetrics - 1u);
    const DWORD bearingAt = isLong ? 4 * glyph + 2 : 2 * (longMetrics + glyph);
    BYTE advanceBytes[2] = {};
    BYTE bearingBytes[2] = {};
    // The first read may bring the whole table into the cache, from which the second is then
    // served. Both must succeed before either output is written.
    if (readTablePartAt(font, metricsIndex, advanceAt, 1, advanceBytes, 2) != 2 ||
        readTablePartAt(font, metricsIndex, bearingAt, 0, bearingBytes, 2) != 2)
        return 0;
    advance = be16(advanceBytes);
    sideBearing = static_cast<SHORT>(be16(bearingBytes));
    return 1;
}
