#include "tests/support/pcl_soft_font_reader.h"

namespace {

unsigned word(const std::string& data, std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(data[at]) << 8 | static_cast<std::uint8_t>(data[at + 1]));
}

int signedWord(const std::string& data, std::size_t at) {
    return static_cast<std::int16_t>(word(data, at));
}

class SoftFontReader {
public:
    PclSoftFonts run(const PclReadResult& stream) {
        for (const PclToken& token : stream.tokens) {
            if (!fResult.ok)
                break;
            if (token.kind == PclToken::Kind::Escape)
                escape(token);
        }
        return std::move(fResult);
    }

private:
    void fail(const std::string& why) {
        if (fResult.ok)
            fResult.ok = false, fResult.error = why;
    }

    void escape(const PclToken& token) {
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

    void character(const std::string& data) {
        if (data.size() < 2)
            return fail("character block too short");
        const int format = static_cast<std::uint8_t>(data[0]);
        const bool continuation = data[1] != 0;
        PclSoftFont& font = fResult.fonts[fFontId];
        if (continuation) {
            if (font.characters.empty() || font.characters.back().second.format != 4)
                return fail("continuation without a bitmap character");
            PclSoftCharacter& last = font.characters.back().second;
            last.rows.insert(last.rows.end(), data.begin() + 2, data.end());
            return;
        }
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
        } else if (format == 15) {
            if (data.size() < 10 || data[2] != 2 || data[3] != 15)
                return fail("bad TrueType character descriptor");
            const unsigned size = word(data, 4);
            if (size < 4 || size + 6 != data.size())
                return fail("TrueType character size does not match its block");
            c.glyph = word(data, 6);
            c.glyphData.assign(data.begin() + 8, data.begin() + 8 + (size - 4));
            unsigned sum = 0;
            for (std::size_t i = 4; i < data.size(); ++i)
                sum += static_cast<std::uint8_t>(data[i]);
            c.checksumOk = sum % 256 == 0;
        } else {
            return fail("unknown character format");
        }
        font.characters.emplace_back(fCode, std::move(c));
    }

    PclSoftFonts fResult;
    long fFontId = 0;
    unsigned fCode = 0;
};

}  // namespace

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

PclSoftFonts readSoftFonts(const PclReadResult& stream) {
    return SoftFontReader().run(stream);
}
