// The pixel bits of an image and their format, shared by every `GBitmap`
// handle on it. It answers rows of pixels in the forms the raster chain asks
// for (packed bits, palette indices, colour triples in either byte order,
// grey bytes). Run-length encoded bits are decoded when it is made.
//
// Every read stays inside the bits: a bitmap with fewer bytes than its
// geometry needs answers no row that would pass their end.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"
#include "graphics/bitmap_description.h"

class GPaletteTable;

/// Turns red, green and blue into one grey byte.
using GGreyConversion = BYTE (*)(BYTE red, BYTE green, BYTE blue);

/// Formats of a row fetch.
enum GScanlineFormat : int {
    kGreyFetch = 0,          // 24-bit pixels as grey
    kComplementedGrey = 1,   // grey; the raster chain complements it
    kBlueGreenRed = 2,
    kRedGreenBlue = 3,
    kInvertedGrey = 4,       // grey; the raster chain complements it
};

class GBitmapImp : public MPersistent {
    PD_PERSISTENT_CLASS(GBitmapImp, MPersistent, 552)

public:
    struct Channel {
        DWORD mask = 0;
        BYTE shift = 0;
        BYTE bits = 0;
        bool operator==(const Channel&) const = default;
    };

    GBitmapImp() : fOwned(1) {}
    explicit GBitmapImp(const GBitmapDescription& description);
    /// A deep copy: its own bits and palette.
    GBitmapImp(const GBitmapImp& other);
    GBitmapImp& operator=(const GBitmapImp& other);
    ~GBitmapImp() override;

    PD_STORED_FIELDS
    /// Owned flag, use count and grey conversion do not count.
    bool equalContents(const MPersistent* other) const override;

    const GRect& bounds() const { return fBounds; }
    DWORD dataSize() const { return fByteCount; }
    const BYTE* bits() const { return fBits; }
    GPaletteTable* palette() const;
    LONG compression() const { return fCompression; }
    LONG owned() const { return fOwned; }
    BYTE rawBitsPerPixel() const { return fBitsPerPixel; }
    BYTE planes() const { return fPlanes; }
    LONG colorOrder() const { return fColorOrder; }
    LONG bottomUp() const { return fBottomUp; }
    BYTE rowAlignment() const { return fRowAlignment; }
    DWORD stride() const { return fStride; }
    DWORD rowBytes() const { return fRowBytes; }
    const Channel& channel(int index) const { return fChannels[index]; }
    /// Twice the byte count when compressed, else the byte count; kept once
    /// asked for.
    DWORD decodedSize();

    /// The depth of the pixels `getScanline` delivers.
    BYTE bitsPerPixel() const;
    /// Writes the pixels of `row` from column `left` up to `right` into
    /// `buffer` in `format`; answers the bytes written, 0 for a row or
    /// columns outside the bitmap, or bits too short for the row.
    DWORD getScanline(BYTE* buffer, LONG left, LONG right, LONG row, int format) const;
    void setGrayConversion(GGreyConversion conversion) { fGreyConversion = conversion; }
    GGreyConversion grayConversion() const { return fGreyConversion; }
    /// Takes its own copy of bits it does not own.
    void makeOwned();

private:
    void computeLayout();
    void computeChannels(DWORD redMask, DWORD greenMask, DWORD blueMask);
    void decodeRunLength();
    bool layoutIsSound() const;
    void freeBits();
    void copyFrom(const GBitmapImp& other);
    bool restoreFields(RWvistream& in);
    const BYTE* rowStart(LONG row, DWORD needed) const;
    void fetchPacked(BYTE* out, const BYTE* row, LONG left, LONG right, int pixelsPerByte) const;
    void fetchColours(BYTE* out, const BYTE* row, LONG left, LONG count, int format) const;

    LONG fOwned = 0;
    DWORD fByteCount = 0;
    GRect fBounds;
    BYTE fBitsPerPixel = 0;
    BYTE fPlanes = 0;
    LONG fCompression = 0;
    LONG fColorOrder = 0;
    LONG fBottomUp = 0;
    BYTE* fBits = nullptr;
    BYTE fRowAlignment = 1;
    GCountedRef fPalette;
    WORD fRowsPerSegment = 0;
    LONG fExtra = 0;
    WORD fSegmentStep = 0;
    DWORD fDecodedSize = 0;
    LONG fDecodedSizeValid = 0;
    DWORD fRowBytes = 0;
    DWORD fStride = 0;
    LONG fMasksGiven = 0;
    Channel fChannels[3];
    GGreyConversion fGreyConversion = nullptr;
};
