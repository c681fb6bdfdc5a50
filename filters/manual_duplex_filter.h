// Prints a two-sided document on a printer that cannot turn its sheets, in
// two passes: the first pass prints one side of every sheet, the user puts
// the stack back into a tray, and the second pass prints the other sides.
// Every page is spooled; the first-half command hands on the first pass
// and the document end the second. Which pages go into which pass, and in
// which direction, follows the stacking of the output bin and whether the
// second-pass tray is known; the first-pass pages are turned where the
// paper path needs it and the second-pass pages carry the second-pass tray.
//
// A document whose end comes without a first half gets both passes in one
// replay, the first-half command between them. A one-page document prints
// once, in the first pass. The printer's manual-duplex flag of the job
// header (1010), cleared for a one-page document, is given back at the
// document end or an abort, so later jobs find it as it was.
#pragma once

#include "filters/page_spool.h"
#include "framework/core/counted_ptr.h"
#include "pipeline/peripheral.h"

#include <vector>

class GValueAttribute;

class GManualDuplexFilter : public GPeripheral {
    PD_PERSISTENT_CLASS(GManualDuplexFilter, GPeripheral, 1110)

public:
    GManualDuplexFilter() : GManualDuplexFilter(0, 0) {}
    /// `paperSourceOverride`: the tray of the second pass, 0 for the first
    /// page's tray.
    GManualDuplexFilter(WORD paperSourceOverride, const DWORD& objectId);
    /// The stage part and the override; the spool state starts empty.
    GManualDuplexFilter(const GManualDuplexFilter& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// A page an earlier spooling filter kept, while this one spools, is
    /// spooled again as it reads and left as it was (`spoolAgain`); every
    /// other command as any stage's.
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

    WORD paperSourceOverride() const { return fPaperSourceOverride; }
    LONG firstPassOrder() const { return fFirstPassOrder; }
    LONG secondPassOrder() const { return fSecondPassOrder; }

    /// The list positions (from 1) that pass `order` takes from `count`
    /// entries, in emission order.
    static std::vector<DWORD> passPositions(LONG order, DWORD count);

private:
    /// Spools each command of `page` with `process`, never writing an
    /// answer back into it; answers a no-command, or the error of a command
    /// or of a page that could not be read.
    GCommand* spoolAgain(GCommand* page);
    bool decide(GAttributeComposite* document, const GRenderDevice& device) const;
    void choosePassOrders();
    void preparePage(GAttributeComposite* page);
    void emitPass(LONG order);
    void emitEntry(const GCountedRef& entry, LONG order, DWORD k);
    bool isFirstSheet(LONG order, DWORD k) const;
    /// The first half: the blank page that evens the sheets, then the first
    /// pass and `ending` into the replay.
    void sendFirstPass(const GCountedRef& ending);
    void appendBlankPage();
    void restoreHeaderFlag();
    void resetDocument();

    WORD fPaperSourceOverride = 0;
    WORD fLaterPagesTray = 0;
    GPageSpool fSpool{*this, spoolkind::kManualDuplex};
    DWORD fPageCount = 0;
    GCountedRef fSavedPageState;
    DWORD fFirstHalfCount = 0;
    // The first pass has gone (an empty document's count stays 0).
    bool fFirstHalfSent = false;
    WORD fOutputBin = 0;
    WORD fCurrentTray = 0;
    WORD fSecondPassTray = 0;
    WORD fBothSides = 0;
    LONG fManualDuplexMode = 0;
    LONG fFirstPassOrder = 0;
    LONG fSecondPassOrder = 0;
    LONG fTrayCapacity = -1;
    WORD fFirstPageTray = 0;
    LONG fSecondHalf = 0;
    // The printer's 1010 as it was before a one-page document cleared it;
    // the setting itself is borrowed from the device's configuration.
    GValueAttribute* fHeaderFlag = nullptr;
    SHORT fHeaderFlagValue = 0;
};
