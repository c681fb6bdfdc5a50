/*
 * Stores and compares the placement metrics kept with a cached glyph. Saving writes the current
 * version, while restoring also accepts the older layout without the advance. The size, the order
 * of writing and the order of reading must stay in step.
 */
#include "fonts/bitmap_glyph_cache_node.h"

#include "platform/toolsh/vstream.h"

namespace {

// Version 2 keeps the glyph's advance, which the PostScript writer moves
// by; version 1 stored the four placement values alone.
constexpr DWORD kBitmapGlyphCacheNodeVersion = 2;
constexpr DWORD kPlacementOnly = 1;

}  // namespace

std::uint32_t GBitmapGlyphCacheNode::binaryStoreSize() const {
    // 4 bytes of version and five 16-bit metrics, 14 in all, follow the base fields.
    return GGlyphCacheNode::binaryStoreSize() + 4 + 5 * 2;
}

void GBitmapGlyphCacheNode::saveGuts(RWvostream& out) const {
    GGlyphCacheNode::saveGuts(out);
    out << kBitmapGlyphCacheNodeVersion << fMetrics.xOrigin << fMetrics.yOrigin << fMetrics.rowWidth << fMetrics.rows
        << fMetrics.glyphWidth;
}

void GBitmapGlyphCacheNode::restoreGuts(RWvistream& in) {
    GGlyphCacheNode::restoreGuts(in);
    DWORD version = 0;
    in >> version;
    if (!in.good())
        return;
    if (version != kBitmapGlyphCacheNodeVersion && version != kPlacementOnly) {
        // Marking the stream bad lets the manager restoring its cache notice and keep the one it
        // has.
        in.setBad();
        return;
    }
    GGlyphBitmapMetrics metrics;
    in >> metrics.xOrigin >> metrics.yOrigin >> metrics.rowWidth >> metrics.rows;
    // For the older layout no advance is read, so it keeps the value a fresh metrics object has.
    if (version == kBitmapGlyphCacheNodeVersion)
        in >> metrics.glyphWidth;
    // The metrics are replaced together or not at all, so a short read cannot leave a mixture.
    if (in.good())
        fMetrics = metrics;
}

bool GBitmapGlyphCacheNode::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GGlyphCacheNode::equalContents(other))
        return false;
    const GGlyphBitmapMetrics& theirs = static_cast<const GBitmapGlyphCacheNode&>(*other).fMetrics;
    return fMetrics.xOrigin == theirs.xOrigin && fMetrics.yOrigin == theirs.yOrigin &&
           fMetrics.rowWidth == theirs.rowWidth && fMetrics.rows == theirs.rows &&
           fMetrics.glyphWidth == theirs.glyphWidth;
}
