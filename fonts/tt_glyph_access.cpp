// Glyphs through `loca` and `glyf`, and their preparation with every
// component into the glyph cache.
#include "fonts/tt_font_file_reader.h"

#include "framework/services/byte_cursor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kHeadIndexToLocFormat = 50;
constexpr BYTE kLongOffsets = 1;
// Component records start after the glyph header.
constexpr size_t kComponentsAt = 10;

enum : WORD {
    kArgsAreWords = 0x0001,
    kHaveScale = 0x0008,
    kMoreComponents = 0x0020,
    kHaveXYScale = 0x0040,
    kHaveTwoByTwo = 0x0080,
};

// Size of the scale values that follow a component's arguments. Each value takes two bytes: one
// common scale is 2, separate x and y scales are 4, a two-by-two matrix is 8.
size_t transformSize(WORD flags) {
    if (flags & kHaveTwoByTwo)
        return 8;
    if (flags & kHaveXYScale)
        return 4;
    return (flags & kHaveScale) ? 2 : 0;
}

// Null means that memory ran out. A length of 0 still gives a buffer object, with null data, which
// lets callers tell an empty glyph from a failed read.
std::unique_ptr<GBuffer> ownedBuffer(DWORD length) {
    BYTE* bytes = length > 0 ? new (std::nothrow) BYTE[length] : nullptr;
    if (length > 0 && !bytes)
        return nullptr;
    return std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(bytes, length, true));
}

}  // namespace

int GTTFontFileReader::readLocaFormat(void* font) {
    // 0xFF stands for not read yet. The value is big-endian and only its low byte is kept; a
    // failed read leaves 0xFF, so the next call tries again.
    if (fScalars.locaFormat == 0xFF) {
        BYTE bytes[2] = {};
        if (readTablePartAt(font, kTableHead, kHeadIndexToLocFormat, 0, bytes, 2) != 2)
            return 0;
        fScalars.locaFormat = bytes[1];
    }
    return 1;
}

// A glyph number the font does not have reads no `loca` entry, even where
// the table is longer than the glyph count says.
bool GTTFontFileReader::glyphRange(void* font, DWORD glyph, DWORD& start, DWORD& end) {
    WORD count = 0;
    // The glyph count is tested only when it can be read. The limit of 0xFFFF holds in either case
    // and keeps `4 * glyph` within a DWORD.
    if (!readLocaFormat(font) || (numGlyphs(font, count) && glyph >= count) || glyph > 0xFFFF)
        return false;
    BYTE bytes[8] = {};
    GByteCursor entry(bytes, sizeof bytes);
    if (fScalars.locaFormat == kLongOffsets) {
        if (readTablePartAt(font, kTableLoca, 4 * glyph, 1, bytes, 8) != 8)
            return false;
        start = entry.be32();
        end = entry.be32();
    } else {
        // Short entries hold half the offset. For glyph 10 the four bytes at 20 might be 0x0100
        // and 0x0140, which places the glyph from 512 to 640.
        if (readTablePartAt(font, kTableLoca, 2 * glyph, 1, bytes, 4) != 4)
            return false;
        start = 2 * DWORD{entry.be16()};
        end = 2 * DWORD{entry.be16()};
    }
    return true;
}

// An answer of 0 has two meanings, told apart by `out`: null after a failure, an empty buffer for
// a glyph without data. `prepareGlyphWithin` therefore tests the buffer and not the length.
DWORD GTTFontFileReader::readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    if (cachedGlyphData(glyph, out))
        return out->length();
    DWORD start = 0;
    DWORD end = 0;
    if (!glyphRange(font, glyph, start, end))
        return 0;
    const DWORD length = end > start ? end - start : 0;
    // Damaged `loca` entries can claim gigabytes: nothing is allocated for
    // a glyph that does not lie within `glyf`.
    if (length > 0 && !GByteCursor::fits(start, length, tableLengthAt(font, kTableGlyf)))
        return 0;
    std::unique_ptr<GBuffer> data = ownedBuffer(length);
    if (!data || (length > 0 && readTablePartAt(font, kTableGlyf, start, 1, data->data(), length) != length))
        return 0;
    // The caller owns `out`, so the cache gets a copy of its own. When there is no memory for the
    // copy, the glyph just stays uncached and the read still succeeds.
    if (mayCache) {
        std::unique_ptr<GBuffer> copy = ownedBuffer(length);
        if (copy && length > 0)
            std::memcpy(copy->data(), data->data(), length);
        if (copy)
            cacheGlyph(glyph, std::move(copy), nullptr);
    }
    out = std::move(data);
    return length;
}

// A failure also answers 0, which is the same value as for a glyph at the very start of `glyf`.
DWORD GTTFontFileReader::glyphOffset(void* font, DWORD glyph) {
    if (!readLocaFormat(font) || glyph > 0xFFFF)
        return 0;
    BYTE bytes[4] = {};
    GByteCursor entry(bytes, sizeof bytes);
    if (fScalars.locaFormat == kLongOffsets)
        return readTablePartAt(font, kTableLoca, 4 * glyph, 1, bytes, 4) == 4 ? entry.be32() : 0;
    return readTablePartAt(font, kTableLoca, 2 * glyph, 1, bytes, 2) == 2 ? 2 * DWORD{entry.be16()} : 0;
}

int GTTFontFileReader::prepareGlyph(void* font, DWORD glyph, DWORD code, DWORD codeType, DWORD sourceCodeType,
                                    const GFontDescriptionRecord* description, int skipOutline) {
    std::vector<WORD> ancestors;
    return prepareGlyphWithin(font, glyph, code, codeType, sourceCodeType, description, skipOutline, ancestors);
}

// `ancestors` holds the composites being prepared around this glyph: one
// that names itself or an ancestor would recurse for ever, and nesting is
// bounded so that crafted fonts cannot exhaust the stack.
int GTTFontFileReader::prepareGlyphWithin(void* font, DWORD glyph, DWORD code, DWORD codeType,
                                          DWORD sourceCodeType, const GFontDescriptionRecord* description,
                                          int skipOutline, std::vector<WORD>& ancestors) {
    if (glyph > 0xFFFF || std::find(ancestors.begin(), ancestors.end(), glyph) != ancestors.end() ||
        ancestors.size() >= size_t{kMaxComponentDepth})
        return 0;
    std::unique_ptr<GBuffer> data;
    readGlyph(font, 1, glyph, data);
    if (!data)
        return 0;
    ancestors.push_back(static_cast<WORD>(glyph));
    // The glyph is on the list only while its components are prepared, so a composite may name the
    // same component twice side by side.
    const int prepared = prepareComponents(font, *data, code, codeType, sourceCodeType, description, ancestors);
    ancestors.pop_back();
    if (!prepared)
        return 0;
    // A glyph without contours (a space) has no outline record to make.
    const bool empty = data->length() == 0;
    data.reset();
    if (codeType == 0 || skipOutline || empty)
        return 1;
    // These source types pass the glyph number on, the others the character code: with glyph 36
    // and code 65, type 1 passes 36 and type 3 passes 65.
    const bool byGlyph = sourceCodeType == 1 || (sourceCodeType >= 16 && sourceCodeType <= 23);
    std::unique_ptr<GBuffer> outline;
    loadGlyphData(font, 1, byGlyph ? glyph : code, code, outline, 0, sourceCodeType, description);
    return outline ? 1 : 0;
}

int GTTFontFileReader::prepareComponents(void* font, const GBuffer& data, DWORD code, DWORD codeType,
                                         DWORD sourceCodeType, const GFontDescriptionRecord* description,
                                         std::vector<WORD>& ancestors) {
    GByteCursor glyph(data.data(), data.length());
    // A negative contour count marks a composite. Simple glyphs, and data too short to hold the
    // count, have no components and succeed at once.
    if (data.length() < 2 || glyph.sbe16() >= 0)
        return 1;
    glyph.seek(kComponentsAt);
    WORD flags = kMoreComponents;
    while ((flags & kMoreComponents) && glyph.ok()) {
        flags = glyph.be16();
        const WORD component = glyph.be16();
        if (!glyph.ok())
            break;
        // The 1 is `skipOutline`: a component only needs its data cached, as the outline record is
        // made for the outermost glyph. One component that fails makes the whole composite fail.
        if (!prepareGlyphWithin(font, component, code, codeType, sourceCodeType, description, 1, ancestors))
            return 0;
        // Flags 0x0029 mean word arguments, one scale and more to come: 4 + 2 bytes are skipped
        // after the 4 just read, so a first record at 10 is followed by the next at 20.
        glyph.skip((flags & kArgsAreWords) ? 4 : 2).skip(transformSize(flags));
    }
    return 1;
}
