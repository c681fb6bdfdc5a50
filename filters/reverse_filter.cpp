/*
 * Spools a document's pages and hands the ending command to the spool's replay when the document,
 * or the first half of a manual duplex job, ends. The document start decides from the settings
 * whether pages are held and whether letterhead needs care. Each page start compares media and
 * tray with those last named and may mark a mixed sheet, which the page end answers with a blank.
 * Blanks count as pages too, since the running count tells front sides from back.
 */
#include "filters/reverse_filter.h"

#include "filters/filter_settings.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

namespace {

const RWCString kLetterhead("Letterhead");

// A booklet's sheets come in folding order, and its stacking setting says
// which sheet comes out first; reversed, each sheet's back would print
// before its front. A booklet is printed as the booklet alone.
bool isBooklet(const MPersistent* document, const GRenderDevice* device) {
    return settingValue(document, setting::booklet).value_or(0) != 0 && device && !device->isDriverLayoutOff();
}

// Page order 1 asks for reversal, one-sided or two-sided. With duplexInvertsPageOrder set, a
// two-sided job is reversed at order 0 instead, while a one-sided job still needs 1. Without a
// page order nothing is reversed.
bool worksFor(const MPersistent* document, const GRenderDevice* device) {
    const std::optional<SHORT> order = settingValue(document, setting::pageOrder);
    if (!order || isBooklet(document, device))
        return false;
    const SHORT duplex = settingValue(document, setting::duplex).value_or(0);
    if (settingValue(document, setting::duplexInvertsPageOrder).value_or(0) == 0)
        return *order == 1;
    return (duplex != 0 && *order == 0) || (duplex == 0 && *order == 1);
}

bool needsLetterhead(const MPersistent* document, const GRenderDevice* device) {
    const GConfiguration* printer = device ? device->configuration() : nullptr;
    const GMedia* media = mediaIn(document, setting::media);
    return settingValue(printer, setting::duplexUnitInstalled).value_or(0) != 0 && media &&
           media->mediaType() == kLetterhead && settingValue(document, setting::duplex).value_or(0) != 0 &&
           settingValue(document, setting::straightPaperPath).value_or(0) == 0;
}

}  // namespace

bool GReverseFilter::equalContents(const MPersistent* other) const {
    return other && other->isA() == isA() && GPeripheral::equalContents(other);
}

WORD GReverseFilter::handleDocumentStart(GDocumentStart* start) {
    const GAttributeComposite* document = start->peekAttributes();
    if (!document) {
        // Nothing tells what the document wants: it passes whole.
        fSpool.discard();
        deactivate();
        return 0;
    }
    // Must be back at zero for each document: handlePageStart knows the first page, whose state
    // the blanks copy, by this count.
    fPageCount = 0;
    fMixedSheet = 0;
    fLastTray = 0;
    fLastMediaType = RWCString();
    fSavedPageState.reset();
    if (!worksFor(document, start->renderDevice())) {
        fSpool.discard();
        deactivate();
        return 0;
    }
    fLetterhead = needsLetterhead(document, start->renderDevice());
    return fSpool.begin(start);
}

WORD GReverseFilter::handlePageStart(GPageStart* start) {
    if (!fSpool.isSpooling())
        return 0;
    fSpool.enterLock();
    const GAttributeComposite* page = start->peekAttributes();
    if (fLetterhead && fPageCount == 0 && page)
        fSavedPageState.reset(page->deepCopy());
    // The count does not include this page yet: the second page arrives with 1, which is odd, and
    // so is a back side.
    const bool backSide = (fPageCount & 1) != 0;
    if (const GMedia* media = mediaIn(page, setting::media); media && !media->mediaType().isNull()) {
        const RWCString& type = media->mediaType();
        if (backSide && fLetterhead && type != kLetterhead && type != fLastMediaType)
            fMixedSheet = 1;
        // A page that names no media type leaves this alone, so a later back side is compared with
        // the last type named.
        fLastMediaType = type;
    }
    if (const std::optional<SHORT> tray = settingValue(page, setting::paperSource)) {
        if (backSide && fLetterhead && static_cast<WORD>(*tray) != fLastTray)
            fMixedSheet = 1;
        fLastTray = static_cast<WORD>(*tray);
    }
    ++fPageCount;
    // The lock stays with the page until its end (or a discard).
    return fSpool.openPage(start, fPageCount);
}

void GReverseFilter::appendBlankPage(GState* state) {
    fSpool.appendBlankPage(state);
    ++fPageCount;
}

WORD GReverseFilter::handlePageEnd(GPageEnd* end) {
    if (!fSpool.hasOpenPage())
        return 0;
    const bool closed = fSpool.closePage(end);
    // The blank has to be appended before the page, which is closed but not yet in the spool. If
    // page 2 needs another tray, the spool gets 1, blank, 2 and the count goes from 2 to 3, so the
    // following page is rightly taken for a back side.
    if (closed && fMixedSheet && fSavedPageState)
        appendBlankPage(static_cast<GState*>(fSavedPageState->deepCopy()));
    fMixedSheet = 0;
    if (!closed) {
        fSpool.discard();
        return GPageSpool::failureStatus();
    }
    fSpool.append(fSpool.takePage());
    const bool saved = fSpool.saveFontState();
    fSpool.leaveLock();
    return saved ? 0 : GPageSpool::failureStatus();
}

WORD GReverseFilter::finish(GCommand* ending) {
    if (!fSpool.hasReplay()) {
        fMixedSheet = 0;
        return 0;
    }
    // An odd count leaves the last sheet without a back: three pages get a fourth, blank one. It
    // is copied from the first page's state, so tray and letterhead type are first changed to
    // those last seen, keeping both sides on one sheet.
    if (fLetterhead && fSavedPageState && (fPageCount & 1)) {
        auto* state = static_cast<GState*>(fSavedPageState->deepCopy());
        if (GValueAttribute* tray = valueIn(state, setting::paperSource);
            tray && static_cast<WORD>(tray->value()) != fLastTray)
            tray->setValue(static_cast<SHORT>(fLastTray));
        if (GMedia* media = mediaIn(state, setting::media);
            media && media->mediaType() == kLetterhead && media->mediaType() != fLastMediaType)
            media->setMediaType(fLastMediaType);
        appendBlankPage(state);
    }
    fSavedPageState.reset();
    fSpool.finishReplay(ending, 0, true);
    fMixedSheet = 0;
    return 0;
}

WORD GReverseFilter::handleDocumentEnd(GDocumentEnd* end) {
    return finish(end);
}

WORD GReverseFilter::handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) {
    return finish(half);
}

WORD GReverseFilter::handleJobAbort(GJobAbort*) {
    fSpool.discard();
    fSavedPageState.reset();
    fMixedSheet = 0;
    return 0;
}
