// A writer's list of its downloads, in order of addition. Each node keeps a
// reference to the download and copies of the font's description and
// rendering records as they were when the download was made, against which
// the writer's own search recognises a font. The list gives printer memory
// back by releasing the least recently used download.
//
// Destroying the list marks every record unlisted and drops the list's
// references; records that fonts still refer to live on.
#pragma once

#include "fonts/downloaded_font.h"
#include "fonts/font_records.h"

#include <memory>
#include <vector>

class GFont;

class GDownloadedFontList {
public:
    GDownloadedFontList() = default;
    GDownloadedFontList(const GDownloadedFontList&) = delete;
    GDownloadedFontList& operator=(const GDownloadedFontList&) = delete;
    virtual ~GDownloadedFontList();

    /// The bytes of every download in the list.
    virtual DWORD totalBytes() const;
    /// The writer's search: a reference to the download that serves `font`,
    /// or null.
    virtual GDownloadedFontRef* findMatching(const GFont& font) = 0;
    /// The download that serves `font` for `writer`: the font's own while
    /// this list holds it, else the search's match, which the font keeps
    /// from then on; null when neither. The font drops a reference the list
    /// let go of, one of another list of the writer's, or another writer's.
    GDownloadedFontRef* heldFor(GFont& font, const GPdl* writer);
    /// Whether `reference`'s download is one of this list's.
    bool holds(const GDownloadedFontRef& reference) const;
    /// Appends a node; the list owns `reference` from then on (null: no
    /// node).
    virtual void add(const GFontDescriptionRecord& description, const GFontRenderingRecord& rendering,
                     GDownloadedFontRef* reference);
    /// Releases the evictable download (by default of kind 2 or 3 holding
    /// bytes) with the smallest stamp (unsigned; the earlier added on a tie;
    /// 0xFFFFFFFF never) and answers the bytes it held; 0 when none can go.
    /// The node stays.
    DWORD evictLeastRecentlyUsed();
    /// Releases every download, in list order.
    virtual void releaseAll();

protected:
    struct Node {
        GFontDescriptionRecord description;
        GFontRenderingRecord rendering;
        std::unique_ptr<GDownloadedFontRef> reference;
    };

    const std::vector<Node>& nodes() const { return fNodes; }
    /// Whether downloads of `kind` may be released to make room.
    virtual bool evictableKind(LONG kind) const;
    /// Whether `reference` may be released now: an evictable kind holding
    /// bytes and not stamped never to go.
    virtual bool isEvictable(const GDownloadedFontRef& reference) const;

private:
    std::vector<Node> fNodes;
};
