/*
 * Turns typed values into bytes and back in two forms: text, with a line to each number, and raw
 * little-endian bytes, which may follow a two-byte mark that also lets a reader take big-endian
 * data. The base classes keep the good flag, which a failed write or a refused read clears, and
 * the derived classes supply the put and take steps for their form. Integers travel between the
 * two layers as 64-bit patterns with a byte width and a signedness.
 */
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// Longest line a portable value takes: 20 digits, a sign, or a float's
// shortest round-trip form.
constexpr std::size_t kMaxTextLine = 40;

// Moves the value's top bit to bit 63, then shifts back so that it fills the upper bits: 0xFF at
// width 1 becomes -1.
std::int64_t signExtend(std::uint64_t bits, int width) {
    const int shift = 64 - 8 * width;
    return static_cast<std::int64_t>(bits << shift) >> shift;
}

std::uint64_t widthMask(int width) {
    // Width 8 stands apart because a shift by 64 is undefined.
    return width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
}

bool fitsWidth(std::int64_t value, int width) {
    const std::int64_t limit = std::int64_t{1} << (8 * width - 1);
    // Width 1 admits -128 to 127. At width 8 the test must stop before -limit, which would
    // overflow.
    return width == 8 || (value >= -limit && value < limit);
}

// Takes lower-case digits only, the ones putByteArray writes; anything else gives -1.
int vstreamHexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// ---- base streams ----

RWvostream::~RWvostream() = default;
RWvistream::~RWvistream() = default;

RWvostream& RWvostream::operator<<(float v) {
    // putFloat gets both the value, which the text form prints, and the bits, which the raw form
    // writes unchanged.
    if (!putInPlace(std::bit_cast<std::uint32_t>(v), 4))
        putFloat(v, std::bit_cast<std::uint32_t>(v), 4);
    return *this;
}

RWvostream& RWvostream::operator<<(double v) {
    if (!putInPlace(std::bit_cast<std::uint64_t>(v), 8))
        putFloat(v, std::bit_cast<std::uint64_t>(v), 8);
    return *this;
}

void RWvostream::putBytes(const std::uint8_t* bytes, std::size_t count) {
    // The length goes out as a four-byte count, so a longer array makes the stream bad before
    // anything is written.
    if (count > UINT32_MAX) {
        fGood = false;
        return;
    }
    putByteArray(bytes, count);
}

// Writes no count, so the reader must know how many bytes to ask for.
void RWvostream::put(const std::uint8_t* bytes, std::size_t count) {
    if (fGood && count != 0)
        putByteRun(bytes, count);
}

void RWvostream::putByteRun(const std::uint8_t* bytes, std::size_t count) {
    // One value per byte, which in text is one line each. The raw stream overrides this with a
    // single write of the same bytes.
    for (std::size_t i = 0; i < count && fGood; ++i)
        putInt(bytes[i], 1, false);
}

void RWvostream::emit(const void* bytes, std::size_t count) {
    if (fGood && !fSink.write(static_cast<const std::uint8_t*>(bytes), count))
        fGood = false;
}

RWvistream& RWvistream::operator>>(float& v) {
    double d = 0;
    // On failure the caller's variable keeps its old value. The narrowing loses nothing, as
    // takeFloat produced a float at width 4.
    if (fGood && takeFloat(d, 4))
        v = static_cast<float>(d);
    else
        fGood = false;
    return *this;
}

RWvistream& RWvistream::operator>>(double& v) {
    double d = 0;
    if (fGood && takeFloat(d, 8))
        v = d;
    else
        fGood = false;
    return *this;
}

void RWvistream::get(std::uint8_t* bytes, std::size_t count) {
    // A failure part way may leave the first bytes overwritten, unlike getBytes.
    if (!fGood || (count != 0 && !takeByteRun(bytes, count)))
        fGood = false;
}

bool RWvistream::takeByteRun(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t bits = 0;
        if (!takeInt(bits, 1, false))
            return false;
        bytes[i] = static_cast<std::uint8_t>(bits);
    }
    return true;
}

void RWvistream::getBytes(std::vector<std::uint8_t>& bytes) {
    // Read into a local vector first, so that a failure leaves the caller's bytes as they were.
    std::vector<std::uint8_t> read;
    if (fGood && takeByteArray(read))
        bytes = std::move(read);
    else
        fGood = false;
}

// ---- portable text ----

void RWpostream::putLine(const char* text, std::size_t length) {
    emit(text, length);
    emit("\n", 1);
}

void RWpostream::putInt(std::uint64_t bits, int width, bool isSigned) {
    char text[kMaxTextLine];
    // The width decides the text: the pattern 0xFF at width 1 prints as -1 when signed and as 255
    // when not.
    const auto result = isSigned ? std::to_chars(text, text + sizeof text, signExtend(bits, width))
                                 : std::to_chars(text, text + sizeof text, bits & widthMask(width));
    putLine(text, static_cast<std::size_t>(result.ptr - text));
}

void RWpostream::putFloat(double v, std::uint64_t, int width) {
    char text[kMaxTextLine];
    // Printed as a float to get its own shortest form: 0.1f gives 0.1, where the widened double
    // would give 0.10000000149011612.
    const auto result = width == 4 ? std::to_chars(text, text + sizeof text, static_cast<float>(v))
                                   : std::to_chars(text, text + sizeof text, v);
    putLine(text, static_cast<std::size_t>(result.ptr - text));
}

void RWpostream::putByteArray(const std::uint8_t* bytes, std::size_t count) {
    putInt(count, 4, false);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        hex.push_back(kHex[bytes[i] >> 4]);
        hex.push_back(kHex[bytes[i] & 15]);
    }
    putLine(hex.data(), hex.size());
}

// The newline is consumed but not stored, and the text is not terminated. Input that ends before a
// newline is a failure, even after some characters.
bool RWpistream::takeLine(char* text, std::size_t capacity, std::size_t& length) {
    length = 0;
    for (;;) {
        char c = 0;
        if (!take(&c, 1))
            return false;
        // Tested before the capacity, so a line of exactly `capacity` characters is still
        // accepted.
        if (c == '\n')
            return true;
        if (length == capacity)
            return false;
        text[length++] = c;
    }
}

bool RWpistream::takeInt(std::uint64_t& bits, int width, bool isSigned) {
    char text[kMaxTextLine];
    std::size_t length = 0;
    if (!takeLine(text, sizeof text, length))
        return false;
    const char* end = text + length;
    if (isSigned) {
        std::int64_t value = 0;
        const auto result = std::from_chars(text, end, value);
        // The number must fill the whole line: an empty line, a leading space or trailing
        // characters are refused, as is a value too wide for the width.
        if (result.ec != std::errc() || result.ptr != end || !fitsWidth(value, width))
            return false;
        bits = static_cast<std::uint64_t>(value);
        return true;
    }
    std::uint64_t value = 0;
    const auto result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end || value > widthMask(width))
        return false;
    bits = value;
    return true;
}

bool RWpistream::takeFloat(double& v, int width) {
    char text[kMaxTextLine];
    std::size_t length = 0;
    if (!takeLine(text, sizeof text, length))
        return false;
    const char* end = text + length;
    if (width == 4) {
        // Parsed directly as a float, since going through double could round twice.
        float f = 0;
        const auto result = std::from_chars(text, end, f);
        v = f;
        return result.ec == std::errc() && result.ptr == end;
    }
    const auto result = std::from_chars(text, end, v);
    return result.ec == std::errc() && result.ptr == end;
}

bool RWpistream::takeByteArray(std::vector<std::uint8_t>& bytes) {
    std::uint64_t count = 0;
    // Each byte takes two digits, so with 10 bytes left a count of 6 is refused. This comes before
    // the resize, so a corrupt count cannot ask for a huge allocation.
    if (!takeInt(count, 4, false) || count > bytesLeft() / 2)
        return false;
    bytes.resize(count);
    for (std::uint8_t& byte : bytes) {
        char pair[2];
        if (!take(pair, 2))
            return false;
        const int high = vstreamHexDigit(pair[0]);
        const int low = vstreamHexDigit(pair[1]);
        if (high < 0 || low < 0)
            return false;
        byte = static_cast<std::uint8_t>(high << 4 | low);
    }
    // The closing newline is required for an empty array too; without it the next read would start
    // in the wrong place.
    char newline = 0;
    return take(&newline, 1) && newline == '\n';
}

// ---- raw bytes ----

void RWbostream::putInt(std::uint64_t bits, int width, bool) {
    std::uint8_t bytes[8];
    storeLittleEndian(bytes, bits, width);
    emit(bytes, static_cast<std::size_t>(width));
}

void RWbostream::putFloat(double, std::uint64_t bits, int width) {
    putInt(bits, width, false);
}

void RWbostream::putByteArray(const std::uint8_t* bytes, std::size_t count) {
    putInt(count, 4, false);
    emit(bytes, count);
}

void RWbostream::putByteRun(const std::uint8_t* bytes, std::size_t count) {
    emit(bytes, count);
}

bool RWbistream::takeInt(std::uint64_t& bits, int width, bool isSigned) {
    std::uint8_t bytes[8];
    if (!take(bytes, static_cast<std::size_t>(width)))
        return false;
    // Puts big-endian bytes in little-endian order so that one loop serves both: 01 02 becomes 02
    // 01 and yields 0x0102.
    if (fBigEndian)
        std::reverse(bytes, bytes + width);
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    bits = isSigned ? signExtended(value, width) : value;
    return true;
}

bool RWbistream::takeFloat(double& v, int width) {
    std::uint64_t bits = 0;
    // Going through takeInt gives floats the same byte-order handling as integers.
    if (!takeInt(bits, width, false))
        return false;
    v = width == 4 ? std::bit_cast<float>(static_cast<std::uint32_t>(bits)) : std::bit_cast<double>(bits);
    return true;
}

bool RWbistream::takeByteArray(std::vector<std::uint8_t>& bytes) {
    std::uint64_t count = 0;
    // Bounded by what is left before the resize, here at one byte each rather than the text form's
    // two.
    if (!takeInt(count, 4, false) || count > bytesLeft())
        return false;
    bytes.resize(count);
    return take(bytes.data(), count);
}

bool RWbistream::takeByteRun(std::uint8_t* bytes, std::size_t count) {
    return take(bytes, count);
}

// ---- raw bytes behind a byte-order mark ----

namespace {
constexpr std::uint8_t kLittleEndianMark[2] = {0xFF, 0xFE};
constexpr std::uint8_t kBigEndianMark[2] = {0xFE, 0xFF};
}  // namespace

RWeostream::RWeostream(RWByteSink& sink) : RWbostream(sink) {
    // Written on construction, ahead of any value; a sink that fails here leaves the stream bad
    // from the start.
    emit(kLittleEndianMark, sizeof kLittleEndianMark);
}

// Consumes the mark before any value is read. A short read or bytes that match neither mark make
// the stream bad, rather than being taken as data.
RWeistream::RWeistream(RWByteSource& source) : RWbistream(source) {
    std::uint8_t mark[2] = {};
    if (!take(mark, sizeof mark))
        fGood = false;
    else if (std::memcmp(mark, kBigEndianMark, sizeof mark) == 0) {
        // From here on takeInt reverses the bytes of each value.
        fBigEndian = true;
        fLittleEndianBytes = false;
    }
    else if (std::memcmp(mark, kLittleEndianMark, sizeof mark) != 0)
        fGood = false;
}
