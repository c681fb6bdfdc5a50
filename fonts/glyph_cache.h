// A font reader's glyph cache: one node per glyph number, in 256 pages of
// 256 places, a page made when its first node arrives, so that every 16-bit
// glyph number has a place. Nodes are held counted: the cache keeps them,
// and with them the bytes its views show, until it is destroyed.
#pragma once

#include "fonts/glyph_cache_node.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"

#include <array>
#include <memory>

class GGlyphCache : public MPersistent {
    PD_PERSISTENT_CLASS(GGlyphCache, MPersistent, 869)

public:
    static constexpr DWORD kPages = 256;
    static constexpr DWORD kPlaces = 256;

    GGlyphCache() = default;
    GGlyphCache(const GGlyphCache& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Takes `node` (which nobody holds): a node already in the glyph's place
    /// merges it, else it is stored. The count rises either way.
    void put(WORD glyph, GGlyphCacheNode* node);
    /// The glyph's node (borrowed), or null.
    GGlyphCacheNode* get(WORD glyph) const;
    DWORD count() const { return fCount; }
    /// Moves over every node of `other` whose place is empty here.
    void adopt(GGlyphCache& other);

private:
    using Page = std::array<GCountedRef, kPlaces>;

    GCountedRef* place(WORD glyph);
    bool restorePage(RWvistream& in, DWORD page, WORD places);

    DWORD fCount = 0;
    std::array<std::unique_ptr<Page>, kPages> fPages;
};
