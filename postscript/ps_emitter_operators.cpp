// The emitter's encodings of numbers and data, and the operators of the
// standard procedure set.
#include "postscript/ps_emitter.h"

#include "framework/core/fixed_decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Bytes a serial channel under the tagged binary protocol treats as
// control characters: each goes as 0x01 and the byte XOR 0x40.
constexpr BYTE kQuoted[] = {0x01, 0x03, 0x04, 0x05, 0x11, 0x13, 0x14, 0x1B, 0x1C};
constexpr int kAscii85LineLength = 65;

// One entry per byte value: whether the protocol quotes it.
constexpr std::array<bool, 256> kQuotedBytes = [] {
    std::array<bool, 256> table{};
    for (const BYTE quoted : kQuoted)
        table[quoted] = true;
    return table;
}();

// One entry per byte value: its two hexadecimal digits.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    std::array<std::array<char, 2>, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    return table;
}();

// A hexadecimal line ends after the pair that takes it past this column.
constexpr int kHexLineColumn = 76;

bool needsQuote(BYTE byte) {
    return kQuotedBytes[byte];
}

std::string psEmitterOperatorsDecimal(long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

/// A real with four decimals, rounded to nearest; nothing for a value that
/// is not finite or whose whole part reaches `limit`.
std::optional<GFixedDecimal> fixedReal(float value, std::uint64_t limit) {
    std::optional<GFixedDecimal> real = fixedDecimal(value, GDecimalRounding::kNearest);
    if (real && real->whole >= limit)
        return std::nullopt;
    return real;
}

// The page's numbers are made here rather than by std::to_chars: 0.97 M
// (4.0 %) of the PostScript vectors page.

// Two decimal digits for each value below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> table{};
    for (size_t value = 0; value < 100; ++value) {
        table[2 * value] = static_cast<char>('0' + value / 10);
        table[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
    return table;
}();

int decimalLength(std::uint32_t value) {
    int length = 1;
    for (; value >= 10000; value /= 10000)
        length += 4;
    return length + (value >= 10) + (value >= 100) + (value >= 1000);
}

// Writes a value below 10000 in decimal at `out` and answers the end of
// it: every coordinate of a page at 600 dpi, made without a loop.
char* putShortDecimal(char* out, std::uint32_t value) {
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    if (value >= 100) {
        const std::uint32_t high = value / 100;
        if (high < 10) {
            *out++ = static_cast<char>('0' + high);
        } else {
            std::memcpy(out, &kDigitPairs[2 * high], 2);
            out += 2;
        }
        value %= 100;
    }
    std::memcpy(out, &kDigitPairs[2 * value], 2);
    return out + 2;
}

// putDecimal for a value of at least five digits. One of 32 bits is made
// two digits a step in 32-bit arithmetic; a larger one goes to the library.
char* putLongDecimal(char* out, long long value) {
    constexpr long long kLargest = 0xFFFFFFFFLL;
    if (value < -kLargest || value > kLargest)
        return std::to_chars(out, out + 20, value).ptr;
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    auto rest = static_cast<std::uint32_t>(value);
    char* const end = out + decimalLength(rest);
    char* at = end;
    for (; rest >= 100; rest /= 100) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[2 * (rest % 100)], 2);
    }
    if (rest >= 10)
        std::memcpy(at - 2, &kDigitPairs[2 * rest], 2);
    else
        at[-1] = static_cast<char>('0' + rest);
    return end;
}

// Writes `value` in decimal at `out` and answers the end of it; the short
// values of a page are made where they are asked for.
char* putDecimal(char* out, long long value) {
    if (value <= -10000 || value >= 10000)
        return putLongDecimal(out, value);
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    return putShortDecimal(out, static_cast<std::uint32_t>(value));
}

std::string fourDigits(std::uint32_t fraction) {
    std::string digits = psEmitterOperatorsDecimal(fraction);
    return std::string(4 - digits.size(), '0') + digits;
}

}  // namespace

// A few operands and names made at once: a page's drawings are most of its
// text. When the buffer has room for the most one operator's words may
// take, they are made straight in it; else aside, and put. Room for twelve
// numbers and a name or two; what would not fit is left out.
class GPSEmitter::Words {
public:
    explicit Words(GPSEmitter& emitter) : fEmitter(emitter) {
        const bool direct = emitter.fBuffer.size() - emitter.fFill >= static_cast<size_t>(kCapacity);
        fFirst = direct ? reinterpret_cast<char*>(emitter.fBuffer.data() + emitter.fFill) : fChars.data();
        fAt = fFirst;
    }
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;

    Words& number(long long value) {
        if (fFirst + kCapacity - fAt < kWidestNumber)
            return *this;
        fAt = putDecimal(fAt, value);
        *fAt++ = ' ';
        return *this;
    }
    Words& name(std::string_view text) {
        if (static_cast<size_t>(fFirst + kCapacity - fAt) >= text.size())
            fAt = std::copy(text.begin(), text.end(), fAt);
        return *this;
    }
    /// The words made go to the job: they are in the buffer already, or
    /// are put now.
    WORD send() {
        const auto length = static_cast<size_t>(fAt - fFirst);
        if (fFirst != fChars.data()) {
            fEmitter.fFill += length;
            return 0;
        }
        return fEmitter.put(std::string_view(fFirst, length));
    }

private:
    static constexpr std::ptrdiff_t kCapacity = 320;
    static constexpr std::ptrdiff_t kWidestNumber = 21;  // a sign, 19 digits and the blank

    GPSEmitter& fEmitter;
    char* fFirst;
    char* fAt;
    std::array<char, kCapacity> fChars;
};

WORD GPSEmitter::formatError() {
    put("\r\n%% PSLIB error in converting GReal to asc\r\n");
    return kFormatError;
}

// ---- numbers ----

WORD GPSEmitter::writeInt(LONG value) {
    return Words(*this).number(value).send();
}

WORD GPSEmitter::writeShort(SHORT value) {
    return Words(*this).number(value).send();
}

WORD GPSEmitter::writeUShort(WORD value) {
    return Words(*this).number(value).send();
}

WORD GPSEmitter::writeOperand(LONG value) {
    return Words(*this).number(value).send();
}

// Eight points a line, the last line ended too.
WORD GPSEmitter::writePointList(const GPoint* points, size_t count) {
    constexpr size_t kPointsPerLine = 8;
    for (size_t first = 0; first < count; first += kPointsPerLine) {
        Words line(*this);
        for (size_t i = first; i < std::min(count, first + kPointsPerLine); ++i)
            line.number(points[i].x).number(points[i].y);
        if (const WORD status = line.name("\r\n").send())
            return status;
    }
    return 0;
}

WORD GPSEmitter::writeReal(real value) {
    const std::optional<GFixedDecimal> parts = fixedReal(realToFloat(value), 2147483648U);
    if (!parts)
        return formatError();
    std::string text(1, parts->negative ? '-' : ' ');
    if (parts->fraction == 0)
        text += psEmitterOperatorsDecimal(parts->whole);
    else if (parts->whole == 0)
        text += "." + fourDigits(parts->fraction);
    else
        text += psEmitterOperatorsDecimal(parts->whole) + "." + fourDigits(parts->fraction);
    return put(text + " ");
}

WORD GPSEmitter::writeRealOperand(real value) {
    const std::optional<GFixedDecimal> parts = fixedReal(realToFloat(value), 32768);
    if (!parts)
        return formatError();
    std::string text = parts->negative ? "-" : "";
    if (parts->whole != 0)
        text += psEmitterOperatorsDecimal(parts->whole);
    if (parts->fraction != 0)
        text += "." + fourDigits(parts->fraction);
    if (parts->whole == 0 && parts->fraction == 0)
        text += "0";
    return put(text + " ");
}

// ---- hexadecimal and pass-through ----

// The digits go straight into the buffer, as many pairs a step as the
// line and the buffer hold; a pair never straddles a flush.
WORD GPSEmitter::writeHexRun(const BYTE* data, size_t length) {
    while (length > 0) {
        if (fBuffer.size() - fFill < 2)
            if (const WORD status = flush())
                return status;
        const size_t pairsToLineEnd = size_t(std::max(0, kHexLineColumn - fHexColumn) / 2 + 1);
        const size_t pairs = std::min({length, pairsToLineEnd, (fBuffer.size() - fFill) / 2});
        char* out = reinterpret_cast<char*>(fBuffer.data() + fFill);
        for (size_t i = 0; i < pairs; ++i, out += 2)
            std::memcpy(out, kHexPairs[data[i]].data(), 2);
        fFill += 2 * pairs;
        fHexColumn += static_cast<int>(2 * pairs);
        data += pairs;
        length -= pairs;
        if (fHexColumn > kHexLineColumn) {
            fHexColumn = 0;
            if (const WORD status = put("\r\n"))
                return status;
        }
    }
    return 0;
}

WORD GPSEmitter::writeHexString16(const WORD* values, size_t count) {
    if (const WORD status = put("<"))
        return status;
    int column = 0;
    for (size_t i = 0; i < count; ++i) {
        const char digits[4] = {kHexDigits[values[i] >> 12], kHexDigits[(values[i] >> 8) & 15],
                                kHexDigits[(values[i] >> 4) & 15], kHexDigits[values[i] & 15]};
        if (const WORD status = put(std::string_view(digits, 4)))
            return status;
        column += 4;
        if (column > 74) {
            column = 0;
            if (const WORD status = put("\r\n"))
                return status;
        }
    }
    return put("> ");
}

WORD GPSEmitter::writeHexString(const BYTE* data, size_t length) {
    std::string text = "<";
    for (size_t i = 0; i < length; ++i) {
        text += kHexDigits[data[i] >> 4];
        text += kHexDigits[data[i] & 15];
    }
    return put(text + ">");
}

// Runs of bytes that need no quoting go to the buffer in one copy: page
// images are megabytes of them.
WORD GPSEmitter::writeTbcp(const BYTE* data, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!needsQuote(data[i]))
            continue;
        if (const WORD status = writeBytes(data + start, i - start))
            return status;
        const char pair[2] = {0x01, static_cast<char>(data[i] ^ 0x40)};
        if (const WORD status = put(std::string_view(pair, 2)))
            return status;
        start = i + 1;
    }
    return writeBytes(data + start, length - start);
}

WORD GPSEmitter::writePassThrough(const BYTE* data, size_t length) {
    return fBinaryProtocol ? writeTbcp(data, length) : writeBytes(data, length);
}

// ---- data blocks ----

GPSEmitter::DataKind GPSEmitter::dataKind() const {
    if (fBinaryProtocol)
        return DataKind::kBinary;
    return fAscii85 ? DataKind::kAscii85 : DataKind::kHex;
}

WORD GPSEmitter::beginData(DataKind kind, int withDelimiter) {
    fInDataBlock = 1;
    fAscii85Pending = 0;
    fAscii85Carry = 0;
    fAscii85Line = 0;
    if (fBinaryProtocol)
        return 0;
    std::string text = "\r\n";
    if (withDelimiter)
        text += kind == DataKind::kAscii85 ? "<~" : "<";
    return put(text);
}

// `digits` of the group's five base-85 digits, most significant first.
WORD GPSEmitter::writeAscii85Group(DWORD value, int digits) {
    char group[5];
    for (int i = 4; i >= 0; --i) {
        group[i] = static_cast<char>('!' + value % 85);
        value /= 85;
    }
    if (const WORD status = put(std::string_view(group, static_cast<size_t>(digits))))
        return status;
    fAscii85Line += digits;
    return 0;
}

WORD GPSEmitter::writeAscii85(const BYTE* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        fAscii85Carry = fAscii85Carry << 8 | data[i];
        if (++fAscii85Pending < 4)
            continue;
        const DWORD value = fAscii85Carry;
        fAscii85Pending = 0;
        fAscii85Carry = 0;
        WORD status = 0;
        if (value == 0) {
            status = put("z");
            ++fAscii85Line;
        } else {
            status = writeAscii85Group(value, 5);
        }
        if (status)
            return status;
        if (fAscii85Line >= kAscii85LineLength) {
            fAscii85Line = 0;
            if (const WORD broken = put("\r\n"))
                return broken;
        }
    }
    return 0;
}

WORD GPSEmitter::writeData(const BYTE* data, size_t length) {
    switch (dataKind()) {
    case DataKind::kBinary:
        return writeTbcp(data, length);
    case DataKind::kAscii85:
        return writeAscii85(data, length);
    case DataKind::kHex:
        break;
    }
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text += kHexDigits[data[i] >> 4];
        text += kHexDigits[data[i] & 15];
    }
    return put(text);
}

WORD GPSEmitter::endData(int kind, int withDelimiter) {
    fInDataBlock = 0;
    if (withDelimiter) {
        WORD status = 0;
        switch (dataKind()) {
        case DataKind::kBinary:
            status = kind == 1 ? putByte(0x80) : 0;
            break;
        case DataKind::kAscii85:
            if (fAscii85Pending > 0) {
                const int pending = fAscii85Pending;
                const DWORD padded = fAscii85Carry << (8 * (4 - pending));
                fAscii85Pending = 0;
                fAscii85Carry = 0;
                status = writeAscii85Group(padded, pending + 1);
            }
            if (!status)
                status = put("~>");
            break;
        case DataKind::kHex:
            status = put(">");
            break;
        }
        if (status)
            return status;
    }
    return put("\r\n");
}

// ---- operators ----

WORD GPSEmitter::writeOperator(std::string_view name) {
    return Words(*this).name(name).name("\r\n").send();
}

WORD GPSEmitter::writeMarker(LONG value, std::string_view marker) {
    return Words(*this).number(value).name(marker).name(" ").send();
}

WORD GPSEmitter::writeBox(const GRect& box) {
    return Words(*this).number(box.left).number(box.top).number(box.right).number(box.bottom).name("b ").send();
}

WORD GPSEmitter::writePoints(GPoint start, GPoint end) {
    return Words(*this).number(start.x).number(start.y).number(end.x).number(end.y).send();
}

WORD GPSEmitter::arc(const GRect& box, GPoint start, GPoint end, int direction) {
    if (const WORD status = writeMarker(direction, "a"))
        return status;
    if (const WORD status = writePoints(start, end))
        return status;
    if (const WORD status = writeBox(box))
        return status;
    return writeOperator("A");
}

WORD GPSEmitter::chord(const GRect& box, GPoint start, GPoint end) {
    if (const WORD status = writePoints(start, end))
        return status;
    if (const WORD status = writeBox(box))
        return status;
    return writeOperator("C");
}

WORD GPSEmitter::pie(const GRect& box, GPoint start, GPoint end) {
    if (const WORD status = writePoints(start, end))
        return status;
    if (const WORD status = writeBox(box))
        return status;
    return writeOperator("AA");
}

WORD GPSEmitter::ellipse(const GRect& box) {
    if (const WORD status = writeBox(box))
        return status;
    return writeOperator("D");
}

WORD GPSEmitter::rectangle(LONG left, LONG top, LONG right, LONG bottom, int paint) {
    return Words(*this)
                   .number(right - left)
                   .number(bottom - top)
                   .number(left)
                   .number(top)
                   .name(paint ? "B\r\n" : "BP\r\n")
                   .send();
}

WORD GPSEmitter::roundRectangle(const GRect& box, LONG cornerWidth, LONG cornerHeight) {
    if (const WORD status = writeBox(box))
        return status;
    if (const WORD status = Words(*this).number(cornerWidth).number(cornerHeight).name("d ").send())
        return status;
    return writeOperator("AB");
}

WORD GPSEmitter::newPath() {
    return writeOperator("O");
}

WORD GPSEmitter::paint() {
    return writeOperator("P");
}

WORD GPSEmitter::closePath() {
    return writeOperator("N");
}

WORD GPSEmitter::moveTo(LONG x, LONG y) {
    return Words(*this).number(x).number(y).name("Q\r\n").send();
}

WORD GPSEmitter::lines(LONG count) {
    return Words(*this).number(count).name("c M\r\n").send();
}

WORD GPSEmitter::segment(GPoint from, GPoint to) {
    return Words(*this).number(from.x).number(from.y).number(to.x).number(to.y).name("X\r\n").send();
}

WORD GPSEmitter::curves(LONG count) {
    return Words(*this).number(count).name("c BZ\r\n").send();
}

WORD GPSEmitter::scanline(LONG y, LONG firstX, LONG runCount) {
    return Words(*this).name("S ").number(firstX).number(y).number(runCount).send();
}

// A blank line marks the block: the job declares itself clean 8-bit data,
// which allows no control byte but CR, LF and tab.
WORD GPSEmitter::beginScanlineBlock() {
    return put("\r\n");
}

WORD GPSEmitter::endScanlineBlock() {
    return beginScanlineBlock();
}

WORD GPSEmitter::brushGrey(BYTE grey) {
    return Words(*this).number(grey).name("F\r\n").send();
}

WORD GPSEmitter::brushRGB(BYTE r, BYTE g, BYTE b) {
    return Words(*this).number(r).number(g).number(b).name("H\r\n").send();
}

WORD GPSEmitter::brushPattern() {
    return writeOperator("G");
}

WORD GPSEmitter::nullBrush() {
    return writeOperator("E");
}

WORD GPSEmitter::penGrey(BYTE grey) {
    return Words(*this).number(grey).name("J\r\n").send();
}

WORD GPSEmitter::penRGB(BYTE r, BYTE g, BYTE b) {
    return Words(*this).number(r).number(g).number(b).name("L\r\n").send();
}

WORD GPSEmitter::penPattern(LONG kind) {
    return Words(*this).number(kind).name("K\r\n").send();
}

WORD GPSEmitter::nullPen() {
    return writeOperator("I");
}

WORD GPSEmitter::lineWidth(LONG width) {
    return Words(*this).number(width).name("V\r\n").send();
}

WORD GPSEmitter::dash(const SHORT* values, size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i)
        text += psEmitterOperatorsDecimal(values[i]) + " ";
    return put(text + "]W\r\n");
}

WORD GPSEmitter::solidDash() {
    return put("[]W\r\n");
}

WORD GPSEmitter::lineCap(LONG cap) {
    return Words(*this).number(cap).name("AH\r\n").send();
}

WORD GPSEmitter::lineJoin(LONG join) {
    return Words(*this).number(join).name("AI\r\n").send();
}

WORD GPSEmitter::miterLimit(LONG limit) {
    return Words(*this).number(limit).name("AJ\r\n").send();
}

WORD GPSEmitter::fillRule(LONG rule) {
    return Words(*this).number(rule).name("T\r\n").send();
}

WORD GPSEmitter::clipRule(LONG rule) {
    return Words(*this).number(rule).name("U\r\n").send();
}

WORD GPSEmitter::clipRectangle(LONG left, LONG top, LONG right, LONG bottom, LONG rule) {
    if (const WORD status = writeMarker(rule, "e"))
        return status;
    return Words(*this).number(right - left).number(bottom - top).number(left).number(top).name("CB\r\n").send();
}

WORD GPSEmitter::clipPath(LONG rule) {
    if (const WORD status = writeMarker(rule, "e"))
        return status;
    return writeOperator("AG");
}

WORD GPSEmitter::initClip() {
    return writeOperator("Y");
}

WORD GPSEmitter::colorSpace(LONG space) {
    return Words(*this).number(space).name("AK\r\n").send();
}

WORD GPSEmitter::palette(LONG value, LONG depth, const BYTE* bytes, size_t length) {
    // A palette of 256 colours is 1536 digits: the string breaks its lines
    // as a hexadecimal run does, so no line of the job passes 255 bytes.
    if (const WORD status = Words(*this).number(value).number(depth).name("<").send())
        return status;
    fHexColumn = 0;
    if (const WORD status = writeHexRun(bytes, length))
        return status;
    return put(">AL\r\n");
}

WORD GPSEmitter::beginImage(LONG mapping, LONG depth, LONG width, LONG height, LONG destWidth, LONG destHeight) {
    Words words(*this);
    words.number(mapping).name("h ").number(depth).name("i ");
    words.number(width).name("j ").number(height).name("k ");
    return words.number(destWidth).number(destHeight).name("g AP\r\n").send();
}

// As an image's, with whether the cell's white is transparent.
WORD GPSEmitter::beginPatternImage(LONG mapping, LONG depth, LONG width, LONG height, LONG destWidth,
                                   LONG destHeight, LONG transparent) {
    Words words(*this);
    words.number(mapping).name("h ").number(depth).name("i ").number(transparent).name("m ");
    words.number(width).name("j ").number(height).name("k ");
    return words.number(destWidth).number(destHeight).name("g AM\r\n").send();
}

// A block's binary data starts on a line of its own; a band's follows the
// length on the same line.
WORD GPSEmitter::writeImageHeader(LONG firstRow, LONG rowCount, LONG compression, std::string_view name,
                                  bool ownLine) {
    return Words(*this)
        .number(firstRow)
        .number(rowCount)
        .number(compression)
        .number(static_cast<int>(dataKind()))
        .name(name)
        .name("\r\n")
        .number(fDataLength)
        .name(ownLine ? "l\r\n" : "l ")
        .send();
}

WORD GPSEmitter::imageBlock(LONG firstRow, LONG rowCount, LONG compression) {
    return writeImageHeader(firstRow, rowCount, compression, "AQ", dataKind() == DataKind::kBinary);
}

WORD GPSEmitter::imageBand(LONG firstRow, LONG rowCount, LONG compression) {
    return writeImageHeader(firstRow, rowCount, compression, "AN", false);
}

WORD GPSEmitter::endImage() {
    return writeOperator("AR");
}

WORD GPSEmitter::endBandedImage() {
    return writeOperator("AO");
}

WORD GPSEmitter::rop(LONG code) {
    return Words(*this).number(code & 0xFF).name("R3\r\n").send();
}

WORD GPSEmitter::transparency(LONG mode) {
    return Words(*this).number(mode).name("Z\r\n").send();
}

WORD GPSEmitter::translate(SHORT x, SHORT y) {
    return Words(*this).number(x).number(y).name("AE\r\n").send();
}

WORD GPSEmitter::rotate(real degrees) {
    if (const WORD status = writeRealOperand(degrees))
        return status;
    return writeOperator("AD");
}

WORD GPSEmitter::scale(real sx, real sy) {
    if (const WORD status = writeRealOperand(sx))
        return status;
    if (const WORD status = writeRealOperand(sy))
        return status;
    return writeOperator("AC");
}

WORD GPSEmitter::defaultSpace() {
    return writeOperator("AF");
}

// Defined in the dictionary the form's procedure opens for the file, so
// that it lives as long as the file runs and never meets the page's names.
WORD GPSEmitter::keepFormSpace() {
    return put("/pdFormSpace matrix currentmatrix def\r\n");
}

WORD GPSEmitter::formSpace() {
    return put("pdFormSpace setmatrix\r\n");
}

WORD GPSEmitter::pageTransform(bool inForm) {
    if (const WORD status = inForm ? formSpace() : defaultSpace())
        return status;
    const SHORT first = fPageSize[0], second = fPageSize[1];
    if (fMirror)
        if (const WORD status = put("[-1 0 0 1 " + psEmitterOperatorsDecimal(first) + " 0] concat\r\n"))
            return status;
    SHORT x = 0, y = 0;
    real degrees{};
    switch (fOrientation) {
    case 1:
    case 3:
        if (fCustomSizeOrientation)
            degrees = real(fOrientation == 1 ? 90 : 270);
        else if (fOrientation == 1)
            y = second;
        else {
            x = first;
            degrees = real(180);
        }
        break;
    case 2:
        x = first;
        degrees = real(180);
        break;
    default:
        y = second;
        break;
    }
    // A resolution that cannot be one counts as the usual 600 dpi.
    const real xDpi(std::int32_t{fResolution.value[0] >= 1 ? fResolution.value[0] : SHORT{600}});
    const real yDpi(std::int32_t{fResolution.value[1] >= 1 ? fResolution.value[1] : SHORT{600}});
    const real sx = real(72) / xDpi, sy = real(-72) / yDpi;
    if (x != 0 || y != 0)
        if (const WORD status = translate(x, y))
            return status;
    if (degrees != real())
        if (const WORD status = rotate(degrees))
            return status;
    return scale(sx, sy);
}

WORD GPSEmitter::endPage() {
    return writeOperator("AS");
}

// A show's text is made in one piece, with room for every code and advance,
// and put at once.
WORD GPSEmitter::showText(std::span<const BYTE> codes8, std::span<const WORD> codes16,
                          std::span<const SHORT> xAdvances, std::span<const SHORT> yAdvances, DWORD lastOperand) {
    const size_t count = codes16.empty() ? codes8.size() : codes16.size();
    if (!codes16.empty())
        if (const WORD status = writeHexString16(codes16.data(), codes16.size()))
            return status;
    // Two hex digits and two advances of at most seven characters a code,
    // and the frame around them.
    const size_t room = 16 * count + 64;
    std::array<char, 512> local;
    std::string large;
    if (room > local.size())
        large.resize(room);
    char* const first = room > local.size() ? large.data() : local.data();
    char* const last = first + room;
    char* at = first;
    const auto append = [&](std::string_view part) { at = std::copy(part.begin(), part.end(), at); };
    const auto number = [&](long long value) {
        at = std::to_chars(at, last, value).ptr;
        *at++ = ' ';
    };
    if (codes16.empty()) {
        append("\r\n<");
        for (const BYTE code : codes8) {
            *at++ = kHexDigits[code >> 4];
            *at++ = kHexDigits[code & 15];
        }
        append("> ");
    }
    const bool xGiven = !xAdvances.empty(), yGiven = !yAdvances.empty();
    if ((xGiven || yGiven) && count > 1) {
        *at++ = '[';
        for (size_t i = 0; i < count; ++i) {
            if (xGiven)
                number(i < xAdvances.size() ? xAdvances[i] : 0);
            if (yGiven)
                number(i < yAdvances.size() ? yAdvances[i] : 0);
        }
        append("] ");
        number(lastOperand);
        append(xGiven && yGiven ? " XYS\r\n" : xGiven ? " XS\r\n" : " YS\r\n");
    } else {
        *at++ = ' ';
        number(static_cast<LONG>(lastOperand));
        append(" SH\r\n");
    }
    return put(std::string_view(first, static_cast<size_t>(at - first)));
}

WORD GPSEmitter::defineType3Font(std::string_view name, real p, real q, real r, real s, real t, real u) {
    const real kSmallest(0.01f);
    if (!(p > real()))
        p = kSmallest;
    if (s == real())
        s = kSmallest;
    if (t == real())
        t = kSmallest;
    const real x = p * s, y = p * t;
    if (const WORD status = put("[ "))
        return status;
    for (const real value : {x, r, q * x, -y})
        if (const WORD status = writeReal(value))
            return status;
    if (const WORD status = put(" 0 0 ] "))
        return status;
    if (const WORD status = writeReal(-u))
        return status;
    return put(" " + std::string(name) + " DF ");
}

WORD GPSEmitter::beginGlyph(std::string_view name, LONG glyphNumber, LONG index) {
    return put("%****begin Gylph " + psEmitterOperatorsDecimal(index) + " \r\n1 " + psEmitterOperatorsDecimal(glyphNumber) + "  /" + std::string(name) +
               " FindGlyphIDAddress\r\n<");
}

WORD GPSEmitter::insertGlyph(std::string_view name, LONG glyphId, DWORD code) {
    fHexColumn = 0;
    return put(">\r\n /" + std::string(name) + " InsertGlyphIntoFont\r\n" + psEmitterOperatorsDecimal(glyphId) + " " +
               psEmitterOperatorsDecimal(code % 256) + " " + psEmitterOperatorsDecimal(code / 256) + "  /" + std::string(name) +
               " InsertGlyphIDIntoFont\r\n");
}
