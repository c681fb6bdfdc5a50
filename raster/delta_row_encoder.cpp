#include "raster/delta_row_encoder.h"

#include <algorithm>

namespace {

constexpr DWORD kMaxRun = 8;
constexpr DWORD kPrefixBytes = 2;
constexpr DWORD kOffsetInCommand = 31;
constexpr DWORD kOffsetExtension = 255;

}  // namespace

BOOL GDeltaRowEncoder::init() {
    prepare(sourceRowLength());
    fInput.resize(std::max<std::size_t>(fInput.size(), GRowEncoder::rowBytes()));
    return GRowEncoder::init();
}

void GDeltaRowEncoder::prepare(DWORD rowLength) {
    fRowLength = rowLength;
    fSeed.assign(rowLength, 0);
    fInput.assign(rowLength, 0);
}

DWORD GDeltaRowEncoder::rowBytes() const {
    return fRowLength + (fRowLength + 7) / 8 + (fLengthPrefix ? kPrefixBytes : 0);
}

BYTE* GDeltaRowEncoder::putRun(BYTE* out, const BYTE* run, DWORD count, DWORD offset) const {
    const BYTE command = static_cast<BYTE>((count - 1) << 5);
    if (offset < kOffsetInCommand) {
        *out++ = static_cast<BYTE>(command | offset);
    } else {
        *out++ = static_cast<BYTE>(command | kOffsetInCommand);
        const DWORD rest = offset - kOffsetInCommand;
        out = std::fill_n(out, rest / kOffsetExtension, BYTE{0xFF});
        *out++ = static_cast<BYTE>(rest % kOffsetExtension);
    }
    for (DWORD i = 0; i < count; ++i)
        *out++ = fInvert ? static_cast<BYTE>(~run[i]) : run[i];
    return out;
}

// Unchanged stretches are skipped a word at a time where they can be: text
// pages are mostly rows equal to the row before.
DWORD GDeltaRowEncoder::encodeRow(const BYTE* row, BYTE* out) {
    BYTE* const start = out;
    if (fLengthPrefix)
        out += kPrefixBytes;
    BYTE* const seed = fSeed.data();
    DWORD offset = 0;
    DWORD i = 0;
    while (i < fRowLength) {
        const DWORD same = static_cast<DWORD>(
            std::mismatch(row + i, row + fRowLength, seed + i).first - (row + i));
        offset += same;
        i += same;
        if (i == fRowLength)
            break;
        const DWORD runStart = i;
        const DWORD runLimit = std::min(fRowLength, runStart + kMaxRun);
        while (i < runLimit && row[i] != seed[i]) {
            seed[i] = row[i];
            ++i;
        }
        out = putRun(out, row + runStart, i - runStart, offset);
        offset = 0;
    }
    const auto length = static_cast<DWORD>(out - start);
    if (fLengthPrefix) {
        const DWORD commands = length - kPrefixBytes;
        start[0] = static_cast<BYTE>(commands);
        start[1] = static_cast<BYTE>(commands >> 8);
    }
    return length;
}

LONG GDeltaRowEncoder::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    const LONG answer = readSourceRow(fInput, rowNumber, byteCount, repeat, covered);
    if (byteCount != 0)
        byteCount = encodeRow(fInput.data(), buffer);
    return answer;
}
