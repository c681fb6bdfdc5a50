// Prints several pages of a document, scaled down, on one sheet. At the
// document start the filter reads pages per sheet, page order and borders
// (group 329), chooses the grid and the sheet's orientation that waste the
// least paper, and cuts the sheet into cells; each page then draws through
// the placement transform of its cell, and the page end that fills the
// sheet is the only one the later stages see. At one page per sheet, with
// driver layout off or without a device to turn media, it stays off and
// passes everything unchanged.
//
// A layout the numbers cannot give (no pages, an order outside 0-3, a
// zero-size sheet, cells with no room) falls back to the nearest sound one:
// one page per sheet, order 0, or off.
#pragma once

#include "filters/placement_frame.h"
#include "framework/core/counted_ptr.h"
#include "framework/device/media.h"
#include "graphics/transform_attribute.h"
#include "pipeline/peripheral.h"

#include <array>
#include <optional>
#include <vector>

class GRenderDevice;

/// The grid of n pages before the sheet is chosen: A = the largest whole
/// square root of n, B = n / A rounded up (n >= 1).
struct GNupGrid {
    LONG a;
    LONG b;
};
GNupGrid nupGrid(LONG pagesPerSheet);

/// The four arrangements chooseLayout weighs for n pages over an area of
/// width by height, each as 1000 x cell width / cell height: A columns by B
/// rows, B by A, then the same two over height by width. 0 where a grid
/// leaves its cells no height.
std::array<LONG, 4> nupLayoutRatios(LONG pagesPerSheet, LONG width, LONG height, LONG columnGap, LONG rowGap);

class GNupFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GNupFilter, GPeripheral, 1101)

public:
    GNupFilter();
    GNupFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId,
               GRenderDevice* device);
    GNupFilter(const GNupFilter& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    void reset() override;
    GCommand* transform(GCommand* command) override;
    /// The filter keeps no working copy of the attributes it sees.
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    DWORD featureFlags() const override;

    virtual void clearLayout();
    virtual void readNupSettings(const MPersistent* documentState);
    virtual void readMediaSettings(const MPersistent* documentState);
    virtual void setUpDocument(const MPersistent* documentState);

    /// Picks the grid and the sheet orientation; false when the sheet has no
    /// size to lay anything out on.
    bool chooseLayout();
    /// The cells in placement order; false when they would have no room.
    bool buildCells();
    /// Where a page with frame `page` lands in `cell`.
    GTransformAttribute placePage(const GPlacementFrame& cell, const GPlacementFrame& page) const;
    /// The page border of `cell` (a rectangle, or with borders off a null
    /// command carrying the same bundle); the caller owns it.
    GCommand* makeBorderCommand(const GPlacementFrame& cell) const;

    SHORT pagesPerSheet() const { return fPagesPerSheet; }
    SHORT pageOrder() const { return fPageOrder; }
    SHORT rows() const { return fRows; }
    SHORT columns() const { return fColumns; }
    LONG sheetOrientation() const { return fSheetOrientation; }
    GScaleFactors layoutScale() const { return fLayoutScale; }
    const std::vector<GPlacementFrame>& cells() const { return fCells; }
    const GTransformAttribute& placement() const { return fPlacement; }
    const GMedia& sheetMedia() const { return fSheetMedia; }
    int isSetUp() const { return fSetUp; }
    void setMargins(SHORT left, SHORT right, SHORT top, SHORT bottom);
    void setGaps(LONG rowGap, LONG columnGap);

private:
    void takeSheetMargins();
    /// Off for the job: one page per sheet, passing everything unchanged.
    void turnOff();
    /// The frame of the current page as placePage takes it.
    GPlacementFrame pageFrame(const GMedia& media, LONG orientation) const;
    /// The cell of the index-th page on a sheet (cells exist).
    const GPlacementFrame& cellFor(LONG index) const;
    GCommand* startPage(GCommand* command);
    GCommand* endPage(GCommand* command);
    /// Places the command's own transform and clip inside the page's cell.
    GCommand* placeCommand(GCommand* command);
    /// Duplex binding 1 and 2 swap when the sheet turns against the document.
    static void swapDuplexBinding(MPersistent* state);

    LONG fSetUp = 0;
    SHORT fLeftMargin = 120;
    SHORT fRightMargin = 120;
    SHORT fTopMargin = 120;
    SHORT fBottomMargin = 120;
    LONG fRowGap = 30;
    LONG fColumnGap = 30;
    SHORT fPagesPerSheet = 2;
    SHORT fPageOrder = 0;
    GScaleFactors fLayoutScale{0.0F, 0.0F};
    SHORT fSheetCount = 0;
    SHORT fRows = 0;
    SHORT fColumns = 0;
    LONG fSheetOrientation = 0;
    GTransformAttribute fPlacement;
    // The transform the current page's state brought (its scale and move
    // onto its paper), or none.
    std::optional<GTransformAttribute> fPageTransform;
    LONG fDocumentOrientation = 0;
    LONG fPageOrientation = 0;
    LONG fBorders = 0;
    GMedia fPageMedia;
    GMedia fSheetMedia;
    GMedia fOutputMedia;
    std::vector<GPlacementFrame> fCells;
    // The state of the last page end on the open sheet: the sheet's own end,
    // made when the document ends first, carries it as a full sheet's end
    // carries its last page's (the copies the later stages count on it).
    GCountedRef fOpenSheetEnd;
    GRenderDevice* fRenderDevice = nullptr;  // borrowed from the document
};
