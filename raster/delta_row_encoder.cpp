#include "raster/delta_row_encoder.h"

#include "raster/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kDeltaRowEncoderMaxRun = 8;
constexpr DWORD kPrefixBytes = 2;
constexpr DWORD kMaxPrefixedLength = 0xFFFF;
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
    if (outEnd - out >= std::ptrdiff_t{kDeltaRowEncoderMaxRun} && readable >= kDeltaRowEncoderMaxRun) {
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
    if (fLengthPrefix && rowBytes() - kPrefixBytes > kMaxPrefixedLength)
        return 0;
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

namespace {

// Collects the runs of changed bytes of one row and writes each as it closes:
// at an unchanged byte, or when it holds 8 bytes.
class RunWriter {
public:
    RunWriter(const BYTE* row, DWORD length, BYTE* out, const BYTE* outEnd, BOOL invert)
        : fRow(row), fLength(length), fOut(out), fOutEnd(outEnd), fInvert(invert) {}

    void unchanged(DWORD count) {
        close();
        fOffset += count;
    }
    void changed(DWORD from, DWORD count) {
        if (fRunLength + count < kDeltaRowEncoderMaxRun) {
            if (fRunLength == 0)
                fRunStart = from;
            fRunLength += count;
            return;
        }
        while (count > 0) {
            if (fRunLength == 0)
                fRunStart = from;
            const DWORD taken = std::min(count, kDeltaRowEncoderMaxRun - fRunLength);
            fRunLength += taken;
            from += taken;
            count -= taken;
            if (fRunLength == kDeltaRowEncoderMaxRun)
                close();
        }
    }
    void close() {
        if (fRunLength == 0)
            return;
        fOut = putRun(fOut, fOutEnd, fRow + fRunStart, fLength - fRunStart, fRunLength, fOffset, fInvert);
        fChanged += fRunLength;
        fRunLength = 0;
        fOffset = 0;
    }
    BYTE* out() const { return fOut; }
    DWORD changedBytes() const { return fChanged; }

private:
    const BYTE* fRow;
    DWORD fLength;
    BYTE* fOut;
    const BYTE* fOutEnd;
    BOOL fInvert;
    DWORD fOffset = 0;
    DWORD fRunStart = 0;
    DWORD fRunLength = 0;
    DWORD fChanged = 0;
};

}  // namespace

// The row is compared a word at a time: a word equal to the seed row's is
// passed in one step, and in one that differs the changed bytes are read as
// a bit mask, so each stretch of equal or changed bytes costs one count of
// trailing bits. The seed row takes the new row only at the end, so that
// every comparison sees the row sent before.
DWORD GDeltaRowEncoder::encodeRow(const BYTE* row, BYTE* out, DWORD* changed) {
    BYTE* const start = out;
    const BYTE* const outEnd = out + rowBytes();
    RunWriter runs(row, fRowLength, fLengthPrefix ? out + kPrefixBytes : out, outEnd, fInvert);
    const BYTE* const seed = fSeed.data();
    DWORD i = 0;
    for (; i + 8 <= fRowLength; i += 8) {
        const std::uint64_t difference = byte_scan::load(row + i) ^ byte_scan::load(seed + i);
        if (difference == 0) {
            runs.unchanged(8);
            continue;
        }
        const unsigned bits = byte_scan::changedByteBits(difference);
        for (unsigned k = 0; k < 8;) {
            const auto same = static_cast<unsigned>(std::countr_zero((bits >> k) | 0x100u));
            if (same) {
                runs.unchanged(std::min(same, 8 - k));
                k += same;
                if (k >= 8)
                    break;
            }
            const auto different = static_cast<unsigned>(std::countr_zero(~(bits >> k)));
            runs.changed(i + k, different);
            k += different;
        }
    }
    for (; i < fRowLength; ++i) {
        if (row[i] == seed[i])
            runs.unchanged(1);
        else
            runs.changed(i, 1);
    }
    runs.close();
    if (runs.changedBytes())
        std::memcpy(fSeed.data(), row, fRowLength);
    if (changed)
        *changed = runs.changedBytes();
    const auto length = static_cast<DWORD>(runs.out() - start);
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
