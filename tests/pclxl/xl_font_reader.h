#pragma once

// What a PCL XL printer keeps of downloaded fonts, read from the operators
// as a printer would: font headers (BeginFontHeader, ReadFontHeader,
// EndFontHeader), characters (BeginChar, ReadChar, EndChar) and RemoveFont,
// and whether each SetFont names a font the printer holds and each Text
// uses only codes its font holds. A code the font lacks falls to 0xFFFF,
// which the font must hold; printer-resident fonts (named by the caller)
// hold every code.

#include "tests/pclxl/xl_reader.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

/// One segment of a font header after its 8-byte descriptor.
struct XLFontSegment {
    std::string tag;  // two letters; "\xFF\xFF" for the NULL segment
    std::vector<uint8_t> data;
};

struct XLDownloadedFont {
    std::string name;
    std::vector<uint8_t> header;  // every ReadFontHeader's data, in order
    std::map<uint16_t, std::vector<uint8_t>> chars;  // the last data sent for each code
    std::vector<std::vector<uint8_t>> defaults;      // every character sent as 0xFFFF, in order
    size_t readChars = 0;                            // ReadChar operators for this font
};

struct XLFontTable {
    std::map<std::string, XLDownloadedFont> fonts;  // the fonts the printer holds at the end
    std::vector<std::string> defined;               // every font defined, in order
    std::vector<std::string> removed;               // every RemoveFont, in order
    size_t setFonts = 0;
    size_t texts = 0;
    std::string fault;  // empty when every operator was one the printer takes
};

/// Reads the font operators of `ops`; `resident` names the printer's own
/// fonts.
XLFontTable readFontTable(const std::vector<XLOp>& ops, const std::set<std::string>& resident = {});

/// The descriptor's fields and segments of a font header; `ok` false when
/// the segments do not end exactly at the NULL segment.
struct XLFontHeader {
    bool ok = false;
    uint8_t format = 0;
    uint16_t symbolSet = 0;
    uint8_t scaling = 0;
    uint16_t count = 0;
    std::vector<XLFontSegment> segments;
};
XLFontHeader parseFontHeader(const std::vector<uint8_t>& header);

/// A TrueType character's data (format 1): class 0 carries the glyph
/// index alone, class 1 the horizontal metrics before it, class 2 the top
/// side bearing too; then the glyph's `glyf` data. `ok` false when the
/// format, class or size field does not match the bytes.
struct XLTrueTypeChar {
    bool ok = false;
    uint8_t charClass = 0;
    int16_t leftSideBearing = 0;
    uint16_t advance = 0;
    int16_t topSideBearing = 0;
    uint16_t glyph = 0;
    std::vector<uint8_t> outline;
};
XLTrueTypeChar parseTrueTypeChar(const std::vector<uint8_t>& data);

/// The character `font` holds for TrueType glyph `glyph`, sent under its own
/// code or as 0xFFFF, which is how a printer finds a composite's components;
/// `ok` false when it holds none.
XLTrueTypeChar heldGlyph(const XLDownloadedFont& font, uint16_t glyph);

/// The bytes of ubyte_array attribute `id` of `op` as text; empty when absent.
std::string attrText(const XLOp& op, uint8_t id);
/// The elements of array attribute `id` of `op`.
std::vector<double> attrArray(const XLOp& op, uint8_t id);
