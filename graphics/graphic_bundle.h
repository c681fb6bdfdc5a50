// The graphics state of one drawing command: a state whose object id is 244
// whatever it is built with, and whose seven parts (brush, pen, cap, joint,
// clip, fill mode, raster operation) sit under fixed part ids. A setter gives
// what it is handed that part id and adds it, so it replaces whichever member
// of its family held the part; it does not check the class. Other attributes
// (a transform, a per-object halftone or colour map) join with the plain
// `add` under their own ids.
//
// Ownership: setters take the caller's claim as `add` does; takers hand the
// caller a part it owns (the part itself when the bundle held the only claim,
// else a copy); getters lend. A missing part answers null.
#pragma once

#include "graphics/state.h"

#include <span>
#include <utility>

class GGraphicBundle : public GState {
    PD_PERSISTENT_CLASS(GGraphicBundle, GState, 101)

public:
    static constexpr DWORD kBundleId = 244;
    static constexpr DWORD kBrushId = 154;
    static constexpr DWORD kPenId = 160;
    static constexpr DWORD kCapId = 166;
    static constexpr DWORD kJointId = 172;
    static constexpr DWORD kClipId = 177;
    static constexpr DWORD kFillModeId = 182;
    static constexpr DWORD kRasterOperationId = 183;

    GGraphicBundle() : GState(kBundleId) {}
    /// The id offered is ignored.
    explicit GGraphicBundle(const DWORD&) : GState(kBundleId) {}
    /// Shallow: the parts are shared, not copied.
    GGraphicBundle(const GGraphicBundle& other) = default;

    PD_STORED_FIELDS

    virtual void setBrush(GAttribute* brush) { setPart(kBrushId, brush); }
    virtual void setCap(GAttribute* cap) { setPart(kCapId, cap); }
    virtual void setClip(GAttribute* clip) { setPart(kClipId, clip); }
    virtual void setFillMode(GAttribute* fillMode) { setPart(kFillModeId, fillMode); }
    virtual void setJoint(GAttribute* joint) { setPart(kJointId, joint); }
    virtual void setPen(GAttribute* pen) { setPart(kPenId, pen); }
    virtual void setRasterOperation(GAttribute* rasterOperation) { setPart(kRasterOperationId, rasterOperation); }
    virtual GAttribute* takeBrush() { return takePart(kBrushId); }
    virtual GAttribute* takeCap() { return takePart(kCapId); }
    virtual GAttribute* takeClip() { return takePart(kClipId); }
    virtual GAttribute* takeFillMode() { return takePart(kFillModeId); }
    virtual GAttribute* takeJoint() { return takePart(kJointId); }
    virtual GAttribute* takePen() { return takePart(kPenId); }
    virtual GAttribute* takeRasterOperation() { return takePart(kRasterOperationId); }
    virtual GAttribute* brush() const { return partById(kBrushId); }
    virtual GAttribute* cap() const { return partById(kCapId); }
    virtual GAttribute* clip() const { return partById(kClipId); }
    virtual GAttribute* fillMode() const { return partById(kFillModeId); }
    virtual GAttribute* joint() const { return partById(kJointId); }
    virtual GAttribute* pen() const { return partById(kPenId); }
    virtual GAttribute* rasterOperation() const { return partById(kRasterOperationId); }

    /// A new bundle of one drawing call's parts: each non-null entry of
    /// `parts` under its part id, in order. The part ids must differ, and
    /// so must the parts' families (as the bundle's own parts' do), so that
    /// none would replace another: the parts are then appended as they are,
    /// without the search for a match that `add` makes. The bundle takes the
    /// caller's claim on each part.
    static GGraphicBundle* ofParts(std::span<const std::pair<DWORD, GAttribute*>> parts);

private:
    void setPart(DWORD partId, GAttribute* part);
    GAttribute* takePart(DWORD partId);
    GAttribute* partById(DWORD partId) const;
};
