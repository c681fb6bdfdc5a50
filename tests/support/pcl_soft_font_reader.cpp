#include "tests/support/pcl_soft_font_reader.h"

#include <algorithm>

namespace {

// The character download command carries at most this many bytes; a printer
// refuses a longer block.
constexpr std::size_t kLongestBlock = 32767;

unsigned word(const std::string& data, std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(data[at]) << 8 | static_cast<std::uint8_t>(data[at + 1]));
}

int signedWord(const std::string& data, std::size_t at) {
    return static_cast<std::int16_t>(word(data, at));
}

}  // namespace

void PclSoftFontReader::take(const PclToken& token) {
    if (fResult.ok && token.kind == PclToken::Kind::Escape)
        escape(token);
}

PclSoftFonts PclSoftFontReader::finish() {
    if (!fPending.empty())
        fail("TrueType character cut short");
    return std::move(fResult);
}

void PclSoftFontReader::fail(const std::string& why) {
    if (fResult.ok)
        fResult.ok = false, fResult.error = why;
}

void PclSoftFontReader::escape(const PclToken& token) {
    if (token.parameter == '*' && token.group == 'c' && token.terminator == 'D')
        fFontId = token.number();
    else if (token.parameter == '*' && token.group == 'c' && token.terminator == 'F' && token.number() == 2)
        fResult.deleted.push_back(fFontId);
    else if (token.parameter == '*' && token.group == 'c' && token.terminator == 'E')
        fCode = static_cast<unsigned>(token.number());
    else if (token.parameter == ')' && token.group == 's' && token.terminator == 'W')
        fResult.fonts[fFontId] = PclSoftFont{token.data, {}};
    else if (token.parameter == '(' && token.group == 's' && token.terminator == 'W')
        character(token.data);
}

void PclSoftFontReader::character(const std::string& data) {
    if (data.size() > kLongestBlock)
        return fail("character block longer than 32767 bytes");
    if (data.size() < 2)
        return fail("character block too short");
    const int format = static_cast<std::uint8_t>(data[0]);
    const bool continuation = data[1] != 0;
    if (continuation)
        return continued(format, data);
    if (!fPending.empty())
        return fail("TrueType character cut short");
    PclSoftCharacter c;
    c.format = format;
    if (format == 4) {
        if (data.size() < 16 || data[2] != 14 || data[3] != 1)
            return fail("bad bitmap character descriptor");
        c.left = signedWord(data, 6);
        c.top = signedWord(data, 8);
        c.width = static_cast<int>(word(data, 10));
        c.height = static_cast<int>(word(data, 12));
        c.deltaX = signedWord(data, 14);
        c.rows.assign(data.begin() + 16, data.end());
        fResult.fonts[fFontId].characters.emplace_back(fCode, std::move(c));
    } else if (format == 15) {
        if (data.size() < 10 || data[2] != 2 || data[3] != 15)
            return fail("bad TrueType character descriptor");
        fPending = data;
        fPendingFont = fFontId;
        fPendingCode = fCode;
        trueTypeIfWhole();
    } else {
        return fail("unknown character format");
    }
}

// A continuation block's bytes follow those of the character before it:
// bitmap rows, or the rest of a TrueType character's data.
void PclSoftFontReader::continued(int format, const std::string& data) {
    if (format == 15 && !fPending.empty()) {
        fPending.append(data, 2);
        return trueTypeIfWhole();
    }
    std::vector<std::pair<unsigned, PclSoftCharacter>>& characters = fResult.fonts[fFontId].characters;
    if (format != 4 || characters.empty() || characters.back().second.format != 4)
        return fail("continuation without a character to continue");
    PclSoftCharacter& last = characters.back().second;
    last.rows.insert(last.rows.end(), data.begin() + 2, data.end());
}

// Decodes the TrueType character once its blocks carried all the bytes
// its data size announces.
void PclSoftFontReader::trueTypeIfWhole() {
    const std::size_t whole = word(fPending, 4) + std::size_t{6};
    if (fPending.size() < whole)
        return;
    const std::string data = std::move(fPending);
    fPending.clear();
    const unsigned size = word(data, 4);
    if (data.size() != whole)
        return fail("TrueType character size does not match its blocks");
    if (size < 4)
        return fail("TrueType character data shorter than its glyph id and checksum");
    PclSoftCharacter c;
    c.format = 15;
    c.glyph = word(data, 6);
    c.glyphData.assign(data.begin() + 8, data.begin() + 8 + (size - 4));
    unsigned sum = 0;
    for (std::size_t i = 4; i < data.size(); ++i)
        sum += static_cast<std::uint8_t>(data[i]);
    c.checksumOk = sum % 256 == 0;
    fResult.fonts[fPendingFont].characters.emplace_back(fPendingCode, std::move(c));
}

bool PclSoftCharacter::ink(int column, int row) const {
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    const std::size_t at = static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(column / 8);
    return at < rows.size() && (rows[at] >> (7 - column % 8)) & 1;
}

const PclSoftCharacter* PclSoftFont::character(unsigned code) const {
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (it->first == code)
            return &it->second;
    }
    return nullptr;
}

// A format 15 or 16 header's segments follow its descriptor, each a
// two-letter id, a size (4 bytes in format 16, else 2) and its data, up to
// the id FF FF. The galley segment holds its format, the default galley
// character, a count of regions and per region its first and last codes and
// their galley character.
const PclSoftCharacter* PclSoftFont::printedFor(unsigned code) const {
    if (const PclSoftCharacter* own = character(code))
        return own;
    if (header.size() < 72 || (header[2] != 15 && header[2] != 16))
        return nullptr;
    const std::size_t sizeBytes = header[2] == 16 ? 4 : 2;
    std::size_t at = word(header, 0);
    while (at + 2 + sizeBytes <= header.size() && word(header, at) != 0xFFFF) {
        const std::size_t size = sizeBytes == 4 ? std::size_t{word(header, at + 2)} << 16 | word(header, at + 4)
                                                : word(header, at + 2);
        const std::size_t data = at + 2 + sizeBytes;
        if (size > header.size() - data)
            return nullptr;
        if (header.compare(at, 2, "GC") == 0 && size >= 6) {
            unsigned galley = word(header, data + 2);
            const std::size_t regions = std::min<std::size_t>(word(header, data + 4), (size - 6) / 6);
            for (std::size_t r = 0; r < regions; ++r) {
                const std::size_t region = data + 6 + 6 * r;
                if (word(header, region) <= code && code <= word(header, region + 2))
                    galley = word(header, region + 4);
            }
            return character(galley);
        }
        at = data + size;
    }
    return nullptr;
}

PclSoftFonts readSoftFonts(const PclReadResult& stream) {
    PclSoftFontReader reader;
    for (const PclToken& token : stream.tokens)
        reader.take(token);
    return reader.finish();
}
