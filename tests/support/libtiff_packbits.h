// libtiff as the independent judge of run-length rows: the rows' bytes are
// wrapped as the one PackBits strip of a 1-bit TIFF file, which libtiff
// then reads back, unpacked.
#pragma once

#include "platform/win32/windows_types.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

/// What libtiff unpacks from `strip`, the PackBits rows of a white-is-zero
/// image `width` pixels wide and `height` rows high; empty, with a failure
/// reported, when libtiff cannot write or read the file.
inline std::vector<BYTE> unpackedByLibtiff(const void* strip, std::size_t size, int width, int height) {
    // Named after the process, so that test programs run side by side do
    // not share the file.
    const auto path = std::filesystem::path(::testing::TempDir()) / ("packbits_" + std::to_string(::getpid()) + ".tif");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (!out) {
        ADD_FAILURE() << "libtiff cannot create " << path;
        return {};
    }
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const tmsize_t written = TIFFWriteRawStrip(out, 0, const_cast<void*>(strip), static_cast<tmsize_t>(size));
    TIFFClose(out);
    std::vector<BYTE> decoded;
    if (written != static_cast<tmsize_t>(size)) {
        ADD_FAILURE() << "libtiff wrote " << written << " of " << size << " bytes";
    } else if (TIFF* in = TIFFOpen(path.c_str(), "r"); !in) {
        ADD_FAILURE() << "libtiff cannot read " << path;
    } else {
        decoded.resize(static_cast<size_t>(TIFFStripSize(in)));
        EXPECT_EQ(TIFFReadEncodedStrip(in, 0, decoded.data(), static_cast<tmsize_t>(decoded.size())),
                  static_cast<tmsize_t>(decoded.size()));
        TIFFClose(in);
    }
    std::filesystem::remove(path);
    return decoded;
}
