// Small TrueType fonts built in the tests: big-endian byte writing, the
// tables the reader takes values from, `cmap` subtables of formats 2 and 4,
// glyphs simple and composite, and the file with its table directory.
#pragma once

#include "platform/win32/windows_types.h"

#include <map>
#include <string>
#include <vector>

namespace sfnt {

/// Appends big-endian values.
struct Bytes {
    std::vector<BYTE> data;
    Bytes& u8(unsigned v);
    Bytes& u16(unsigned v);
    Bytes& u32(DWORD v);
    Bytes& append(const std::vector<BYTE>& more);
    Bytes& zeros(size_t count);
    size_t size() const { return data.size(); }
};

/// A font file of the tables, by tag; the directory is in tag order.
std::vector<BYTE> buildFont(const std::map<std::string, std::vector<BYTE>>& tables);

std::vector<BYTE> head(unsigned locaFormat);
std::vector<BYTE> maxp(unsigned numGlyphs);
std::vector<BYTE> hhea(unsigned numberOfHMetrics);
/// `longMetrics` pairs (advance, side bearing), then the trailing bearings.
std::vector<BYTE> hmtx(const std::vector<std::pair<unsigned, int>>& longMetrics, const std::vector<int>& bearings);
/// An `OS/2` of `length` bytes (at least 72 for the character range and
/// descender) with the given first and last characters.
std::vector<BYTE> os2(unsigned firstChar, unsigned lastChar, size_t length = 78);

struct Segment {
    unsigned start;
    unsigned end;
    int delta;
    std::vector<unsigned> glyphs;  // non-empty: mapped through the glyph array
};
/// A format 4 subtable; a final 0xFFFF segment is added unless given.
std::vector<BYTE> format4(std::vector<Segment> segments);
/// A format 2 subtable: single bytes from `first` mapped to `singles`, and
/// for lead byte `lead` trail bytes from `trailFirst` mapped to `doubles`.
std::vector<BYTE> format2(unsigned first, const std::vector<unsigned>& singles, unsigned lead, unsigned trailFirst,
                          const std::vector<unsigned>& doubles);
struct Subtable {
    unsigned platform;
    unsigned encoding;
    std::vector<BYTE> bytes;
};
std::vector<BYTE> cmap(const std::vector<Subtable>& subtables);

/// A simple glyph of one contour through the points (all on the curve).
std::vector<BYTE> simpleGlyph(const std::vector<std::pair<int, int>>& points);
/// A 100-unit square, the glyph the built fonts hold most.
inline const std::vector<BYTE> kSquare = simpleGlyph({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
/// A composite glyph of the components, each placed at byte offsets.
std::vector<BYTE> compositeGlyph(const std::vector<unsigned>& components);
/// `glyf` and `loca` of the glyphs; each glyph is padded to an even length.
std::pair<std::vector<BYTE>, std::vector<BYTE>> glyfAndLoca(const std::vector<std::vector<BYTE>>& glyphs,
                                                            unsigned locaFormat);

/// The tables of a complete small font of the glyphs, mapping codes 0x41
/// upwards to glyphs 1 upwards through a (3,1) format 4 subtable.
std::map<std::string, std::vector<BYTE>> basicTables(const std::vector<std::vector<BYTE>>& glyphs,
                                                     unsigned locaFormat = 1);

}  // namespace sfnt
