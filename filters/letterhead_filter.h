// Turns every page by 180 degrees when a duplex job prints on pre-printed
// "Letterhead" paper through a duplex unit, so that the printed side meets
// the letterhead the right way up, and tells the printer so by setting 710
// of the document to 1. A job that already has 710 at 1, prints one-sided,
// takes the straight paper path (905) or has no duplex unit (308 of the
// printer) passes unchanged.
#pragma once

#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

class GRenderDevice;

class GLetterheadFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GLetterheadFilter, GPeripheral, 1114)

public:
    GLetterheadFilter() = default;
    GLetterheadFilter(const GLetterheadFilter& other) = default;

    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return 0; }

    /// The device of the current document (borrowed), or null.
    GRenderDevice* renderDevice() const { return fRenderDevice; }

private:
    void startDocument(GCommand* start);
    /// Whether the document asks for turned pages; sets 710 when it does.
    bool takesLetterhead(GState& document) const;

    GRenderDevice* fRenderDevice = nullptr;  // borrowed for the document
};
