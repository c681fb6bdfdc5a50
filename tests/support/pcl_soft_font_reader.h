#pragma once

// A reader of the PCL 5 soft fonts in a stream, written from the published
// format for tests: it follows the font-id, character-code, header and
// character commands of a stream read by the PCL 5e reader, refuses
// character blocks longer than 32767 bytes as a printer does, joins the
// continuation blocks of bitmap and TrueType characters, and decodes bitmap
// (format 4) and TrueType (format 15) characters. It never runs writer code.

#include "tests/support/pcl5e_reader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PclSoftCharacter {
    int format = 0;  // 4 bitmap, 15 TrueType
    // Bitmap: offsets of the top-left pixel from the reference point (top
    // positive upward), size in dots and rows of (width + 7) / 8 bytes.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int deltaX = 0;
    std::vector<std::uint8_t> rows;
    // TrueType: the glyph index and its glyph data.
    unsigned glyph = 0;
    std::vector<std::uint8_t> glyphData;
    bool checksumOk = true;
    /// Whether the pixel at (column, row) of the bitmap is set.
    bool ink(int column, int row) const;
};

struct PclSoftFont {
    std::string header;
    std::vector<std::pair<unsigned, PclSoftCharacter>> characters;  // in order sent
    /// The last character sent under `code`, or null.
    const PclSoftCharacter* character(unsigned code) const;
    /// What the printer prints for `code`: its character, else the galley
    /// character that a TrueType header's "GC" segment names for it; null
    /// when neither was sent.
    const PclSoftCharacter* printedFor(unsigned code) const;
};

struct PclSoftFonts {
    std::map<long, PclSoftFont> fonts;  // by font id
    std::vector<long> deleted;          // ids deleted, in order
    bool ok = true;
    std::string error;
};

/// Follows a stream's soft fonts token by token, so that a reader of the
/// page sees each font as the stream has defined it so far.
class PclSoftFontReader {
public:
    /// Takes the stream's next token; nothing more once a fault was found.
    void take(const PclToken& token);
    /// The fonts as the tokens taken so far define them.
    const PclSoftFonts& fonts() const { return fResult; }
    /// Ends the stream: a TrueType character still waiting for the rest of
    /// its data fails.
    PclSoftFonts finish();

private:
    void fail(const std::string& why);
    void escape(const PclToken& token);
    void character(const std::string& data);
    void continued(int format, const std::string& data);
    void trueTypeIfWhole();

    PclSoftFonts fResult;
    long fFontId = 0;
    unsigned fCode = 0;
    // A TrueType character whose continuation blocks are still to come, with
    // the font and code it was sent for.
    std::string fPending;
    long fPendingFont = 0;
    unsigned fPendingCode = 0;
};

/// Decodes every soft font the stream carries.
PclSoftFonts readSoftFonts(const PclReadResult& stream);
