// The Windows font pool: two engine fonts share a reader when their faces
// agree in family name, italic bit, weight, full name and the size of the
// font file, and the engine simulates the same styles for both. The full
// name and the size keep apart faces that share a family and style but not
// their tables (two files both naming themselves "DejaVu Sans", say), which
// one reader's cmap and metrics cannot serve.
//
// The simulations keep apart the outline records a reader caches: the
// engine slants (or emboldens) the glyph paths a record is built from, and
// taking the points back through the font's transform leaves that in. The
// sizes and turns of one face and style share a reader, as an outline
// download serves every size and angle of its face: their transforms come
// back out of the points, all but the rounding of the engine's points to a
// sixteenth of a pixel, and the record keeps the header (em height, the
// corners of the path's box) of the realisation that asked first.
#pragma once

#include "fonts/tt_font_pool.h"
#include "platform/gdi/ddi_types.h"

#include <string>

class GTTFontFileEntryNT : public GTTFontFileEntry {
public:
    /// What tells one engine font's reader from another's.
    struct Face {
        std::u16string familyName;
        std::u16string fullName;
        LONG italic = 0;
        WORD weight = 0;
        size_t fileSize = 0;
        /// FO_SIM_BOLD and FO_SIM_ITALIC of the engine font.
        FLONG simulations = 0;

        bool operator==(const Face&) const = default;
    };

    GTTFontFileEntryNT(GTTFontFileReader* reader, Face face) : GTTFontFileEntry(reader), fFace(std::move(face)) {}

    /// Equal entries, or entries of equal faces.
    bool equals(const GTTFontFileEntryNT& other) const;
    bool matches(const Face& face) const { return fFace == face; }

private:
    Face fFace;
};

class GTTFontPoolNT : public GTTFontPool {
public:
    /// The platform font is the engine's FONTOBJ.
    GTTFontFile* fontFileFor(void* platformFont) override;
};

/// Makes the Windows pool when none is installed; answers the installed
/// pool, or null.
GTTFontPool* installTTFontPool();
/// Deletes the installed pool.
void removeTTFontPool();
