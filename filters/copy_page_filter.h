// Makes the copies of each page in the driver, for a printer short of the
// memory to repeat pages itself: each page is spooled once and its file
// handed down as often as the page has copies, so the later stages see
// one copy each time. It works only where the printer's memory table entry
// for the job's media (table 906, keyed by setting 907) reads "LOW".
//
// A replay composite from an earlier spooling filter is collected page by
// page, so its order is kept and each of its pages repeated; a page that
// cannot be read back fails the job. A document printed on both sides by
// hand is copied sheet by sheet, front and back together.
#pragma once

#include "filters/page_spool.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

#include <vector>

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
    /// Takes a page child of a replay into the list; the status of a page
    /// that cannot be read, or of a piece that belongs to no page.
    WORD collectPage(GCommand* child);
    /// The copies `bundle` asks for (setting 257 above 1, then set to 1),
    /// or none.
    WORD takeCopies(GCommand* command);
    /// The same of the page start or end (`kind`) `child` holds; a page
    /// file's command is written back when it changed.
    WORD takeCopiesIn(GCommand* child, RWClassID kind);
    /// Keeps the state of the document's first page, for the blank backs.
    void keepFirstPageState(const GCommand* start);
    void appendPage(const GCountedRef& page, WORD copies);
    /// Adds the pages from `fReplayed` on to the replay, each as often as
    /// its copies say: one by one, or for a document printed on both sides
    /// by hand sheet by sheet, each copy of a sheet's front with its back
    /// (a blank one after an odd last page), so that no copy's front meets
    /// another's back.
    void replayCopies(bool bySheet);
    void resetDocument();

    GPageSpool fSpool{*this, spoolkind::kCopies};
    DWORD fPageCount = 0;
    int fFirstHalfInComposite = 0;
    int fFirstHalfReplayed = 0;
    WORD fCopyCount = 1;
    std::vector<WORD> fCopies;   // of each page of the spool's list
    size_t fReplayed = 0;        // pages already handed on ahead (a first half)
    GCountedRef fFirstPageState;
    GCountedRef fPending;  // a page gathered from pieces of a replay
};
