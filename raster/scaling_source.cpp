/*
 * Fits an image to the destination rectangle by dropping or repeating whole pixels and rows,
 * without blending. `init` measures both sizes and has to succeed before any row is read. Each
 * read works out the vertical step, fetches one source row and then fits its width; vertical
 * enlarging is handed on as a repeat count. The vertical remainder is carried in fErrorY from row
 * to row, and skipping moves that same value, so reads and skips can be mixed.
 */
#include "raster/scaling_source.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kMostRepeats = 255;

DWORD scalingSourceExtent(SHORT from, SHORT to) {
    return to > from ? static_cast<DWORD>(to - from) : 0;
}

// The leftmost pixel sits in the highest bits: 1-bit pixel 10 is bit 7 - 2 = 5 of byte 1.
BYTE pixelAt(const BYTE* row, DWORD index, BYTE bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return (row[index / 8] >> (7 - index % 8)) & 1;
    case 4:
        return index % 2 ? row[index / 2] & 0x0F : row[index / 2] >> 4;
    default:
        return row[index];
    }
}

// Into a row cleared to zero.
void putPixel(BYTE* row, DWORD index, BYTE bitsPerPixel, BYTE pixel) {
    switch (bitsPerPixel) {
    case 1:
        row[index / 8] |= static_cast<BYTE>(pixel << (7 - index % 8));
        break;
    case 4:
        row[index / 2] |= static_cast<BYTE>(index % 2 ? pixel : pixel << 4);
        break;
    default:
        row[index] = pixel;
    }
}

}  // namespace

BOOL GScalingSource::init() {
    if (!fSource)
        return 0;
    GRect from;
    fSource->bounds(from);
    fSourceWidth = scalingSourceExtent(from.left, from.right);
    fSourceHeight = scalingSourceExtent(from.top, from.bottom);
    fDestinationWidth = scalingSourceExtent(fDestination.left, fDestination.right);
    fDestinationHeight = scalingSourceExtent(fDestination.top, fDestination.bottom);
    if (!fSourceWidth || !fSourceHeight || !fDestinationWidth || !fDestinationHeight)
        return 0;
    fShrinkX = fSourceWidth > fDestinationWidth;
    fShrinkY = fSourceHeight > fDestinationHeight;
    fScaleX = fSourceWidth != fDestinationWidth;
    fScaleY = fSourceHeight != fDestinationHeight;
    // Starting at the full source height makes the first shrinking step come out as 1, so row 0 is
    // shown and nothing is skipped before it.
    fErrorY = fShrinkY ? fSourceHeight : 0;
    fBitsPerPixel = fSource->bitsPerPixel();
    fSourceRowBytes = fSource->rowBytes();
    fRowBytes = (DWORD{fBitsPerPixel} * fDestinationWidth + 7) / 8;
    // A row that may repeat more than 255 times is kept, to be delivered
    // again without reading the source.
    const bool splits = fDestinationHeight > kMostRepeats * fSourceHeight;
    // Width scaling needs a row apart from the caller's buffer as well. When neither case holds,
    // fRow stays empty and the source writes directly into that buffer.
    if (fScaleX || splits)
        fRow.assign(fSourceRowBytes, 0);
    if (splits)
        fRowBytes = std::max(fRowBytes, fSourceRowBytes);
    return GRasterStage::init();
}

// The vertical step: shrinking skips source rows so that destination row j
// shows source row floor(j x Hs / Hd); enlarging repeats rows the same way.
DWORD GScalingSource::nextRepeat() {
    const DWORD hs = fSourceHeight;
    const DWORD hd = fDestinationHeight;
    if (!fScaleY)
        return 1;
    if (fShrinkY) {
        // n counts the row about to be read, so n - 1 are skipped. Shrinking 5 rows to 2, the
        // error starts at 5: n = 1 shows row 0 and leaves 2, then n = (5 - 2 + 2) / 2 = 2 skips
        // row 1 and shows row 2.
        const DWORD n = (hs - fErrorY + hd) / hd;
        fErrorY = n * hd - hs + fErrorY;
        for (DWORD skipped = 1; skipped < n; skipped += 0xFFFF)
            fSource->skipRows(static_cast<WORD>(std::min<DWORD>(n - skipped, 0xFFFF)));
        return 1;
    }
    // Enlarging 2 rows to 5: k = 5 gives 2 and a rest of 1, so the first row repeats 3 times and
    // leaves an error of 1; then k = 4 repeats the second row twice, 5 in all.
    const DWORD k = hd - fErrorY;
    DWORD repeat = k / hs;
    if (k % hs) {
        ++repeat;
        fErrorY = hs - k % hs;
    } else {
        fErrorY = 0;
    }
    return repeat;
}

LONG GScalingSource::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    covered = 1;
    // The source is read only when no repeats are owed. A row wanted 300 times goes out as 255
    // from this call and 45 from the next.
    if (fPendingRepeats == 0) {
        const DWORD wanted = nextRepeat();
        BYTE* into = fRow.empty() ? buffer : fRow.data();
        BYTE sourceRepeat = 1;
        WORD sourceRow = 0;
        DWORD count = 0;
        fSource->readRow(into, sourceRow, count, sourceRepeat, covered);
        // The source's own values for repeat and covered are dropped; each sending from here
        // stands for one destination row.
        covered = 1;
        // A read that reports 0 bytes is counted as a full row, so the end is not announced here:
        // the caller stops by its row total.
        fHeldByteCount = count ? count : fSourceRowBytes;
        fPendingRepeats = wanted;
    }
    const DWORD now = std::min(fPendingRepeats, kMostRepeats);
    fPendingRepeats -= now;
    repeat = static_cast<BYTE>(now);
    // The number is that of the first destination row in the group: repeats of 3 and 2 are
    // numbered 0 and 3.
    rowNumber = fDelivered;
    fDelivered = static_cast<WORD>(fDelivered + now);
    if (fScaleX) {
        scaleRow(fRow.data(), buffer);
        byteCount = (DWORD{fBitsPerPixel} * fDestinationWidth + 7) / 8;
    } else {
        if (!fRow.empty())
            std::memcpy(buffer, fRow.data(), fHeldByteCount);
        byteCount = fHeldByteCount;
    }
    return 0;
}

// `count` is in destination rows. Enlarging 2 rows to 5, a skip of 3 from the start passes 2 x 3 /
// 5 = 1 source row and leaves an error of 1, so the next row read repeats (5 - 1) / 2 = 2 times.
void GScalingSource::skipRows(WORD count) {
    fDelivered = static_cast<WORD>(fDelivered + count);
    DWORD skip = count;
    if (fScaleY) {
        const DWORD hs = fSourceHeight;
        const DWORD hd = fDestinationHeight;
        if (fShrinkY) {
            skip = (hs * count - fErrorY + hd) / hd;
            fErrorY = skip * hd - hs * count + fErrorY;
        } else {
            skip = (hs * count + fErrorY) / hd;
            fErrorY = (hs * count + fErrorY) % hd;
        }
    }
    if (skip)
        fSource->skipRows(static_cast<WORD>(std::min<DWORD>(skip, 0xFFFF)));
}

void GScalingSource::scaleRow(const BYTE* in, BYTE* out) const {
    switch (fBitsPerPixel) {
    case 1:
    case 4:
    case 8:
        scalePacked(in, out);
        break;
    case 24:
        scaleColour(in, out);
        break;
    default:
        // Other depths pass unscaled, as far as the delivered row reaches.
        std::memcpy(out, in, std::min(fSourceRowBytes, fRowBytes));
    }
}

// A source pixel s starts at destination pixel s x step / 65536, step being
// one source pixel's width in destination pixels, 16.16, rounded up.
void GScalingSource::scalePacked(const BYTE* in, BYTE* out) const {
    const std::uint64_t step = (std::uint64_t{fDestinationWidth} * 65536 + fSourceWidth - 1) / fSourceWidth;
    // putPixel only sets bits at 1 and 4 bits a pixel, so old contents would show through.
    std::memset(out, 0, fRowBytes);
    if (fShrinkX) {
        for (DWORD d = 0; d < fDestinationWidth; ++d) {
            // Rounds up to the first source pixel that starts at or after d. For 4 pixels into 2
            // the step is 32768: d = 0 takes pixel 0, and d = 1 takes (65536 + 32767) / 32768 = 2.
            const auto s = static_cast<DWORD>((std::uint64_t{d} * 65536 + step - 1) / step);
            putPixel(out, d, fBitsPerPixel, pixelAt(in, std::min(s, fSourceWidth - 1), fBitsPerPixel));
        }
        return;
    }
    DWORD d = 0;
    for (DWORD s = 0; s < fSourceWidth && d < fDestinationWidth; ++s) {
        const BYTE pixel = pixelAt(in, s, fBitsPerPixel);
        // The last source pixel runs to the row's end, so rounding leaves no gap. For 2 pixels
        // into 5 the step is 163840: pixel 0 ends at 163840 >> 16 = 2 and pixel 1 fills the other
        // 3.
        const DWORD next = s + 1 == fSourceWidth ? fDestinationWidth
                                                 : static_cast<DWORD>(((s + 1) * step) >> 16);
        do
            putPixel(out, d++, fBitsPerPixel, pixel);
        while (d < next && d < fDestinationWidth);
    }
}

void GScalingSource::scaleColour(const BYTE* in, BYTE* out) const {
    for (DWORD d = 0; d < fDestinationWidth; ++d) {
        // Rounds down in both directions, so 2 pixels into 5 fill 3 and 2 columns, where
        // scalePacked fills 2 and 3.
        const DWORD s = static_cast<DWORD>(std::uint64_t{d} * fSourceWidth / fDestinationWidth);
        std::memcpy(out + size_t(d) * 3, in + size_t(s) * 3, 3);
    }
}
