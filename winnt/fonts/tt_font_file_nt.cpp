/*
 * Answers table, glyph, metric and outline requests for the font object passed in. Raw reads go
 * through `directoryOf`, which takes the image from the font's record and opens the directory
 * again when the image differs; `mapTableBytes` and `copyTableBytes` then find the table and check
 * the range. The record must have been refreshed from the engine before such a read, or the image
 * is absent or out of date. Underline, strike-out and outline requests leave the image alone and
 * ask the engine.
 */
#include "winnt/fonts/tt_font_file_nt.h"

#include "fonts/font_records.h"
#include "fonts/sfnt_tag.h"
#include "framework/core/real.h"
#include "framework/services/byte_cursor.h"
#include "platform/gdi/font_objects.h"
#include "platform/toolsh/vstream.h"
#include "winnt/fonts/font_record_nt.h"
#include "winnt/fonts/tt_outline_record.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr LONG kTTFontFileNTVersion = 1;
constexpr DWORD kTTFontFileNTCollectionTag = sfntTag("ttcf");
constexpr DWORD kTTFontFileNTNameTag = sfntTag("name");
constexpr WORD kFullNameId = 4;
// The header is three WORDs (format, count, storage offset) and a name record six, hence 6 and 12
// bytes.
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

FONTOBJ* fontObject(void* font) {
    return static_cast<FONTOBJ*>(font);
}

/// The face name of the font object without one leading "@".
std::u16string_view faceName(FONTOBJ* font) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis)
        return {};
    const auto* base = reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName;
    // The characters left before the end of the structure. With `cjThis` 200 and an offset of 180
    // there is room for 10, so a name without its terminator ends there. The result is a view into
    // the engine's structure and must not outlive it.
    const size_t room = (ifi->cjThis - static_cast<ULONG>(ifi->dpwszFaceName)) / sizeof(WCHAR);
    std::u16string_view name(reinterpret_cast<const WCHAR*>(base), room);
    name = name.substr(0, name.find(u'\0'));
    if (!name.empty() && name.front() == u'@')
        name.remove_prefix(1);
    return name;
}

bool equalsBigEndian(std::u16string_view name, std::span<const BYTE> text) {
    // An odd last byte is dropped by the division: 5 bytes compare as 2 characters.
    if (text.size() / 2 != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != static_cast<WCHAR>((text[2 * i] << 8) | text[2 * i + 1]))
            return false;
    }
    return true;
}

std::unique_ptr<GBuffer> ttFontFileNTEmptyOwnedBuffer() {
    return std::make_unique<GBuffer>(nullptr, 0, true);
}

std::unique_ptr<GBuffer> ttFontFileNTOwnedCopy(const BYTE* bytes, DWORD length) {
    // Asking for at least one byte keeps null as the sign of failed memory, even for an empty
    // copy.
    BYTE* copy = new (std::nothrow) BYTE[length ? length : 1];
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, bytes, length);
    return std::make_unique<GBuffer>(copy, length, true);
}

}  // namespace

LONG findSfntTable(const GSfntDirectory& directory, DWORD tag, DWORD& offset) {
    DWORD length = 0;
    // A missing table answers -1 because 0 is the length of a table that is present but empty.
    if (!directory.locate(tag, offset, length))
        return -1;
    return static_cast<LONG>(length);
}

int nameMatches(FONTOBJ* font, std::span<const BYTE> nameTable) {
    GByteCursor header(nameTable);
    const WORD format = header.be16();
    const WORD count = header.be16();
    const WORD storage = header.be16();
    // The strings must start behind the records: with 3 records, `storage` has to be at least 6 +
    // 3 * 12 = 42.
    if (!header.ok() || format != 0 || count == 0 || storage < kNameHeaderSize + kNameRecordSize * count ||
        storage > nameTable.size())
        return 0;
    const std::u16string_view name = faceName(font);
    for (WORD i = 0; i < count; ++i) {
        GByteCursor record = GByteCursor(nameTable).slice(kNameHeaderSize + kNameRecordSize * i, kNameRecordSize);
        const WORD platform = record.be16();
        const WORD encoding = record.be16();
        record.skip(2);  // language
        const WORD nameId = record.be16();
        const WORD length = record.be16();
        // Widened to DWORD, since the sum of two WORDs can pass 0xFFFF.
        const DWORD at = DWORD{storage} + record.be16();
        if (!record.ok() || platform != 3 || encoding != 1 || nameId != kFullNameId ||
            !GByteCursor::fits(at, length, nameTable.size()))
            continue;
        if (equalsBigEndian(name, nameTable.subspan(at, length)))
            return 1;
    }
    return 0;
}

int findFontInCollection(FONTOBJ* font, std::span<const BYTE> fileImage, DWORD& directoryOffset) {
    directoryOffset = 0;
    GByteCursor header(fileImage);
    // An image too short to hold a tag also counts as a single font at offset 0.
    if (header.be32() != kTTFontFileNTCollectionTag || !header.ok())
        return 1;
    header.skip(4);  // version
    const DWORD members = header.be32();
    // The count is bounded by the offsets the image can hold.
    for (DWORD i = 0; header.ok() && i < members && i < fileImage.size() / 4; ++i) {
        const DWORD offset = header.be32();
        if (!header.ok())
            break;
        const std::optional<GSfntDirectory> member = GSfntDirectory::open(fileImage, offset);
        if (member && nameMatches(font, member->table(kTTFontFileNTNameTag))) {
            directoryOffset = offset;
            return 1;
        }
    }
    return 0;
}

// --- the image ----------------------------------------------------------------

const GSfntDirectory* GTTFontFileNT::directoryOf(void* font) {
    const GFontRecordNT* record = fontRecordOf(font);
    if (!record || !record->fileImage)
        return nullptr;
    // Pointer, size and directory offset together identify the image. A directory that failed to
    // open is remembered as well, as an empty `fDirectory`, and is not tried again for the same
    // image.
    if (record->fileImage != fImage || record->fileSize != fImageSize || record->directoryOffset != fDirectoryOffset) {
        fImage = record->fileImage;
        fImageSize = record->fileSize;
        fDirectoryOffset = record->directoryOffset;
        fDirectory = GSfntDirectory::open(std::span(fImage, fImageSize), fDirectoryOffset);
    }
    return fDirectory ? &*fDirectory : nullptr;
}

LONG GTTFontFileNT::mapTableBytes(void* font, DWORD tag, DWORD offset, const BYTE*& out, DWORD length) {
    out = nullptr;
    if (!font)
        return 0;
    const GSfntDirectory* directory = directoryOf(font);
    DWORD start = 0;
    const LONG tableLength = directory ? findSfntTable(*directory, tag, start) : -1;
    if (tableLength < 0)
        return -1;
    if (length == 0) {
        out = fImage + start;
        return tableLength;
    }
    // A part that does not fit still answers the table length, so callers must test `out` too. For
    // a table of 100 bytes, asking for 100 from offset 50 answers 100, the length asked for, yet
    // `out` stays null.
    if (!GByteCursor::fits(offset, length, static_cast<DWORD>(tableLength)))
        return tableLength;
    out = fImage + start + offset;
    return static_cast<LONG>(length);
}

LONG GTTFontFileNT::copyTableBytes(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length) {
    if (!font || !directoryOf(font))
        return font ? -1 : 0;
    // Tag 0 bypasses the table lookup, so the range is checked against the whole image, counted
    // from the face's directory.
    if (tag == 0) {
        const size_t start = size_t{fDirectoryOffset} + offset;
        if (!destination || length == 0 || !GByteCursor::fits(start, length, fImageSize))
            return -1;
        std::memcpy(destination, fImage + start, length);
        return static_cast<LONG>(length);
    }
    DWORD start = 0;
    // `fDirectory` may be dereferenced here because `directoryOf` answered non-null above.
    const LONG tableLength = findSfntTable(*fDirectory, tag, start);
    if (tableLength < 0)
        return -1;
    if (length == 0)
        return destination ? 0 : tableLength;
    if (!destination || !GByteCursor::fits(offset, length, static_cast<DWORD>(tableLength)))
        return -1;
    std::memcpy(destination, fImage + start + offset, length);
    return static_cast<LONG>(length);
}

DWORD GTTFontFileNT::readTable(void* font, DWORD tag, std::unique_ptr<GBuffer>& out, DWORD length) {
    out.reset();
    if (!font) {
        out = ttFontFileNTEmptyOwnedBuffer();
        return 0;
    }
    const BYTE* bytes = nullptr;
    // Length 0 maps the whole table, so `length` must equal the table's exact length; a caller
    // learns it from `tableLength`.
    if (mapTableBytes(font, tag, 0, bytes, 0) != static_cast<LONG>(length) || !bytes)
        return 0;
    // The buffer does not own these bytes. They belong to the engine's mapping, so the view must
    // be dropped before that ends.
    out = std::make_unique<GBuffer>(const_cast<BYTE*>(bytes), length, false);
    return length;
}

DWORD GTTFontFileNT::readTablePart(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length) {
    if (!font || length == 0)
        return 0;
    return copyTableBytes(font, tag, offset, destination, length) == static_cast<LONG>(length) ? length : 0;
}

DWORD GTTFontFileNT::tableLength(void* font, DWORD tag) {
    if (!font)
        return 0;
    const LONG length = copyTableBytes(font, tag, 0, nullptr, 0);
    return length < 0 ? 0 : static_cast<DWORD>(length);
}

DWORD GTTFontFileNT::readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    // The cache is asked before the font, so a glyph kept earlier is served even for a null font.
    if (cachedGlyphData(glyph, out))
        return out->length();
    if (!font) {
        out = ttFontFileNTEmptyOwnedBuffer();
        return 0;
    }
    DWORD start = 0;
    DWORD end = 0;
    if (!glyphRange(font, glyph, start, end) || end < start)
        return 0;
    // A glyph without data gives an empty buffer, while a failed read leaves `out` null; both
    // answer 0.
    if (end == start) {
        out = ttFontFileNTEmptyOwnedBuffer();
        return 0;
    }
    const BYTE* bytes = nullptr;
    if (mapTableBytes(font, sfntTag("glyf"), start, bytes, end - start) != static_cast<LONG>(end - start) || !bytes)
        return 0;
    // The cache outlives the mapping and so needs bytes of its own. If there is no memory for the
    // copy, the glyph is just not cached and the read still succeeds.
    if (mayCache) {
        if (std::unique_ptr<GBuffer> copy = ttFontFileNTOwnedCopy(bytes, end - start))
            cacheGlyph(glyph, std::move(copy), nullptr);
    }
    out = std::make_unique<GBuffer>(const_cast<BYTE*>(bytes), end - start, false);
    return end - start;
}

// --- metrics --------------------------------------------------------------------

SHORT GTTFontFileNT::scaleFontUnits(SHORT value, SHORT size, WORD unitsPerEm) {
    if (unitsPerEm == 0)
        return 0;
    const LONG units = unitsPerEm;
    // Adding `units - 1` rounds a positive value up, so a thin line keeps at least one pixel: 100
    // units at size 10 with 2048 per em give (1000 + 2047) / 2048 = 1.
    return static_cast<SHORT>((LONG{value} * LONG{size} + units - 1) / units);
}

SHORT GTTFontFileNT::emHeightPixels(FONTOBJ* font) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORML transform{};
    if (!ifi)
        return 0;
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &transform);
    return static_cast<SHORT>(realToLong(real(std::int32_t{ifi->fwdUnitsPerEm}) * real(transform.eM22) + real(0.5f)));
}

int GTTFontFileNT::scaledMetric(void* font, bool underline, SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    const IFIMETRICS* ifi = font ? FONTOBJ_pifi(fontObject(font)) : nullptr;
    if (!ifi)
        return 0;
    // The size comes from the font's transform; the SHORT that callers of the two public methods
    // pass is ignored.
    const SHORT size = emHeightPixels(fontObject(font));
    const WORD unitsPerEm = static_cast<WORD>(ifi->fwdUnitsPerEm);
    position = scaleFontUnits(underline ? ifi->fwdUnderscorePosition : ifi->fwdStrikeoutPosition, size, unitsPerEm);
    thickness = scaleFontUnits(underline ? ifi->fwdUnderscoreSize : ifi->fwdStrikeoutSize, size, unitsPerEm);
    return 1;
}

int GTTFontFileNT::underlineMetrics(void* font, SHORT, SHORT& position, SHORT& thickness) {
    return scaledMetric(font, true, position, thickness);
}

int GTTFontFileNT::strikeoutMetrics(void* font, SHORT, SHORT& position, SHORT& thickness) {
    return scaledMetric(font, false, position, thickness);
}

// --- outlines -------------------------------------------------------------------

DWORD GTTFontFileNT::glyphOutline(void* font, DWORD glyph, DWORD, DWORD) {
    if (!font)
        return 0;
    std::vector<BYTE> record;
    // Builds the whole record just to measure it. The em height of 0 does not matter, as that
    // field takes two bytes whatever its value.
    if (!buildOutlineRecord(fontObject(font), glyph, 0, record))
        return 0;
    return static_cast<DWORD>(record.size()) + 64;
}

DWORD GTTFontFileNT::loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD, std::unique_ptr<GBuffer>& out,
                                   DWORD, DWORD, const GFontDescriptionRecord* description) {
    out.reset();
    // A cached record is returned as it was built, so the em height in `description` has no effect
    // on a hit.
    if (cachedOutline(glyph, out))
        return out->length();
    std::vector<BYTE> record;
    if (!font || !buildOutlineRecord(fontObject(font), glyph, description ? description->emHeight : 0, record))
        return 0;
    const DWORD length = static_cast<DWORD>(record.size());
    out = ttFontFileNTOwnedCopy(record.data(), length);
    if (!out)
        return 0;
    if (mayCache) {
        // The cache gets a second copy because the first belongs to the caller.
        if (std::unique_ptr<GBuffer> copy = ttFontFileNTOwnedCopy(record.data(), length))
            cacheGlyph(glyph, nullptr, std::move(copy));
    }
    return length;
}

// --- persistence ----------------------------------------------------------------

std::uint32_t GTTFontFileNT::binaryStoreSize() const {
    // The 4 bytes are the version that `saveGuts` appends; the two must change together.
    return GTTFontFileReader::binaryStoreSize() + 4;
}

void GTTFontFileNT::saveGuts(RWvostream& out) const {
    GTTFontFileReader::saveGuts(out);
    out << kTTFontFileNTVersion;
}

void GTTFontFileNT::restoreGuts(RWvistream& in) {
    GTTFontFileReader::restoreGuts(in);
    // The version follows the base class's data, so it is read only if that was restored.
    if (in.good())
        restoreVersion(in, kTTFontFileNTVersion);
}
