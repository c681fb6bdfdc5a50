#pragma once

// A small reader of PCL 5e streams for tests: it splits the bytes into
// escape sequences (with their data), GL/2 instructions (between entering
// and leaving GL/2) and plain bytes, decodes the encoded polylines of "PE",
// and refuses what a printer could not parse. Beside the tokens it keeps
// what a monochrome PCL 5e printer makes of them: the user-defined patterns,
// the fill of every filled area, the pen of every line an encoded polyline
// draws and the raster graphics as one-bit rows,
// with the colour extension's commands (palettes, colours) ignored, as such
// a printer ignores them. It never runs any writer code, so it judges the
// writer's output independently.

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// One coordinate pair of an encoded polyline.
struct PclPePoint {
    std::int64_t x = 0;          // as encoded: an offset, or a position when absolute
    std::int64_t y = 0;
    bool penUp = false;
    bool absolute = false;
    std::int64_t atX = 0;        // the position it leads to
    std::int64_t atY = 0;
};

struct PclToken {
    enum class Kind { Escape, Gl2, Byte };
    Kind kind = Kind::Byte;

    // Escape: ESC, a parameter character ('&', '*', '(', '%', ...; 0 for a
    // two-character escape), a group character (0 when there is none), the
    // value field as written, the terminator (upper case, also for a part of
    // a combined sequence) and the data bytes a count announced.
    char parameter = 0;
    char group = 0;
    std::string value;
    char terminator = 0;
    std::string data;

    // GL/2: the mnemonic and the parameters as written; the points of "PE".
    std::string mnemonic;
    std::string parameters;
    std::vector<PclPePoint> points;

    // Byte: one byte outside any command (text, form feed).
    unsigned char byte = 0;

    /// "ESC&l0O", "PU10,20", "PE(3 points)", "BYTE 0C": a readable form.
    std::string text() const;
    /// The escape's value as a number (0 when empty).
    std::int64_t number() const;
};

/// A user-defined pattern as the printer keeps it: one bit a pixel, 1 is
/// ink; each row holds (width + 7) / 8 bytes.
struct PclPattern {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::vector<unsigned char>> rows;

    /// The share of its pixels that are ink (0 for an empty pattern).
    double inkShare() const;
};

/// What the printer fills an area with, taken when the area is drawn.
struct PclAreaFill {
    enum class Kind { Solid, White, Shading, CrossHatch, UserPattern, Unknown };
    /// The instruction that filled the area ("RR900,300.0", "FP1", "ESC*c0P").
    std::string area;
    Kind kind = Kind::Solid;
    /// The shading level in percent, the hatch number or the pattern id.
    std::int64_t value = 0;
    /// The pattern of a user-defined pattern fill as defined at that moment.
    PclPattern pattern;
    /// How it combines with the page, as the printer holds it in the area's
    /// language: the logical operation (ROP3; GL/2's MC) and whether white
    /// pattern pixels leave the page alone (pattern transparency; GL/2's TR).
    int rop = 252;
    bool transparent = true;

    /// 1 for solid, 0 for white, the shading level or the pattern's share;
    /// -1 for a hatch, an unknown fill or a pattern never defined.
    double inkShare() const;
};

/// The kind's name ("user pattern"), for test messages.
std::ostream& operator<<(std::ostream& out, PclAreaFill::Kind kind);

/// The GL/2 pen a line is drawn with, as the printer holds it.
struct PclPen {
    double width = 0.35;              // millimetres (PW in metric units)
    std::int64_t cap = 1;             // LA kind 1: 1 butt, 2 square, 3 triangular, 4 round
    std::int64_t joint = 1;           // LA kind 2: 1 mitred, ... 4 round, 5 bevelled, 6 none
    std::int64_t screenType = 0;      // SV: 0 solid, 1 shading, 21 hatch, 22 user pattern
    std::int64_t screenValue = 0;     // the shading level, hatch or pattern id
    std::string window;               // IW's parameters; empty for none

    bool operator==(const PclPen&) const = default;
};

/// One line drawn by an encoded polyline outside polygon mode, from the pen's
/// position (tracked through PE, PU and PD only) to its point.
struct PclStroke {
    PclPen pen;
    std::int64_t fromX = 0;
    std::int64_t fromY = 0;
    std::int64_t toX = 0;
    std::int64_t toY = 0;
};

/// A raster graphic as a monochrome printer reads it: one bit a pixel
/// whatever the writer meant, 1 is ink, every row cut or padded to
/// (width + 7) / 8 bytes.
struct PclRaster {
    std::size_t width = 0;
    std::vector<std::vector<unsigned char>> rows;
    /// Where its first row's first pixel lands, in PCL units from the
    /// logical page's corner, and how it combines with the page: the
    /// logical operation (ROP3) and whether white source pixels leave the
    /// page alone (source transparency), and white pattern pixels (pattern
    /// transparency), all as at its start.
    std::int64_t x = 0;
    std::int64_t y = 0;
    int rop = 252;
    bool transparent = true;
    bool patternTransparent = true;
    /// The page it is on: the form feeds before it.
    std::size_t page = 0;

    /// The share of ink over the rows [first, last) (0 when there are none).
    double inkShare(std::size_t first, std::size_t last) const;
    /// The same over the columns [left, right) of those rows.
    double inkShare(std::size_t first, std::size_t last, std::size_t left, std::size_t right) const;
};

struct PclReadResult {
    std::vector<PclToken> tokens;
    bool ok = true;
    std::string error;
    std::size_t errorAt = 0;
    bool endsInGl2 = false;

    /// The commands a monochrome PCL 5e printer ignores, as `text` gives
    /// them: palettes, colours, colour patterns, the colour extension's
    /// raster scaling and rendering.
    std::vector<std::string> ignored;
    /// The user-defined patterns by id, as last defined.
    std::map<std::int64_t, PclPattern> patterns;
    /// Every filled area, in order.
    std::vector<PclAreaFill> fills;
    /// Every raster graphic, in order.
    std::vector<PclRaster> rasters;
    /// Every line an encoded polyline draws, in order.
    std::vector<PclStroke> strokes;

    /// Every token's `text`, separated by blanks.
    std::string summary() const;
    /// The escapes whose parameter, group and terminator match, in order.
    std::vector<const PclToken*> escapes(char parameter, char group, char terminator) const;
    /// The GL/2 instructions with that mnemonic, in order.
    std::vector<const PclToken*> instructions(std::string_view mnemonic) const;
};

/// The page the stream's rasters make on white paper: `width` x `height`
/// pixels whose top-left corner is the PCL position (`left`, `top`), each
/// raster placed at its start and combined pixel by pixel with what is
/// there by its logical operation, the pattern solid black. One byte a
/// pixel, 1 is ink; what falls outside is dropped.
std::vector<std::vector<unsigned char>> composeRasters(const PclReadResult& result, std::int64_t left,
                                                       std::int64_t top, std::size_t width, std::size_t height);

/// Whether the command is one of the colour extension's, which a
/// monochrome PCL 5e printer ignores.
bool isColourExtensionCommand(const PclToken& token);

/// Reads the whole stream, starting in GL/2 when `inGl2`; on the first
/// malformed construct `ok` is false, `error` says why and `errorAt` where,
/// and the tokens read before stay.
PclReadResult readPcl5e(std::string_view bytes, bool inGl2 = false);
