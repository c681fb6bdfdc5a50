// Sends one bitmap as a PCL XL image or raster pattern: builds the raster
// chain that scales, cuts, halftones and encodes its rows, then writes the
// colour space, the cursor, the Begin operator, the data in blocks of whole
// rows and the End operator.
//
// Data goes in blocks of at least 16,384 bytes, each as many whole rows as
// fit, so that a page image needs few Read operators; a row too long for
// any block the 16-bit block size allows goes in a block of its own. JPEG
// data goes in one block; JPEG that does not fit its bounded buffer is sent
// delta-row instead. An encoder that cannot take the image (a row longer
// than its 16-bit row counts) gives way to run-length, which has no limit.
//
// Nothing is written for an image that yields no rows. The writer borrows
// the stream and the dither matrix; it keeps nothing between images.
#pragma once

#include "framework/services/grey_conversion.h"
#include "graphics/bitmap_imp.h"
#include "graphics/geometry.h"
#include "platform/win32/windows_types.h"

#include <memory>

class GBitmap;
class GClip;
class GDitherMatrix;
class GJPEGRowEncoder;
class GRasterPipeline;
struct XLStream;

/// CompressMode values of ReadImage and ReadRastPattern.
enum GLynxelCompressMode : BYTE {
    kXLNoCompression = 0,
    kXLRunLength = 1,
    kXLJpeg = 2,
    kXLDeltaRow = 3,
    kXLAdaptive = 5,
};

struct GLynxelImageSettings {
    int colorOutput = 0;                     // RGB, else grey
    int dither = 0;                          // halftone grey output with the matrix
    GDitherMatrix* ditherMatrix = nullptr;   // borrowed
    GGreyConversion greyConversion = greyFixed;
    /// The job's compression choice, after the fall back to run-length for
    /// printers below protocol 2.1.
    SHORT compression = 1;
};

class GLynxelImageWriter {
public:
    /// The smallest block, and the largest a 16-bit block size allows.
    static constexpr DWORD kSmallestBlock = 16384;
    static constexpr DWORD kLargestBlock = 32768;
    /// The bounded JPEG buffer never takes more than this, however large
    /// the image: a picture JPEG cannot fit in it goes delta-row.
    static constexpr DWORD kJpegBufferLimit = 64u << 20;

    /// `stream` is borrowed.
    GLynxelImageWriter(XLStream* stream, const GLynxelImageSettings& settings);

    /// The CompressMode the job's compression choice gives an image;
    /// `continuousTone` tells JPEG from delta-row for choice 512.
    static BYTE compressModeFor(SHORT compression, int continuousTone, int colorOutput);
    /// The block size for rows of at most `largestRow` encoded bytes.
    static DWORD blockSizeFor(DWORD largestRow);

    /// Sends the bitmap as an image, or as raster pattern `patternId` when
    /// `asPattern`; `continuousTone` as for `compressModeFor`. The rows are
    /// made for `destination` and go there, or to `placement` when given
    /// (rows made at the printer's dots for a place on the page that the
    /// printer's page scale shrinks): the printer scales the rows to the
    /// place. Answers 1 when it was sent; `placed` then holds the place as
    /// sent (cut to the clip when the chain cut it).
    int write(const GBitmap& bitmap, const GClip* clip, const GRect& source, const GRect& destination,
              const GRect* placement, int asPattern, int patternId, int continuousTone, GRect& placed);

private:
    struct JpegData {
        std::unique_ptr<BYTE[]> bytes;
        DWORD size = 0;
    };

    std::unique_ptr<GRasterPipeline> buildPipeline(const GBitmap& bitmap, const GClip* clip, const GRect& source,
                                                   GRect& destination, BYTE& mode, GJPEGRowEncoder*& jpeg) const;
    bool compressJpeg(GRasterPipeline& pipeline, GJPEGRowEncoder& encoder, JpegData& out) const;
    /// Answers the ColorMapping of the pipeline's output.
    BYTE writeColorSpace(const GRasterPipeline& pipeline);
    void writeBlocks(GRasterPipeline& pipeline, WORD height, BYTE mode, int asPattern);

    XLStream* fStream;  // borrowed
    GLynxelImageSettings fSettings;
};
