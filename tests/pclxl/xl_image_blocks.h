#pragma once

// Test-side decoders of PCL XL image data, reading the blocks after
// ReadImage and ReadRastPattern as a printer does: uncompressed and
// run-length rows padded to 4 bytes (run-length is PackBits, each row's
// runs ending at its padded end), delta rows each after a 16-bit byte
// count low byte first against a seed row that starts at zero, adaptive
// rows (a method byte and a 16-bit size high byte first, then method 0, 2
// or 3 data, or a repeat count for method 5), and JPEG through libjpeg.
// They share no code with the encoders they judge; each check is bounded
// by the bytes left, and the first fault ends the decode with a reason.

#include "tests/pclxl/xl_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using XLRows = std::vector<std::vector<uint8_t>>;

/// Appends `count` run-length rows of `rowBytes` bytes (the row's bytes
/// before padding) to `rows`, reading from `data` at `at`; answers an empty
/// string or the fault.
std::string unpackXLRunLengthRows(std::span<const uint8_t> data, size_t& at, size_t rowBytes,
                                  uint32_t count, XLRows& rows);

/// Appends `count` delta rows to `rows`, each applied to `seed` (the row
/// before, its size the row length) after its 16-bit count.
std::string applyXLDeltaRows(std::span<const uint8_t> data, size_t& at, std::vector<uint8_t>& seed,
                             uint32_t count, XLRows& rows);

/// Appends adaptive rows to `rows` until `count` rows are taken; `seed` as
/// for delta rows, its size the padded row length.
std::string decodeXLAdaptiveRows(std::span<const uint8_t> data, size_t& at, std::vector<uint8_t>& seed,
                                 uint32_t count, XLRows& rows);

struct XLJpegPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;
    std::vector<uint8_t> pixels;  // rows of width x components bytes
};

/// libjpeg's picture of `data`; nothing when libjpeg refuses it.
std::optional<XLJpegPicture> decodeXLJpeg(std::span<const uint8_t> data);

struct XLImageBlock {
    uint32_t startLine = 0;
    uint32_t blockHeight = 0;
    uint8_t compressMode = 0;
    size_t dataSize = 0;
};

struct XLImage {
    bool pattern = false;
    uint8_t colorSpace = 0;              // of the last SetColorSpace before it; 0 without one
    std::vector<uint8_t> paletteData;    // of that SetColorSpace
    int paletteDepth = -1;               // of that SetColorSpace; -1 when absent
    uint8_t colorMapping = 0;
    uint8_t colorDepth = 0;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    uint32_t destinationWidth = 0;
    uint32_t destinationHeight = 0;
    int patternId = 0;
    std::optional<std::pair<double, double>> cursor;  // of the last SetCursor before it
    std::vector<XLImageBlock> blocks;
    XLRows rows;                         // every row, without its padding
    std::string fault;                   // empty when the image read whole
};

/// Bytes of one row without padding: width x bits per pixel, rounded up.
size_t xlImageRowBytes(const XLImage& image);

/// Every image and raster pattern of `ops`, in order, each read from its
/// Begin operator to its End.
std::vector<XLImage> decodeXLImages(const std::vector<XLOp>& ops);
