#include "tests/support/pcl5e_reader.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr char kEscape = 0x1b;

bool isParameterCharacter(unsigned char c) { return c >= 0x21 && c <= 0x2f; }
bool isGroupCharacter(unsigned char c) { return c >= 0x60 && c <= 0x7e; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x5e; }
bool isCombined(unsigned char c) { return c >= 0x60 && c <= 0x7e; }
bool isValueCharacter(unsigned char c) { return std::isdigit(c) || c == '+' || c == '-' || c == '.'; }
bool isGl2Parameter(unsigned char c) {
    return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

class Reader {
public:
    Reader(std::string_view bytes, bool inGl2) : fBytes(bytes), fInGl2(inGl2) {}

    PclReadResult run() {
        while (fAt < fBytes.size() && fResult.ok) {
            if (fBytes[fAt] == kEscape)
                escape();
            else if (fInGl2)
                gl2();
            else
                plainByte();
        }
        fResult.endsInGl2 = fInGl2;
        return std::move(fResult);
    }

private:
    void fail(const std::string& why) {
        if (!fResult.ok)
            return;
        fResult.ok = false;
        fResult.error = why;
        fResult.errorAt = fAt;
    }

    bool more() const { return fAt < fBytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(fBytes[fAt]); }

    void plainByte() {
        PclToken token;
        token.kind = PclToken::Kind::Byte;
        token.byte = peek();
        ++fAt;
        fResult.tokens.push_back(token);
    }

    void escape() {
        ++fAt;
        if (!more())
            return fail("escape at the end");
        const unsigned char first = peek();
        if (!isParameterCharacter(first)) {
            if (first < 0x30 || first > 0x7e)
                return fail("bad two-character escape");
            ++fAt;
            PclToken token;
            token.kind = PclToken::Kind::Escape;
            token.terminator = static_cast<char>(first);
            fResult.tokens.push_back(token);
            if (first == 'E')
                fInGl2 = false;
            return;
        }
        ++fAt;
        char group = 0;
        // Font selection by number ("(19M", "(1001X") has no group.
        const bool numbered = (first == '(' || first == ')') && more() && isValueCharacter(peek());
        if (first != '%' && !numbered) {
            if (!more() || !isGroupCharacter(peek()))
                return fail("escape without group character");
            group = static_cast<char>(peek());
            ++fAt;
        }
        parameterized(static_cast<char>(first), group);
    }

    // Values and terminators until an upper-case one ends the sequence.
    void parameterized(char parameter, char group) {
        for (;;) {
            std::string value;
            while (more() && isValueCharacter(peek()))
                value += static_cast<char>(peek()), ++fAt;
            if (!more())
                return fail("escape sequence cut short");
            const unsigned char terminator = peek();
            if (!isFinal(terminator) && !isCombined(terminator))
                return fail("bad terminator in escape sequence");
            ++fAt;
            PclToken token;
            token.kind = PclToken::Kind::Escape;
            token.parameter = parameter;
            token.group = group;
            token.value = value;
            token.terminator = static_cast<char>(std::toupper(terminator));
            if (!takeData(token))
                return;
            modeChange(token);
            fResult.tokens.push_back(std::move(token));
            if (isFinal(terminator))
                return;
        }
    }

    // "W" announces binary data of the value's length; so does the
    // transparent print data of "&p...X".
    bool takeData(PclToken& token) {
        const bool announces = token.terminator == 'W' || (token.parameter == '&' && token.group == 'p' &&
                                                           token.terminator == 'X');
        if (!announces)
            return true;
        if (token.value.empty() || token.value.find_first_not_of("0123456789") != std::string::npos) {
            fail("data count is not a whole number");
            return false;
        }
        const std::uint64_t count = std::stoull(token.value);
        if (count > fBytes.size() - fAt) {
            fail("data count beyond the end of the stream");
            return false;
        }
        token.data = std::string(fBytes.substr(fAt, count));
        fAt += count;
        return true;
    }

    void modeChange(const PclToken& token) {
        if (token.parameter != '%')
            return;
        if (token.terminator == 'B')
            fInGl2 = true;
        else if (token.terminator == 'A')
            fInGl2 = false;
    }

    void gl2() {
        const unsigned char c = peek();
        if (c == ';' || c == ' ' || c == '\r' || c == '\n') {
            ++fAt;
            return;
        }
        if (!std::isupper(c) || fAt + 1 >= fBytes.size() || !std::isupper(static_cast<unsigned char>(fBytes[fAt + 1])))
            return fail("not a GL/2 mnemonic");
        PclToken token;
        token.kind = PclToken::Kind::Gl2;
        token.mnemonic = std::string(fBytes.substr(fAt, 2));
        fAt += 2;
        if (token.mnemonic == "PE")
            return encodedPolyline(token);
        if (token.mnemonic == "LB")
            return label(token);
        while (more() && isGl2Parameter(peek()))
            token.parameters += static_cast<char>(peek()), ++fAt;
        if (token.mnemonic == "LM")
            fTwoByteLabels = token.parameters == "1";
        trackPosition(token);
        fResult.tokens.push_back(std::move(token));
    }

    // Label text runs to the terminator, byte 3, or in the two-byte label
    // mode to the pair 0, 3; the text is kept in `parameters`.
    void label(PclToken& token) {
        const std::size_t step = fTwoByteLabels ? 2 : 1;
        for (;;) {
            if (fBytes.size() - fAt < step)
                return fail("label without its terminator");
            const std::string_view unit = fBytes.substr(fAt, step);
            fAt += step;
            if (unit == (fTwoByteLabels ? std::string_view("\0\3", 2) : std::string_view("\3", 1)))
                break;
            token.parameters += unit;
        }
        fResult.tokens.push_back(std::move(token));
    }

    // PU and PD with coordinates move to their last pair.
    void trackPosition(const PclToken& token) {
        if ((token.mnemonic != "PU" && token.mnemonic != "PD") || token.parameters.empty())
            return;
        std::vector<std::int64_t> numbers;
        std::size_t at = 0;
        while (at < token.parameters.size()) {
            const std::size_t comma = token.parameters.find(',', at);
            const std::string part = token.parameters.substr(at, comma - at);
            numbers.push_back(std::atoll(part.c_str()));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        if (numbers.size() >= 2) {
            fX = numbers[numbers.size() - 2];
            fY = numbers[numbers.size() - 1];
        }
    }

    void encodedPolyline(PclToken& token) {
        const std::size_t start = fAt;
        const std::size_t end = fBytes.find(';', fAt);
        if (end == std::string_view::npos)
            return fail("PE without its terminating semicolon");
        bool sevenBit = false, penUp = false, absolute = false;
        bool haveX = false;
        std::int64_t x = 0;
        while (fAt < end && fResult.ok) {
            const unsigned char c = peek();
            if (c == '7') {
                sevenBit = true, ++fAt;
            } else if (c == '<') {
                penUp = true, ++fAt;
            } else if (c == '=') {
                absolute = true, ++fAt;
            } else if (c == ':' || c == '>') {
                ++fAt;
                std::int64_t ignored = 0;
                if (!number(end, sevenBit, ignored))
                    return;
            } else {
                std::int64_t value = 0;
                if (!number(end, sevenBit, value))
                    return;
                if (!haveX) {
                    x = value, haveX = true;
                    continue;
                }
                PclPePoint point{x, value, penUp, absolute, 0, 0};
                fX = absolute ? x : fX + x;
                fY = absolute ? value : fY + value;
                point.atX = fX;
                point.atY = fY;
                token.points.push_back(point);
                haveX = penUp = absolute = false;
            }
        }
        if (haveX)
            return fail("PE with an odd number of coordinates");
        if (penUp || absolute)
            return fail("PE flag without coordinates");
        token.parameters = std::string(fBytes.substr(start, end - start));
        fAt = end + 1;
        fResult.tokens.push_back(std::move(token));
    }

    // Base-64 digits (base 32 in the seven-bit form), least significant
    // first, the last one told apart by its range; the sign in bit 0.
    bool number(std::size_t end, bool sevenBit, std::int64_t& value) {
        const unsigned shift = sevenBit ? 5 : 6;
        const unsigned terminalBase = sevenBit ? 95 : 191;
        const unsigned terminalTop = sevenBit ? 126 : 254;
        const unsigned digitTop = sevenBit ? 94 : 126;
        std::uint64_t code = 0;
        for (unsigned digit = 0; fAt < end; ++digit) {
            const unsigned c = peek();
            if (digit > 10) {
                fail("PE number too std::int64_t");
                return false;
            }
            if (c >= 63 && c <= digitTop) {
                code |= static_cast<std::uint64_t>(c - 63) << (shift * digit);
                ++fAt;
                continue;
            }
            if (c >= terminalBase && c <= terminalTop) {
                code |= static_cast<std::uint64_t>(c - terminalBase) << (shift * digit);
                ++fAt;
                const std::int64_t magnitude = static_cast<std::int64_t>(code >> 1);
                value = (code & 1) ? -magnitude : magnitude;
                return true;
            }
            fail("bad PE digit");
            return false;
        }
        fail("PE number without its last digit");
        return false;
    }

    std::string_view fBytes;
    std::size_t fAt = 0;
    bool fInGl2 = false;
    bool fTwoByteLabels = false;
    std::int64_t fX = 0;
    std::int64_t fY = 0;
    PclReadResult fResult;
};

}  // namespace

std::string PclToken::text() const {
    switch (kind) {
    case Kind::Escape: {
        std::string out = "ESC";
        if (parameter)
            out += parameter;
        if (group)
            out += group;
        out += value;
        out += terminator;
        if (!data.empty())
            out += "[" + std::to_string(data.size()) + "]";
        return out;
    }
    case Kind::Gl2:
        if (mnemonic == "PE")
            return "PE(" + std::to_string(points.size()) + ")";
        return mnemonic + parameters;
    case Kind::Byte: {
        char hex[12];
        std::snprintf(hex, sizeof hex, "BYTE %02X", byte);
        return hex;
    }
    }
    return {};
}

std::int64_t PclToken::number() const {
    return value.empty() ? 0 : std::atoll(value.c_str());
}

std::string PclReadResult::summary() const {
    std::string out;
    for (const PclToken& token : tokens) {
        if (!out.empty())
            out += ' ';
        out += token.text();
    }
    return out;
}

std::vector<const PclToken*> PclReadResult::escapes(char parameter, char group, char terminator) const {
    std::vector<const PclToken*> found;
    for (const PclToken& token : tokens) {
        if (token.kind == PclToken::Kind::Escape && token.parameter == parameter && token.group == group &&
            token.terminator == terminator)
            found.push_back(&token);
    }
    return found;
}

std::vector<const PclToken*> PclReadResult::instructions(std::string_view mnemonic) const {
    std::vector<const PclToken*> found;
    for (const PclToken& token : tokens) {
        if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == mnemonic)
            found.push_back(&token);
    }
    return found;
}

PclReadResult readPcl5e(std::string_view bytes, bool inGl2) {
    return Reader(bytes, inGl2).run();
}
