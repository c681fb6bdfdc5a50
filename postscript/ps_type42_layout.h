// What the PostScript writer sends of a TrueType font as Type 42, the same
// for each sub-font: the first sfnts string (offset table, directory and
// every table but the glyph data) and the glyph data's pieces, cut at glyph
// boundaries. Built once per download and shared by its sub-fonts.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <vector>

class GTTFont;

struct GPSType42Layout {
    struct Piece {
        DWORD start = 0;
        DWORD end = 0;
    };

    std::vector<BYTE> first;
    std::vector<Piece> pieces;
    std::vector<DWORD> glyphOffsets;  // numGlyphs + 1, each within the glyph data
    DWORD glyfLength = 0;

    /// The layout of `font`; null when the font has no character map or
    /// glyph data, or its tables do not fit Type 42 strings (a first string
    /// over 65535 bytes, glyph data in more than 256 pieces).
    static std::shared_ptr<const GPSType42Layout> of(const GTTFont& font);
    /// The index of the piece holding the glyph that ends at `end`.
    size_t pieceHolding(DWORD end) const;
};
