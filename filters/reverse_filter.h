// Prints a document's pages last to first, so that a printer stacking its
// output face up still delivers them in reading order. In two-sided jobs
// on letterhead the filter keeps each printed side on the side it was
// meant for: a page that must start a new sheet (another tray or media on
// a back side) gets a blank page in front of it, and an odd count a
// closing blank, all made from the first page's state.
//
// The pages are held on disk by a page spool, under the spooling lock from
// each page start to its end.
#pragma once

#include "filters/page_spool.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

class GReverseFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GReverseFilter, GPeripheral, 1109)

public:
    GReverseFilter() : GReverseFilter(0) {}
    explicit GReverseFilter(const DWORD& objectId) : WithVersionOnly(objectId) {}
    /// The stage part; the spool state starts empty.
    GReverseFilter(const GReverseFilter& other) : WithVersionOnly(other) {}

    bool equalContents(const MPersistent* other) const override;
    GCommand* transform(GCommand* command) override { return fSpool.transform(command); }
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return fSpool.isSpooling() ? 4 : 0; }

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) override;
    WORD handlePageStart(GPageStart* start) override;
    WORD handlePageEnd(GPageEnd* end) override;
    WORD handleJobAbort(GJobAbort* abort) override;

private:
    WORD finish(GCommand* ending);
    void appendBlankPage(GState* state);

    GPageSpool fSpool{*this, spoolkind::kReverse};
    DWORD fPageCount = 0;
    int fLetterhead = 0;
    GCountedRef fSavedPageState;
    WORD fLastTray = 0;
    int fMixedSheet = 0;
    RWCString fLastMediaType;
};
