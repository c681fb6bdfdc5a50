// Images of the display list and the bitmaps of raster paints. Each bitmap
// runs through the raster chain, which scales, cuts and halftones it, and
// its rows go to the printer in blocks of whole rows below 16 KB, so memory
// does not grow with the image.
#include "postscript/postscript.h"

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap_imp.h"
#include "graphics/clip.h"
#include "graphics/color.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "graphics/visible_image.h"
#include "pipeline/render_device.h"
#include "postscript/ps_emitter.h"
#include "raster/palette_table.h"
#include "raster/raster_pipeline.h"
#include "raster/run_length_row_encoder.h"
#include "raster/uncompressed_row_encoder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr SHORT kPostScriptImagesLargestCoordinate = 0x7FFF;
constexpr DWORD kPostScriptImagesBlockSize = 16384;
// The run-length rows a count keeps to send: a whole page's 1-bit picture
// at 600 dpi seldom takes more.
constexpr size_t kKeptBytes = size_t{4} << 20;
constexpr SHORT kPostScriptImagesPatternResolutionStep = 150;
constexpr WORD kPostScriptImagesRowAlignment = 1;
// Raster operations under which a two-colour image is drawn as a mask.
constexpr BYTE kMaskRops[] = {0x22, 0x88, 0xB8, 0xBA, 0xE2};

real postScriptImagesUsableFactor(real factor) {
    return factor == 0 || !realIsFinite(factor) ? real(1.0f) : factor;
}

GScaleFactors transformScale(const GTransformAttribute* transform) {
    GScaleFactors scale;
    if (transform)
        transform->scale(scale);
    return GScaleFactors{postScriptImagesUsableFactor(scale.x), postScriptImagesUsableFactor(scale.y)};
}

LONG componentBits(BYTE bitsPerPixel) {
    return bitsPerPixel == 24 ? 8 : bitsPerPixel;
}

GGreyFunction greyConversionOf(const GRenderDevice* device) {
    return device && device->grayConversion() ? device->grayConversion() : greyFixed;
}

// Bytes of the image's rows before any encoding: whole bytes of pixels.
DWORD plainRowBytes(const GRasterPipeline& pipeline) {
    GRect bounds;
    pipeline.bounds(bounds);
    return (DWORD{pipeline.bitsPerPixel()} * DWORD(bounds.right - bounds.left) + 7) / 8;
}

// Hands each row the chain delivers to `take`, once for every repeat, with
// the image rows it covers, until `height` rows are taken, the chain ends
// early or `take` answers false. When a read answers that the buffer is
// too small, the buffer grows to the chain's new row length and the read
// is made again once.
template <class Take>
void forEachRow(GRasterPipeline& pipeline, LONG height, Take take) {
    std::vector<BYTE> row(std::max<DWORD>(pipeline.rowBytes(), 1));
    LONG rowsTaken = 0;
    while (rowsTaken < height) {
        WORD rowNumber = 0;
        DWORD count = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        if (pipeline.readRow(row.data(), rowNumber, count, repeat, covered) == 1) {
            row.assign(std::max<DWORD>({pipeline.rowBytes(), count, 1}), 0);
            pipeline.readRow(row.data(), rowNumber, count, repeat, covered);
        }
        if (count == 0)
            return;
        count = std::min<DWORD>(count, static_cast<DWORD>(row.size()));
        for (BYTE copy = 0; copy < std::max<BYTE>(repeat, 1) && rowsTaken < height; ++copy) {
            const LONG rows = std::min<LONG>(std::max<WORD>(covered, 1), height - rowsTaken);
            if (!take(row.data(), count, rows))
                return;
            rowsTaken += rows;
        }
    }
}

}  // namespace

// An image the engine hands in vector mode is the application's, however
// the device marks it.
bool GPostScript::isBand(const GRasterGraphic& graphic) const {
    return graphic.isPreScaled() && renderDevice() && renderDevice()->isRasterMode(0);
}

// Only the bands of a page drawn in bands are at the page's scale: an
// image the engine hands in vector mode comes at the page's own size, as
// every other drawing does.
bool GPostScript::isScaledBand(const GRasterGraphic& graphic) const {
    return isBand(graphic) && fPlacement && !(transformScale(&*fPlacement) == GScaleFactors{});
}

// A band of a scaled page is drawn under the page's placement without its
// scale, so that it covers its part of the scaled page once; its clip,
// given in the band's own pixels, is set again in that space, and both go
// once the band is drawn. A band holds the page's every pixel, most of them
// white paper on most pages: it goes run-length unless that would make it
// longer.
WORD GPostScript::handleRasterGraphic(GRasterGraphic* graphic) {
    GAttributeComposite* group = attributesFor(setting::drawingState);
    const bool band = isScaledBand(*graphic);
    // The page goes as far as the paper's printable area reaches through
    // the placement in force (before any, the one the page's drawings will
    // send); a page without media is unbounded.
    GRect page{0, 0, kPostScriptImagesLargestCoordinate, kPostScriptImagesLargestCoordinate};
    if (fCurrentMedia)
        page = printableReach(fPlacement ? &*fPlacement : transformIn(group), fCurrentMedia->printableSize(), !band);
    GClip* clip = clipIn(group);
    GVisibleImage visible(*graphic, clip, page);
    if (!visible.shows())
        return takePendingStatus();
    GBitmap image = graphic->bitmap();
    if (fHeld.rop && std::find(std::begin(kMaskRops), std::end(kMaskRops), *fHeld.rop) != std::end(kMaskRops))
        image = image.reduceColorDepth();
    if (band) {
        enterDeviceMode();
        fEmitter->gsave();
        writeTransform(*fPlacement, false);
        if (clip)
            clip->dispatchTo(this);
    }
    if (isBand(*graphic))
        sendImage(image, visible.cut(), visible.source(), visible.destination(), 0, 0, RowCoding::kSmaller);
    else if (visible.shrinkToDots(fPlacement ? &*fPlacement : transformIn(group)))
        sendImage(image, visible.dotsCut(), visible.source(), visible.dotsDestination(), 0, 0, imageCoding(0),
                  &visible.placed());
    else
        drawImage(image, visible.cut(), visible.source(), visible.destination(), 0, 0, 0);
    if (band) {
        fEmitter->grestore();
        forgetHeldState();
    }
    return takePendingStatus();
}

int GPostScript::sendPattern(GRasterPaint* paint, int patternId) {
    GBitmap* bitmap = paint ? paint->bitmap() : nullptr;
    GRect bounds;
    if (!bitmap || bitmap->isNull())
        return 0;
    bitmap->bounds(bounds);
    if (bounds.hasNoArea())
        return 0;
    LONG k = 1;
    if (paint->hatchFlag() || (fScalePatterns && !paint->patternKindFlag()))
        k = std::max<LONG>(static_cast<BYTE>(fYResolution / kPostScriptImagesPatternResolutionStep), 1);
    const LONG side = std::min<LONG>(k * std::min(bounds.right - bounds.left, bounds.bottom - bounds.top),
                                     kPostScriptImagesLargestCoordinate);
    drawImage(*bitmap, nullptr, bounds, GRect{0, 0, static_cast<SHORT>(side), static_cast<SHORT>(side)}, 1,
              paint->patternKindFlag() ? 1 : 0, patternId);
    return 1;
}

// An image goes run-length when the user asks for it (in ASCII85 or
// hexadecimal, as the emitter's encoding says), else run-length only where
// that is shorter than its plain rows; a pattern cell always plain.
void GPostScript::drawImage(const GBitmap& bitmap, GClipToSingleRectangle* clip, const GRect& source,
                            const GRect& destination, int asPattern, int transparentPattern, int) {
    sendImage(bitmap, clip, source, destination, asPattern, transparentPattern, imageCoding(asPattern));
}

GPostScript::RowCoding GPostScript::imageCoding(int asPattern) const {
    if (asPattern)
        return RowCoding::kPlain;
    return fRasterAscii85 ? RowCoding::kRunLength : RowCoding::kSmaller;
}

std::unique_ptr<GRasterPipeline> GPostScript::imagePipeline(const GBitmap& image, GClipToSingleRectangle* clip,
                                                            const GRect& source, GRect& destination,
                                                            bool runLength) {
    const GGreyFunction grey = greyConversionOf(renderDevice());
    const int format = fColorOutput == 1 ? kRedGreenBlue : kGreyFetch;
    const bool halftone = fColorOutput != 1 && !fPreRenderEnhance && fXResolution != 1200 && fYResolution != 1200;
    GRowEncoder* encoder = runLength ? static_cast<GRowEncoder*>(new GRunLengthRowEncoder(kPostScriptImagesRowAlignment, 0))
                                     : new GUncompressedRowEncoder(kPostScriptImagesRowAlignment, 0);
    return std::make_unique<GRasterPipeline>(source, destination, clip, image, format,
                                             halftone ? kDitherWhenReduced : kScaleWhenReduced,
                                             halftone ? halftoneMatrix() : nullptr, encoder, 0, grey);
}

// The rows are read through once to count them; those that fit the kept
// budget are kept, so that a run-length image is not made a second time,
// and memory stays within the budget however large the image. The count
// stops as soon as it reaches the plain size.
bool GPostScript::runLengthIsSmaller(const GBitmap& image, GClipToSingleRectangle* clip, const GRect& source,
                                     const GRect& destination, KeptRows& kept) {
    GRect placed = destination;
    const std::unique_ptr<GRasterPipeline> pipeline = imagePipeline(image, clip, source, placed, true);
    GRect bounds;
    pipeline->bounds(bounds);
    const LONG height = bounds.bottom - bounds.top;
    if (!pipeline->ready() || height <= 0)
        return false;
    const std::uint64_t plain = std::uint64_t{plainRowBytes(*pipeline)} * std::uint64_t(height);
    std::uint64_t encoded = 0;
    forEachRow(*pipeline, height, [&](const BYTE* row, DWORD count, LONG rows) {
        encoded += count;
        kept.whole = kept.whole && kept.bytes.size() + count <= kKeptBytes;
        if (kept.whole) {
            kept.bytes.insert(kept.bytes.end(), row, row + count);
            kept.rows.emplace_back(count, rows);
        } else {
            kept = KeptRows{{}, {}, false};
        }
        return encoded < plain;
    });
    return encoded < plain;
}

// A stored payload that does not expand to its geometry is dropped: its
// compressed bytes must never reach the printer as pixels.
void GPostScript::sendImage(const GBitmap& bitmap, GClipToSingleRectangle* clip, const GRect& source,
                            const GRect& destination, int asPattern, int transparentPattern, RowCoding coding,
                            const GRect* placement) {
    if (source.hasNoArea() || destination.hasNoArea())
        return;
    const GBitmap image = bitmap.isCompressed() ? bitmap.expanded() : bitmap;
    if (image.isNull())
        return;
    enterDeviceMode();
    const GGreyFunction grey = greyConversionOf(renderDevice());
    int compression = coding == RowCoding::kRunLength ? 1 : 0;
    KeptRows kept{{}, {}, false};
    if (coding == RowCoding::kSmaller) {
        kept.whole = true;
        compression = runLengthIsSmaller(image, clip, source, destination, kept) ? 1 : 0;
    }
    GRect placed = destination;
    const std::unique_ptr<GRasterPipeline> pipeline = imagePipeline(image, clip, source, placed, compression != 0);
    if (placement)
        placed = *placement;
    GRect bounds;
    pipeline->bounds(bounds);
    const LONG width = bounds.right - bounds.left;
    const LONG height = bounds.bottom - bounds.top;
    if (!pipeline->ready() || width <= 0 || height <= 0 || placed.hasNoArea())
        return;

    const BYTE bits = pipeline->bitsPerPixel();
    const GPaletteTable* palette = pipeline->palette();
    LONG mapping = 0;
    if (palette && bits < 24 && fColorOutput == 1 && !palette->isGray()) {
        std::vector<BYTE> bytes(size_t{3} << bits, 0);
        for (DWORD i = 0; i < std::min<DWORD>(DWORD{1} << bits, palette->entries()); ++i)
            if (const GColor* color = palette->at(i)) {
                const GRGBColor rgb = color->toRGBColor();
                bytes[i * 3] = rgb.red();
                bytes[i * 3 + 1] = rgb.green();
                bytes[i * 3 + 2] = rgb.blue();
            }
        fEmitter->palette(1, 8, bytes.data(), bytes.size());
        mapping = 1;
    } else if (palette && bits <= 8) {
        std::vector<BYTE> bytes(size_t{1} << bits, 0);
        for (DWORD i = 0; i < std::min<DWORD>(DWORD{1} << bits, palette->entries()); ++i)
            if (const GColor* color = palette->at(i)) {
                const GRGBColor rgb = color->toRGBColor();
                bytes[i] = grey(rgb.red(), rgb.green(), rgb.blue());
            }
        fEmitter->palette(0, 8, bytes.data(), bytes.size());
        mapping = 1;
    } else {
        fHeld.colorSpace = bits == 24 ? 1 : 0;
        fEmitter->colorSpace(*fHeld.colorSpace);
    }
    fEmitter->moveTo(placed.left, placed.top);
    const LONG depth = componentBits(bits);
    if (asPattern)
        fEmitter->beginPatternImage(mapping, depth, width, height, placed.right - placed.left,
                                    placed.bottom - placed.top, transparentPattern);
    else
        fEmitter->beginImage(mapping, depth, width, height, placed.right - placed.left, placed.bottom - placed.top);
    writeImageRows(*pipeline, height, compression, asPattern, compression && kept.whole ? &kept : nullptr);
    if (asPattern)
        fEmitter->endBandedImage();
    else
        fEmitter->endImage();
}

// Hexadecimal data goes in lines of 78 digits, as structured PostScript
// wants its lines short; the decoding filter skips the line ends.
void GPostScript::writeBlockData(bool hex, const BYTE* data, size_t length) {
    if (hex)
        fEmitter->writeHexRun(data, length);
    else
        fEmitter->writeData(data, length);
}

// Each read delivers one row with the image rows it covers and a repeat
// count. A row too long for any block goes as a block of its own, so the
// loop always moves on; a chain that ends early ends the data there.
void GPostScript::writeImageRows(GRasterPipeline& pipeline, LONG height, int compression, int asPattern,
                                 const KeptRows* kept) {
    std::vector<BYTE> block;
    block.reserve(kPostScriptImagesBlockSize);
    const GPSEmitter::DataKind kind = fEmitter->dataKind();
    LONG rowsTaken = 0;
    LONG blockFirst = 0;
    LONG blockRows = 0;
    const auto sendBlock = [&] {
        if (asPattern && blockRows > 0) {
            fEmitter->setDataLength(static_cast<LONG>(block.size()));
            fEmitter->imageBand(blockFirst, blockRows, 0);
            fEmitter->beginData(kind, 0);
            writeBlockData(kind == GPSEmitter::DataKind::kHex, block.data(), block.size());
            fEmitter->endData(0, 1);
        } else if (!asPattern) {
            writeBlockData(kind == GPSEmitter::DataKind::kHex, block.data(), block.size());
        }
        block.clear();
        blockFirst = rowsTaken;
        blockRows = 0;
    };
    if (!asPattern) {
        // Uncompressed rows are whole bytes of pixels, so their total is
        // known before the first is read.
        fEmitter->setDataLength(compression ? 0 : static_cast<LONG>(plainRowBytes(pipeline) * DWORD(height)));
        fEmitter->imageBlock(0, height, compression);
        fEmitter->beginData(kind, 0);
    }
    const auto take = [&](const BYTE* row, DWORD count, LONG rows) {
        if (!block.empty() && block.size() + count >= kPostScriptImagesBlockSize)
            sendBlock();
        block.insert(block.end(), row, row + count);
        rowsTaken += rows;
        blockRows += rows;
        return true;
    };
    if (kept) {
        const BYTE* row = kept->bytes.data();
        for (const auto& [count, rows] : kept->rows) {
            take(row, count, rows);
            row += count;
        }
    } else {
        forEachRow(pipeline, height, take);
    }
    sendBlock();
    if (!asPattern)
        fEmitter->endData(compression, 1);
}
