// Colour control per kind of object (0 text, 1 vector graphics, 2 raster
// images). In mode 1 every drawing command of those kinds gains a halftone
// and a colour map with the job's choices for its kind, unless its bundle
// already has its own; in mode 3 every page state gains one enhanced
// Huewise attribute (id 295) with the job's enhanced choices; mode 0 does
// nothing. The mode is the stage's own, fixed when it is built or stored.
//
// The choices are read once per document, at its start, from the document's
// attribute 295, and only while the printer's setting 339 is 0 or 1; a choice
// that was never read is -1.
#pragma once

#include "framework/core/composite_snapshot.h"
#include "framework/core/counted_ptr.h"
#include "pipeline/peripheral.h"

#include <array>

class GRenderDevice;

class GHuewiseFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GHuewiseFilter, GPeripheral, 1107)

public:
    enum Mode : LONG { kOff = 0, kPerObject = 1, kEnhanced = 3 };
    static constexpr LONG kUnset = -1;

    GHuewiseFilter() = default;
    GHuewiseFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId,
                   const LONG& mode);
    /// The stage part and the mode; no choices read.
    GHuewiseFilter(const GHuewiseFilter& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return 0; }
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd*) override { return clearSettings(); }
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) override { return clearSettings(); }
    WORD handleJobAbort(GJobAbort*) override { return clearSettings(); }

    /// Reads the document's choices once (the device and the state are
    /// needed); answers 0.
    virtual int loadSettings(const GAttributeComposite* document);
    /// Lets the next document read its choices; answers 0.
    virtual SHORT clearSettings();

    LONG mode() const { return fMode; }
    /// The choices read for object kind 0 to 2; -1 when unset.
    LONG halftone(int kind) const { return fHalftone[kind]; }
    LONG colorMap(int kind) const { return fColorMap[kind]; }

private:
    GCommand* addRenderingChoices(GCommand* command, int kind);
    /// The bundle completed for `kind` from `bundle`, among those
    /// remembered, both unchanged since; else null.
    MPersistent* completedBefore(const MPersistent* bundle, int kind) const;
    /// Remembers `completed` as what the shared `offered` became.
    void rememberCompleted(MPersistent* offered, MPersistent* completed, int kind);
    void forgetCompleted();
    GCommand* addEnhancedChoices(GCommand* pageStart);

    GRenderDevice* fRenderDevice = nullptr;  // borrowed for the document
    LONG fMode = kOff;
    LONG fLoaded = 0;
    LONG fHalftone[3] = {kUnset, kUnset, kUnset};
    LONG fColorMap[3] = {kUnset, kUnset, kUnset};
    // By kind 0 to 2: setting 1 (enhanced halftone) and setting 0 (neutral
    // grays); then the edge-control and sRGB-colour choices.
    LONG fEnhanced1[3] = {kUnset, kUnset, kUnset};
    LONG fEnhanced0[3] = {kUnset, kUnset, kUnset};
    LONG fExtra1 = kUnset;
    LONG fExtra2 = kUnset;
    // The halftone and colour map last added for each kind, shared by the
    // commands that follow while the choice is the same: a page of many
    // figures would otherwise make and free a pair for every one.
    GCountedRef fHalftonePart[3];
    GCountedRef fColorMapPart[3];
    // By kind, the last shared bundles completed and the bundles they
    // became: the device hands on the bundles it keeps again for the
    // figures that come back to the same parts, and each goes on as the
    // same completed one, so that the stages after this one see what they
    // had seen before.
    static constexpr size_t kKeptCompletions = 16;
    struct Completion {
        GCompositeSnapshot from;
        GCompositeSnapshot to;
    };
    std::array<Completion, kKeptCompletions> fCompleted[3];
    size_t fNextCompletion[3] = {0, 0, 0};  // the entry the next one takes
};
