#pragma once

// The header of a PCL soft font as a printer reads it, decoded for tests
// from the published formats: the bitmap headers (format 0 at 300 dpi,
// format 20 with its resolution, format 16 with a bitmap resolution
// segment) and the TrueType headers (formats 15 and 16, whose segments
// carry the galley characters and the font's global tables). It never runs
// writer code.

#include <optional>
#include <string>
#include <vector>

struct PclFontHeader {
    enum class Kind { Bitmap, TrueType };
    Kind kind = Kind::Bitmap;
    bool proportional = false;
    /// The orientation a bitmap font's characters are drawn in: 0 upright.
    unsigned orientation = 0;
    /// The symbol set's number (the value times 32 plus the letter's
    /// place after '@').
    unsigned symbolSet = 0;
    /// The default HMI: quarter dots for a bitmap font, design units for a
    /// TrueType one.
    unsigned pitch = 0;
    /// TrueType: design units to the em.
    unsigned scaleFactor = 0;
    /// Bitmap: dots per inch of its characters.
    unsigned resolution = 300;

    /// A region of codes (rows by the first byte, columns by the second)
    /// and the code printed for a character the font lacks in it.
    struct GalleyRegion {
        unsigned upperLeft = 0;
        unsigned lowerRight = 0;
        unsigned galley = 0;
    };
    bool hasGalleySegment = false;
    unsigned defaultGalley = 0;
    std::vector<GalleyRegion> galleyRegions;

    /// TrueType: the advance widths of the font's horizontal metrics, in
    /// design units, by glyph; the last one holds for the glyphs after it.
    std::vector<unsigned> advances;

    /// The code printed in place of `code` when the font lacks it; none
    /// without a galley character segment.
    std::optional<unsigned> galleyFor(unsigned code) const;
    /// The glyph's advance width in design units; none without metrics.
    std::optional<unsigned> advance(unsigned glyph) const;
};

/// Decodes the data of a font header command; none, with `error` set,
/// when it is no header a printer takes or its segments do not read.
std::optional<PclFontHeader> decodePclFontHeader(const std::string& data, std::string& error);
