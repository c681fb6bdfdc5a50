// Places each page inside the printable area of the printer's own media of
// that paper (setting 711), so that a page laid out for other margins keeps
// them, or only makes the margins symmetric (setting 713). Custom sizes
// borrow the margins of the pool's largest paper. Without a pool, a match
// in it, or a printable area on the page, the page stays where it is.
#pragma once

#include "framework/device/media.h"
#include "graphics/transform_attribute.h"
#include "pipeline/peripheral.h"

class GRenderDevice;

class GEmulateMarginsFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GEmulateMarginsFilter, GPeripheral, 1108)

public:
    /// Answered outside a document: ask again.
    static constexpr DWORD kUnknownFlags = 0x8000;

    GEmulateMarginsFilter() = default;
    GEmulateMarginsFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                          const DWORD& objectId);
    GEmulateMarginsFilter(const GEmulateMarginsFilter& other) = default;

    PD_STORED_FIELDS

    GCommand* transform(GCommand* command) override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    DWORD featureFlags() const override { return fFlags; }

    /// Works out the media and transform for a page on `media`.
    void emulateMargins(const GMedia& media);
    const GMedia& emulatedMedia() const { return fEmulatedMedia; }
    const GTransformAttribute& pageTransform() const { return fTransform; }

private:
    void startDocument(GCommand* command);
    void startPage(GCommand* command);
    /// The pool's media that lends `media` its margins, or none.
    bool findEmulated(const GMedia& media);

    DWORD fFlags = kUnknownFlags;
    LONG fSymmetricOnly = 0;
    GTransformAttribute fTransform;
    GMedia fLastPageMedia;
    GMedia fEmulatedMedia;
    LONG fSymmetricMargins = 0;
    GRenderDevice* fRenderDevice = nullptr;  // borrowed from the document
};
