#include "fonts/glyph_cache.h"

#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kGlyphCacheVersion = 1;

}  // namespace

GGlyphCache::GGlyphCache(const GGlyphCache& other) : MPersistent(other), fCount(other.fCount) {
    for (DWORD page = 0; page < kPages; ++page) {
        if (!other.fPages[page])
            continue;
        fPages[page] = std::make_unique<Page>();
        for (DWORD i = 0; i < kPlaces; ++i)
            if (const MPersistent* node = (*other.fPages[page])[i].get())
                (*fPages[page])[i].reset(node->copy());
    }
}

GCountedRef* GGlyphCache::place(WORD glyph) {
    std::unique_ptr<Page>& page = fPages[glyph >> 8];
    if (!page)
        page = std::make_unique<Page>();
    return &(*page)[glyph & 0xFF];
}

void GGlyphCache::put(WORD glyph, GGlyphCacheNode* node) {
    if (!node)
        return;
    GCountedRef* slot = place(glyph);
    if (auto* held = static_cast<GGlyphCacheNode*>(slot->get()))
        held->merge(node);
    else
        slot->reset(node);
    ++fCount;
}

GGlyphCacheNode* GGlyphCache::get(WORD glyph) const {
    const std::unique_ptr<Page>& page = fPages[glyph >> 8];
    return page ? static_cast<GGlyphCacheNode*>((*page)[glyph & 0xFF].get()) : nullptr;
}

void GGlyphCache::adopt(GGlyphCache& other) {
    if (&other == this)
        return;
    for (DWORD page = 0; page < kPages; ++page) {
        if (!other.fPages[page])
            continue;
        for (DWORD i = 0; i < kPlaces; ++i) {
            GCountedRef& theirs = (*other.fPages[page])[i];
            const WORD glyph = static_cast<WORD>(page << 8 | i);
            if (theirs && !get(glyph))
                *place(glyph) = std::move(theirs);
        }
    }
}

std::uint32_t GGlyphCache::binaryStoreSize() const {
    std::uint32_t size = MPersistent::binaryStoreSize() + 12 + 4 * kPages;
    for (const std::unique_ptr<Page>& page : fPages)
        if (page)
            for (const GCountedRef& node : *page)
                size += 4 + (node ? rwStoreSize(node.get()) : 0);
    return size;
}

void GGlyphCache::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kGlyphCacheVersion << SHORT{kPages} << SHORT{kPlaces} << fCount;
    for (const std::unique_ptr<Page>& page : fPages) {
        out << LONG{page ? 1 : 0};
        if (!page)
            continue;
        for (const GCountedRef& node : *page) {
            out << LONG{node ? 1 : 0};
            if (node)
                rwWriteObject(out, node.get());
        }
    }
}

// Built apart and swapped in whole, so that a failed restore leaves the
// cache as it was.
void GGlyphCache::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kGlyphCacheVersion))
        return;
    SHORT pages = 0;
    SHORT places = 0;
    DWORD count = 0;
    in >> pages >> places >> count;
    // Every stored flag takes at least a byte, whatever the stream's form.
    if (in.bad() || pages < 0 || DWORD(pages) > kPages || places < 0 || DWORD(places) > kPlaces ||
        DWORD(pages) > in.bytesLeft()) {
        in.setBad();
        return;
    }
    GGlyphCache restored;
    for (DWORD page = 0; page < DWORD(pages); ++page)
        if (!restored.restorePage(in, page, WORD(places)))
            return;
    restored.fCount = count;
    fCount = restored.fCount;
    fPages.swap(restored.fPages);
}

bool GGlyphCache::restorePage(RWvistream& in, DWORD page, WORD places) {
    LONG exists = 0;
    in >> exists;
    if (in.bad() || exists != 1)
        return in.good();
    if (places > in.bytesLeft()) {
        in.setBad();
        return false;
    }
    for (DWORD i = 0; i < places; ++i) {
        LONG held = 0;
        in >> held;
        if (in.bad())
            return false;
        if (held != 1)
            continue;
        GGlyphCacheNode* node = rwReadObjectAs<GGlyphCacheNode>(in);
        if (in.bad())
            return false;
        if (node)
            place(static_cast<WORD>(page << 8 | i))->reset(node);
    }
    return true;
}

bool GGlyphCache::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& cache = static_cast<const GGlyphCache&>(*other);
    for (DWORD glyph = 0; glyph <= 0xFFFF; ++glyph) {
        const GGlyphCacheNode* mine = get(static_cast<WORD>(glyph));
        const GGlyphCacheNode* theirs = cache.get(static_cast<WORD>(glyph));
        if (!mine != !theirs || (mine && !mine->equalContents(theirs)))
            return false;
    }
    return true;
}
