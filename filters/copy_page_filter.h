// Makes the copies of each page in the driver, for a printer short of the
// memory to repeat pages itself: each page is spooled once and its file
// handed down as often as the page has copies, so the later stages see
// one copy each time. It works only where the printer's memory table entry
// for the job's media (table 906, keyed by setting 907) reads "LOW".
//
// A replay composite from an earlier spooling filter is collected page by
// page, so its order is kept and each of its pages repeated.
#pragma once

#include "filters/page_spool.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

class GCopyPageFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GCopyPageFilter, GPeripheral, 1113)

public:
    GCopyPageFilter() : GCopyPageFilter(0) {}
    explicit GCopyPageFilter(const DWORD& objectId) : WithVersionOnly(objectId) {}
    /// The stage part; the spool state starts empty.
    GCopyPageFilter(const GCopyPageFilter& other) : WithVersionOnly(other) {}

    bool equalContents(const MPersistent* other) const override;
    GCommand* process(GCommand* command) override;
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
    GCommand* collect(GCommand* replay);
    void collectPage(GCommand* child);
    /// The copies `bundle` asks for (setting 257 above 1, then set to 1),
    /// or none.
    WORD takeCopies(GCommand* command);
    void appendCopies(const GCountedRef& page, WORD copies);
    void resetDocument();

    GPageSpool fSpool{*this, spoolkind::kCopies};
    DWORD fPageCount = 0;
    int fFirstHalfInComposite = 0;
    DWORD fExtraEntries = 0;
    int fFirstHalfReplayed = 0;
    WORD fCopyCount = 1;
    GCountedRef fPending;  // a page gathered from pieces of a replay
};
