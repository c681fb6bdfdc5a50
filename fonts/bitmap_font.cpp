#include "fonts/bitmap_font.h"

#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kBitmapFontVersion = 1;

}  // namespace

GBitmapFont::GBitmapFont(const GFontCreationRecord& record, GRenderDevice* owner)
    : GFont(new GBitmapFontImp(record), owner) {}

LONG GBitmapFont::fontType() const {
    return implementation() ? implementation()->fontType() : 0;
}

BOOL GBitmapFont::isUsable() const {
    return implementation() ? implementation()->isUsable() : 0;
}

DWORD GBitmapFont::glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics,
                               std::unique_ptr<GBuffer>& bitmap) const {
    metrics = GGlyphBitmapMetrics{};
    bitmap.reset();
    GBitmapFontImp* imp = bitmapImp();
    return imp ? imp->glyphBitmap(code, cacheFlag, metrics, bitmap) : 0;
}

int GBitmapFont::glyphMetrics(WORD code, GGlyphBitmapMetrics& metrics) const {
    metrics = GGlyphBitmapMetrics{};
    GBitmapFontImp* imp = bitmapImp();
    return imp ? imp->glyphMetrics(code, metrics) : 0;
}

int GBitmapFont::glyphBox(WORD code, GGlyphBox& box) const {
    box = GGlyphBox{};
    GGlyphBitmapMetrics metrics;
    if (!glyphMetrics(code, metrics))
        return 0;
    box = GGlyphBox{metrics.xOrigin, metrics.yOrigin, metrics.glyphWidth, metrics.rows};
    return 1;
}

// Only the version follows the handle's fields; it is read and not tested.
std::uint32_t GBitmapFont::binaryStoreSize() const {
    return GFont::binaryStoreSize() + 4;
}

void GBitmapFont::saveGuts(RWvostream& out) const {
    GFont::saveGuts(out);
    out << kBitmapFontVersion;
}

void GBitmapFont::restoreGuts(RWvistream& in) {
    GFont::restoreGuts(in);
    DWORD version = 0;
    in >> version;
}
