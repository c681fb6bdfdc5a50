/*
 * Turns an engine glyph into a one-bit bitmap with rows padded to 32-bit words, together with its
 * placement. glyphBitmap asks the cache first and then the engine, pads the bits through a
 * temporary engine surface, emboldens them if asked, and gives the result to the cache and the
 * caller. glyphMetrics takes the same route for the placement alone and stores nothing. A glyph
 * that is empty or cannot be had comes back from glyphBitmap as a zero-length buffer.
 */
#include "winnt/fonts/bitmap_font_manager_nt.h"

#include "platform/gdi/font_objects.h"
#include "platform/gdi/surfaces.h"
#include "platform/toolsh/vstream.h"

#include <cstring>
#include <new>

namespace {

constexpr DWORD kBitmapFontManagerNTVersion = 1;

/// The engine's glyph bits of the code, or null.
const GLYPHDATA* glyphBits(void* platformFont, WORD code) {
    HGLYPH handle = code;
    void* data = nullptr;
    if (!platformFont ||
        FONTOBJ_cGetGlyphs(static_cast<FONTOBJ*>(platformFont), FO_GLYPHBITS, 1, &handle, &data) != 1 || !data)
        return nullptr;
    const auto* glyph = static_cast<const GLYPHDATA*>(data);
    return glyph->gdf.pgb ? glyph : nullptr;
}

/// The placement the engine gives, for a bitmap of rows of `rowBytes`.
GGlyphBitmapMetrics placementOf(const GLYPHDATA& glyph, LONG rowBytes) {
    // rowWidth is the padded width: a glyph 10 pixels wide in rows of 4 bytes gets 32. The advance
    // fxD counts sixteenths of a pixel, so 200 (12.5 pixels) gives (200 + 8) >> 4 = 13.
    const GLYPHBITS& bits = *glyph.gdf.pgb;
    GGlyphBitmapMetrics metrics;
    metrics.xOrigin = static_cast<SHORT>(bits.ptlOrigin.x);
    // The engine's y grows downwards, so a top edge at -12 becomes 12 above the baseline.
    metrics.yOrigin = static_cast<SHORT>(-bits.ptlOrigin.y);
    metrics.rowWidth = static_cast<SHORT>(rowBytes * 8);
    metrics.rows = static_cast<SHORT>(bits.sizlBitmap.cy);
    // The advance, rounded to whole pixels: what the PostScript writer moves by.
    metrics.glyphWidth = static_cast<SHORT>((glyph.fxD + 8) >> 4);
    return metrics;
}

bool bitmapFontManagerNTIsEmpty(const GLYPHBITS& bits) {
    return bits.sizlBitmap.cx <= 0 || bits.sizlBitmap.cy <= 0;
}

/// The glyph's bits in rows of 32-bit words, through an engine bitmap; null
/// when the engine cannot make one.
std::unique_ptr<GBuffer> paddedBits(const GLYPHBITS& bits) {
    const LONG width = bits.sizlBitmap.cx;
    const LONG rows = bits.sizlBitmap.cy;
    // A width of 33 gives 64 / 32 * 4 = 8 bytes a row, while the engine's glyph rows are packed to
    // whole bytes and take 5. The bitmap is created cleared, so the padding stays 0.
    const LONG rowBytes = (width + 31) / 32 * 4;
    const HBITMAP handle = EngCreateBitmap(bits.sizlBitmap, rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* surface = handle ? EngLockSurface(reinterpret_cast<HSURF>(handle)) : nullptr;
    std::unique_ptr<GBuffer> copy;
    if (surface) {
        const size_t glyphRow = static_cast<size_t>(width + 7) / 8;
        auto* scan = static_cast<BYTE*>(surface->pvScan0);
        // The target advances by lDelta, the surface's own stride, and the source by the packed
        // row, so rows cannot be copied in one block.
        for (LONG r = 0; r < rows; ++r)
            std::memcpy(scan + static_cast<ptrdiff_t>(r) * surface->lDelta, bits.aj + r * glyphRow, glyphRow);
        BYTE* bytes = new (std::nothrow) BYTE[surface->cjBits];
        if (bytes) {
            // pvBits belongs to the engine bitmap, so the bytes are copied out before it is
            // unlocked and deleted. A failed allocation skips only the copy, and the cleanup still
            // runs.
            std::memcpy(bytes, surface->pvBits, surface->cjBits);
            copy = std::make_unique<GBuffer>(bytes, surface->cjBits, true);
        }
        EngUnlockSurface(surface);
    }
    if (handle)
        EngDeleteSurface(reinterpret_cast<HSURF>(handle));
    return copy;
}

}  // namespace

DWORD GBitmapFontManagerNT::glyphBitmap(void* platformFont, WORD code, int cacheFlag, GAngle glyphAngle,
                                        SHORT emHeight, real widthScale, real heightScale,
                                        GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>& bitmap, int bold) {
    bitmap.reset();
    // A hit needs no font object, so cached glyphs come even when platformFont is null.
    if (findInCache(code, metrics, &bitmap))
        return bitmap->length();
    metrics = GGlyphBitmapMetrics{};
    const GLYPHDATA* glyph = glyphBits(platformFont, code);
    // Nothing is cached here, so a later call with a usable font can still get the glyph.
    if (!glyph) {
        bitmap = std::make_unique<GBuffer>(nullptr, 0, true);
        return 0;
    }
    // An empty glyph (a space) has its placement and advance and no bits;
    // it is cached too, so that it is there after spooling.
    if (bitmapFontManagerNTIsEmpty(*glyph->gdf.pgb)) {
        metrics = placementOf(*glyph, 0);
        // The height is cleared as well, since a glyph of zero width may still have rows.
        metrics.rows = 0;
        bitmap = std::make_unique<GBuffer>(nullptr, 0, true);
        if (cacheFlag)
            storeInCache(code, nullptr, 0, metrics);
        return 0;
    }
    const GLYPHBITS& bits = *glyph->gdf.pgb;
    std::unique_ptr<GBuffer> padded = paddedBits(bits);
    if (!padded) {
        bitmap = std::make_unique<GBuffer>(nullptr, 0, true);
        return 0;
    }
    // The row size must equal the one paddedBits used, and the placement must be ready before
    // emboldenGlyph, which receives it along with the size.
    metrics = placementOf(*glyph, (bits.sizlBitmap.cx + 31) / 32 * 4);
    DWORD size = padded->length();
    if (bold) {
        std::unique_ptr<GBuffer> emboldened;
        if (emboldenGlyph(padded->data(), bits.sizlBitmap.cx, bits.sizlBitmap.cy, glyphAngle, widthScale,
                          heightScale, emHeight, metrics, size, emboldened))
            padded = std::move(emboldened);
    }
    // Caching has to come before the move below, which leaves padded null.
    if (cacheFlag)
        storeInCache(code, padded->data(), size, metrics);
    bitmap = std::move(padded);
    return size;
}

int GBitmapFontManagerNT::glyphMetrics(void* platformFont, WORD code, GAngle, GGlyphBitmapMetrics& metrics) {
    if (findInCache(code, metrics, nullptr))
        return 1;
    metrics = GGlyphBitmapMetrics{};
    const GLYPHDATA* glyph = glyphBits(platformFont, code);
    if (!glyph)
        return 0;
    metrics = placementOf(*glyph, (glyph->gdf.pgb->sizlBitmap.cx + 31) / 32 * 4);
    if (bitmapFontManagerNTIsEmpty(*glyph->gdf.pgb))
        metrics.rowWidth = metrics.rows = 0;
    return 1;
}

std::uint32_t GBitmapFontManagerNT::binaryStoreSize() const {
    // The 4 bytes are the version saveGuts appends, so the two must change together.
    return GBitmapFontManager::binaryStoreSize() + 4;
}

void GBitmapFontManagerNT::saveGuts(RWvostream& out) const {
    GBitmapFontManager::saveGuts(out);
    out << kBitmapFontManagerNTVersion;
}

// The version is read back and not tested: the class has no field of its own.
void GBitmapFontManagerNT::restoreGuts(RWvistream& in) {
    // The base part is read first, in the order it was written; reading the version then leaves
    // the stream at the next object.
    GBitmapFontManager::restoreGuts(in);
    DWORD version = 0;
    in >> version;
}
