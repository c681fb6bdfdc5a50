// The stages that bring the printer's device extensions into a job: they
// hand the document start, the page starts and ends (and, in the second,
// the document end) to the extension manager of the printer that opened the
// document, which asks the loaded extensions for their data and answers the
// command with that data around it, as pass-through commands for the writer.
// The first stage triggers the requests of the first pipeline position, the
// second those of the second position; the second also opens composites and
// spooled pages to reach the page and document commands inside them.
//
// Without an extension manager every command passes unchanged. Neither stage
// stores anything: a restored one is a new one. The device and its manager
// are borrowed for the document.
#pragma once

#include "pipeline/peripheral.h"

class GExtensionManager;
class GRenderDevice;

class GExtensionDataFilter : public GPeripheral {
public:
    GExtensionDataFilter() = default;
    GExtensionDataFilter(const GExtensionDataFilter& other) = default;

    /// Nothing, not even the stage part.
    PD_STORED_FIELDS

    void setAttribute(GAttribute*) override {}
    DWORD featureFlags() const override { return 0; }

    GRenderDevice* renderDevice() const { return fRenderDevice; }
    GExtensionManager* extensionHost() const { return fExtensionHost; }

protected:
    /// Takes the document's device and its printer's extension manager;
    /// none without a device.
    void bindDocument(GCommand* start);
    /// The manager's answer for a page start or end at `position`.
    GCommand* wrapPage(GCommand* page, int position);

private:
    GRenderDevice* fRenderDevice = nullptr;       // borrowed for the document
    GExtensionManager* fExtensionHost = nullptr;  // borrowed from the device's printer
};

class GAAFilter1 : public GExtensionDataFilter {
    PD_PERSISTENT_CLASS(GAAFilter1, GPeripheral, 1115)

public:
    GAAFilter1() = default;
    GAAFilter1(const GAAFilter1& other) = default;

    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }
};

class GAAFilter2 : public GExtensionDataFilter {
    PD_PERSISTENT_CLASS(GAAFilter2, GPeripheral, 1116)

public:
    /// The status of a spooled page whose file failed.
    static constexpr WORD kPageStoreFailed = 2;

    GAAFilter2() = default;
    GAAFilter2(const GAAFilter2& other) = default;

    /// Only document and page commands are transformed, also inside
    /// composites and spooled pages; nothing is offered to the attribute
    /// operations.
    GCommand* process(GCommand* command) override;
    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }

private:
    GCommand* rewriteSpooledPage(GCommand* page);
};
