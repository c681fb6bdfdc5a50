/*
 * Splits a PCL 5e byte stream into tokens and, as it reads, keeps what a monochrome printer makes
 * of them: patterns, fills, GL/2 strokes and raster rows. `Reader` cuts the bytes into escape
 * commands, GL/2 instructions and plain bytes, and changes language at `%` commands ending in B or
 * A. It hands each finished token to `MonochromePrinter`, which writes into the same
 * `PclReadResult` that the reader fills with tokens. The first fault from either one stops the
 * reading and leaves what was gathered until then. The remaining functions answer questions about
 * that result or lay its rasters on one bitmap.
 */
#include "tests/support/pcl5e_reader.h"

#include "tests/support/pcl_row_decoders.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr char kEscape = 0x1b;

// Group characters and combining terminators share one range and are told apart only by their
// place in the sequence. A terminator in that range ends one value and lets the sequence go on;
// one accepted by `isFinal` ends the sequence.
bool isParameterCharacter(unsigned char c) { return c >= 0x21 && c <= 0x2f; }
bool isGroupCharacter(unsigned char c) { return c >= 0x60 && c <= 0x7e; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x5e; }
bool isCombined(unsigned char c) { return c >= 0x60 && c <= 0x7e; }
bool isValueCharacter(unsigned char c) { return std::isdigit(c) || c == '+' || c == '-' || c == '.'; }
bool isGl2Parameter(unsigned char c) {
    return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

// The colour extension's commands, which a monochrome printer ignores.
struct CommandKey {
    char parameter;
    char group;
    char terminator;
};

constexpr CommandKey kColourCommands[] = {
    {'&', 'p', 'I'}, {'&', 'p', 'C'}, {'&', 'p', 'S'},                  // palette id, control, selection
    {'*', 'v', 'W'}, {'*', 'v', 'A'}, {'*', 'v', 'B'}, {'*', 'v', 'C'},  // image data, colour components
    {'*', 'v', 'I'}, {'*', 'v', 'S'}, {'*', 'r', 'U'},                  // colour index, foreground, simple colour
    {'*', 't', 'J'}, {'*', 't', 'I'}, {'*', 't', 'H'}, {'*', 't', 'V'},  // rendering, gamma, raster scaling
    {'*', 'o', 'W'}, {'*', 'l', 'W'}, {'*', 'i', 'W'}, {'&', 'b', 'M'},  // driver and colour set-up, print mode
};

constexpr const char* kColourInstructions[] = {"PC", "NP", "CR"};

// Pattern formats: 0 and 20 are one bit a pixel (20 adds a resolution),
// 1 is the colour extension's.
constexpr unsigned char kPatternFormat = 0;
constexpr unsigned char kColourPatternFormat = 1;
constexpr unsigned char kResolutionPatternFormat = 20;
constexpr std::int64_t kMaxRowOffset = 32767;
// What a delta row changes past the raster width the printer drops.
constexpr bool kCutAtRowEnd = true;

// The terminator is compared in upper case, because the reader folds it: the `100x` of
// `*p100x200Y` arrives with terminator X.
bool isCommand(const PclToken& token, char parameter, char group, char terminator) {
    return token.kind == PclToken::Kind::Escape && token.parameter == parameter && token.group == group &&
           token.terminator == terminator;
}

}  // namespace

bool isColourExtensionCommand(const PclToken& token) {
    for (const CommandKey& key : kColourCommands) {
        if (isCommand(token, key.parameter, key.group, key.terminator))
            return true;
    }
    for (const char* mnemonic : kColourInstructions) {
        if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == mnemonic)
            return true;
    }
    return false;
}

namespace {

// A GL/2 instruction's parameters as whole numbers (fractions cut).
std::vector<std::int64_t> gl2Numbers(const std::string& parameters) {
    // Each field between commas becomes one number and an empty field becomes 0, so `,5` gives 0
    // and 5. A non-empty string thus gives at least one number, which the `TR` branch relies on
    // when it reads the first without a check.
    std::vector<std::int64_t> numbers;
    std::size_t at = 0;
    while (at < parameters.size()) {
        const std::size_t comma = parameters.find(',', at);
        numbers.push_back(std::atoll(parameters.substr(at, comma - at).c_str()));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return numbers;
}

// What a monochrome PCL 5e printer keeps of each command: the patterns it
// is given, the fill in force in PCL and in GL/2, and raster rows read as
// one bit a pixel.
class MonochromePrinter {
public:
    explicit MonochromePrinter(PclReadResult& result) : fResult(result) {}

    /// Carries out one command; answers why it cannot be, or "".
    std::string take(const PclToken& token) {
        if (isColourExtensionCommand(token)) {
            fResult.ignored.push_back(token.text());
            return {};
        }
        if (token.kind == PclToken::Kind::Gl2)
            return gl2(token);
        if (token.kind == PclToken::Kind::Escape)
            return escape(token);
        // Only plain bytes get here, so a 0x0C inside raster data, a label or transparent print
        // data does not turn the page.
        if (token.byte == 0x0C)
            ++fPage;
        return {};
    }

private:
    std::string escape(const PclToken& token) {
        // Rasters, fills and strokes gathered so far stay in the result, as they came before the
        // reset. The patterns go, so an id used afterwards finds nothing until it is downloaded
        // again.
        if (token.parameter == 0 && token.terminator == 'E') {
            fResult.patterns.clear();
            fPatternId = 0;
            fPclFill = {};
            fGl2Fill = {};
            fPen = {};
            fInPolygon = false;
            fInRaster = false;
            fX = fY = 0;
            fRop = fGl2Rop = 252;
            fTransparent = fPatternTransparent = fGl2Transparent = true;
            return {};
        }
        if (isCommand(token, '*', 'p', 'X'))
            fX = moved(fX, token);
        else if (isCommand(token, '*', 'p', 'Y'))
            fY = moved(fY, token);
        else if (isCommand(token, '*', 'l', 'O'))
            fRop = static_cast<int>(token.number() & 0xFF);
        else if (isCommand(token, '*', 'v', 'N'))
            fTransparent = token.number() == 0;
        else if (isCommand(token, '*', 'v', 'O'))
            fPatternTransparent = token.number() == 0;
        // The number set by `*c#G` serves two purposes: it names a pattern and it is the
        // percentage of a shaded fill. `*c50G` then `*c2P` records a Shading fill of value 50,
        // whose ink share is 0.5. `*v#T` takes the number as it stands at that moment, so a later
        // `G` leaves the current pattern alone until the next `T`.
        if (isCommand(token, '*', 'c', 'G'))
            fPatternId = token.number();
        else if (isCommand(token, '*', 'c', 'W'))
            definePattern(token);
        else if (isCommand(token, '*', 'v', 'T'))
            fPclFill = pclFill(token.number());
        else if (isCommand(token, '*', 'c', 'P'))
            keepFill(token.text(), token.number() == 5 ? fPclFill : pclFill(token.number()), fRop,
                     fPatternTransparent);
        else if (token.parameter == '*' && (token.group == 'r' || token.group == 'b'))
            return raster(token);
        return {};
    }

    // Rectangle fill and pattern selection share their numbering, but for
    // 5 (the current pattern), which only the rectangle fill has.
    PclAreaFill pclFill(std::int64_t type) const {
        using Kind = PclAreaFill::Kind;
        static constexpr Kind kKinds[] = {Kind::Solid, Kind::White, Kind::Shading, Kind::CrossHatch,
                                          Kind::UserPattern};
        PclAreaFill fill;
        // Types 0 to 4 index the table, so its order is the commands' numbering. Anything else
        // becomes Unknown; the rectangle fill handles its 5 before it calls this.
        fill.kind = type >= 0 && type < 5 ? kKinds[type] : Kind::Unknown;
        fill.value = fPatternId;
        return fill;
    }

    // A pattern the printer cannot take is left undefined, and said so.
    void definePattern(const PclToken& token) {
        const std::string& data = token.data;
        const auto format = data.empty() ? 0u : static_cast<unsigned char>(data[0]);
        // The header holds the format in byte 0, the bits a pixel in byte 2, the height in bytes 4
        // and 5 and the width in bytes 6 and 7. Empty data counts as format 0 and then fails the
        // length test, which comes first because the others read fixed positions.
        const std::size_t header = format == kResolutionPatternFormat ? 12 : 8;
        const char* fault = nullptr;
        if (data.size() < header)
            fault = "pattern header cut short";
        else if (format == kColourPatternFormat)
            fault = "colour pattern";
        else if (format != kPatternFormat && format != kResolutionPatternFormat)
            fault = "unknown pattern format";
        else if (data[2] != 1)
            fault = "more than one bit a pixel";
        if (fault) {
            fResult.ignored.push_back(token.text() + " (" + fault + ")");
            return;
        }
        PclPattern pattern;
        pattern.height = bigEndian(data, 4);
        pattern.width = bigEndian(data, 6);
        const std::size_t rowBytes = (pattern.width + 7) / 8;
        // The test on `rowBytes` keeps a width of 0 from dividing by zero. A pattern 12 wide and 3
        // high has 2 bytes a row: 14 bytes with the 8-byte header give 6 / 2 = 3 rows and pass,
        // while 13 give 2 and are refused.
        if (rowBytes > 0 && (data.size() - header) / rowBytes < pattern.height) {
            fResult.ignored.push_back(token.text() + " (pattern data shorter than its size)");
            return;
        }
        for (std::size_t row = 0; row < pattern.height; ++row) {
            const auto* at = reinterpret_cast<const unsigned char*>(data.data()) + header + row * rowBytes;
            pattern.rows.emplace_back(at, at + rowBytes);
        }
        fResult.patterns[fPatternId] = std::move(pattern);
    }

    static std::size_t bigEndian(const std::string& data, std::size_t at) {
        return std::size_t{static_cast<unsigned char>(data[at])} << 8 | static_cast<unsigned char>(data[at + 1]);
    }

    std::string gl2(const PclToken& token) {
        using Kind = PclAreaFill::Kind;
        const std::string& m = token.mnemonic;
        if (m == "IN" || m == "DF") {
            fGl2Fill = {};
            fPen = {};
            fGl2Rop = 252;
            fGl2Transparent = true;
        } else if (m == "MC") {
            const std::vector<std::int64_t> numbers = gl2Numbers(token.parameters);
            // The operation is the second number and counts only when the first is not 0: `MC1,90`
            // sets 90, `MC0` goes back to 252.
            fGl2Rop = numbers.size() > 1 && numbers[0] != 0 ? static_cast<int>(numbers[1] & 0xFF) : 252;
        } else if (m == "TR") {
            fGl2Transparent = token.parameters.empty() || gl2Numbers(token.parameters)[0] != 0;
        } else if (m == "PW" || m == "LA" || m == "SV" || m == "IW") {
            pen(token);
        } else if (m == "PM") {
            // `PM0` opens a polygon and `PM1` closes one part of it but stays in polygon mode, so
            // both keep the flag set; `PM2` clears it. While it is set, pen movements outline an
            // area and give no strokes.
            fInPolygon = token.parameters.empty() || token.parameters == "0" || token.parameters == "1";
        } else if (m == "PE") {
            strokes(token);
        } else if (m == "PU" || m == "PD") {
            penMove(token);
        } else if (m == "FT") {
            const std::vector<std::int64_t> numbers = gl2Numbers(token.parameters);
            // `FT` alone is a solid fill. The second number is the percentage for type 10 and the
            // pattern id for 22: `FT10,30` becomes Shading with value 30. A user pattern is looked
            // up only when an area is filled, in `keepFill`.
            const std::int64_t type = numbers.empty() ? 1 : numbers[0];
            fGl2Fill = {};
            fGl2Fill.value = numbers.size() > 1 ? numbers[1] : 0;
            fGl2Fill.kind = type == 1 || type == 2 ? Kind::Solid
                            : type == 10           ? Kind::Shading
                            : type == 21           ? Kind::CrossHatch
                            : type == 22           ? Kind::UserPattern
                                                   : Kind::Unknown;
        } else if (m == "RA" || m == "RR" || m == "WG" || m == "FP") {
            keepFill(token.text(), fGl2Fill, fGl2Rop, fGl2Transparent);
        }
        return {};
    }

    // Empty parameters give the default; LA takes kind and value pairs.
    void pen(const PclToken& token) {
        const std::string& m = token.mnemonic;
        const std::vector<std::int64_t> numbers = gl2Numbers(token.parameters);
        const PclPen defaults;
        if (m == "PW") {
            fPen.width = token.parameters.empty() ? defaults.width : std::atof(token.parameters.c_str());
        } else if (m == "IW") {
            fPen.window = token.parameters;
        } else if (m == "SV") {
            fPen.screenType = numbers.empty() ? 0 : numbers[0];
            fPen.screenValue = numbers.size() > 1 ? numbers[1] : 0;
        } else if (numbers.empty()) {
            fPen.cap = defaults.cap;
            fPen.joint = defaults.joint;
        } else {
            // `LA1,4,2,3` sets the cap to 4 and the joint to 3. Pairs of another kind are passed
            // over, and so is a last number without a partner.
            for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
                if (numbers[i] == 1)
                    fPen.cap = numbers[i + 1];
                else if (numbers[i] == 2)
                    fPen.joint = numbers[i + 1];
            }
        }
    }

    void strokes(const PclToken& token) {
        for (const PclPePoint& point : token.points) {
            // A segment runs from the last point to this one; the reader has already turned
            // relative steps into places in `atX` and `atY`. The pen's place moves on even when
            // nothing is drawn, because the next segment starts there.
            if (!point.penUp && !fInPolygon)
                fResult.strokes.push_back({fPen, fPenX, fPenY, point.atX, point.atY});
            fPenX = point.atX;
            fPenY = point.atY;
        }
    }

    // Absolute pairs, as the writer plots; a pen-down move draws each.
    void penMove(const PclToken& token) {
        const std::vector<std::int64_t> numbers = gl2Numbers(token.parameters);
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            // From the origin `PD10,0,10,20` gives two strokes, 0,0 to 10,0 and 10,0 to 10,20.
            // Without coordinates neither instruction changes anything here.
            if (token.mnemonic == "PD" && !fInPolygon)
                fResult.strokes.push_back({fPen, fPenX, fPenY, numbers[i], numbers[i + 1]});
            fPenX = numbers[i];
            fPenY = numbers[i + 1];
        }
    }

    void keepFill(std::string area, PclAreaFill fill, int rop, bool transparent) {
        fill.area = std::move(area);
        fill.rop = rop;
        fill.transparent = transparent;
        // The pattern is looked up now and stored with the fill, so a later download under the
        // same id, or a reset that clears the patterns, leaves this fill as it was. An id with no
        // pattern still gives a fill, without the pattern's rows.
        if (fill.kind == PclAreaFill::Kind::UserPattern) {
            const auto pattern = fResult.patterns.find(fill.value);
            if (pattern != fResult.patterns.end())
                fill.pattern = pattern->second;
        }
        fResult.fills.push_back(std::move(fill));
    }

    /// A position after a cursor move: a signed value moves by it.
    static std::int64_t moved(std::int64_t at, const PclToken& token) {
        // From 100, `*p+30X` gives 130 and `*p30X` gives 30. The sign has to be taken from the
        // text, as `number()` does not show whether a plus was written.
        const bool relative = !token.value.empty() && (token.value[0] == '+' || token.value[0] == '-');
        return relative ? at + token.number() : token.number();
    }

    std::string raster(const PclToken& token) {
        if (token.group == 'r') {
            // A negative width would turn into a huge unsigned one, so it is held at 0. At width 0
            // the rows keep the length they decode to.
            if (token.terminator == 'S')
                fWidth = static_cast<std::size_t>(std::max<std::int64_t>(token.number(), 0));
            else if (token.terminator == 'A')
                startRaster(token.number() == 0 ? 0 : fX);
            else if (token.terminator == 'C' || token.terminator == 'B')
                fInRaster = false;
            return {};
        }
        if (token.terminator == 'M')
            fMethod = token.number();
        else if (token.terminator == 'Y')
            return skipRows(token.number());
        else if (token.terminator == 'W')
            return rasterRow(token.data);
        return {};
    }

    /// A raster starting at the cursor's row; at the left margin or the
    /// cursor's column, as its start command says.
    void startRaster(std::int64_t x) {
        // The new raster has to be in the list before `rowBytes()` is called, since `width()`
        // reads the last raster. The seed starts white, at the raster's own row length.
        fResult.rasters.push_back({fWidth, {}, x, fY, fRop, fTransparent, fPatternTransparent, fPage});
        fSeed.assign(rowBytes(), 0);
        fInRaster = true;
    }

    // The width is taken when the raster starts; a later width command
    // counts for the next raster.
    std::size_t width() const { return fResult.rasters.back().width; }
    std::size_t rowBytes() const { return (width() + 7) / 8; }

    std::string skipRows(std::int64_t count) {
        if (count < 0 || count > kMaxRowOffset)
            return "raster row offset out of range";
        // `keepRow` needs a raster to add to, so rows or offsets without a start command open one
        // at the left margin. The same happens after an end command, which makes later rows a new
        // raster.
        if (!fInRaster)
            startRaster(0);
        // The seed is cleared even for a count of 0, so a delta row after an offset builds on
        // white.
        std::fill(fSeed.begin(), fSeed.end(), 0);
        for (std::int64_t i = 0; i < count; ++i)
            keepRow(fSeed);
        return {};
    }

    // A row longer than the raster is cut and a shorter one ends in white,
    // and so becomes the seed of the next.
    std::string rasterRow(const std::string& data) {
        if (!fInRaster)
            startRaster(0);
        try {
            // Methods 0, 2 and 3 leave the decoded row in `fSeed`, because a following delta row
            // changes the row before it, whatever method that one used. An adaptive block can hold
            // several rows, so it keeps them itself and skips the shared ending.
            switch (fMethod) {
            case 0: fSeed.assign(data.begin(), data.end()); break;
            case 2: fSeed = unpackBits(data); break;
            case 3: applyDelta(data, fSeed, kCutAtRowEnd); break;
            case 5: {
                std::vector<std::vector<BYTE>> rows;
                decodeAdaptiveBlock(data, fSeed, rows, kCutAtRowEnd);
                for (const std::vector<BYTE>& row : rows)
                    keepRow(row);
                return {};
            }
            default: return "raster compression method " + std::to_string(fMethod) + " is not read here";
            }
        } catch (const std::out_of_range&) {
            return "raster data run past their row";
        }
        // At width 20 a row is 3 bytes: a row of 5 is cut to 3, and a row of 1 gets two white
        // bytes.
        if (width() > 0)
            fSeed.resize(rowBytes(), 0);
        keepRow(fSeed);
        return {};
    }

    // The bits past the width are no pixels.
    void keepRow(const std::vector<BYTE>& row) {
        std::vector<unsigned char>& kept = fResult.rasters.back().rows.emplace_back(row.begin(), row.end());
        // At width 20 the last byte keeps its top 4 bits, as 0xFF << 4 cut to a byte is 0xF0. Only
        // the kept copy is masked; the seed passed in is not changed.
        if (width() % 8 && !kept.empty())
            kept.back() &= static_cast<unsigned char>(0xFF << (8 - width() % 8));
    }

    PclReadResult& fResult;
    std::int64_t fPatternId = 0;
    PclAreaFill fPclFill;
    PclAreaFill fGl2Fill;
    PclPen fPen;
    bool fInPolygon = false;
    std::int64_t fPenX = 0;
    std::int64_t fPenY = 0;
    std::size_t fWidth = 0;
    std::int64_t fMethod = 0;
    bool fInRaster = false;
    std::vector<BYTE> fSeed;
    // The cursor, the logical operation and the transparencies, in PCL and
    // in GL/2.
    std::int64_t fX = 0;
    std::int64_t fY = 0;
    int fRop = 252;
    bool fTransparent = true;
    bool fPatternTransparent = true;
    int fGl2Rop = 252;
    bool fGl2Transparent = true;
    std::size_t fPage = 0;
};

// Each loop step looks at one byte to choose a routine, and that routine has to move `fAt` forward
// or call `fail`, or the loop would not end. The result is moved out at the end, so one instance
// reads one stream once.
class Reader {
public:
    Reader(std::string_view bytes, bool inGl2) : fBytes(bytes), fInGl2(inGl2) {}

    PclReadResult run() {
        while (fAt < fBytes.size() && fResult.ok) {
            // An escape is looked for first in either language, since GL/2 is left by a `%`
            // command or a reset. One inside a label or counted data has been consumed there and
            // does not show up here.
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

    // The printer carries out each command as it is read; one it cannot
    // ends the reading there.
    void keep(PclToken&& token) {
        // The printer has to see the token before it is moved into the list. A refused token is
        // not added, and the place reported is the one just after it.
        const std::string fault = fPrinter.take(token);
        if (!fault.empty())
            return fail(fault);
        fResult.tokens.push_back(std::move(token));
    }

    bool more() const { return fAt < fBytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(fBytes[fAt]); }

    void plainByte() {
        PclToken token;
        token.kind = PclToken::Kind::Byte;
        token.byte = peek();
        ++fAt;
        keep(std::move(token));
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
            keep(std::move(token));
            if (first == 'E')
                fInGl2 = false;
            return;
        }
        ++fAt;
        char group = 0;
        // Font selection by number ("(19M", "(1001X") has no group.
        const bool numbered = (first == '(' || first == ')') && more() && isValueCharacter(peek());
        // After `%`, and after a bracket followed by a number, no group is read: `(19M` has value
        // 19 and group 0, while `(s0P` has group `s`.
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
        // `*p100x200Y` gives two tokens, X with 100 and Y with 200, both with parameter `*` and
        // group `p`. Each reaches the printer on its own, as if it had been sent alone.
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
            // Data follow the terminator directly and may hold any byte, an escape too, so they
            // are taken by count before anything else is read. The mode change comes before
            // `keep`, which moves the token away.
            if (!takeData(token))
                return;
            modeChange(token);
            keep(std::move(token));
            // `keep` can fail in the middle of a combined sequence, so `ok` is tested as well.
            if (isFinal(terminator) || !fResult.ok)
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
        // A sign has to be refused here, because `stoull` accepts `-1` and wraps it to a huge
        // count.
        if (token.value.empty() || token.value.find_first_not_of("0123456789") != std::string::npos) {
            fail("data count is not a whole number");
            return false;
        }
        const std::uint64_t count = std::stoull(token.value);
        // Comparing with the bytes left avoids adding a large count to `fAt`, which could
        // overflow.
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
        // This comes before `keep` moves the token away. The place it records is where the next
        // relative `PE` point starts from.
        trackPosition(token);
        keep(std::move(token));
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
            // The text is compared in whole units, so in two-byte mode a 3 that is half of another
            // code, as in the pair 3, 65, does not end the label. The pair's length is given
            // because a literal read as a C string would stop at its zero.
            if (unit == (fTwoByteLabels ? std::string_view("\0\3", 2) : std::string_view("\3", 1)))
                break;
            token.parameters += unit;
        }
        keep(std::move(token));
    }

    // PU and PD with coordinates move to their last pair.
    void trackPosition(const PclToken& token) {
        if ((token.mnemonic != "PU" && token.mnemonic != "PD") || token.parameters.empty())
            return;
        const std::vector<std::int64_t> numbers = gl2Numbers(token.parameters);
        if (numbers.size() >= 2) {
            fX = numbers[numbers.size() - 2];
            fY = numbers[numbers.size() - 1];
        }
    }

    void encodedPolyline(PclToken& token) {
        const std::size_t start = fAt;
        // The end can be searched for at once: digits start at byte 63 and ';' is 59, so it is no
        // part of a number. The same gap keeps the flags 7, :, <, = and > apart from digits.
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
                // The number after ':' or '>' is read only to step past it; left in place it would
                // be taken for a coordinate.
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
                // From 100,200 a relative 10,-5 leads to 110,195 and an absolute one to 10,-5.
                // `fX` and `fY` outlive the instruction, so the next `PE` goes on from here.
                fX = absolute ? x : fX + x;
                fY = absolute ? value : fY + value;
                point.atX = fX;
                point.atY = fY;
                token.points.push_back(point);
                // The pen-up and absolute flags hold for one point, while the seven-bit form holds
                // to the end of the instruction.
                haveX = penUp = absolute = false;
            }
        }
        if (haveX)
            return fail("PE with an odd number of coordinates");
        if (penUp || absolute)
            return fail("PE flag without coordinates");
        token.parameters = std::string(fBytes.substr(start, end - start));
        fAt = end + 1;
        keep(std::move(token));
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
            // Eleven digits are the limit: in base 64 the eleventh is shifted by 60 bits, and a
            // twelfth would be shifted by 66, which is undefined for a 64-bit code.
            if (digit > 10) {
                fail("PE number too std::int64_t");
                return false;
            }
            // In base 64 the value 100 has code 200 = 8 + 3 * 64 and arrives as bytes 71 and 194:
            // 71 - 63 = 8, then 194 - 191 = 3, the last digit, shifted by 6. Halving 200 gives
            // 100, and its bit 0 is clear, so the sign is plus; code 201 gives -100.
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
    // `fPrinter` holds a reference to this result, so a copied `Reader` would have a printer that
    // still writes into the first one's result.
    PclReadResult fResult;
    MonochromePrinter fPrinter{fResult};
};

}  // namespace

namespace {

// Bit 7 is the leftmost pixel: x = 10 is in byte 1 and is shifted right by 5. Columns past the end
// of a short row count as white.
std::size_t inkBits(const std::vector<unsigned char>& row, std::size_t left, std::size_t right) {
    std::size_t count = 0;
    for (std::size_t x = left; x < right && x / 8 < row.size(); ++x)
        count += (row[x / 8] >> (7 - x % 8)) & 1;
    return count;
}

}  // namespace

double PclPattern::inkShare() const {
    std::size_t ink = 0;
    for (const std::vector<unsigned char>& row : rows)
        ink += inkBits(row, 0, width);
    return width && height ? double(ink) / double(width * height) : 0.0;
}

double PclAreaFill::inkShare() const {
    switch (kind) {
    case Kind::Solid: return 1.0;
    case Kind::White: return 0.0;
    case Kind::Shading: return double(std::clamp<std::int64_t>(value, 0, 100)) / 100.0;
    case Kind::UserPattern: return pattern.width && pattern.height ? pattern.inkShare() : -1.0;
    // A negative answer means the share is not known, as for a cross-hatch or an unknown type, or
    // above for a user pattern without width or height.
    default: return -1.0;
    }
}

std::ostream& operator<<(std::ostream& out, PclAreaFill::Kind kind) {
    // Indexed by the kind's number, so the order has to follow that of the enumerators, and a new
    // kind needs its name here.
    static constexpr const char* kNames[] = {"solid", "white", "shading", "cross-hatch", "user pattern", "unknown"};
    return out << kNames[static_cast<int>(kind)];
}

double PclRaster::inkShare(std::size_t first, std::size_t last) const {
    return inkShare(first, last, 0, width);
}

double PclRaster::inkShare(std::size_t first, std::size_t last, std::size_t left, std::size_t right) const {
    // Rows and columns are half-open ranges cut to the raster, and an empty one answers 0 instead
    // of dividing by zero. The area counts a short row at its full width, with the pixels it lacks
    // as white.
    last = std::min(last, rows.size());
    right = std::min(right, width);
    std::size_t ink = 0;
    for (std::size_t row = first; row < last; ++row)
        ink += inkBits(rows[row], left, right);
    return first < last && left < right ? double(ink) / double((last - first) * (right - left)) : 0.0;
}

std::string PclToken::text() const {
    switch (kind) {
    case Kind::Escape: {
        // Each command of a combined sequence reads in its stand-alone form, with the length of
        // its data in place of the bytes: three raster bytes give `ESC*b3W[3]`.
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
    // The pointers lead into this result's own `tokens`, so they hold only while the result lives
    // and that list is unchanged.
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

std::vector<std::vector<unsigned char>> composeRasters(const PclReadResult& result, std::int64_t left,
                                                       std::int64_t top, std::size_t width, std::size_t height) {
    // In the page 1 is ink and 0 is white. Rasters go on in stream order, so a later one works on
    // what earlier ones left, and rasters of different pages share this one area. A raster pixel
    // takes one cursor unit each way.
    std::vector<std::vector<unsigned char>> page(height, std::vector<unsigned char>(width, 0));
    for (const PclRaster& raster : result.rasters) {
        for (std::size_t row = 0; row < raster.rows.size(); ++row) {
            const std::int64_t y = raster.y + static_cast<std::int64_t>(row) - top;
            if (y < 0 || y >= static_cast<std::int64_t>(height))
                continue;
            const std::vector<unsigned char>& bits = raster.rows[row];
            for (std::size_t column = 0; column < raster.width && column / 8 < bits.size(); ++column) {
                const bool sourceInk = bits[column / 8] & (0x80 >> (column % 8));
                const std::int64_t x = raster.x + static_cast<std::int64_t>(column) - left;
                if (x < 0 || x >= static_cast<std::int64_t>(width) || (!sourceInk && raster.transparent))
                    continue;
                unsigned char& pixel = page[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // The operation's truth table counts white as 1; the
                // pattern is black (0).
                const int index = (sourceInk ? 0 : 2) | (pixel ? 0 : 1);
                // With 252, binary 11111100, an ink source has index 0 or 1, both 0 bits, so black
                // comes out whatever was there. A white source has index 2 or 3, both 1 bits, so
                // an opaque one erases. The pattern's index bit stays 0, so only the table's
                // lowest four bits are used.
                pixel = (raster.rop >> index) & 1 ? 0 : 1;
            }
        }
    }
    return page;
}
