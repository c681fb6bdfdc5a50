// The base of every attribute that says how something is drawn: pens,
// brushes, caps, joints, clips, fill mode, raster operation and the
// colour-rendering choices. Members of one family (`familyId`) replace one
// another in a graphics state; every concrete class names the stage handler
// its `dispatchTo` calls.
//
// Equality is the attribute's own (object ids only); each concrete class
// compares its class first and then its fields.
#pragma once

#include "framework/settings/attribute.h"

class GRenderingAttribute : public GAttribute {
    PD_ABSTRACT_CLASS(GRenderingAttribute, GAttribute, 754)

public:
    GRenderingAttribute() = default;
    explicit GRenderingAttribute(const DWORD& attributeId) : GAttribute(attributeId) {}
    GRenderingAttribute(const GRenderingAttribute& other) = default;

    PD_STORED_FIELDS
};
