// The model behind the owner-drawn printer picture of the Paper and
// Configure pages: which paper-handling accessories are installed (the
// picture code), which tray the selected paper tab uses, and the picture's
// remembered state, kept as UI-private items of the context.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "ui/sheet/feature.h"

struct DRAWITEMSTRUCT;

class GPaperHandlingFeature : public GFeature {
public:
    using GFeature::GFeature;

    virtual int changed() = 0;
    /// The base picture (1, 3, 4 or 12) plus 0x10 with an envelope feeder.
    virtual SHORT pictureCode();
    /// The value of 213.
    virtual SHORT value();
    /// Where the part of the tray lies in the picture.
    virtual void partOffset(SHORT code, POINT& out) = 0;
    /// The tray whose part holds the point, or -1.
    virtual SHORT hitTest(LONG x, LONG y) = 0;
    virtual void origin(POINT& out) { out = fOrigin; }
    virtual void setOrigin(SHORT x, SHORT y) { fOrigin = {x, y}; }
    /// The tray the selected paper tab uses.
    virtual SHORT selectedPart() = 0;
    virtual void selectPart(SHORT tray) = 0;
    /// Paints the selected tray's part green in the item's DC: the area of
    /// the colour found at the part's point. A part at (0, 0) is none.
    virtual void highlight(const DRAWITEMSTRUCT& item);

    /// Picture state: pairs packed first item low, second high; each item
    /// is created with its default (0, or -1 for the fifth value) when
    /// absent.
    DWORD statePair(int pair);
    void setStatePair(int pair, DWORD packed);
    SHORT stateValue4();
    SHORT stateValue5();
    void setStateValue4(SHORT value);
    void setStateValue5(SHORT value);

protected:
    /// A UI-private item, created with `fallback` when absent.
    SHORT privateItem(DWORD id, SHORT fallback);
    void setPrivateItem(DWORD id, SHORT value);

private:
    POINT fOrigin{0, 0};
};

class GPrinterPictureFeature : public GPaperHandlingFeature {
public:
    using GPaperHandlingFeature::GPaperHandlingFeature;

    /// 1 when a tray, the paper tab or an accessory setting changed.
    int changed() override;
    /// (0, 0) for every code: the picture marks no part.
    void partOffset(SHORT code, POINT& out) override;
    /// The parts have no area, so no point selects a tray.
    SHORT hitTest(LONG x, LONG y) override;
    SHORT selectedPart() override;
    /// On the first-page tab sets 258 (and 263 too unless the first page
    /// differs); on the other-pages tab sets 263.
    void selectPart(SHORT tray) override;
};
