#include "raster/dither_stage.h"

#include "graphics/rgb_color.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>

namespace {

// Pixels are compared a vector of sixteen at a time.
constexpr DWORD kLanes = 16;
using Lanes = BYTE __attribute__((vector_size(kLanes)));

Lanes loadLanes(const BYTE* p) {
    Lanes lanes;
    std::memcpy(&lanes, p, sizeof lanes);
    return lanes;
}

DWORD roundedToLanes(DWORD count) {
    return (count + kLanes - 1) / kLanes * kLanes;
}

/// The low bits of the eight bytes of `word`, the byte first in memory to
/// the answer's high bit.
BYTE packLowBits(std::uint64_t word) {
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<BYTE>(((word & kLowBits) * 0x8040201008040201ull) >> 56);
    else
        return static_cast<BYTE>(((word & kLowBits) * 0x0102040810204080ull) >> 56);
}

/// `bytes` bytes of one bit a pixel, set where the value is not below its
/// threshold (not above, for falling values) and the threshold is
/// reachable. The thresholds and their reachability repeat every `period`
/// pixels, a whole number of vectors; the values hold whole vectors.
template <bool kFalling>
void packAtLeast(const BYTE* values, const BYTE* thresholds, const BYTE* reachable, DWORD period, BYTE* out,
                 DWORD bytes) {
    DWORD t = 0;
    // Sixteen pixels' bits as two words of one bit a byte.
    const auto next = [&](std::uint64_t (&halves)[2]) {
        const Lanes value = loadLanes(values);
        const Lanes limit = loadLanes(thresholds + t);
        Lanes set;
        if constexpr (kFalling)
            set = reinterpret_cast<Lanes>(limit >= value);
        else
            set = reinterpret_cast<Lanes>(value >= limit);
        set &= loadLanes(reachable + t);
        std::memcpy(halves, &set, sizeof halves);
        values += kLanes;
        t += kLanes;
        if (t == period)
            t = 0;
    };
    std::uint64_t halves[2];
    for (DWORD b = 0; b + 2 <= bytes; b += 2) {
        next(halves);
        out[b] = packLowBits(halves[0]);
        out[b + 1] = packLowBits(halves[1]);
    }
    if (bytes % 2) {
        next(halves);
        out[bytes - 1] = packLowBits(halves[0]);
    }
}

/// Repeats the first `period` bytes of `row` across the whole of it.
void repeatAcross(std::vector<BYTE>& row, size_t period) {
    for (size_t filled = period; filled < row.size(); filled *= 2)
        std::memcpy(row.data() + filled, row.data(), std::min(filled, row.size() - filled));
}

std::unique_ptr<GPaletteTable> blackAndWhite() {
    const GRGBColor black(0, 0, 0, 255);
    const GRGBColor white(255, 255, 255, 255);
    const GColor* colours[] = {&black, &white};
    return std::make_unique<GPaletteTable>(colours);
}

}  // namespace

GDitherStage::GDitherStage(const GRect& destination, GDitherMatrix* matrix, GGreyConversion conversion)
    : GOriginStage(destination), fPalette(blackAndWhite()), fMatrix(matrix), fConversion(conversion) {}

GDitherStage::~GDitherStage() = default;

const GPaletteTable* GDitherStage::palette() const {
    return fPalette.get();
}

BOOL GDitherStage::init() {
    fReady = 1;
    if (!fSource || !fMatrix || fMatrix->width() == 0 || fMatrix->height() == 0)
        return 0;
    fSourceBitsPerPixel = fSource->bitsPerPixel();
    if (fSourceBitsPerPixel != 1 && fSourceBitsPerPixel != 4 && fSourceBitsPerPixel != 8)
        return 0;
    GRect from;
    fSource->bounds(from);
    fSourceLeft = from.left;
    fSourceRight = std::max(from.left, from.right);
    const DWORD pixels = DWORD(fSourceRight - fSourceLeft);
    const DWORD padded = roundedToLanes(pixels);
    fRow.assign(std::max(fSource->rowBytes(), padded), 0);
    buildGreyTable();
    chooseComparison();
    if (fComparison == Comparison::kGreys)
        fGreys.assign(padded, 0);
    fRowBytes = (pixels + 7) / 8;
    const LONG width = fMatrix->width();
    const LONG height = fMatrix->height();
    fColumnPhase = static_cast<DWORD>(((fSourceLeft % width) + width) % width);
    fRowPhase = from.top;
    while (fRowPhase < 0)
        fRowPhase += height;
    fMatrixRow.assign(width, 0);
    // Whole vectors of thresholds that the matrix row tiles: the row
    // repeats after them, or ends first.
    fPeriod = std::min<DWORD>(std::lcm(DWORD(width), kLanes), padded);
    fRowThresholds.assign(std::max<DWORD>(fPeriod, DWORD(width)), 0);
    fRowReachable.assign(fRowThresholds.size(), 0);
    fFilledMatrixRow = -1;
    return 1;
}

// A pixel's bits masked in place inside its byte index the table directly:
// grey(i) sits at every i x 2^(bpp x j).
void GDitherStage::buildGreyTable() {
    for (int i = 0; i < 256; ++i)
        fGrey[i] = static_cast<BYTE>(i);
    const GPaletteTable* colours = fSource->palette();
    if (!colours)
        return;
    const DWORD levels = DWORD{1} << fSourceBitsPerPixel;
    const DWORD count = std::min<DWORD>(colours->entries(), levels);
    for (DWORD i = 0; i < count; ++i) {
        const GRGBColor c = colours->at(i)->toRGBColor();
        // The fixed conversion is computed here with 150 for green and no
        // rounding, as the printer's halftones were tuned with it.
        const BYTE grey = fConversion == greyFixed || !fConversion
                              ? static_cast<BYTE>((76u * c.red() + 150u * c.green() + 28u * c.blue()) / 256)
                              : fConversion(c.red(), c.green(), c.blue());
        for (int j = 0; j < 8 / fSourceBitsPerPixel; ++j)
            fGrey[(i << (fSourceBitsPerPixel * j)) & 0xFF] = grey;
    }
}

// An 8-bit source whose greys run one way as its values rise is compared
// value against value, which spares a look-up a pixel; any other row is
// turned into greys first.
void GDitherStage::chooseComparison() {
    fComparison = Comparison::kGreys;
    if (fSourceBitsPerPixel == 8 && std::is_sorted(std::begin(fGrey), std::end(fGrey)))
        fComparison = Comparison::kRisingValues;
    else if (fSourceBitsPerPixel == 8 && std::is_sorted(std::begin(fGrey), std::end(fGrey), std::greater<>()))
        fComparison = Comparison::kFallingValues;
    for (int t = 0; t < 256; ++t)
        fBound[t] = static_cast<SHORT>(t);
    if (fComparison == Comparison::kGreys)
        return;
    const bool rising = fComparison == Comparison::kRisingValues;
    // Walk the values from the darkest grey up, so each threshold's bound
    // follows the last one's.
    int value = rising ? 0 : 255;
    const int step = rising ? 1 : -1;
    for (int t = 0; t < 256; ++t) {
        while (value >= 0 && value <= 255 && fGrey[value] < t)
            value += step;
        fBound[t] = static_cast<SHORT>(value);
    }
}

// The matrix row from the column phase, in the comparison's terms,
// repeated over a period of whole vectors.
void GDitherStage::fillRowThresholds(WORD matrixRow) {
    if (fFilledMatrixRow == matrixRow)
        return;
    fFilledMatrixRow = matrixRow;
    fMatrix->copyRowWrapped(fMatrixRow.data(), static_cast<WORD>(fColumnPhase), matrixRow);
    for (size_t i = 0; i < fMatrixRow.size(); ++i) {
        const SHORT bound = fBound[fMatrixRow[i]];
        fRowThresholds[i] = static_cast<BYTE>(std::clamp<SHORT>(bound, 0, 255));
        fRowReachable[i] = bound >= 0 && bound <= 255 ? 0xFF : 0;
    }
    repeatAcross(fRowThresholds, fMatrixRow.size());
    repeatAcross(fRowReachable, fMatrixRow.size());
}

// The values the thresholds are compared with: the source row itself, or
// its pixels' greys. A pixel's bits masked in place inside its byte index
// the grey table.
const BYTE* GDitherStage::greyRow() {
    if (fComparison != Comparison::kGreys)
        return fRow.data();
    const DWORD pixels = DWORD(fSourceRight - fSourceLeft);
    BYTE* greys = fGreys.data();
    switch (fSourceBitsPerPixel) {
    case 1:
        for (DWORD p = 0; p < pixels; ++p)
            greys[p] = fGrey[fRow[p / 8] & (0x80 >> (p % 8))];
        break;
    case 4:
        for (DWORD p = 0; p < pixels; ++p)
            greys[p] = fGrey[fRow[p / 2] & (p % 2 ? 0x0F : 0xF0)];
        break;
    default:
        for (DWORD p = 0; p < pixels; ++p)
            greys[p] = fGrey[fRow[p]];
    }
    return greys;
}

void GDitherStage::halftone(BYTE* out, WORD rowNumber) {
    fillRowThresholds(static_cast<WORD>((DWORD(fRowPhase) + rowNumber) % fMatrix->height()));
    const BYTE* values = greyRow();
    if (fComparison == Comparison::kFallingValues)
        packAtLeast<true>(values, fRowThresholds.data(), fRowReachable.data(), fPeriod, out, fRowBytes);
    else
        packAtLeast<false>(values, fRowThresholds.data(), fRowReachable.data(), fPeriod, out, fRowBytes);
    // The bits past the last pixel stay 0.
    const DWORD pixels = DWORD(fSourceRight - fSourceLeft);
    if (pixels % 8)
        out[fRowBytes - 1] &= static_cast<BYTE>(0xFF00 >> (pixels % 8));
}

LONG GDitherStage::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    byteCount = 0;
    if (fPendingRepeats > 0) {
        --fPendingRepeats;
        rowNumber = fNextRepeatedRow++;
        repeat = 1;
        covered = 1;
    } else {
        const LONG answer = fSource->readRow(fRow.data(), rowNumber, byteCount, repeat, covered);
        if (byteCount == 0)
            return answer;
        if (repeat > 1) {
            fPendingRepeats = repeat - 1u;
            fNextRepeatedRow = static_cast<WORD>(rowNumber + 1);
            repeat = 1;
        }
    }
    halftone(buffer, rowNumber);
    byteCount = fRowBytes;
    return 0;
}
