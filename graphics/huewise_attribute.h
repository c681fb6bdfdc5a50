// The user's colour-control choices per kind of object on the page (0 text,
// 1 vector graphics, 2 raster images), read by the colour-control filter and
// never dispatched to a stage (dispatch answers 0 without a handler).
//
// GHuewiseAttribute holds a colour-map choice (setting 0) and a halftone
// choice (setting 1) per kind. GHuewiseEnhancedAttribute adds the enhanced
// choices: neutral grays (setting 0) and enhanced halftone (setting 1) per
// kind 0 to 3, and one edge-control (setting 2) and one sRGB-colour choice
// (setting 3); its Huewise part keeps the defaults of its object id, is
// neither stored nor compared, and is what `setting` reads.
//
// Out-of-range kinds or settings answer 0 and leave the output untouched;
// the last setting (2 for `setting`, 4 for `value`) answers 1 and touches
// nothing. A stored class version other than 1 leaves the choices as they
// were and makes the stream bad.
#pragma once

#include "framework/settings/attribute.h"
#include "framework/settings/setting_ids.h"

#include <array>

class GHuewiseAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GHuewiseAttribute, GAttribute, 792)

public:
    static constexpr int kChoiceCount = 6;
    /// The choices in their record order: kind 0 setting 0, kind 0 setting 1,
    /// kind 1 setting 0, and so on.
    using Choices = std::array<BYTE, kChoiceCount>;
    /// The id whose colour-map defaults are one higher.

    /// Object id 0 and the defaults of that id.
    GHuewiseAttribute() : GHuewiseAttribute(0) {}
    /// Colour maps 15, 21, 31 (16, 22, 32 for id 227), halftones 40, 50, 62.
    explicit GHuewiseAttribute(const DWORD& objectId);
    GHuewiseAttribute(const DWORD& objectId, const Choices& choices);
    GHuewiseAttribute(const GHuewiseAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

    virtual int setting(int kind, int setting, BYTE& choice) const;
    virtual int setSetting(int kind, int setting, BYTE choice);
    /// The six choices in record order.
    Choices choices() const;

private:
    void setChoices(const Choices& choices);
    /// The choice of (kind, setting), or null for the last setting.
    BYTE* slot(int kind, int setting);

    BYTE fColorMap[3];
    BYTE fHalftone[3];
};

class GHuewiseEnhancedAttribute : public GHuewiseAttribute {
public:
    static constexpr RWClassID kClassNumber = 797;
    static constexpr const char* kClassName = "GHuewiseEnhancedAttribute";
    /// Not a GHuewiseAttribute to a kind test: its readers differ.
    bool isKindOf(RWClassID id) const override { return id == kClassNumber || GAttribute::isKindOf(id); }
    RWClassID isA() const override { return kClassNumber; }
    GHuewiseEnhancedAttribute* newSpecies() const override { return new GHuewiseEnhancedAttribute; }
    GHuewiseEnhancedAttribute* copy() const override { return new GHuewiseEnhancedAttribute(*this); }

    static constexpr int kEnhancedChoiceCount = 8;
    /// The choices in their record order: kind 0 neutral grays, kind 0
    /// enhanced halftone, kind 1 ..., kind 2 ..., edge control, sRGB colour.
    using EnhancedChoices = std::array<BYTE, kEnhancedChoiceCount>;

    /// Object id 0 and the defaults of the id constructor.
    GHuewiseEnhancedAttribute() : GHuewiseEnhancedAttribute(0) {}
    /// Neutral grays 70, 80, 91, enhanced halftones 41, 51, 61, edge control
    /// 95, sRGB colour 98; kind 3 holds 0 until set.
    explicit GHuewiseEnhancedAttribute(const DWORD& objectId);
    GHuewiseEnhancedAttribute(const DWORD& objectId, const EnhancedChoices& choices);
    GHuewiseEnhancedAttribute(const GHuewiseEnhancedAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    int value(int kind, int setting, BYTE& choice) const;
    int setValue(int kind, int setting, BYTE choice);
    /// The eight choices in record order.
    EnhancedChoices enhancedChoices() const;

private:
    void setEnhancedChoices(const EnhancedChoices& choices);
    BYTE* enhancedSlot(int kind, int setting);

    BYTE fNeutralGrays[4] = {70, 80, 91, 0};
    BYTE fEnhancedHalftone[4] = {41, 51, 61, 0};
    BYTE fEdgeControl = 95;
    BYTE fSRGBColor = 98;
};
