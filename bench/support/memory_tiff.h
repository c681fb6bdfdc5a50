// A TIFF file in memory that libtiff writes through its client callbacks,
// so that a benchmark of libtiff's encoder measures the encoder, not a disk.
#pragma once

#include "platform/win32/windows_types.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

class MemoryTiff {
public:
    explicit MemoryTiff(size_t capacity) { fBytes.reserve(capacity); }

    /// Starts the file again, empty, and opens it for a 1-bit white-is-zero
    /// image of `width` by `height` pixels, PackBits-compressed in strips of
    /// `rowsPerStrip` rows. The caller closes it with TIFFClose.
    TIFF* openPackBits(uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
        fBytes.clear();
        fPosition = 0;
        TIFF* tiff = TIFFClientOpen("page", "w", this, read, write, seek, close, size, nullptr, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        return tiff;
    }

    const BYTE* data() const { return fBytes.data(); }

private:
    static MemoryTiff& of(thandle_t handle) { return *static_cast<MemoryTiff*>(handle); }

    static tsize_t read(thandle_t, tdata_t, tsize_t) { return 0; }

    static tsize_t write(thandle_t handle, tdata_t data, tsize_t size) {
        MemoryTiff& file = of(handle);
        if (file.fBytes.size() < file.fPosition + size)
            file.fBytes.resize(file.fPosition + size);
        std::memcpy(file.fBytes.data() + file.fPosition, data, size_t(size));
        file.fPosition += size;
        return size;
    }

    static toff_t seek(thandle_t handle, toff_t offset, int whence) {
        MemoryTiff& file = of(handle);
        file.fPosition = whence == SEEK_SET   ? offset
                         : whence == SEEK_CUR ? file.fPosition + offset
                                              : file.fBytes.size() + offset;
        return file.fPosition;
    }

    static int close(thandle_t) { return 0; }

    static toff_t size(thandle_t handle) { return of(handle).fBytes.size(); }

    std::vector<BYTE> fBytes;
    toff_t fPosition = 0;
};
