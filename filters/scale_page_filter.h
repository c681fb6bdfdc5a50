// Prints a document at a percentage of its normal size (setting 269): each
// page's transform takes the scale, and every drawing's own transform is
// scaled with it; a drawing clipped to the page keeps to the page's own
// printable area, wherever the scale puts it on the sheet. 100 percent, no
// setting, or a percentage of 0 or less leave the filter off.
#pragma once

#include "framework/core/real.h"
#include "graphics/transform_attribute.h"
#include "pipeline/peripheral.h"

#include <optional>

class GScalePageFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GScalePageFilter, GPeripheral, 1104)

public:
    GScalePageFilter() = default;
    GScalePageFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId);
    GScalePageFilter(const GScalePageFilter& other) = default;

    PD_STORED_FIELDS

    GCommand* transform(GCommand* command) override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    DWORD featureFlags() const override;

    /// The scale a document's state asks for: 1.0 when it asks for none or
    /// for a percentage of 0 or less.
    static real scaleFor(const MPersistent* documentState);
    real scale() const { return fScale; }

private:
    GTransformAttribute fTransform;
    // The current page's printable area in its drawing coordinates, where
    // its page clip ends; none before a page with a paper.
    std::optional<GRect> fPageArea;
    real fScale = 1.0F;
    LONG fScaling = 0;
};
