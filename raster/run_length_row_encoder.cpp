#include "raster/run_length_row_encoder.h"

#include "raster/byte_scan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMaxPacket = 128;

// Answers where the run of in[at] that starts at `at` ends, after at most
// `limit` bytes.
std::size_t runEnd(const BYTE* in, std::size_t at, std::size_t end, std::size_t limit) {
    return at + byte_scan::runOf(in[at], in + at, std::min(end - at, limit));
}

BYTE* putRepeat(BYTE* out, BYTE value, std::size_t count) {
    *out++ = static_cast<BYTE>(257 - count);  // 1 - count as a signed byte
    *out++ = value;
    return out;
}

BYTE* putLiteral(BYTE* out, const BYTE* from, std::size_t count) {
    *out++ = static_cast<BYTE>(count - 1);
    std::memcpy(out, from, count);
    return out + count;
}

}  // namespace

// A packet that opens with two equal bytes is a repeat. Inside a literal two
// equal bytes stay literal; a third turns the last two into a repeat of
// three, which then grows. Literals and repeats close at 128 bytes.
std::size_t packBits(const BYTE* in, std::size_t count, BYTE* out) {
    BYTE* const start = out;
    std::size_t i = 0;
    while (i < count) {
        if (i + 1 < count && in[i + 1] == in[i]) {
            const std::size_t end = runEnd(in, i, count, kMaxPacket);
            out = putRepeat(out, in[i], end - i);
            i = end;
            continue;
        }
        // The literal runs until a byte equals the two around it (then the
        // last two literal bytes open a repeat of three) or reaches 128
        // bytes; a triple whose repeat would close it at 128 stays literal.
        const std::size_t literal = i;
        const std::size_t end = std::min(count, literal + kMaxPacket);
        const std::size_t searchEnd = std::min(count - 1, literal + kMaxPacket - 1);
        const std::size_t triple = literal + 1 < searchEnd ? byte_scan::firstTriple(in, literal + 1, searchEnd)
                                                           : searchEnd;
        if (triple >= searchEnd) {
            out = putLiteral(out, in + literal, end - literal);
            i = end;
            continue;
        }
        const std::size_t repeatFrom = triple - 1;
        out = putLiteral(out, in + literal, repeatFrom - literal);
        const std::size_t repeatEnd = runEnd(in, repeatFrom, count, kMaxPacket);
        out = putRepeat(out, in[repeatFrom], repeatEnd - repeatFrom);
        i = repeatEnd;
    }
    return static_cast<std::size_t>(out - start);
}

BOOL GRunLengthRowEncoder::init() {
    prepare(sourceRowLength());
    // The source may deliver more than the row length (a clip stage reads
    // one byte past it).
    fInput.resize(std::max<std::size_t>(fInput.size(), GRowEncoder::rowBytes()));
    return GRowEncoder::init();
}

void GRunLengthRowEncoder::prepare(DWORD rowLength) {
    fRowLength = rowLength;
    fPadding = paddingFor(rowLength);
    fInput.assign(rowLength + fPadding, 0);
}

DWORD GRunLengthRowEncoder::rowBytes() const {
    const DWORD length = fRowLength + fPadding;
    return length + (length + 126) / 127 + (fPadding ? 2 : 0);
}

DWORD GRunLengthRowEncoder::encodeRow(const BYTE* row, BYTE* out) {
    const DWORD length = fRowLength + fPadding;
    if (!fInvert && fPadding == 0)
        return static_cast<DWORD>(packBits(row, length, out));
    if (row != fInput.data())
        std::memcpy(fInput.data(), row, fRowLength);
    if (fInvert)
        invertBytes(fInput.data(), fRowLength);
    std::fill_n(fInput.data() + fRowLength, fPadding, BYTE{0});
    return static_cast<DWORD>(packBits(fInput.data(), length, out));
}

LONG GRunLengthRowEncoder::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat,
                                   WORD& covered) {
    const LONG answer = readSourceRow(fInput, rowNumber, byteCount, repeat, covered);
    if (byteCount != 0)
        byteCount = encodeRow(fInput.data(), buffer);
    return answer;
}
