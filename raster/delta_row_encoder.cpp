#include "raster/delta_row_encoder.h"

#include "raster/byte_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kMaxRun = 8;
constexpr DWORD kPrefixBytes = 2;
constexpr DWORD kOffsetInCommand = 31;
constexpr DWORD kOffsetExtension = 255;

// A run of `count` (1 to 8) changed bytes after `offset` unchanged ones:
// the command byte, extension bytes for a long offset, the bytes. Where the
// output has room for a word and the row has a word left to read, the run is
// copied as one word whatever its length, which spares a loop whose end the
// processor cannot predict; the bytes past the run are overwritten later.
inline BYTE* putRun(BYTE* out, const BYTE* outEnd, const BYTE* run, std::size_t readable, DWORD count,
                    DWORD offset, BOOL invert) {
    const BYTE command = static_cast<BYTE>((count - 1) << 5);
    if (offset < kOffsetInCommand) {
        *out++ = static_cast<BYTE>(command | offset);
    } else {
        *out++ = static_cast<BYTE>(command | kOffsetInCommand);
        const DWORD rest = offset - kOffsetInCommand;
        out = std::fill_n(out, rest / kOffsetExtension, BYTE{0xFF});
        *out++ = static_cast<BYTE>(rest % kOffsetExtension);
    }
    if (outEnd - out >= std::ptrdiff_t{kMaxRun} && readable >= kMaxRun) {
        std::uint64_t word;
        std::memcpy(&word, run, sizeof word);
        if (invert)
            word = ~word;
        std::memcpy(out, &word, sizeof word);
        return out + count;
    }
    const BYTE flip = invert ? 0xFF : 0x00;
    for (DWORD i = 0; i < count; ++i)
        out[i] = run[i] ^ flip;
    return out + count;
}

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

// Unchanged stretches are skipped a word at a time: text pages are mostly
// rows equal to the row before. The seed row takes the new row only at the
// end, so that every comparison sees the row sent before.
DWORD GDeltaRowEncoder::encodeRow(const BYTE* row, BYTE* out, DWORD* changed) {
    BYTE* const start = out;
    const BYTE* const outEnd = out + rowBytes();
    if (fLengthPrefix)
        out += kPrefixBytes;
    BYTE* const seed = fSeed.data();
    DWORD offset = 0;
    DWORD i = 0;
    DWORD changedBytes = 0;
    while (i < fRowLength) {
        const auto same = static_cast<DWORD>(byte_scan::equalPrefix(row + i, seed + i, fRowLength - i));
        offset += same;
        i += same;
        if (i == fRowLength)
            break;
        const DWORD run = static_cast<DWORD>(
            byte_scan::differentPrefix(row + i, seed + i, std::min(kMaxRun, fRowLength - i)));
        out = putRun(out, outEnd, row + i, fRowLength - i, run, offset, fInvert);
        i += run;
        offset = 0;
        changedBytes += run;
    }
    if (changedBytes)
        std::memcpy(seed, row, fRowLength);
    if (changed)
        *changed = changedBytes;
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
