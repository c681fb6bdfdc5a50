// The enumerated choice of all media of a printer, one GMedia per paper,
// orientation and resolution, one of them current. The configuration holds
// it under attribute id 189, and a second pool under 195. It answers media
// queries through a filtering iterator; children that are not media never
// pass a query.
#pragma once

#include "framework/settings/enum_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/short_pair.h"

class GMedia;
class GMediaPool;

/// Walks the media of a pool that have one orientation and resolution and a
/// size within bounds (inclusive). Borrows the pool, which must outlive it
/// and keep its children while it walks.
class GMediaPoolIterator final : public MPersistentIterator {
public:
    GMediaPoolIterator(const GMediaPool& pool, LONG orientation, WORD xResolution, WORD yResolution,
                       GShortPair minimumSize, GShortPair maximumSize);

    MPersistent* current() const override { return fChildren->current(); }
    void replaceCurrent(MPersistent* object) override { fChildren->replaceCurrent(object); }
    /// Moves to the next medium that passes; after the last, answers false
    /// and is back before the first.
    bool advance() override;
    void reset() override { fChildren->reset(); }

    GMedia* currentMedia() const;

private:
    bool passes(MPersistent* child) const;

    std::unique_ptr<MPersistentIterator> fChildren;
    LONG fOrientation;
    WORD fXResolution;
    WORD fYResolution;
    GShortPair fMinimumSize;
    GShortPair fMaximumSize;
};

class GMediaPool : public GEnumAttribute {
    PD_PERSISTENT_CLASS(GMediaPool, GEnumAttribute, 1006)

public:
    GMediaPool() = default;
    explicit GMediaPool(const DWORD& attributeId) : GEnumAttribute(attributeId) {}
    GMediaPool(const GMediaPool& other) = default;

    PD_STORED_FIELDS

    /// A new iterator over the media that match; the caller owns it.
    std::unique_ptr<GMediaPoolIterator> mediaIterator(LONG orientation, WORD xResolution, WORD yResolution,
                                                      GShortPair minimumSize, GShortPair maximumSize) const;
    /// The first medium, in child order, with this paper code, orientation
    /// and resolutions, or null. The pool keeps it.
    GMedia* findMedia(SHORT mediaId, LONG orientation, WORD xResolution, WORD yResolution) const;
    GMedia* findMediaAtResolution(SHORT mediaId, LONG orientation, WORD resolution) const {
        return findMedia(mediaId, orientation, resolution, resolution);
    }
};
