// The document and page flow of the printer device object: the document
// start is held back until the first page starts, each page is framed by a
// page start and a page end, and an abandoned document ends with a job
// abort instead of the document end.
#include "winnt/device/render_device_nt.h"

#include "framework/device/device_font_list_composite.h"
#include "framework/services/os_factory.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"

#include "platform/gdi/ddi_functions.h"

namespace {

constexpr const char16_t* kRenderDeviceNTDocumentAddedFontsName = u"AddedFonts";

}  // namespace

BOOL GRenderDeviceNT::startDocOnBitmap(WCHAR*, DWORD) {
    return FALSE;
}

BOOL GRenderDeviceNT::endDocOnBitmap(FLONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::startPageOnBitmap(SURFOBJ*) {
    return FALSE;
}

BOOL GRenderDeviceNT::sendPageOnBitmap() {
    return FALSE;
}

BOOL GRenderDeviceNT::startDoc(WCHAR* documentName, DWORD jobId) {
    if (checkCallOrder(DdiOperation::kStartDoc))
        return FALSE;
    if (fState != kInDocument) {
        GOSFactory* factory = GOSFactory::instance();
        const std::unique_ptr<MPersistent> added =
            factory ? factory->restoreObject(this, kRenderDeviceNTDocumentAddedFontsName, 0) : nullptr;
        if (const auto* lists = dynamic_cast<const GDeviceFontListComposite*>(added.get()))
            applyAddedFonts(lists);
        setPendingDocument(documentName ? std::u16string(documentName) : u"Untitled",
                           GPrinterInstance::portName());
        fDocumentStartPending = 1;
        fJobId = jobId;
        // Whether forms may be used is a question of each job.
        fFormsAvailable = 0;
        fFormMask = -1;
    }
    fState = kInDocument;
    fAwaitingPage = 1;
    fPageOpen = 0;
    fBanding = 0;
    return TRUE;
}

BOOL GRenderDeviceNT::startPage(SURFOBJ* surface) {
    fPageSurface = surface;
    fSourceCache.clear();
    if (checkCallOrder(DdiOperation::kStartPage))
        return FALSE;
    WORD status = 0;
    if (fDocumentStartPending) {
        status = startDocument();
        fDocumentStartPending = 0;
    }
    if (status == 0)
        status = sendCommand(createPageStart());
    if (isRasterMode(0))
        fBand.startPage(pageScaleX(), pageScaleY());
    if (status) {
        failWith(status);
        return FALSE;
    }
    fAwaitingPage = 0;
    fPageOpen = 1;
    return TRUE;
}

BOOL GRenderDeviceNT::sendPage() {
    if (checkCallOrder(DdiOperation::kSendPage))
        return FALSE;
    if (isRasterMode(0))
        fBand.finishPage();
    abandonForm();
    const WORD status = fState == kFailed ? kInFailedState : sendCommand(createPageEnd());
    fSourceCache.clear();
    fPageOpen = 0;
    fAwaitingPage = 1;
    if (status) {
        failWith(status);
        return FALSE;
    }
    return TRUE;
}

// An application may abandon its document between two bands: the bands
// stop where they are and the page is closed, as between pages.
BOOL GRenderDeviceNT::closeOpenPage(FLONG flags) {
    if (!(flags & ED_ABORTDOC) || !fPageOpen || fState == kFailed)
        return TRUE;
    if (fBanding) {
        fBanding = 0;
        fBand.resetBands();
    }
    return sendPage();
}

// A document that failed has already sent its job abort down the chain;
// the one tried here is refused there. The engine must not take such a
// document for printed, so it answers FALSE with the error that failed it.
BOOL GRenderDeviceNT::endDoc(FLONG flags) {
    if (fDocumentStartPending) {
        fState = kEnabled;
        fAwaitingPage = 0;
        fDocumentStartPending = 0;
        return TRUE;
    }
    BOOL result = closeOpenPage(flags);
    if (checkCallOrder(DdiOperation::kEndDoc))
        return FALSE;
    abandonForm();
    if (fState == kFailed) {
        sendCommand(std::make_unique<GJobAbort>(0));
        failWith(kInFailedState);
        releaseDownloads();
        return FALSE;
    }
    const WORD status = (flags & ED_ABORTDOC) ? sendCommand(std::make_unique<GJobAbort>(0))
                                              : sendCommand(createDocumentEnd());
    if (status == 0) {
        fState = kEnabled;
        fAwaitingPage = 0;
    } else {
        reportStatus(status);
        result = FALSE;
    }
    releaseDownloads();
    return result;
}

BOOL GRenderDeviceNT::startBanding(POINTL* origin) {
    if (checkCallOrder(DdiOperation::kStartBanding))
        return FALSE;
    fBand.resetBands();
    fBand.nextBand(origin, pageScaleX(), pageScaleY());
    fBanding = 1;
    return TRUE;
}

// The last band's step ends the page; a page end the chain refused is
// the band's failure too, so the engine learns that the page was lost.
BOOL GRenderDeviceNT::nextBand(POINTL* origin) {
    if (checkCallOrder(DdiOperation::kNextBand))
        return FALSE;
    if (fBand.nextBand(origin, pageScaleX(), pageScaleY()) != GBandSurfaceNT::kPageFinished)
        return TRUE;
    fBanding = 0;
    return sendPage();
}

ULONG GRenderDeviceNT::queryPerBandInfo(PERBANDINFO* info) {
    if (!info)
        return 0;
    // The engine hands every band at the page's own resolution and the band
    // bitmap scales each call, as the kernel-mode library's does: text sent
    // as commands is scaled by the chain with the rest of the page, and a
    // band the engine drew below the page's resolution would have its text
    // hinted at the smaller size and its pens' dashes laid its own way, not
    // as the page drawn whole and scaled. The engine scales a band down
    // only, besides.
    const SIZEL page = fBand.pageSize();
    info->szlBand = SIZEL{page.cx, fBand.bandRowsOnPage() + 1};
    info->ulHorzRes = static_cast<ULONG>(page.cx);
    info->ulVertRes = static_cast<ULONG>(page.cy);
    return 1;
}
