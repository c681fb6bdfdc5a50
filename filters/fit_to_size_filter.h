// Prints a document on another paper (setting 270 on, the paper in 273):
// the document's media becomes the target, and each page whose paper
// differs is scaled to the target's printable area (fit mode 271 = 1) or
// centred on it unscaled (fit mode 0). A page or target without a
// printable area is left unscaled where it is. A fitted page's drawings
// clipped to the page keep to the page's own printable area.
#pragma once

#include "framework/device/media.h"
#include "graphics/transform_attribute.h"
#include "pipeline/peripheral.h"

#include <optional>

class GRenderDevice;

class GFitToSizeFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GFitToSizeFilter, GPeripheral, 1103)

public:
    GFitToSizeFilter() = default;
    GFitToSizeFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId);
    GFitToSizeFilter(const GFitToSizeFilter& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GCommand* transform(GCommand* command) override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    DWORD featureFlags() const override;

    /// Places a page of paper `page` on paper `target` in the filter's fit
    /// mode.
    GTransformAttribute fitTransform(const GMedia& target, const GMedia& page) const;
    void setFitMode(LONG mode) { fFitMode = mode; }
    const GMedia& targetMedia() const { return fTargetMedia; }
    const GTransformAttribute& pageTransform() const { return fTransform; }

private:
    void startDocument(GCommand* command);
    GCommand* startPage(GCommand* command);
    /// A copy of the target turned to `orientation` through the device.
    GMedia turnedTarget(LONG orientation) const;

    GTransformAttribute fTransform;
    // The fitted page's printable area in its drawing coordinates, where
    // its page clip ends; none while a page keeps its paper.
    std::optional<GRect> fPageArea;
    GMedia fPageMedia;
    GMedia fTargetMedia;
    LONG fFitMode = 0;
    GRenderDevice* fRenderDevice = nullptr;  // borrowed from the document
};
