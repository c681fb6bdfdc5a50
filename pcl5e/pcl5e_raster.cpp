// The PCL 5e writer's raster output: images of the display list as PCL
// raster graphics, and the bitmaps of raster paints as user-defined
// patterns. Each image goes through a raster pipeline that scales, cuts and
// halftones it and ends in the row encoder of the colour mode; encoded rows
// are gathered into blocks so the output buffer gets few large writes.
#include "pcl5e/pcl5e.h"

#include "fonts/scaled_font.h"
#include "framework/core/real_scaling.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap_description.h"
#include "graphics/clip.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl_buffer.h"
#include "raster/adaptive_row_encoder.h"
#include "raster/delta_row_encoder.h"
#include "raster/palette_table.h"
#include "raster/raster_pipeline.h"
#include "raster/run_length_row_encoder.h"
#include "raster/uncompressed_row_encoder.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr RWClassID kClipFamily = 756;
// A block goes out once its largest row could take it to this size.
constexpr DWORD kBlockLimit = 0x7F00;
constexpr DWORD kBlockSize = 32528;
// Rows this long or longer are sent by delta rows: the adaptive method's
// row header counts in 16 bits.
constexpr DWORD kAdaptiveRowLimit = 10837;
// Room for "ESC*b#####W" before a row in the block.
constexpr DWORD kRowCommandRoom = 16;

constexpr int kMethodNone = 0;
constexpr int kMethodRunLength = 2;
constexpr int kMethodDelta = 3;
constexpr int kMethodAdaptive = 5;

GRect movedBy(const GRect& r, LONG dx, LONG dy) {
    return GRect{clampToShort(r.left + dx), clampToShort(r.top + dy), clampToShort(r.right + dx),
                 clampToShort(r.bottom + dy)};
}

GRect scaledBy(const GRect& r, const GScaleFactors& scale, const GPoint& offset) {
    auto x = [&](SHORT v) { return clampToShort(realToLong(real(v) * scale.x + real(offset.x))); };
    auto y = [&](SHORT v) { return clampToShort(realToLong(real(v) * scale.y + real(offset.y))); };
    return GRect{x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

/// The indexed palette for an image (or pattern) of `bitsPerPixel`; 0 for
/// a depth that has none.
BYTE indexedPaletteId(BYTE bitsPerPixel, int asPattern) {
    switch (bitsPerPixel) {
    case 1: return asPattern ? 7 : 4;
    case 4: return asPattern ? 8 : 5;
    case 8: return asPattern ? 9 : 6;
    default: return 0;
    }
}

GPaletteTable* greyRamp() {
    std::vector<GRGBColor> colours;
    colours.reserve(256);
    for (int i = 0; i < 256; ++i)
        colours.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255);
    std::vector<const GColor*> pointers;
    for (const GRGBColor& colour : colours)
        pointers.push_back(&colour);
    return new GPaletteTable(pointers);
}

// A hatch on a page the printer scales: a pattern's dots are the
// printer's, so the writer lays the hatch out at the page's scale itself.
constexpr LONG kHatchSide = 8;
constexpr LONG kMostHatchCells = 8;
constexpr LONG kThousandths = 1000;
constexpr LONG kLargestPattern = 1024;

/// The cells a scaled hatch repeats so that their side in dots comes
/// nearest a whole number (the tiles then keep to the page's lines), of
/// a cell `cellSide` thousandths of a dot wide.
LONG hatchCells(LONG cellSide) {
    LONG best = 1;
    LONG bestMiss = kThousandths;
    for (LONG cells = 1; cells <= kMostHatchCells && bestMiss > 0; ++cells) {
        const LONG rest = cells * cellSide % kThousandths;
        const LONG miss = std::min(rest, kThousandths - rest);
        if (miss < bestMiss) {
            best = cells;
            bestMiss = miss;
        }
    }
    return best;
}

/// The hatch's pixels at an even pitch across `width` x `height` dots,
/// `cells` cells each way; an empty bitmap without memory.
GBitmap hatchLaidOut(const GBitmap& hatch, LONG cells, LONG width, LONG height) {
    const LONG rowBytes = (width + 7) / 8;
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[static_cast<size_t>(rowBytes * height)]());
    std::unique_ptr<GPaletteTable> palette(hatch.palette() ? new (std::nothrow) GPaletteTable(*hatch.palette())
                                                           : nullptr);
    if (!bits || (hatch.palette() && !palette))
        return GBitmap();
    const BYTE* rows = hatch.bits();
    for (LONG y = 0; y < height; ++y) {
        const BYTE row = rows[y * kHatchSide * cells / height % kHatchSide];
        for (LONG x = 0; x < width; ++x) {
            const LONG column = x * kHatchSide * cells / width % kHatchSide;
            if ((row >> (7 - column)) & 1)
                bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    GBitmapDescription description;
    description.owned = 1;
    description.bits = bits.release();
    description.byteCount = static_cast<DWORD>(rowBytes * height);
    description.bounds = GRect{0, 0, clampToShort(width), clampToShort(height)};
    description.bitsPerPixel = 1;
    description.palette = palette.release();
    return GBitmap(description);
}

}  // namespace

// ---- images ----

WORD GPcl5e::handleRasterGraphic(GRasterGraphic* graphic) {
    auto* clip = dynamic_cast<GClip*>(attributesFor(setting::drawingState)->findByKind(kClipFamily));
    auto* rectangles = dynamic_cast<GClipToRectangle*>(clip);
    const DWORD count = rectangles ? rectangles->rectangleCount() : 1;
    if (count == 1)
        return drawRasterGraphic(graphic, clip);
    WORD status = 0;
    for (DWORD i = 0; i < count && status == 0; ++i) {
        GRect rectangle;
        GClipToSingleRectangle single(rectangles->rectangleAt(i, rectangle), 0, 1, setting::clip);
        status = drawRasterGraphic(graphic, &single);
    }
    return status;
}

GRect GPcl5e::visiblePage(const GScaleFactors& scale, const GPoint& offset, bool preScaled) const {
    const GShortPair origin = fWorkingMedia ? fWorkingMedia->printableOrigin() : GShortPair{};
    const GShortPair size = fWorkingMedia ? fWorkingMedia->printableSize() : GShortPair{};
    const LONG left = origin.x - offset.x;
    const LONG top = origin.y - offset.y;
    if (preScaled)
        return GRect{clampToShort(left), clampToShort(top), clampToShort(left + size.x), clampToShort(top + size.y)};
    GRect page{clampToShort(left), clampToShort(top), clampToShort(truncatedQuotient(size.x, scale.x, origin.x - offset.x)),
               clampToShort(truncatedQuotient(size.y, scale.y, origin.y - offset.y))};
    if (page.right < page.left)
        std::swap(page.left, page.right);
    if (page.bottom < page.top)
        std::swap(page.top, page.bottom);
    return page;
}

WORD GPcl5e::drawRasterGraphic(GRasterGraphic* graphic, GClip* clip) {
    enterPclMode(kSourceTransparency | kPatternTransparency | kPendingLogicalOperation, false);
    selectFillKeepingPalette(fBrushFillKind, 2);
    GScaleFactors scale;
    GPoint offset;
    LONG rotation = 0;
    pageTransform(scale, offset, rotation);
    const bool preScaled = graphic->isPreScaled() != 0;
    GRect visible = visiblePage(scale, offset, preScaled);
    GRect bounds;
    if (clip && clip->keptBounds(bounds)) {
        visible = visible.intersection(bounds);
        if (visible.isEmpty())
            return takePendingError();
    }
    GRect source;
    GRect destination;
    const GClipToRectangle cut(visible, 0, 1, setting::clip);
    if (!graphic->clipRectangles(&cut, source, destination)) {
        GRect own;
        destination = visible.intersection(graphic->destinationRectangle(own));
    }
    if (source.isEmpty() || destination.isEmpty())
        return takePendingError();
    if (preScaled) {
        destination = movedBy(destination, offset.x, offset.y);
        visible = movedBy(visible, offset.x, offset.y);
    } else {
        destination = scaledBy(destination, scale, offset);
        visible = scaledBy(visible, scale, offset);
    }
    if (!visible.isEmpty())
        rasterOut(graphic->bitmap(), nullptr, source, destination, 0, 0, preScaled ? 1 : 0);
    return takePendingError();
}

// ---- glyph pictures ----

// A character that the text area's edge cuts prints as the part of its
// bitmap inside the area, sent as a picture: a printer cuts PCL characters
// only at its page and GL/2 labels at the picture frame, never at a
// driver's clip, and a character's reference point cannot stand beyond the
// page while the glyph reaches back onto it. The glyph's set bits print in
// the selected fill; the rest leaves what lies under it.
bool GPcl5e::printGlyphPicture(const GScaledFont& font, WORD code, LONG x, LONG y, const GRect& area) {
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bits;
    const DWORD length = font.glyphBitmap(code, 0, metrics, bits);
    const DWORD stride = (static_cast<DWORD>(std::max<SHORT>(metrics.rowWidth, 0)) + 7) / 8;
    const DWORD size = stride * static_cast<DWORD>(std::max<SHORT>(metrics.rows, 0));
    if (!bits || !bits->data() || size == 0 || std::min(length, bits->length()) < size)
        return false;
    GScaleFactors scale;
    GPoint offset;
    LONG rotation = 0;
    pageTransform(scale, offset, rotation);
    const LONG left = truncatedProduct(x, scale.x, offset.x) + metrics.xOrigin;
    const LONG top = truncatedProduct(y, scale.y, offset.y) - metrics.yOrigin;
    const GRect glyph{clampToShort(left), clampToShort(top), clampToShort(left + metrics.rowWidth),
                      clampToShort(top + metrics.rows)};
    const GRect shown = glyph.intersection(scaledBy(area, scale, offset));
    if (shown.isEmpty())
        return true;
    // Ink goes as 0 bits with black first in the palette, as a page's
    // monochrome bitmap holds it.
    GBitmapDescription description;
    description.owned = 1;
    description.bits = new BYTE[size];
    std::transform(bits->data(), bits->data() + size, description.bits, [](BYTE b) { return BYTE(~b); });
    description.byteCount = size;
    description.bounds = GRect{0, 0, metrics.rowWidth, metrics.rows};
    description.bitsPerPixel = 1;
    const GRGBColor black(0, 0, 0, 255), white(255, 255, 255, 255);
    const GColor* const colours[] = {&black, &white};
    description.palette = new GPaletteTable(colours);
    const GBitmap picture(description);
    enterPclMode(kPendingLogicalOperation, false);
    setSourceTransparency(1);
    selectFill(fBrushFillKind, 2);
    rasterOut(picture, nullptr, movedBy(shown, -glyph.left, -glyph.top), shown, 0, 0, 1);
    return true;
}

// ---- the encoded rows ----

GRowEncoder* GPcl5e::newRowEncoder(const GBitmap& bitmap, int asPattern, int& method) const {
    if (asPattern) {
        method = kMethodNone;
        return new GUncompressedRowEncoder(1, 0);
    }
    if (colorMode() == 2) {
        method = kMethodRunLength;
        return new GRunLengthRowEncoder(1, 0);
    }
    GRect bounds;
    bitmap.bounds(bounds);
    const LONG width = bounds.right > bounds.left ? bounds.right - bounds.left : 0;
    const DWORD rowLength = static_cast<DWORD>(width) * bitmap.bitsPerPixel() / 8;
    if (rowLength < kAdaptiveRowLimit && !(renderDevice() && renderDevice()->isRasterMode(0))) {
        method = kMethodAdaptive;
        return new GAdaptiveRowEncoder(1, 0);
    }
    if (bitmap.bitsPerPixel() == 1) {
        method = kMethodRunLength;
        return new GRunLengthRowEncoder(1, 0);
    }
    method = kMethodDelta;
    return new GDeltaRowEncoder(1, 0, 0);
}

void GPcl5e::startPattern(WORD patternId, LONG width, LONG height, BYTE bitsPerPixel) {
    enterPclMode(0, false);
    if (colorMode() == 2)
        send("#1b*c%fA%A0G#1b*c%fB7+8/iC*12+%A0W#14#00#01#00%fC%I2%fB%I2%fD%I2%fD%I2",
             {patternId, width, height, fXResolution});
    else
        send("#1b*c%fA%A0G#1b*c%fBE*7+8/iC*8+%A0W#01#00%fE%H1#00%fC%I2%fB%I2",
             {patternId, width, height, fXResolution, bitsPerPixel});
}

// Without forced scaling in the colour modes the image goes at its own size
// and the printer scales it to the destination, given in decipoints.
void GPcl5e::startImage(const GRect& destination, LONG width, LONG height, bool forced, int method) {
    const LONG originX = fWorkingMedia ? fWorkingMedia->printableOrigin().x : 0;
    moveCursor(fEdgeToEdge ? destination.left : destination.left - originX, destination.top, true, true);
    if (fHeld.rasterPresentation != 0) {
        send("#1B*r0F");
        fHeld.rasterPresentation = 0;
    }
    if (colorMode() == 2)
        send("#1B*r%fB%A0s1A", {fXResolution, width});
    else if (forced)
        send("#1B*r%fB%A0s%fC%A0t1A", {fXResolution, width, height});
    else
        send("#1B*t%f720D*A/%F1h%f720E*A/%F1V#1B*r%fB%A0s%fC%A0t3A",
             {fXResolution, width, height, destination.right - destination.left,
              destination.bottom - destination.top});
    send("#1B*b%fA%A0M", {method});
}

int GPcl5e::rasterOut(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                      int asPattern, WORD patternId, int preScaled) {
    if (destination.isEmpty())
        return 0;
    // A payload that does not expand to the bitmap's geometry is no image:
    // its compressed bytes must never go out as pixels.
    const GBitmap image = bitmap.isCompressed() ? bitmap.expanded() : bitmap;
    if (image.isNull())
        return 0;
    const LONG mode = colorMode();
    const BYTE depth = image.bitsPerPixel();
    int format = mode == 1 ? kRedGreenBlue : kGreyFetch;
    int scaling = kScaleWhenReduced;
    bool forced = asPattern != 0;
    if (mode == 2) {
        format = preScaled ? kInvertedGrey : kComplementedGrey;
        scaling = preScaled && (depth == 1 || depth == 4) ? kScaleWhenReduced : kAlwaysDither;
        forced = true;
    }
    int method = kMethodNone;
    GRowEncoder* encoder = newRowEncoder(image, asPattern, method);
    auto* adaptive = method == kMethodAdaptive ? static_cast<GAdaptiveRowEncoder*>(encoder) : nullptr;
    GRect placed = destination;
    GRasterPipeline pipeline(source, placed, clip, image, format, scaling, ditherMatrix(), encoder, forced ? 1 : 0,
                             greyConversion());
    if (!pipeline.ready())
        return 0;
    const BYTE bitsPerPixel = pipeline.bitsPerPixel();
    if (mode != 2)
        preparePalette(pipeline.palette(), bitsPerPixel, asPattern);
    GRect bounds;
    pipeline.bounds(bounds);
    const LONG width = std::max<LONG>(bounds.right - bounds.left, 0);
    const LONG height = std::max<LONG>(bounds.bottom - bounds.top, 0);
    if (asPattern)
        startPattern(patternId, width, height, bitsPerPixel);
    else
        startImage(placed, width, height, forced, method);

    DWORD rowBytes = pipeline.rowBytes();
    std::vector<BYTE> row(std::max<DWORD>(rowBytes, 1));
    const DWORD patternRow = static_cast<DWORD>((width * bitsPerPixel + 7) / 8);
    // A pattern goes as one piece of height x row length bytes, however
    // large; an image row that alone reaches the block limit gets a block of
    // its own, so every block takes at least one row.
    std::vector<BYTE> block;
    block.reserve(asPattern ? patternRow * static_cast<DWORD>(height) : std::max(kBlockSize, rowBytes + kRowCommandRoom));
    LONG done = 0;
    BYTE repeatsLeft = 0;
    DWORD byteCount = 0;
    WORD covered = 1;
    while (done < height) {
        if (!asPattern)
            block.clear();
        while (done < height && (asPattern || block.empty() || rowBytes + block.size() < kBlockLimit)) {
            if (repeatsLeft == 0) {
                WORD rowNumber = 0;
                BYTE repeat = 0;
                if (pipeline.readRow(row.data(), rowNumber, byteCount, repeat, covered) == 1) {
                    rowBytes = pipeline.rowBytes();
                    row.assign(std::max<DWORD>(rowBytes, 1), 0);
                    pipeline.readRow(row.data(), rowNumber, byteCount, repeat, covered);
                }
                // A row without bytes is a row too (a delta row equal to
                // the one before); every row read counts at least once, so
                // the loop ends even when the pipeline ends early.
                byteCount = std::min<DWORD>(byteCount, static_cast<DWORD>(row.size()));
                repeatsLeft = std::max<BYTE>(repeat, 1);
            }
            if (asPattern) {
                const DWORD take = std::min<DWORD>(patternRow, byteCount);
                block.insert(block.end(), row.begin(), row.begin() + take);
                block.resize(block.size() + (patternRow - take), 0);
            } else {
                if (method != kMethodAdaptive) {
                    BYTE command[kRowCommandRoom];
                    fEngine.setParameter('A', static_cast<LONG>(byteCount));
                    fEngine.setTemplate("#1B*b%fA%A0W");
                    const LONG length = fEngine.expandToMemory(command);
                    block.insert(block.end(), command, command + std::min<LONG>(length, sizeof command));
                }
                block.insert(block.end(), row.begin(), row.begin() + byteCount);
            }
            --repeatsLeft;
            done += std::max<WORD>(covered, 1);
        }
        if (!asPattern && !block.empty()) {
            if (adaptive) {
                send("#1B*b%fA%A0W", {static_cast<LONG>(block.size())});
                adaptive->resetSeedRow();
            }
            putBytes(block.data(), static_cast<LONG>(block.size()));
        }
    }
    if (asPattern) {
        block.resize(patternRow * static_cast<DWORD>(height), 0);
        putBytes(block.data(), static_cast<LONG>(block.size()));
    }
    send("#1B*rC");
    fHeld.cursorXUnknown = fHeld.cursorYUnknown = true;
    return 1;
}

// ---- patterns ----

int GPcl5e::downloadRasterPattern(GRasterPaint* paint, WORD patternId, BYTE& palette) {
    palette = fHeld.palette;
    GBitmap* bitmap = paint ? paint->bitmap() : nullptr;
    GRect bounds;
    if (bitmap && !bitmap->isNull())
        bitmap->bounds(bounds);
    if (!bitmap || bitmap->isNull() || bounds.isEmpty())
        return 0;
    // Hatches grow with the resolution so that they keep their look; a
    // factor that would make the pattern vanish at low resolutions stays 1.
    BYTE factor = 1;
    if (paint->scalesWithResolution() || (fPatternScaling && !paint->honoursTransparency()))
        factor = static_cast<BYTE>(static_cast<WORD>(fYResolution) / (colorMode() == 2 ? 150 : 300));
    factor = std::max<BYTE>(factor, 1);
    const LONG side = std::min((bounds.bottom - bounds.top) * factor, (bounds.right - bounds.left) * factor);
    GRect destination{0, 0, clampToShort(side), clampToShort(side)};
    GBitmap image = *bitmap;
    const GScaleFactors scale = paint->scalesWithResolution() ? pageScale() : GScaleFactors{};
    if (!(scale == GScaleFactors{}) && bounds == GRect{0, 0, kHatchSide, kHatchSide} && image.bitsPerPixel() == 1 &&
        image.dataSize() >= kHatchSide) {
        const auto cellOf = [factor](real scaleFactor) {
            return std::clamp<LONG>(realToLong(real(kHatchSide * factor * kThousandths) * scaleFactor), 1,
                                    kLargestPattern * kThousandths);
        };
        const LONG cellX = cellOf(scale.x), cellY = cellOf(scale.y);
        const LONG cells = hatchCells(cellX);
        const auto dots = [cells](LONG cell) {
            return std::clamp<LONG>((cells * cell + kThousandths / 2) / kThousandths, 1, kLargestPattern);
        };
        image = hatchLaidOut(*bitmap, cells, dots(cellX), dots(cellY));
        if (image.isNull())
            return 0;
        image.bounds(bounds);
        destination = bounds;
    }
    if (colorMode() == 1 && image.bitsPerPixel() >= 8)
        image = image.reduceColorDepth();
    rasterOut(image, nullptr, bounds, destination, 1, patternId, 0);
    palette = fHeld.palette;
    return 1;
}

// ---- palettes ----

int GPcl5e::preparePalette(const GPaletteTable* palette, BYTE bitsPerPixel, int asPattern) {
    std::unique_ptr<GPaletteTable> ramp;
    if (bitsPerPixel == 8 && !palette) {
        ramp.reset(greyRamp());
        palette = ramp.get();
    }
    const BYTE indexed = indexedPaletteId(bitsPerPixel, asPattern);
    if (palette && indexed != 0) {
        if (colorMode() != 2) {
            enterPclMode(0, false);
            sendPalette(bitsPerPixel, indexed, *palette);
        }
        return 1;
    }
    if (colorMode() != 2) {
        enterPclMode(0, false);
        selectPalette(asPattern ? 2 : 3);
    }
    return 0;
}

void GPcl5e::sendPalette(BYTE bitsPerPixel, BYTE id, const GPaletteTable& palette) {
    if (id != fHeld.palette)
        selectPalette(id);
    if (fHeld.paletteRecordId == fHeld.palette && fHeld.paletteRecord.equalContents(&palette))
        return;
    fHeld.paletteRecordId = fHeld.palette;
    enterPclMode(0, false);
    fHeld.paletteRecord = palette;
    const DWORD count = DWORD{1} << bitsPerPixel;
    for (DWORD i = 0; i < count; ++i) {
        GRGBTriple colour;
        if (i < palette.entries() && palette.at(i)) {
            const GRGBColor rgb = palette.at(i)->toRGBColor();
            colour = GRGBTriple{rgb.red(), rgb.green(), rgb.blue()};
        }
        if (colorMode() == 0) {
            const BYTE grey = deviceGrey(colour);
            colour = GRGBTriple{grey, grey, grey};
        }
        send("#1B*v%fA%A0a%fB%A0b%fC%A0c%fD%A0I",
             {colour.fRed, colour.fGreen, colour.fBlue, static_cast<LONG>(i)});
    }
}
