// The colour-rendering choices: one small number per choice (colour map,
// halftone, enhanced halftone, neutral grays, edge control, sRGB colour)
// that a writer maps to the value its printer language expects through a
// table of its configuration (see mapped_value.h). Each class is its own
// family, so a state holds one of each; the two halftone classes share the
// class number 790 and so replace each other, yet each comes back from a
// store as its own class.
//
// Equality compares the class number and the choice, not the object id.
#pragma once

#include "graphics/rendering_attribute.h"

class GCountedRef;

class GRenderingValueAttribute : public GRenderingAttribute {
public:
    GRenderingValueAttribute(SHORT value, const DWORD& objectId) : GRenderingAttribute(objectId), fValue(value) {}
    GRenderingValueAttribute(const GRenderingValueAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// The device value of the choice in the configuration `holder` holds;
    /// 0 when its table or the entry is missing.
    virtual SHORT applyValue(const GCountedRef& holder) const = 0;
    /// The choice.
    virtual SHORT value() const { return static_cast<SHORT>(fValue); }

private:
    LONG fValue;
};

/// The six classes differ only in number, default choice, table and handler;
/// anything further a class declares follows the number and the default.
#define PD_RENDERING_VALUE_CLASS(Class, Number, Default, ...)                                     \
    class Class : public GRenderingValueAttribute {                                               \
        PD_PERSISTENT_CLASS(Class, GRenderingValueAttribute, Number)                              \
                                                                                                  \
    public:                                                                                       \
        static constexpr SHORT kDefaultValue = Default;                                           \
        Class() : GRenderingValueAttribute(kDefaultValue, 0) {}                                   \
        Class(SHORT value, const DWORD& objectId) : GRenderingValueAttribute(value, objectId) {}  \
        Class(const Class& other) = default;                                                      \
        RWClassID familyId() const override { return kClassNumber; }                              \
        SHORT applyValue(const GCountedRef& holder) const override;                               \
        WORD dispatchTo(GPeripheralHandlers* peripheral) override;                                \
        __VA_ARGS__                                                                               \
    };

PD_RENDERING_VALUE_CLASS(GColorMap, 791, 15)
PD_RENDERING_VALUE_CLASS(GHalftone, 790, 40)
// Shares 790 with GHalftone for every search and overlay, but is stored under
// a number of its own so that a restore makes the class that was stored.
PD_RENDERING_VALUE_CLASS(GHalftoneEnhanced, 790, 40,
                         static constexpr RWClassID kStoredClassNumber = 1790;
                         RWClassID storedClassId() const override { return kStoredClassNumber; })
PD_RENDERING_VALUE_CLASS(GNeutralGrays, 798, 70)
PD_RENDERING_VALUE_CLASS(GEdgeControl, 799, 93)
PD_RENDERING_VALUE_CLASS(GSRGBColor, 800, 98)

#undef PD_RENDERING_VALUE_CLASS
