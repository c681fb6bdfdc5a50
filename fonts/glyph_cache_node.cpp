#include "fonts/glyph_cache_node.h"

#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kGlyphCacheNodeVersion = 1;

}  // namespace

GGlyphCacheNode::GGlyphCacheNode(GBuffer* glyphData, GBuffer* outline)
    : fGlyphData(GOwnedBytes::takeFrom(glyphData)), fOutline(GOwnedBytes::takeFrom(outline)) {}

std::uint32_t GGlyphCacheNode::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 12 + fGlyphData.length() + fOutline.length();
}

void GGlyphCacheNode::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kGlyphCacheNodeVersion;
    fGlyphData.save(out);
    fOutline.save(out);
}

void GGlyphCacheNode::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kGlyphCacheNodeVersion))
        return;
    GGlyphCacheNode restored;
    if (restored.fGlyphData.restore(in) && restored.fOutline.restore(in)) {
        fGlyphData = std::move(restored.fGlyphData);
        fOutline = std::move(restored.fOutline);
    }
}

bool GGlyphCacheNode::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fGlyphData == static_cast<const GGlyphCacheNode&>(*other).fGlyphData;
}

void GGlyphCacheNode::merge(GGlyphCacheNode* other) {
    if (!other || other == this)
        return;
    if (fGlyphData.empty())
        fGlyphData = std::move(other->fGlyphData);
    if (fOutline.empty())
        fOutline = std::move(other->fOutline);
    deleteIfUnheld(other);
}
