#include "pclxl/lynxel_image_writer.h"

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/rgb_color.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_image_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_value_writers.h"
#include "raster/adaptive_row_encoder.h"
#include "raster/delta_row_encoder.h"
#include "raster/jpeg_row_encoder.h"
#include "raster/palette_table.h"
#include "raster/raster_pipeline.h"
#include "raster/run_length_row_encoder.h"
#include "raster/uncompressed_row_encoder.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// The printer reads uncompressed and run-length rows padded to 4 bytes.
constexpr WORD kRowAlignment = 4;

constexpr BYTE kGraySpace = 1;
constexpr BYTE kRgbSpace = 2;
constexpr BYTE kDirectMapping = 0;
constexpr BYTE kIndexedMapping = 1;
constexpr BYTE kEightBitPalette = 2;

// The longest PackBits repeat: a control of -127.
constexpr DWORD kLongestRepeat = 128;

DWORD extent(SHORT from, SHORT to) {
    return to > from ? static_cast<DWORD>(to - from) : 0;
}

GRowEncoder* newEncoder(BYTE mode) {
    switch (mode) {
    case kXLRunLength:
        return new GRunLengthRowEncoder(kRowAlignment, 0);
    case kXLJpeg:
        return new GJPEGRowEncoder(kRowAlignment, 0);
    case kXLDeltaRow:
        return new GDeltaRowEncoder(kRowAlignment, 0, 1);
    case kXLAdaptive:
        return new GAdaptiveRowEncoder(kRowAlignment, 0);
    default:
        return new GUncompressedRowEncoder(kRowAlignment, 0);
    }
}

BYTE colorDepthFor(BYTE bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return 0;
    case 4: return 1;
    case 8:
    case 24: return 2;
    default: return bitsPerPixel;
    }
}

// Gathers encoded rows into blocks and sends each as a Read operator with
// its data. A block is sent once the next row could take it past the block
// size, so a row at least as long as the block size has a block of its own.
class BlockSender {
public:
    BlockSender(XLStream* stream, int asPattern, BYTE mode, DWORD blockSize, DWORD startLine)
        : fStream(stream), fPattern(asPattern), fMode(mode), fBlockSize(blockSize), fStart(startLine),
          fEnd(startLine) {
        fBlock.reserve(blockSize);
    }

    /// Appends a piece covering `rows` rows; `largest` is the longest piece
    /// that may follow.
    void add(const BYTE* piece, DWORD size, DWORD rows, DWORD largest) {
        fBlock.insert(fBlock.end(), piece, piece + size);
        fEnd += rows;
        if (fBlock.size() + largest >= fBlockSize)
            send();
    }

    void send() {
        if (fEnd == fStart)
            return;
        const auto start = static_cast<uint16_t>(fStart);
        const auto height = static_cast<uint16_t>(fEnd - fStart);
        if (fPattern)
            xlReadRastPatternU16(fStream, start, height, fMode);
        else
            xlReadImageU16(fStream, start, height, fMode);
        xlDataLength(fStream, fBlock.size());
        xlRawBytes(fStream, fBlock.data(), fBlock.size());
        fBlock.clear();
        fStart = fEnd;
    }

    DWORD rowsTaken() const { return fEnd; }

private:
    XLStream* fStream;
    int fPattern;
    BYTE fMode;
    DWORD fBlockSize;
    DWORD fStart;
    DWORD fEnd;
    std::vector<BYTE> fBlock;
};

// A row of `length` zero bytes in PackBits.
std::vector<BYTE> zeroRunLengthRow(DWORD length) {
    std::vector<BYTE> row;
    for (DWORD left = length; left > 0;) {
        const DWORD run = std::min(left, kLongestRepeat);
        if (run == 1)
            row.push_back(0x00);
        else
            row.push_back(static_cast<BYTE>(1 - static_cast<int>(run)));
        row.push_back(0x00);
        left -= run;
    }
    return row;
}

}  // namespace

GLynxelImageWriter::GLynxelImageWriter(XLStream* stream, const GLynxelImageSettings& settings)
    : fStream(stream), fSettings(settings) {}

BYTE GLynxelImageWriter::compressModeFor(SHORT compression, int continuousTone, int colorOutput) {
    switch (compression) {
    case 1:
    case 2:
        return kXLRunLength;
    case 4:
        return kXLDeltaRow;
    case 8:
    case 16:
        return kXLAdaptive;
    case 512:
        return continuousTone && colorOutput ? kXLJpeg : kXLDeltaRow;
    default:
        return kXLNoCompression;
    }
}

DWORD GLynxelImageWriter::blockSizeFor(DWORD largestRow) {
    DWORD size = kSmallestBlock;
    while (size < largestRow && size < kLargestBlock)
        size *= 2;
    return size;
}

// An encoder that refuses the image (its rows too long for its 16-bit
// counts) gives way to run-length.
std::unique_ptr<GRasterPipeline> GLynxelImageWriter::buildPipeline(const GBitmap& bitmap, const GClip* clip,
                                                                   const GRect& source, GRect& destination,
                                                                   BYTE& mode, GJPEGRowEncoder*& jpeg) const {
    const int format = fSettings.colorOutput ? kRedGreenBlue : kGreyFetch;
    const int scaling = fSettings.dither ? kDitherWhenReduced : kScaleWhenReduced;
    for (;;) {
        GRowEncoder* encoder = newEncoder(mode);
        jpeg = mode == kXLJpeg ? static_cast<GJPEGRowEncoder*>(encoder) : nullptr;
        if (mode == kXLAdaptive)
            static_cast<GAdaptiveRowEncoder*>(encoder)->resetSeedRow();
        GRect placed = destination;
        auto pipeline = std::make_unique<GRasterPipeline>(source, placed, clip, bitmap, format, scaling,
                                                          fSettings.ditherMatrix, encoder, 0,
                                                          fSettings.greyConversion);
        if (pipeline->ready()) {
            destination = placed;
            return pipeline;
        }
        if (mode == kXLRunLength)
            return nullptr;
        mode = kXLRunLength;
    }
}

// The buffer is left uninitialised and may be large: a failed allocation
// sends the image delta-row, as a full buffer does.
bool GLynxelImageWriter::compressJpeg(GRasterPipeline& pipeline, GJPEGRowEncoder& encoder, JpegData& out) const {
    GRect bounds;
    pipeline.bounds(bounds);
    const std::uint64_t wanted =
        std::uint64_t{extent(bounds.left, bounds.right)} * extent(bounds.top, bounds.bottom) * 3;
    const auto capacity = static_cast<DWORD>(std::min<std::uint64_t>(wanted, kJpegBufferLimit));
    out.bytes.reset(new (std::nothrow) BYTE[capacity]);
    if (!out.bytes)
        return false;
    encoder.setOutputBuffer(out.bytes.get(), capacity);
    WORD rowNumber = 0;
    DWORD count = 0;
    BYTE repeat = 1;
    WORD covered = 1;
    BYTE unused = 0;
    pipeline.readRow(&unused, rowNumber, count, repeat, covered);
    out.size = encoder.outputSize();
    return count != 0;
}

int GLynxelImageWriter::write(const GBitmap& bitmap, const GClip* clip, const GRect& source, const GRect& destination,
                              const GRect* placement, int asPattern, int patternId, int continuousTone,
                              GRect& placed) {
    if (destination.right <= destination.left || destination.bottom <= destination.top)
        return 0;
    BYTE mode = asPattern ? BYTE{kXLNoCompression}
                          : compressModeFor(fSettings.compression, continuousTone, fSettings.colorOutput);
    GJPEGRowEncoder* jpeg = nullptr;
    placed = destination;
    std::unique_ptr<GRasterPipeline> pipeline = buildPipeline(bitmap, clip, source, placed, mode, jpeg);
    JpegData jpegData;
    if (pipeline && jpeg && !compressJpeg(*pipeline, *jpeg, jpegData)) {
        mode = kXLDeltaRow;
        placed = destination;
        pipeline = buildPipeline(bitmap, clip, source, placed, mode, jpeg);
    }
    if (!pipeline)
        return 0;
    if (placement)
        placed = *placement;
    GRect bounds;
    pipeline->bounds(bounds);
    const DWORD width = extent(bounds.left, bounds.right);
    const DWORD height = extent(bounds.top, bounds.bottom);
    if (width == 0 || height == 0 || placed.right <= placed.left || placed.bottom <= placed.top)
        return 0;

    const BYTE mapping = writeColorSpace(*pipeline);
    const BYTE depth = colorDepthFor(pipeline->bitsPerPixel());
    xlSetCursorS16(fStream, {placed.left, placed.top});
    const auto destinationWidth = static_cast<uint16_t>(placed.right - placed.left);
    const auto destinationHeight = static_cast<uint16_t>(placed.bottom - placed.top);
    if (asPattern)
        xlBeginRastPatternU16(fStream, mapping, depth, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                              destinationWidth, destinationHeight, static_cast<int16_t>(patternId), 0);
    else
        xlBeginImageU16(fStream, mapping, depth, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                        destinationWidth, destinationHeight);
    if (jpeg) {
        xlReadImageU16(fStream, 0, static_cast<uint16_t>(height), kXLJpeg);
        xlDataLength(fStream, jpegData.size);
        xlRawBytes(fStream, jpegData.bytes.get(), jpegData.size);
    } else {
        writeBlocks(*pipeline, static_cast<WORD>(height), mode, asPattern);
    }
    if (asPattern)
        xlEndRastPattern(fStream);
    else
        xlEndImage(fStream);
    return 1;
}

// An indexed output carries its palette, zero-filled to every value its
// depth can take; grey output turns each colour into the device's grey.
// Direct rows of fewer than 24 bits hold one grey level a pixel, in colour
// output too: sent as RGB, the printer would read three pixels' bytes as one.
BYTE GLynxelImageWriter::writeColorSpace(const GRasterPipeline& pipeline) {
    const BYTE bits = pipeline.bitsPerPixel();
    const GPaletteTable* palette = pipeline.palette();
    const BYTE space = fSettings.colorOutput ? kRgbSpace : kGraySpace;
    if (!palette || bits > 8) {
        xlSetColorSpace(fStream, bits == 24 ? space : kGraySpace);
        return kDirectMapping;
    }
    const DWORD entries = DWORD{1} << bits;
    const DWORD perEntry = fSettings.colorOutput ? 3 : 1;
    std::vector<BYTE> data(entries * perEntry, 0);
    const DWORD known = std::min(entries, palette->entries());
    for (DWORD i = 0; i < known; ++i) {
        const GColor* color = palette->at(i);
        if (!color)
            continue;
        const GRGBColor rgb = color->toRGBColor();
        if (fSettings.colorOutput) {
            data[i * 3] = rgb.red();
            data[i * 3 + 1] = rgb.green();
            data[i * 3 + 2] = rgb.blue();
        } else {
            data[i] = fSettings.greyConversion(rgb.red(), rgb.green(), rgb.blue());
        }
    }
    xlSetColorSpacePalette(fStream, space, kEightBitPalette, data.data(), data.size());
    return kIndexedMapping;
}

// Each read delivers one encoded piece with a repeat count; the piece goes
// into the blocks that many times. A chain that ends before its height
// (a damaged bitmap) leaves rows the printer still waits for: they go as
// zero rows in run-length, so the image always holds every row it
// announced.
void GLynxelImageWriter::writeBlocks(GRasterPipeline& pipeline, WORD height, BYTE mode, int asPattern) {
    DWORD largest = std::max<DWORD>(pipeline.rowBytes(), 1);
    std::vector<BYTE> row(largest);
    BlockSender blocks(fStream, asPattern, mode, blockSizeFor(largest), 0);
    while (blocks.rowsTaken() < height) {
        WORD rowNumber = 0;
        DWORD count = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        if (pipeline.readRow(row.data(), rowNumber, count, repeat, covered) == 1) {
            largest = std::max({largest, count, pipeline.rowBytes()});
            row.assign(largest, 0);
            pipeline.readRow(row.data(), rowNumber, count, repeat, covered);
        }
        if (count == 0)
            break;
        count = std::min<DWORD>(count, static_cast<DWORD>(row.size()));
        for (BYTE copy = 0; copy < std::max<BYTE>(repeat, 1) && blocks.rowsTaken() < height; ++copy) {
            const DWORD rows = std::min<DWORD>(std::max<WORD>(covered, 1), height - blocks.rowsTaken());
            blocks.add(row.data(), count, rows, largest);
        }
    }
    blocks.send();
    const DWORD missing = height - blocks.rowsTaken();
    if (missing == 0)
        return;
    GRect bounds;
    pipeline.bounds(bounds);
    const DWORD rowLength = (DWORD{pipeline.bitsPerPixel()} * extent(bounds.left, bounds.right) + 7) / 8;
    const std::vector<BYTE> zero = zeroRunLengthRow((rowLength + kRowAlignment - 1) / kRowAlignment * kRowAlignment);
    const auto piece = static_cast<DWORD>(zero.size());
    BlockSender tail(fStream, asPattern, kXLRunLength, blockSizeFor(piece), blocks.rowsTaken());
    for (DWORD i = 0; i < missing; ++i)
        tail.add(zero.data(), piece, 1, piece);
    tail.send();
}
