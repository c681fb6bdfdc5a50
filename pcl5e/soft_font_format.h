// The bytes of PCL 5e soft fonts as the published formats lay them out:
// font headers (TrueType format 15 and 16, bitmap format 20 and 16) with
// their segments and checksum, TrueType and bitmap character descriptors,
// and the global TrueType data a TrueType header carries. Every number is
// big-endian. Pure functions over bytes the caller read from the font.
#pragma once

#include "fonts/big_endian_bytes.h"
#include "fonts/truetype_pieces.h"
#include "platform/toolsh/cstring.h"
#include "platform/win32/windows_types.h"

#include <span>
#include <string_view>
#include <vector>

namespace softfont {

using truetype::advanceWidth;
using truetype::componentGlyphs;
using truetype::globalTrueTypeData;
using truetype::globalTrueTypeDataSize;
using truetype::GlobalTable;
using truetype::wordAt;

/// The big-endian bytes of a soft font, with the segments of its header.
class Bytes : public BigEndianBytes {
public:
    /// The first 16 bytes of `name`, padded with zeros.
    void name16(std::string_view name);
    /// A segment: its two-letter id, its size (4 bytes when `longSizes`,
    /// else 2) and its data.
    void segment(const char (&id)[3], std::span<const BYTE> data, bool longSizes);
    /// The null segment, the reserved byte and the checksum that makes the
    /// bytes from 64 to the end add up to 0 modulo 256.
    void finishSegments(bool longSizes);
};

/// The stroke-weight byte of a font weight.
BYTE strokeWeight(WORD weight);
/// The blocks of a TrueType character (format 15) of a glyph's data: the
/// descriptor, data size, glyph index, data, reserved byte and checksum in
/// one block when they fit 32767 bytes, else a first block of 32767 bytes
/// and continuation blocks (format, continuation 1, at most 32765 bytes of
/// the rest). The data must leave the 16-bit data size room: at most
/// 65531 bytes.
std::vector<std::vector<BYTE>> trueTypeCharacterBlocks(WORD glyph, std::span<const BYTE> data);
/// The blocks of a bitmap character (format 4, class 1) with `metrics`
/// (left and top offset, width and height in dots): the descriptor and the
/// rows in one block when they fit 32767 bytes, else the descriptor with
/// the first 16384 bytes and continuation blocks of at most 16400.
std::vector<std::vector<BYTE>> bitmapCharacterBlocks(SHORT left, SHORT top, SHORT width, SHORT height,
                                                      std::span<const BYTE> rows);
/// A bitmap character that prints nothing and moves on by `advance` dots:
/// a character is at least one dot wide and high, so one blank dot at the
/// reference point.
std::vector<BYTE> blankBitmapCharacter(SHORT advance);
/// The glyph of code 32 from a "cmap" table (platform 3 encoding 1, else
/// platform 1 encoding 0; formats 4 and 0); 0 when there is none.
WORD spaceGlyph(std::span<const BYTE> cmap);

}  // namespace softfont
