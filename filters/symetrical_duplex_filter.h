// Centres the printable area of two-sided pages, so that front and back
// line up whatever the printer's margins (setting 983 present; 983 = 0
// also scales the page into the centred area, non-zero only tracks the
// sides). It works only on a printer with a duplex unit (204). A page
// without a printable area stays where it is.
#pragma once

#include "framework/core/real.h"
#include "graphics/transform_attribute.h"
#include "pipeline/peripheral.h"

class GMedia;

class GSymetricalDuplexFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GSymetricalDuplexFilter, GPeripheral, 1117)

public:
    GSymetricalDuplexFilter() = default;
    GSymetricalDuplexFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                            const DWORD& objectId);
    GSymetricalDuplexFilter(const GSymetricalDuplexFilter& other) = default;

    PD_STORED_FIELDS

    /// Back to neutral until the next document asks for centring.
    void reset() override;
    GCommand* transform(GCommand* command) override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    /// 10 while a document has it centre and scale pages, else 0: a
    /// filter no document has asked for yet scales nothing.
    DWORD featureFlags() const override;

    /// The scale that centres the printable area of `media`: 1 for equal
    /// margins or no printable area.
    static real centringScale(const GMedia& media);
    LONG isBackSide() const { return fBackSide; }
    SHORT duplexMode() const { return fDuplexMode; }
    const GTransformAttribute& pageTransform() const { return fTransform; }

private:
    void startDocument(GCommand* command);
    GCommand* startPage(GCommand* command);

    GTransformAttribute fTransform;
    SHORT fDuplexMode = 0;
    SHORT fShiftOnly = 0;
    LONG fBackSide = 0;
    /// Set while the current document has pages centred and scaled.
    LONG fCentring = 0;
};
