// A path that a page-description writer draws in one piece. The builders
// make an outer path carrying the drawing's bundle whose parts are sub-paths
// (paths without a bundle, closed when their figure was closed), whose parts
// in turn are point-list segments or further sub-paths.
//
// To every generic walk (stage processing, stamping, the filters that walk
// composites) a path is one leaf: `asComposite` answers null and
// `createIterator` nothing. Only its handler looks inside, through
// `partIterator`; `entries` and `treeSize` still count the parts.
#pragma once

#include "graphics/geometry.h"
#include "graphics/graphic_composite.h"

class GPathGraphic : public GGraphicComposite {
    PD_PERSISTENT_CLASS(GPathGraphic, GGraphicComposite, 603)

public:
    GPathGraphic() = default;
    GPathGraphic(GGraphicBundle* bundle, const DWORD& objectId) : GGraphicComposite(bundle, objectId) {}
    /// Shares bundle and parts, and takes the closed flag.
    GPathGraphic(const GPathGraphic& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    MPersistent* asComposite() override { return nullptr; }
    using GGraphicComposite::asComposite;
    std::unique_ptr<MPersistentIterator> createIterator() const override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    /// Only a restore clears the flag again.
    void setClosed() { fClosed = 1; }
    LONG isClosed() const { return fClosed; }
    /// The rectangle holding every point of the path, sub-paths included;
    /// (0, 0, 0, 0) when no part has a point or a box.
    GRect boundingBox() const;

private:
    /// Widens `box` by every part that has bounds; answers whether any had.
    bool uniteParts(GRect& box) const;

    LONG fClosed = 0;
};
