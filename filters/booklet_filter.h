// Prints a document as a booklet: sheets printed on both sides with two
// pages side by side, which folded in the middle and stacked read in page
// order. Every page is spooled; at the document end (or a first half) the
// document is padded with blank pages to a multiple of four, put in
// imposition order (outermost sheet first, or innermost with 288 = 1), the
// pages of the outer sheets made to agree on tray and media type, and the
// whole replay run through a private n-up filter set to two pages per
// sheet. Later stages see finished two-up sheets, printed on both sides
// (253 = 2), without the layout group 329.
//
// The page-scale question is answered for the sheet the page lands on;
// the filter then sets the mode to 3, so it must stand after every filter
// that answers a page scale.
#pragma once

#include "filters/page_spool.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

#include <memory>
#include <vector>

class GNupFilter;

class GBookletFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GBookletFilter, GPeripheral, 1105)

public:
    GBookletFilter() : GBookletFilter(0) {}
    explicit GBookletFilter(const DWORD& objectId);
    /// The stage part; the spool state starts empty.
    GBookletFilter(const GBookletFilter& other);
    ~GBookletFilter() override;

    bool equalContents(const MPersistent* other) const override;
    void reset() override;
    GCommand* transform(GCommand* command) override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    int hasPageScale() const override { return 1; }
    GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) override;
    DWORD featureFlags() const override { return fFeatureWord; }

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) override;
    WORD handlePageStart(GPageStart* start) override;
    WORD handlePageEnd(GPageEnd* end) override;
    WORD handleJobAbort(GJobAbort* abort) override;

    /// The list positions (from 1) of `count` pages (a multiple of 4) in
    /// the order the sheet sides take them, for binding `mode`.
    static std::vector<DWORD> outsideInOrder(DWORD count, SHORT mode);
    static std::vector<DWORD> middleOutOrder(DWORD count, SHORT mode);

private:
    void rewriteDocument(GAttributeComposite& document);
    WORD finish(GCommand* ending);
    void impose();
    /// Makes the outer sheets agree on tray and media type; answers whether
    /// the sheets differed.
    bool harmonise(int step, GCommand* a, GCommand* b);
    GNupFilter& innerNupFilter();
    void discard();

    GPageSpool fSpool{*this, spoolkind::kBooklet};
    GCountedRef fSavedPageState;
    DWORD fPageCount = 0;
    LONG fFirstHalfSeen = 0;
    SHORT fBookletMode = 0;
    SHORT fBookletStacking = 0;
    std::unique_ptr<GNupFilter> fInnerNupFilter;
    GCountedRef fSavedDocumentState;
    DWORD fFeatureWord = 0;
    WORD fCoverTray = 0;
    WORD fInnerTray = 0;
    RWCString fCoverMediaType;
    RWCString fInnerMediaType;
};
