// The fill rule of a drawing: 0 even-odd, 1 non-zero winding, 2 not set.
// Two fill modes with one rule are equal whatever their object ids.
#pragma once

#include "graphics/rendering_attribute.h"

class GFillMode : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GFillMode, GRenderingAttribute, 102)

public:
    static constexpr LONG kNotSet = 2;

    GFillMode() = default;
    GFillMode(LONG fillRule, const DWORD& objectId) : GRenderingAttribute(objectId), fRule(fillRule) {}
    GFillMode(const GFillMode& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    LONG fillRule() const { return fRule; }

private:
    LONG fRule = kNotSet;
};
