#pragma once

// A small reader of PCL 5e streams for tests: it splits the bytes into
// escape sequences (with their data), GL/2 instructions (between entering
// and leaving GL/2) and plain bytes, decodes the encoded polylines of "PE",
// and refuses what a printer could not parse. It never runs any writer
// code, so it judges the writer's output independently.

#include <cstddef>
#include <cstdint>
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

struct PclReadResult {
    std::vector<PclToken> tokens;
    bool ok = true;
    std::string error;
    std::size_t errorAt = 0;
    bool endsInGl2 = false;

    /// Every token's `text`, separated by blanks.
    std::string summary() const;
    /// The escapes whose parameter, group and terminator match, in order.
    std::vector<const PclToken*> escapes(char parameter, char group, char terminator) const;
    /// The GL/2 instructions with that mnemonic, in order.
    std::vector<const PclToken*> instructions(std::string_view mnemonic) const;
};

/// Reads the whole stream, starting in GL/2 when `inGl2`; on the first
/// malformed construct `ok` is false, `error` says why and `errorAt` where,
/// and the tokens read before stay.
PclReadResult readPcl5e(std::string_view bytes, bool inGl2 = false);
