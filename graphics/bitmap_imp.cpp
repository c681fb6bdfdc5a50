/*
 * Holds the pixels of a bitmap and delivers them row by row. Construction derives the row layout
 * and the colour channels from the description and then decodes run lengths, so fetches work on
 * plain rows; an LZW payload stays as it is and yields no rows. A fetch checks its range, locates
 * the stored row and then shifts packed pixels, copies bytes or converts colours. Bits, byte count
 * and ownership flag belong together: without bits the count is 0, and only owned bits are freed.
 */
#include "graphics/bitmap_imp.h"

#include "framework/services/grey_conversion.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kBitmapImpVersion = 1;

BYTE* bitmapImpAllocate(size_t size) {
    // Allocated with new[] to match the delete[] that frees the bits; a failure answers null,
    // which callers must test.
    return new (std::nothrow) BYTE[size];
}

DWORD width(const GRect& r) {
    // A reversed or empty rectangle has width 0 instead of a huge unsigned number.
    return r.right > r.left ? static_cast<DWORD>(r.right - r.left) : 0;
}

DWORD height(const GRect& r) {
    return r.bottom > r.top ? static_cast<DWORD>(r.bottom - r.top) : 0;
}

// Widens a channel of `bits` bits to 8.
BYTE scaleChannel(DWORD value, BYTE bits) {
    if (bits == 8)
        return static_cast<BYTE>(value);
    if (bits == 0)
        return 0;
    // Computed in 64 bits so that a channel of 32 bits can be shifted. Narrow channels are
    // multiplied by a whole factor and wide ones divided by one: 4 bits use 17, so 15 becomes 255;
    // 5 bits use 8, so 31 becomes 248; 10 bits divide by 4, so 1023 becomes 255.
    const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
    if (bits < 8)
        return static_cast<BYTE>(value * (255 / largest));
    return static_cast<BYTE>(value / (largest / 255));
}

}  // namespace

GBitmapImp::GBitmapImp(const GBitmapDescription& d)
    : fOwned(d.owned),
      fByteCount(d.bits ? d.byteCount : 0),
      fBounds(d.bounds),
      fBitsPerPixel(d.bitsPerPixel),
      fPlanes(d.planes),
      fCompression(d.compression),
      fColorOrder(d.colorOrder),
      fBottomUp(d.bottomUp),
      fBits(d.bits),
      fRowAlignment(d.rowAlignment ? d.rowAlignment : 1),
      fPalette(d.palette),
      fRowsPerSegment(d.rowsPerSegment),
      fExtra(d.extra),
      fSegmentStep(d.segmentStep),
      fMasksGiven(d.masksGiven) {
    // The layout comes first because run-length decoding needs the stride to size and address its
    // rows.
    computeLayout();
    computeChannels(d.redMask, d.greenMask, d.blueMask);
    if (fCompression == kRunLength4 || fCompression == kRunLength8)
        decodeRunLength();
}

GBitmapImp::GBitmapImp(const GBitmapImp& other) : MPersistent(other) {
    copyFrom(other);
}

GBitmapImp& GBitmapImp::operator=(const GBitmapImp& other) {
    // Assigning to itself must be skipped: the bits would be freed before they are copied. Freeing
    // has to come before the copy, which overwrites the pointer without looking at it.
    if (this != &other) {
        MPersistent::operator=(other);
        freeBits();
        copyFrom(other);
    }
    return *this;
}

GBitmapImp::~GBitmapImp() {
    freeBits();
}

void GBitmapImp::freeBits() {
    if (fOwned)
        delete[] fBits;
    // Clearing pointer and count lets this be called again, by the destructor for instance,
    // without freeing twice.
    fBits = nullptr;
    fByteCount = 0;
}

// Without memory for the bits the copy is left without bits.
void GBitmapImp::copyFrom(const GBitmapImp& other) {
    // The copy owns its bits even when the source merely refers to its caller's.
    fOwned = 1;
    fBits = other.fByteCount ? bitmapImpAllocate(other.fByteCount) : nullptr;
    fByteCount = fBits ? other.fByteCount : 0;
    if (fBits)
        std::memcpy(fBits, other.fBits, fByteCount);
    fBounds = other.fBounds;
    fBitsPerPixel = other.fBitsPerPixel;
    fPlanes = other.fPlanes;
    fCompression = other.fCompression;
    fColorOrder = other.fColorOrder;
    fBottomUp = other.fBottomUp;
    fRowAlignment = other.fRowAlignment;
    // Each implementation frees its own palette, so it is cloned.
    fPalette.reset(other.fPalette ? new GPaletteTable(*other.palette()) : nullptr);
    fRowsPerSegment = other.fRowsPerSegment;
    fExtra = other.fExtra;
    fSegmentStep = other.fSegmentStep;
    fDecodedSize = other.fDecodedSize;
    fDecodedSizeValid = other.fDecodedSizeValid;
    fRowBytes = other.fRowBytes;
    fStride = other.fStride;
    fMasksGiven = other.fMasksGiven;
    std::copy(std::begin(other.fChannels), std::end(other.fChannels), fChannels);
    fGreyConversion = other.fGreyConversion;
}

GPaletteTable* GBitmapImp::palette() const {
    return static_cast<GPaletteTable*>(fPalette.get());
}

void GBitmapImp::computeLayout() {
    // Both sizes are for one plane. A row of 10 pixels at 24 bits takes 30 bytes, and an alignment
    // of 4 makes the stride 32. The alignment must not be 0 here; the constructor turns 0 into 1.
    fRowBytes = (DWORD{fBitsPerPixel} * width(fBounds) + 7) / 8;
    fStride = (fRowBytes + fRowAlignment - 1) / fRowAlignment * fRowAlignment;
}

void GBitmapImp::computeChannels(DWORD redMask, DWORD greenMask, DWORD blueMask) {
    if (fBitsPerPixel != 16 && fBitsPerPixel != 32) {
        std::fill(std::begin(fChannels), std::end(fChannels), Channel{});
        return;
    }
    // Without masks, 16-bit pixels are read as 5 bits each of red, green and blue from the top
    // down, and 32-bit pixels as one byte each with blue lowest.
    if (!fMasksGiven) {
        if (fBitsPerPixel == 16) {
            fChannels[0] = {0x7C00, 10, 5};
            fChannels[1] = {0x03E0, 5, 5};
            fChannels[2] = {0x001F, 0, 5};
        } else {
            fChannels[0] = {0xFF0000, 16, 8};
            fChannels[1] = {0x00FF00, 8, 8};
            fChannels[2] = {0x0000FF, 0, 8};
        }
        return;
    }
    const DWORD pixelMask = fBitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const DWORD masks[] = {redMask, greenMask, blueMask};
    for (int i = 0; i < 3; ++i) {
        // Mask bits beyond the pixel size are ignored for the shift and width. Mask 07E0 gives
        // shift 5 and 6 bits. An empty mask gives 0 bits, which makes the channel read as 0.
        const DWORD mask = masks[i] & pixelMask;
        fChannels[i] = {masks[i], static_cast<BYTE>(mask ? std::countr_zero(mask) : 0),
                        static_cast<BYTE>(std::popcount(mask))};
    }
}

// Decodes RLE4 or RLE8 into (height + 1) rows of stride bytes. Nothing is
// written outside those rows and nothing read past the byte count; decoding
// stops at the end of either.
void GBitmapImp::decodeRunLength() {
    const DWORD w = width(fBounds);
    const DWORD h = height(fBounds);
    const size_t size = (size_t{h} + 1) * fStride;
    // The byte count is a 32-bit field, so a larger result is refused. Zeroed memory matters
    // twice: skipped pixels keep index 0, and 4-bit pixels are merged in with OR.
    BYTE* decoded = size <= 0xFFFFFFFFu ? new (std::nothrow) BYTE[size]() : nullptr;
    const bool fourBit = fCompression == kRunLength4;
    // A width of 0 must not get in, as the position arithmetic below divides by it.
    if (decoded && w > 0) {
        const BYTE* in = fBits;
        const DWORD count = fByteCount;
        DWORD at = 0;
        DWORD row = 0;
        DWORD column = 0;
        auto put = [&](BYTE pixel) {
            // A run may cross the end of the last row; the spare row takes the first of those
            // pixels, and further ones are dropped.
            if (row <= h) {
                BYTE* line = decoded + size_t{row} * fStride;
                // Two pixels share a byte, with the even column in the high half.
                if (fourBit)
                    line[column / 2] |= static_cast<BYTE>(column % 2 ? pixel & 0x0F : pixel << 4);
                else
                    line[column] = pixel;
            }
            if (++column == w) {
                column = 0;
                ++row;
            }
        };
        while (row < h && at + 2 <= count) {
            const BYTE a = in[at];
            const BYTE b = in[at + 1];
            at += 2;
            if (a > 0) {
                for (DWORD i = 0; i < a; ++i)
                    put(fourBit ? static_cast<BYTE>(i % 2 ? b & 0x0F : b >> 4) : b);
            } else if (b == 0) {
                // A full row has already moved the position to the next one, so its end-of-line
                // mark must not skip another.
                if (column != 0) {
                    column = 0;
                    ++row;
                }
            } else if (b == 1) {
                break;
            } else if (b == 2) {
                if (at + 2 > count)
                    break;
                // A move right may pass the end of the row and then carries into the next: with
                // width 100, column 90 plus 20 gives one row down and column 10.
                const DWORD moved = column + in[at];
                row += in[at + 1] + moved / w;
                column = moved % w;
                at += 2;
            } else {
                // Literal pixels: 5 of them at 4 bits take 3 bytes. The position is at most the
                // count here, so the subtraction below cannot wrap.
                const DWORD bytes = fourBit ? (b + 1u) / 2 : b;
                if (bytes > count - at)
                    break;
                for (DWORD i = 0; i < b; ++i)
                    put(fourBit ? static_cast<BYTE>(i % 2 ? in[at + i / 2] & 0x0F : in[at + i / 2] >> 4)
                                : in[at + i]);
                // Literal data is padded to an even length, so 3 bytes advance the position by 4.
                at += bytes + (bytes % 2);
            }
        }
    }
    // The encoded bits are freed under the old ownership flag, before it is set to 1; in the other
    // order a caller's own bits would be deleted. If the allocation failed, the bitmap ends up
    // plain and without bits.
    freeBits();
    fBits = decoded;
    fByteCount = decoded ? static_cast<DWORD>(size) : 0;
    fOwned = 1;
    fCompression = kPlainRows;
}

DWORD GBitmapImp::decodedSize() {
    if (!fDecodedSizeValid) {
        // For compressed data this is an estimate of twice the stored size, not a measured length.
        // The first answer is kept for later calls.
        fDecodedSize = fCompression != kPlainRows ? fByteCount * 2 : fByteCount;
        fDecodedSizeValid = 1;
    }
    return fDecodedSize;
}

BYTE GBitmapImp::bitsPerPixel() const {
    if (fBitsPerPixel == 1 && fPlanes == 3)
        return 4;
    if (fBitsPerPixel == 16 || fBitsPerPixel == 32)
        return 24;
    return static_cast<BYTE>(fBitsPerPixel * fPlanes);
}

void GBitmapImp::makeOwned() {
    if (fOwned || !fBits)
        return;
    BYTE* own = bitmapImpAllocate(fByteCount);
    // When memory runs out the bitmap goes on referring to the caller's bits, which must then
    // outlive it.
    if (!own)
        return;
    std::memcpy(own, fBits, fByteCount);
    fBits = own;
    fOwned = 1;
}

// The start of a stored row, or null when the row lies outside the bitmap
// or the bits end before `needed` bytes of it.
const BYTE* GBitmapImp::rowStart(LONG row, DWORD needed) const {
    const DWORD h = height(fBounds);
    if (!fBits || fCompression != kPlainRows || row < 0 || static_cast<DWORD>(row) >= h)
        return nullptr;
    // In a bottom-up bitmap of 10 rows, row 0 is stored as row 9.
    const DWORD stored = fBottomUp ? h - 1 - static_cast<DWORD>(row) : static_cast<DWORD>(row);
    // The offset is computed in 64 bits, and the check below subtracts instead of adding, so large
    // values cannot wrap around and pass.
    const std::uint64_t offset = std::uint64_t{stored} * fPlanes * fStride;
    if (offset > fByteCount || needed > fByteCount - offset)
        return nullptr;
    return fBits + offset;
}

// Pixels packed 8 or 2 to a byte, moved so that pixel `left` lands in the
// top bits of the first output byte.
void GBitmapImp::fetchPacked(BYTE* out, const BYTE* row, LONG left, LONG right, int pixelsPerByte) const {
    const LONG first = left / pixelsPerByte;
    // For 1-bit pixels 10 up to 20, the first byte is 1, the shift 2 and the last byte 2. Output
    // byte 0 joins byte 1 shifted left by 2 with the top 2 bits of byte 2, and output byte 1 is
    // byte 2 shifted left by 2.
    const int shift = (left % pixelsPerByte) * (8 / pixelsPerByte);
    const LONG last = (right - 1) / pixelsPerByte;
    const DWORD bytes = (DWORD(right - left) * (8 / pixelsPerByte) + 7) / 8;
    DWORD k = 0;
    for (; k < DWORD(last - first); ++k)
        out[k] = static_cast<BYTE>((row[first + k] << shift) | (row[first + k + 1] >> (8 - shift)));
    // The last source byte gets an output byte of its own only if the pixels need one: pixels 6 up
    // to 10 touch two source bytes but fill one output byte. Bits after the last pixel may hold
    // its neighbours and are not cleared.
    if (bytes > k)
        out[k] = static_cast<BYTE>(row[last] << shift);
}

void GBitmapImp::fetchColours(BYTE* out, const BYTE* row, LONG left, LONG count, int format) const {
    // True when the order asked for differs from the stored one, so red and blue have to change
    // places.
    const bool swap = (format == kRedGreenBlue) != (fColorOrder == 1);
    const bool grey = format == kGreyFetch || format == kComplementedGrey || format == kInvertedGrey;
    const GGreyConversion conversion = fGreyConversion ? fGreyConversion : greyFixed;
    // Pixels already in the wanted order are copied as they are.
    if (fBitsPerPixel == 24 && !grey && !swap) {
        std::memcpy(out, row + size_t(left) * 3, size_t(count) * 3);
        return;
    }
    for (LONG i = 0; i < count; ++i) {
        BYTE red = 0;
        BYTE green = 0;
        BYTE blue = 0;
        if (fBitsPerPixel == 24) {
            const BYTE* p = row + size_t(left + i) * 3;
            red = fColorOrder == 1 ? p[0] : p[2];
            green = p[1];
            blue = fColorOrder == 1 ? p[2] : p[0];
            if (!grey) {
                out[0] = swap ? p[2] : p[0];
                out[1] = p[1];
                out[2] = swap ? p[0] : p[2];
                out += 3;
                continue;
            }
        } else {
            const int size = fBitsPerPixel / 8;
            const BYTE* p = row + size_t(left + i) * size;
            DWORD pixel = 0;
            // Reads the pixel with its lowest byte first: bytes 34 12 become 1234 hex.
            for (int b = size - 1; b >= 0; --b)
                pixel = pixel << 8 | p[b];
            red = scaleChannel((pixel & fChannels[0].mask) >> fChannels[0].shift, fChannels[0].bits);
            green = scaleChannel((pixel & fChannels[1].mask) >> fChannels[1].shift, fChannels[1].bits);
            blue = scaleChannel((pixel & fChannels[2].mask) >> fChannels[2].shift, fChannels[2].bits);
        }
        // The three grey formats yield the same value here, one byte a pixel; the format does not
        // change what the conversion answers.
        if (grey) {
            *out++ = conversion(red, green, blue);
        } else {
            out[0] = swap ? red : blue;
            out[1] = green;
            out[2] = swap ? blue : red;
            out += 3;
        }
    }
}

DWORD GBitmapImp::getScanline(BYTE* buffer, LONG left, LONG right, LONG row, int format) const {
    if (left < 0 || right <= left || DWORD(right) > width(fBounds) || fPlanes != 1)
        return 0;
    // The whole row must lie within the bits even when only part of it is fetched, so the fetch
    // helpers need no checks of their own.
    const BYTE* start = rowStart(row, fRowBytes);
    if (!start)
        return 0;
    const LONG n = right - left;
    const BYTE depth = bitsPerPixel();
    // Grey applies to colour pixels alone; shallower bitmaps deliver their raw indices whatever
    // the format.
    const bool grey = depth == 24 && (format == kGreyFetch || format == kComplementedGrey || format == kInvertedGrey);
    switch (fBitsPerPixel) {
    case 1:
        fetchPacked(buffer, start, left, right, 8);
        break;
    case 4:
        fetchPacked(buffer, start, left, right, 2);
        break;
    case 8:
        std::memcpy(buffer, start + left, size_t(n));
        break;
    case 16:
    case 24:
    case 32:
        fetchColours(buffer, start, left, n, format);
        break;
    default:
        return 0;
    }
    // Answers the bytes written: 10 colour pixels give 30, or 10 as grey.
    return grey ? DWORD(n) : (DWORD{depth} * DWORD(n) + 7) / 8;
}

// Layout fields a restore reads are checked against the ones they derive
// from, so that a damaged copy can never steer a fetch outside the bits.
bool GBitmapImp::layoutIsSound() const {
    // An alignment of 0 has to be refused before the division below.
    if (fRowAlignment == 0 || fBounds.right < fBounds.left || fBounds.bottom < fBounds.top)
        return false;
    const DWORD rowBytes = (DWORD{fBitsPerPixel} * width(fBounds) + 7) / 8;
    const DWORD stride = (rowBytes + fRowAlignment - 1) / fRowAlignment * fRowAlignment;
    if (rowBytes != fRowBytes || stride != fStride)
        return false;
    for (const Channel& c : fChannels) {
        // A channel must fit in 32 bits, so shift 16 allows at most 16 bits. This keeps the shifts
        // in the colour fetch defined.
        if (c.shift > 31 || c.bits > 32 - c.shift)
            return false;
    }
    return true;
}

std::uint32_t GBitmapImp::binaryStoreSize() const {
    // The 81 bytes are the version and the fixed fields: 63 up to the masks flag, then three
    // channels of 6 bytes each. A field added to the save needs its size added here.
    return MPersistent::binaryStoreSize() + 81 + rwStoreSize(fPalette.get()) + (fBits ? fByteCount : 0);
}

// Without bits the stored count is 0, so that the reader knows no bytes
// follow.
void GBitmapImp::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    const DWORD count = fBits ? fByteCount : 0;
    out << kBitmapImpVersion << fOwned << count << fBounds.left << fBounds.top << fBounds.right << fBounds.bottom
        << fBitsPerPixel << fPlanes << fColorOrder << fCompression << fBottomUp << fRowAlignment
        << fRowsPerSegment << fExtra << fSegmentStep << fDecodedSize << fDecodedSizeValid << fStride << fRowBytes
        << fMasksGiven;
    for (const Channel& c : fChannels)
        out << c.mask << c.shift << c.bits;
    rwWriteObject(out, fPalette.get());
    out.put(fBits, count);
}

bool GBitmapImp::restoreFields(RWvistream& in) {
    // The stored flag is read just to keep the stream in step.
    LONG storedOwned = 0;
    in >> storedOwned >> fByteCount >> fBounds.left >> fBounds.top >> fBounds.right >> fBounds.bottom >>
        fBitsPerPixel >> fPlanes >> fColorOrder >> fCompression >> fBottomUp >> fRowAlignment >>
        fRowsPerSegment >> fExtra >> fSegmentStep >> fDecodedSize >> fDecodedSizeValid >> fStride >>
        fRowBytes >> fMasksGiven;
    for (Channel& c : fChannels)
        in >> c.mask >> c.shift >> c.bits;
    return in.good();
}

// The restored bits are allocated here, so the bitmap owns them whatever the
// stored flag says.
void GBitmapImp::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kBitmapImpVersion))
        return;
    // The old bits go while the old ownership flag still holds; setting it first would free bits
    // that belong to someone else.
    freeBits();
    fPalette.reset();
    fOwned = 1;
    if (!restoreFields(in) || !layoutIsSound()) {
        // The fields just read may name a count although no bits are held, so it is cleared before
        // giving up.
        fByteCount = 0;
        in.setBad();
        return;
    }
    GPaletteTable* palette = rwReadObjectAs<GPaletteTable>(in);
    fPalette.reset(palette);
    // The count is set aside until the bits are in place, so that every early return leaves the
    // bitmap consistently without bits.
    const DWORD count = fByteCount;
    fByteCount = 0;
    // Comparing with the bytes left before allocating stops a damaged count from demanding a huge
    // block.
    if (in.bad() || count > in.bytesLeft()) {
        in.setBad();
        return;
    }
    if (count == 0)
        return;
    BYTE* bits = bitmapImpAllocate(count);
    if (bits)
        in.get(bits, count);
    if (!bits || in.bad()) {
        delete[] bits;
        in.setBad();
        return;
    }
    fBits = bits;
    fByteCount = count;
}

bool GBitmapImp::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    const auto& o = static_cast<const GBitmapImp&>(*other);
    const bool palettesEqual = !fPalette || !o.fPalette || palette()->equalContents(o.palette());
    // Ownership and the grey conversion take no part, so a bitmap that refers to its bits can
    // equal one that owns them. The equal byte counts make the final memory comparison valid for
    // both sides, and it is skipped at 0, where the pointers may be null.
    return fByteCount == o.fByteCount && fDecodedSize == o.fDecodedSize && fBounds == o.fBounds &&
           fBitsPerPixel == o.fBitsPerPixel && fPlanes == o.fPlanes && fColorOrder == o.fColorOrder &&
           fCompression == o.fCompression && fBottomUp == o.fBottomUp && fRowAlignment == o.fRowAlignment &&
           fRowsPerSegment == o.fRowsPerSegment && fExtra == o.fExtra && fSegmentStep == o.fSegmentStep &&
           fDecodedSizeValid == o.fDecodedSizeValid && fStride == o.fStride && fRowBytes == o.fRowBytes &&
           fMasksGiven == o.fMasksGiven && std::equal(std::begin(fChannels), std::end(fChannels), o.fChannels) &&
           palettesEqual && (fByteCount == 0 || std::memcmp(fBits, o.fBits, fByteCount) == 0);
}
