/*
 * Joins the font's rendering values and metrics to a glyph source, which does the actual glyph
 * work. Each request passes the source handle, the glyph angle and, where a bitmap is made, the em
 * height, scales and bold flag taken from this body. The availability checks all come down to
 * `hasGlyph`, which fills the source's cache as a side effect and raises the generation when the
 * cache grows. A body without a glyph source stays usable as an object, but its glyph calls answer
 * 0.
 */
#include "fonts/bitmap_font_imp.h"

#include "fonts/text_string.h"
#include "framework/services/os_factory.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kBitmapFontImpVersion = 1;
constexpr WORD kFirstRangeCode = 32;
constexpr WORD kLastRangeCode = 255;

GBitmapFontManager* newGlyphSource() {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->createBitmapFontManager() : nullptr;
}

}  // namespace

GBitmapFontImp::GBitmapFontImp(const GFontCreationRecord& record)
    : GFontImp(record), fGlyphSource(newGlyphSource()) {}

// The source is copied rather than shared, so glyphs cached later through one body do not appear
// in the other's cache.
GBitmapFontImp::GBitmapFontImp(const GBitmapFontImp& other)
    : GFontImp(other), fGlyphSource(other.fGlyphSource ? other.fGlyphSource->copy() : nullptr) {}

GBitmapFontImp::~GBitmapFontImp() = default;

void GBitmapFontImp::adoptResources(GFontImp* other) {
    auto* giving = dynamic_cast<GBitmapFontImp*>(other);
    // Adopting from itself would end with its own source reset, so that case leaves early, as does
    // a body of another kind.
    if (!giving || giving == this)
        return;
    fGlyphSource = std::move(giving->fGlyphSource);
    giving->fGlyphSource.reset();
}

int GBitmapFontImp::hasGlyph(WORD code, LONG) {
    GBitmapFontManager* source = glyphSource();
    if (!source)
        return 0;
    // The count is taken before and after because the answer is 1 for an old glyph as well as a
    // new one; only growth of the cache raises the generation.
    const DWORD before = source->cachedGlyphCount();
    const int cached = source->cacheGlyph(sourceHandle(), code, renderingValues().glyphAngle,
                                                metrics().emHeight, metrics().widthScale, metrics().heightScale,
                                                bold());
    if (source->cachedGlyphCount() > before)
        raiseGeneration();
    return cached;
}

int GBitmapFontImp::hasGlyphsForRange(int mode, LONG codeType) {
    if (!(mode & 1))
        return 1;
    // Asking for the range also caches each glyph up to the first failure, and those stay cached
    // when the answer is 0.
    for (WORD code = kFirstRangeCode; code <= kLastRangeCode; ++code) {
        if (!hasGlyph(code, codeType))
            return 0;
    }
    return 1;
}

int GBitmapFontImp::hasGlyphsForText(const GTextString& text, int mode) {
    if (!(mode & 1))
        return 1;
    for (WORD i = 0; i < text.length(); ++i) {
        if (!hasGlyph(text.codeAt(i), text.codeType()))
            return 0;
    }
    return 1;
}

DWORD GBitmapFontImp::glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& glyphMetrics,
                                  std::unique_ptr<GBuffer>& bitmap) {
    glyphMetrics = GGlyphBitmapMetrics{};
    bitmap.reset();
    if (!glyphSource())
        return 0;
    return glyphSource()->glyphBitmap(sourceHandle(), code, cacheFlag, renderingValues().glyphAngle,
                                     metrics().emHeight, metrics().widthScale, metrics().heightScale, glyphMetrics,
                                     bitmap, bold());
}

int GBitmapFontImp::glyphMetrics(WORD code, GGlyphBitmapMetrics& glyphMetrics) {
    glyphMetrics = GGlyphBitmapMetrics{};
    return glyphSource() ? glyphSource()->glyphMetrics(sourceHandle(), code, renderingValues().glyphAngle, glyphMetrics)
                        : 0;
}

// ---- persistence ----

std::uint32_t GBitmapFontImp::binaryStoreSize() const {
    return GFontImp::binaryStoreSize() + 4 + rwStoreSize(fGlyphSource.get());
}

void GBitmapFontImp::saveGuts(RWvostream& out) const {
    GFontImp::saveGuts(out);
    out << kBitmapFontImpVersion;
    rwWriteObject(out, fGlyphSource.get());
}

void GBitmapFontImp::restoreGuts(RWvistream& in) {
    GFontImp::restoreGuts(in);
    if (!restoreVersion(in, kBitmapFontImpVersion))
        return;
    // The stream is tested before the member is replaced, so a failed read leaves the present
    // glyph source in place.
    GCountedRef source(rwReadObjectAs<GBitmapFontManager>(in));
    if (in.bad())
        return;
    fGlyphSource = std::move(source);
}

bool GBitmapFontImp::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class check comes first because the cast below is unchecked.
    if (!other || other->isA() != isA() || !GFontImp::equalContents(other))
        return false;
    const GBitmapFontManager* theirs = static_cast<const GBitmapFontImp&>(*other).glyphSource();
    // Equal pointers also cover two bodies without a source; past this point a single null means
    // the bodies differ.
    if (glyphSource() == theirs)
        return true;
    return glyphSource() && theirs && glyphSource()->equalContents(theirs);
}
