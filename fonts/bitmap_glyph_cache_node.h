// One glyph bitmap in a bitmap font manager's glyph cache, with its
// placement and advance. An empty glyph (a space) is kept too, with no
// bytes, so that it is not asked for again and survives spooling.
#pragma once

#include "fonts/glyph_bitmap_metrics.h"
#include "fonts/glyph_cache_node.h"

class GBitmapGlyphCacheNode : public GGlyphCacheNode {
    PD_PERSISTENT_CLASS(GBitmapGlyphCacheNode, GGlyphCacheNode, 871)

public:
    GBitmapGlyphCacheNode() = default;
    /// Takes the bitmap's bytes (copying a borrowed block; null: none).
    GBitmapGlyphCacheNode(GBuffer* bitmap, const GGlyphBitmapMetrics& metrics)
        : GGlyphCacheNode(bitmap, nullptr), fMetrics(metrics) {}
    GBitmapGlyphCacheNode(const GBitmapGlyphCacheNode& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    const GGlyphBitmapMetrics& metrics() const { return fMetrics; }

private:
    GGlyphBitmapMetrics fMetrics;
};
