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

#include "framework/settings/setting_ids.h"
#include "graphics/state.h"

#include <span>
#include <utility>

class GGraphicBundle : public GState {
    PD_PERSISTENT_CLASS(GGraphicBundle, GState, 101)

public:
    GGraphicBundle() : GState(setting::drawingState) {}
    /// The id offered is ignored.
    explicit GGraphicBundle(const DWORD&) : GState(setting::drawingState) {}
    /// Shallow: the parts are shared, not copied.
    GGraphicBundle(const GGraphicBundle& other) = default;

    PD_STORED_FIELDS

    virtual void setBrush(GAttribute* brush) { setPart(setting::brush, brush); }
    virtual void setCap(GAttribute* cap) { setPart(setting::lineCap, cap); }
    virtual void setClip(GAttribute* clip) { setPart(setting::clip, clip); }
    virtual void setFillMode(GAttribute* fillMode) { setPart(setting::fillMode, fillMode); }
    virtual void setJoint(GAttribute* joint) { setPart(setting::lineJoint, joint); }
    virtual void setPen(GAttribute* pen) { setPart(setting::pen, pen); }
    virtual void setRasterOperation(GAttribute* rasterOperation) { setPart(setting::rasterOperation, rasterOperation); }
    virtual GAttribute* takeBrush() { return takePart(setting::brush); }
    virtual GAttribute* takeCap() { return takePart(setting::lineCap); }
    virtual GAttribute* takeClip() { return takePart(setting::clip); }
    virtual GAttribute* takeFillMode() { return takePart(setting::fillMode); }
    virtual GAttribute* takeJoint() { return takePart(setting::lineJoint); }
    virtual GAttribute* takePen() { return takePart(setting::pen); }
    virtual GAttribute* takeRasterOperation() { return takePart(setting::rasterOperation); }
    virtual GAttribute* brush() const { return partById(setting::brush); }
    virtual GAttribute* cap() const { return partById(setting::lineCap); }
    virtual GAttribute* clip() const { return partById(setting::clip); }
    virtual GAttribute* fillMode() const { return partById(setting::fillMode); }
    virtual GAttribute* joint() const { return partById(setting::lineJoint); }
    virtual GAttribute* pen() const { return partById(setting::pen); }
    virtual GAttribute* rasterOperation() const { return partById(setting::rasterOperation); }

    /// A new bundle of one drawing call's parts: each non-null entry of
    /// `parts` under its part id, in order. The part ids must differ, and
    /// so must the parts' families (as the bundle's own parts' do), so that
    /// none would replace another: the parts are then appended as they are,
    /// without the search for a match that `add` makes. The bundle takes the
    /// caller's claim on each part.
    static GGraphicBundle* ofParts(std::span<const std::pair<DWORD, GAttribute*>> parts);
    /// Appends `part` as it is, without the search for a part to replace
    /// that `add` makes: the caller has made sure that no part shares its
    /// family and id and that `part` holds nothing. The bundle takes the
    /// caller's claim.
    void appendUnmatched(GAttribute* part) { fChildren.insert(part); }

private:
    void setPart(DWORD partId, GAttribute* part);
    GAttribute* takePart(DWORD partId);
    GAttribute* partById(DWORD partId) const;
};
