/*
 * Picks a form for each source row by counting bytes rather than by comparing encoded lengths, and
 * writes it behind a 3-byte header that is filled in last. `init` sizes the two inner encoders;
 * `readRow` then fetches a row into fInput and `encodeRow` codes it. The delta encoder's seed row
 * carries over from row to row, so rows must be encoded in the order they are sent.
 */
#include "raster/adaptive_row_encoder.h"

#include "raster/byte_scan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kUncompressed = 0;
constexpr BYTE kRunLength = 2;
constexpr BYTE kDeltaRow = 3;
constexpr BYTE kDuplicateRows = 5;
constexpr DWORD kAdaptiveHeaderBytes = 3;
constexpr DWORD kAdaptiveRowEncoderMaxDataLength = 0xFFFF;

BYTE* putHeader(BYTE* out, BYTE method, DWORD length) {
    out[0] = method;
    out[1] = static_cast<BYTE>(length >> 8);
    out[2] = static_cast<BYTE>(length);
    return out + kAdaptiveHeaderBytes;
}

}  // namespace

GAdaptiveRowEncoder::GAdaptiveRowEncoder(WORD alignment, BOOL invert)
    : GRowEncoder(alignment, invert), fRunLength(alignment, invert), fDelta(alignment, invert, 0) {}

BOOL GAdaptiveRowEncoder::init() {
    fRowLength = sourceRowLength();
    fPadding = paddingFor(fRowLength);
    fRunLength.prepare(fRowLength);
    fDelta.prepare(fRowLength);
    fInput.assign(std::max(fRowLength, GRowEncoder::rowBytes()), 0);
    fHadFirstRow = 0;
    // Needs fRowLength and fPadding, both set above, since `rowBytes` computes with them.
    if (rowBytes() - 2 * kAdaptiveHeaderBytes > kAdaptiveRowEncoderMaxDataLength)
        return 0;
    return GRowEncoder::init();
}

DWORD GAdaptiveRowEncoder::rowBytes() const {
    // Delta coding can add a command byte per 8 bytes. A 600-byte row without padding thus needs
    // 600 + 6 + 75 = 681 bytes; the second header is room for the duplicate-rows command.
    const DWORD longer = std::max((fRowLength + 7) / 8, (fRowLength + 126) / 127);
    return fRowLength + 2 * kAdaptiveHeaderBytes + longer + (fPadding ? 2 : 0);
}

LONG GAdaptiveRowEncoder::resetSeedRow() {
    std::fill_n(fDelta.seedRow(), fRowLength, BYTE{0});
    fHadFirstRow = 0;
    return 0;
}

DWORD GAdaptiveRowEncoder::putUncompressed(const BYTE* row, BYTE* out) const {
    std::memcpy(out, row, fRowLength);
    if (fInvert)
        invertBytes(out, fRowLength);
    // Written after the inversion, so the padding stays 0 in an inverted row too.
    std::fill_n(out + fRowLength, fPadding, BYTE{0});
    return fRowLength + fPadding;
}

// Runs inside the row favour method 2, bytes equal to the seed row method 3;
// a row with too few of either goes uncompressed. The delta row is encoded
// first, since it also counts the bytes equal to the seed row and is what
// most rows of a page send; every method leaves this row as the seed row.
DWORD GAdaptiveRowEncoder::encodeRow(const BYTE* row, BYTE* out) {
    BYTE* const data = out + kAdaptiveHeaderBytes;
    DWORD changed = 0;
    const DWORD deltaLength = fDelta.encodeRow(row, data, &changed);
    DWORD seedEqual = fRowLength - changed;
    const auto runEqual = static_cast<DWORD>(byte_scan::countRepeats(row, fRowLength));
    if (!fHadFirstRow) {
        fHadFirstRow = 1;
        seedEqual = 0;
    }
    // In a 300-byte row the threshold is 100: 40 repeats and 90 seed matches go uncompressed, 150
    // and 120 run-length coded, and a tie at 150 stays delta-coded.
    const DWORD threshold = fRowLength / 3;
    BYTE method = kDeltaRow;
    DWORD length = deltaLength;
    if (runEqual < threshold && seedEqual < threshold) {
        method = kUncompressed;
        length = putUncompressed(row, data);
    } else if (runEqual > seedEqual) {
        method = kRunLength;
        length = fRunLength.encodeRow(row, data);
    }
    putHeader(out, method, length);
    return kAdaptiveHeaderBytes + length;
}

LONG GAdaptiveRowEncoder::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat,
                                  WORD& covered) {
    const LONG answer = readSourceRow(fInput, rowNumber, byteCount, repeat, covered);
    if (byteCount == 0)
        return answer;
    byteCount = encodeRow(fInput.data(), buffer);
    // A row with repeat 4 gets a command carrying 3 and is handed on as covered 4, repeat 1.
    if (repeat > 1 && covered == 1) {
        putHeader(buffer + byteCount, kDuplicateRows, DWORD{repeat} - 1);
        byteCount += kAdaptiveHeaderBytes;
        covered = repeat;
        repeat = 1;
    }
    return answer;
}
