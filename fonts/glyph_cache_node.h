// One glyph in a font reader's glyph cache: its `glyf` record and the
// outline record the platform's engine made for it. A part of length 0 is
// absent. Views handed out borrow the node's bytes, which live as long as
// the node.
#pragma once

#include "fonts/owned_bytes.h"
#include "framework/core/persistent.h"

#include <memory>

class GGlyphCacheNode : public MPersistent {
    PD_PERSISTENT_CLASS(GGlyphCacheNode, MPersistent, 870)

public:
    GGlyphCacheNode() = default;
    /// Takes the bytes of each non-null buffer (copying a borrowed block).
    GGlyphCacheNode(GBuffer* glyphData, GBuffer* outline);
    GGlyphCacheNode(const GGlyphCacheNode& other) = default;

    PD_STORED_FIELDS
    /// Equal glyph data; the outline is not compared.
    bool equalContents(const MPersistent* other) const override;

    /// Moves over each part this node lacks and `other` has, then deletes
    /// `other` unless something holds it.
    virtual void merge(GGlyphCacheNode* other);
    /// A new view of the part, or null when it is absent.
    virtual std::unique_ptr<GBuffer> glyphData() const { return fGlyphData.view(); }
    virtual DWORD glyphDataLength() const { return fGlyphData.length(); }
    virtual std::unique_ptr<GBuffer> outline() const { return fOutline.view(); }
    virtual DWORD outlineLength() const { return fOutline.length(); }

private:
    GOwnedBytes fGlyphData;
    GOwnedBytes fOutline;
};
