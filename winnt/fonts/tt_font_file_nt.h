// The Windows reader of a TrueType font: the raw reads of the shared
// reader done on the font file image that the engine maps for the font
// object of the current call, reached through the font object's per-font
// record (`GFontRecordNT`). Tables and glyphs are handed out as views into
// that image; only what goes into a cache is copied. Underline and
// strike-out come from the engine's IFIMETRICS, and the outline records the
// PostScript writer downloads are built from the engine's glyph paths.
//
// The image comes from a user's file: its table directory (and, in a
// collection, each member's) is checked once when the reader first meets
// the image, and every read afterwards stays inside a table of it.
//
// The reader keeps nothing of a font object between calls but that checked
// directory, which it opens again when the record shows another image.
// Threads: as every reader, used under its lock.
#pragma once

#include "fonts/sfnt_directory.h"
#include "fonts/tt_font_file_reader.h"

#include <optional>
#include <span>

struct FONTOBJ;

/// The length of the table `tag` in `directory`, its offset within the
/// image in `offset`; -1 with offset 0 when the font has no such table.
LONG findSfntTable(const GSfntDirectory& directory, DWORD tag, DWORD& offset);

/// The directory offset of the font object's face within `fileImage`: 0 and
/// 1 for a single font; for a collection, the first member whose full name
/// matches the face name (`nameMatches`) and 1, or 0 and 0 when none does.
int findFontInCollection(FONTOBJ* font, std::span<const BYTE> fileImage, DWORD& directoryOffset);

/// Whether the `name` table holds, for platform 3, encoding 1, the full
/// font name (name id 4) equal to the font object's face name without one
/// leading "@".
int nameMatches(FONTOBJ* font, std::span<const BYTE> nameTable);

class GTTFontFileNT : public GTTFontFileReader {
    PD_PERSISTENT_CLASS(GTTFontFileNT, GTTFontFileReader, 862)

public:
    GTTFontFileNT() = default;
    explicit GTTFontFileNT(DWORD key) : GTTFontFileReader(key) {}
    /// The copy opens its own directory when first used.
    GTTFontFileNT(const GTTFontFileNT& other) : GTTFontFileReader(other) {}

    PD_STORED_FIELDS

    int underlineMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) override;
    int strikeoutMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) override;
    DWORD readTable(void* font, DWORD tag, std::unique_ptr<GBuffer>& out, DWORD length) override;
    DWORD readTablePart(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length) override;
    DWORD tableLength(void* font, DWORD tag) override;
    /// 0: the image is mapped, so tables are not copied on demand.
    int mayCacheTables() override { return 0; }
    /// The glyph's outline record: a 10-byte header (em height, then the
    /// path's bounds in design units, y up) and one polygon per figure of
    /// line and cubic records, little-endian, points in 16.16 fixed.
    DWORD loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD code, std::unique_ptr<GBuffer>& out,
                        DWORD reserved, DWORD sourceCodeType, const GFontDescriptionRecord* description) override;
    /// The outline record's size plus 64; 0 when the glyph has none.
    DWORD glyphOutline(void* font, DWORD glyph, DWORD code, DWORD sourceCodeType) override;
    DWORD readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) override;

    /// The em height in pixels: units per em times the transform's eM22,
    /// rounded.
    static SHORT emHeightPixels(FONTOBJ* font);
    /// (value × size + unitsPerEm − 1) / unitsPerEm, truncated toward zero;
    /// 0 for 0 units per em.
    static SHORT scaleFontUnits(SHORT value, SHORT size, WORD unitsPerEm);
    /// Copies `length` bytes from `offset` of the table (tag 0: of the bytes
    /// from the table directory on). Answers the length copied; the table
    /// length when asked with length 0 and no destination; -1 when the table
    /// is missing or the part does not lie within it; 0 for a null font or
    /// a destination with length 0 (nothing is copied).
    LONG copyTableBytes(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length);
    /// Points `out` at `length` bytes from `offset` of the table in the
    /// image and answers length; with length 0, at the table's start,
    /// answering its length. A part outside the table leaves `out` null and
    /// answers the table length; a missing table -1; a null font 0.
    LONG mapTableBytes(void* font, DWORD tag, DWORD offset, const BYTE*& out, DWORD length);

private:
    /// The checked directory of the font's current image, or null.
    const GSfntDirectory* directoryOf(void* font);
    int scaledMetric(void* font, bool underline, SHORT& position, SHORT& thickness);

    // The directory of the image last met, and which image that was.
    std::optional<GSfntDirectory> fDirectory;
    const BYTE* fImage = nullptr;
    size_t fImageSize = 0;
    DWORD fDirectoryOffset = 0;
};
