/*
 * Turns engine surfaces into bitmaps for the device, and keeps the last one for reuse. A request
 * first asks the cache; on a miss, run-length surfaces are expanded to 8 bits through the engine,
 * while others are described in place over their own memory. A palette is built from the colour
 * translation for depths below 16 bits, and deeper images may be reduced to grey when the job's
 * settings ask for it. A failed step gives a null bitmap, which is not cached.
 */
#include "winnt/device/surface_bitmap.h"

#include "framework/settings/setting_ids.h"
#include "winnt/device/render_device_nt.h"

#include "framework/services/grey_conversion.h"
#include "framework/settings/value_attribute.h"
#include "raster/bitmap_source.h"
#include "raster/lzw_payload.h"
#include "raster/palette_table.h"
#include "raster/raster_pipeline.h"
#include "raster/uncompressed_row_encoder.h"

#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/translate_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr WORD kGreyRowAlignment = 4;
constexpr int kNoRed = -1;

/// Where red sits in a translation word for the destination and source
/// palette types; kNoRed for a pair that gives no colour. The device's
/// own palette is flagged BGR but holds 0x00RRGGBB words, so its entries
/// carry red high whatever the source.
int redShift(USHORT destination, USHORT source) {
    const bool plainSource = source == 0 || source == PAL_RGB;
    const bool indexedSource = source == PAL_INDEXED || source == PAL_BITFIELDS;
    const bool known = plainSource || indexedSource || source == PAL_BGR;
    if (!known)
        return kNoRed;
    // Red is the low byte only for a BGR source going to a plain or RGB destination; the other
    // known pairs have it at bit 16.
    if (destination == 0 || destination == PAL_RGB)
        return source == PAL_BGR ? 0 : 16;
    return destination == PAL_BGR ? 16 : kNoRed;
}

/// The stride of a surface's rows as a bitmap's row alignment (the row's
/// bytes rounded up to it); 0 when no alignment gives that stride.
BYTE alignmentFor(DWORD rowBytes, DWORD stride) {
    // The first match wins, largest first. A row of 9 bytes gives 4 for a stride of 12, 2 for 10,
    // 1 for 9 and 0 for 16.
    for (const BYTE alignment : {BYTE{4}, BYTE{2}, BYTE{1}}) {
        if ((rowBytes + alignment - 1) / alignment * alignment == stride)
            return alignment;
    }
    return 0;
}

GPaletteTable* greyPalette() {
    std::vector<GRGBColor> greys;
    greys.reserve(256);
    for (int i = 0; i < 256; ++i)
        greys.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255);
    // The pointers are taken once `greys` is complete, as they must stay valid while the table is
    // built.
    std::vector<const GColor*> list;
    for (const GRGBColor& grey : greys)
        list.push_back(&grey);
    return new GPaletteTable(list);
}

/// Reads the colour image's rows as grey bytes, top row first, each row
/// padded to 4 bytes; empty when a row does not come.
std::vector<BYTE> greyRows(const GBitmap& colour, const GRect& bounds) {
    const DWORD width = static_cast<DWORD>(bounds.right - bounds.left);
    const DWORD height = static_cast<DWORD>(bounds.bottom - bounds.top);
    // A width of 10 gives a stride of 12.
    const DWORD stride = (width + kGreyRowAlignment - 1) / kGreyRowAlignment * kGreyRowAlignment;
    GRasterPipeline chain(new GBitmapSource(kGreyFetch, bounds, colour), nullptr, nullptr, nullptr, nullptr,
                          new GUncompressedRowEncoder(kGreyRowAlignment, FALSE));
    std::vector<BYTE> rows(static_cast<size_t>(stride) * height);
    // The buffer is as long as the larger of the two sizes, so the pipeline can write its row and
    // the copy below can read a full stride.
    std::vector<BYTE> row(std::max<DWORD>(chain.rowBytes(), stride));
    for (DWORD y = 0; y < height; ++y) {
        WORD number = 0;
        DWORD count = 0;
        BYTE repeat = 0;
        WORD covered = 0;
        chain.readRow(row.data(), number, count, repeat, covered);
        // One short row refuses the whole image rather than leaving a gap in it.
        if (count < width)
            return {};
        std::memcpy(rows.data() + static_cast<size_t>(y) * stride, row.data(), stride);
    }
    return rows;
}

/// An owned copy of `bytes` as a bitmap's bits.
BYTE* surfaceBitmapOwnedCopy(const std::vector<BYTE>& bytes) {
    // Null without memory; the caller has to test for it before using the bits.
    auto* copy = new (std::nothrow) BYTE[bytes.size()];
    if (copy)
        std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

}  // namespace

// ---- the cache ----

bool GSourceBitmapCache::matches(const SURFOBJ& surface, int bottomUp) const {
    // An `iUniq` of 0 marks a surface that must not be cached, so it never matches. The other
    // fields guard against a different surface or buffer, and the row order is compared because it
    // is part of the stored bitmap.
    return !fBitmap.isNull() && surface.iUniq != 0 && surface.iUniq == fUniq &&
           surface.sizlBitmap.cx == fSize.cx && surface.sizlBitmap.cy == fSize.cy &&
           surface.cjBits == fByteCount && surface.pvBits == fBits && bottomUp == fBottomUp;
}

GBitmap GSourceBitmapCache::find(const SURFOBJ& surface, int bottomUp) {
    if (matches(surface, bottomUp))
        return fBitmap;
    // A miss drops the old bitmap at once, so it is not held while the next surface is converted.
    clear();
    return {};
}

void GSourceBitmapCache::keep(const SURFOBJ& surface, int bottomUp, const GBitmap& bitmap) {
    // Such a surface could not be found again, so storing it would be of no use.
    if (surface.iUniq == 0)
        return;
    fUniq = surface.iUniq;
    fSize = surface.sizlBitmap;
    fByteCount = surface.cjBits;
    fBits = surface.pvBits;
    fBottomUp = bottomUp;
    fBitmap = bitmap;
}

void GSourceBitmapCache::clear() {
    // The null bitmap alone makes `matches` fail, so the size and byte count may keep their old
    // values.
    fBitmap = GBitmap();
    fUniq = 0;
    fBits = nullptr;
}

// ---- conversion ----

BYTE surfaceBitsPerPixel(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    // The run-length formats end here too; 0 makes `bitmapOverSurface` refuse the surface.
    default: return 0;
    }
}

GPaletteTable* paletteFromXlate(XLATEOBJ* translate, BYTE bitsPerPixel) {
    // Pixels of 16 bits and more carry their colour themselves and need no palette.
    if (bitsPerPixel >= 16 || !translate || translate->cEntries == 0)
        return nullptr;
    const ULONG* vector = translate->pulXlate;
    // An indexed translation may come without its vector, in which case the engine is asked for
    // it.
    if (!vector && translate->iSrcType == PAL_INDEXED)
        vector = XLATEOBJ_piVector(translate);
    std::vector<GRGBColor> colours;
    // An image of this depth indexes no more entries than these.
    GRenderDeviceNT::colorsFromXlate(translate, vector, colours, ULONG{1} << bitsPerPixel);
    if (colours.empty())
        return nullptr;
    // Pointers into `colours` are collected only after it is filled, since growing the vector
    // would move its elements.
    std::vector<const GColor*> list;
    for (const GRGBColor& colour : colours)
        list.push_back(&colour);
    return new (std::nothrow) GPaletteTable(list);
}

GBitmap bitmapOverSurface(const SURFOBJ& surface, const GRect& bounds, int bottomUp, GPaletteTable* palette) {
    // The palette belongs to this function from here on: each early return deletes it, and on
    // success it passes to the description.
    std::unique_ptr<GPaletteTable> held(palette);
    const BYTE bits = surfaceBitsPerPixel(surface.iBitmapFormat);
    if (bits == 0 || !surface.pvBits || surface.sizlBitmap.cx <= 0 || surface.sizlBitmap.cy <= 0)
        return {};
    // Rounds up to whole bytes, in 64 bits so that the product cannot overflow: 10 pixels of 1 bit
    // take 2 bytes.
    const std::uint64_t rowBytes = (std::uint64_t{static_cast<ULONG>(surface.sizlBitmap.cx)} * bits + 7) / 8;
    // `lDelta` is negative when the rows run upwards in memory; only the distance between rows
    // matters here.
    const std::uint64_t stride = static_cast<std::uint64_t>(std::llabs(surface.lDelta));
    const BYTE alignment = stride <= 0xFFFFFFFF ? alignmentFor(static_cast<DWORD>(rowBytes), static_cast<DWORD>(stride)) : 0;
    // The rows must lie within the buffer: 5 rows of stride 12 need `cjBits` of at least 60.
    if (alignment == 0 || stride * static_cast<std::uint64_t>(surface.sizlBitmap.cy) > surface.cjBits)
        return {};
    GBitmapDescription description;
    // The bits are those of the surface, not a copy, and `pvBits` is the start of the buffer
    // whatever the row order; `bottomUp` carries the direction.
    description.bits = static_cast<BYTE*>(surface.pvBits);
    description.byteCount = surface.cjBits;
    description.rowAlignment = alignment;
    description.bounds = bounds;
    description.bitsPerPixel = bits;
    description.palette = held.release();
    description.bottomUp = bottomUp;
    return GBitmap(description);
}

GBitmap greyReduced(const GBitmap& colour, GGreyConversion conversion) {
    GRect bounds;
    colour.bounds(bounds);
    GBitmap source = colour;
    // The conversion must be set before the rows are read, as the pipeline fetches grey from this
    // bitmap.
    source.setGrayConversion(conversion);
    const std::vector<BYTE> rows = greyRows(source, bounds);
    if (rows.empty())
        return {};
    const std::vector<BYTE> payload = compressPayload(rows);
    // An empty payload means there is no compressed form, so the plain rows are kept. The
    // `compression` field below must follow the same test, or the bits would be read in the wrong
    // form.
    const std::vector<BYTE>& kept = payload.empty() ? rows : payload;
    GBitmapDescription description;
    description.owned = 1;
    description.bits = surfaceBitmapOwnedCopy(kept);
    if (!description.bits)
        return {};
    description.byteCount = static_cast<DWORD>(kept.size());
    description.rowAlignment = kGreyRowAlignment;
    description.bounds = bounds;
    description.bitsPerPixel = 8;
    description.compression = payload.empty() ? kPlainRows : kLZWPayload;
    // Entry i of this palette is the grey of level i, so the 8-bit samples serve directly as
    // indexes.
    description.palette = greyPalette();
    return GBitmap(description);
}

// ---- the device's part ----

void GRenderDeviceNT::colorsFromXlate(XLATEOBJ* translate, const ULONG* vector, std::vector<GRGBColor>& colours,
                                      ULONG limit) {
    // The vector must be present even for the kinds whose colours are then asked from the engine
    // index by index.
    if (!translate || !vector)
        return;
    const int red = redShift(translate->iDstType, translate->iSrcType);
    if (red == kNoRed)
        return;
    const bool throughEngine = translate->iSrcType == PAL_INDEXED || translate->iSrcType == PAL_BITFIELDS;
    // Red and blue swap places around green at bit 8. The word 0x00112233 gives red 0x11 and blue
    // 0x33 with a shift of 16, and the reverse with 0.
    const int blue = 16 - red;
    // A 4-bit image passes a limit of 16, so a translation of 256 entries yields 16 colours.
    const ULONG count = std::min(translate->cEntries, limit);
    for (ULONG i = 0; i < count; ++i) {
        const ULONG word = throughEngine ? XLATEOBJ_iXlate(translate, i) : vector[i];
        colours.emplace_back(static_cast<BYTE>(word >> red), static_cast<BYTE>(word >> 8),
                             static_cast<BYTE>(word >> blue), 255);
    }
}

int GRenderDeviceNT::isGreyReductionAsked() const {
    if (fColourMode == 1)
        return 0;
    // A setting that is missing or of another class counts as off; the class test is also what
    // makes the cast below valid.
    const auto on = [this](DWORD id) {
        const MPersistent* setting = jobSetting(id);
        return setting && setting->isKindOf(GValueAttribute::kClassNumber) &&
               static_cast<const GValueAttribute*>(setting)->value() != 0;
    };
    // Duplex alone does not ask for grey; it counts only while manual duplex is allowed as well.
    return on(setting::booklet) || (on(setting::duplex) && on(setting::manualDuplexAllowed)) || on(setting::pageOrder);
}

BOOL GRenderDeviceNT::expandRLE(SURFOBJ* source, SURFOBJ** surface, XLATEOBJ* translate) {
    *surface = nullptr;
    // An 8-bit row rounded up to 4 bytes: a width of 10 gives 12. With no bits passed, the engine
    // allocates the memory itself.
    HBITMAP made = EngCreateBitmap(source->sizlBitmap, (source->sizlBitmap.cx + 3) / 4 * 4, BMF_8BPP, 0, nullptr);
    SURFOBJ* locked = made ? EngLockSurface(reinterpret_cast<HSURF>(made)) : nullptr;
    RECTL whole{0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy};
    POINTL origin{0, 0};
    // On failure everything made here is given back and `*surface` stays null. On success the
    // surface stays locked, and the caller must unlock and delete it.
    if (!locked || !EngCopyBits(locked, source, nullptr, translate, &whole, &origin)) {
        EngUnlockSurface(locked);
        EngDeleteSurface(reinterpret_cast<HSURF>(made));
        return FALSE;
    }
    *surface = locked;
    return TRUE;
}

GBitmap GRenderDeviceNT::convertSurface(SURFOBJ* source, XLATEOBJ* translate, const GRect& bounds, int bottomUp) {
    if (source->iBitmapFormat != BMF_4RLE && source->iBitmapFormat != BMF_8RLE) {
        const BYTE bits = surfaceBitsPerPixel(source->iBitmapFormat);
        GBitmap made = bitmapOverSurface(*source, bounds, bottomUp, paletteFromXlate(translate, bits));
        // Only images deeper than 8 bits are reduced, with the fixed conversion when the device
        // has none set. If the reduction fails, its null bitmap replaces the colour one.
        if (!made.isNull() && bits > 8 && isGreyReductionAsked())
            made = greyReduced(made, grayConversion() ? grayConversion() : greyFixed);
        return made;
    }
    SURFOBJ* expanded = nullptr;
    if (!expandRLE(source, &expanded, translate))
        return {};
    // The palette is built for 8 bits because that is the depth of the expansion, whatever the
    // source had.
    GBitmap made = bitmapOverSurface(*expanded, bounds, bottomUp, paletteFromXlate(translate, 8));
    // The expansion goes with its surface.
    if (!made.isNull())
        made.makeOwned();
    // The handle is read first, as `expanded` must not be used once the surface is unlocked.
    const HSURF handle = expanded->hsurf;
    EngUnlockSurface(expanded);
    EngDeleteSurface(handle);
    return made;
}

std::unique_ptr<GBitmap> GRenderDeviceNT::bitmapFromSurface(SURFOBJ* source, XLATEOBJ* translate,
                                                            const RECTL& sourceBounds, int flipVertically,
                                                            int flipHorizontally, int) {
    (void)flipHorizontally;  // placed unmirrored in its ordered rectangle
    if (!source)
        return nullptr;
    // A flip reverses the surface's own row order: without BMF_TOPDOWN the result is 1 unflipped
    // and 0 flipped, and with it the two swap.
    const int bottomUp = ((source->fjBitmap & BMF_TOPDOWN) == 0) != (flipVertically != 0);
    GBitmap cached = fSourceCache.find(*source, bottomUp);
    if (!cached.isNull())
        return std::make_unique<GBitmap>(cached);
    const GRect bounds{static_cast<SHORT>(sourceBounds.left), static_cast<SHORT>(sourceBounds.top),
                       static_cast<SHORT>(sourceBounds.right), static_cast<SHORT>(sourceBounds.bottom)};
    const GBitmap made = convertSurface(source, translate, bounds, bottomUp);
    if (made.isNull())
        return nullptr;
    // The lookup above has emptied the cache, so this fills it afresh; the caller gets a bitmap
    // object of its own.
    fSourceCache.keep(*source, bottomUp, made);
    return std::make_unique<GBitmap>(made);
}
