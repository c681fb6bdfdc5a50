// How lines end and meet: the cap (0 round, 1 square, 2 butt) and the joint
// (1 round, 2 bevel, 3 none; 0, the miter, only in a `GMiterJoint`, which
// adds its limit). A miter joint and a plain joint are of one family, so
// either replaces the other in a graphics state.
#pragma once

#include "framework/core/real.h"
#include "graphics/rendering_attribute.h"

class GCap : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GCap, GRenderingAttribute, 301)

public:
    static constexpr LONG kSquare = 1;

    GCap() = default;
    GCap(LONG cap, const DWORD& objectId) : GRenderingAttribute(objectId), fCap(cap) {}
    GCap(const GCap& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    virtual LONG cap() const { return fCap; }

private:
    LONG fCap = kSquare;
};

class GJoint : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GJoint, GRenderingAttribute, 351)

public:
    static constexpr RWClassID kFamily = 351;
    static constexpr LONG kMiter = 0;
    static constexpr LONG kNone = 3;

    GJoint() = default;
    /// A miter (0) is taken as no joint.
    GJoint(LONG joint, const DWORD& objectId);
    GJoint(const GJoint& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kFamily; }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    /// A miter (0) is taken as no joint.
    virtual void setJoint(LONG joint);
    virtual LONG joint() const { return fJoint; }

protected:
    /// The one way to a miter, for `GMiterJoint`.
    void holdMiter() { fJoint = kMiter; }

private:
    LONG fJoint = kNone;
};

class GMiterJoint : public GJoint {
    PD_PERSISTENT_CLASS(GMiterJoint, GJoint, 352)

public:
    GMiterJoint() { holdMiter(); }
    GMiterJoint(real miterLimit, const DWORD& objectId);
    GMiterJoint(const GMiterJoint& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    real miterLimit() const { return fLimit; }

private:
    real fLimit = 0.0f;
};
