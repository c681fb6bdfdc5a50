#include "filters/back_cover_filter.h"

#include "filters/filter_settings.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

bool GBackCoverFilter::equalContents(const MPersistent* other) const {
    return other && other->isA() == isA() && GPeripheral::equalContents(other);
}

WORD GBackCoverFilter::handleDocumentStart(GDocumentStart* start) {
    fManualDuplexPrinter = 0;
    if (GRenderDevice* device = start->renderDevice()) {
        if (const GConfiguration* printer = device->configuration()) {
            const GValueAttribute* manual = valueIn(printer, setting::manualDuplexAllowed);
            fManualDuplexPrinter = manual && manual->value() != 0 && printer->findById(setting::manualDuplexHeaderFlag);
        }
    }
    const GAttributeComposite* document = start->peekAttributes();
    const GValueAttribute* mode = valueIn(document, setting::backCover);
    fCoverMode = mode ? static_cast<WORD>(mode->value()) : WORD{kNoBackPage};
    if (fCoverMode == kUseAlternateSource) {
        const GValueAttribute* source = valueIn(document, setting::backCoverTray);
        const GStringAttribute* mediaType = stringIn(document, setting::backCoverMediaType);
        if (source && mediaType) {
            fCoverSource = static_cast<WORD>(source->value());
            fCoverMediaName = mediaType->value();
        } else {
            fCoverMode = kNoBackPage;
        }
    }
    if (fCoverMode == kNoBackPage) {
        deactivate();
        return 0;
    }
    const GValueAttribute* duplex = valueIn(document, setting::duplex);
    fDuplex = duplex ? static_cast<WORD>(duplex->value()) : 0;
    fCurrentMediaId = 0;
    fPageCount = 0;
    fCurrentSource = 0;
    fCurrentMediaType = RWCString();
    fLastPageState.reset();
    activate();
    return 0;
}

GCommand* GBackCoverFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        return GPeripheral::transform(command);
    case GPageStart::kClassNumber:
        notePage(command);
        return command;
    case GDocumentEnd::kClassNumber:
        return finishDocument(command);
    case GJobAbort::kClassNumber:
        fLastPageState.reset();
        return command;
    default:
        return command;
    }
}

bool GBackCoverFilter::transforms(RWClassID kind) const {
    switch (kind) {
    case GDocumentStart::kClassNumber:
    case GPageStart::kClassNumber:
    case GDocumentEnd::kClassNumber:
    case GJobAbort::kClassNumber:
        return true;
    default:
        return false;
    }
}

// Bit 0 of the page count doubles as "the paper changed": a duplex job then
// needs the empty page even after an even number of pages, since the
// printer starts a new sheet at a change of paper.
void GBackCoverFilter::notePage(GCommand* pageStart) {
    ++fPageCount;
    const GAttributeComposite* page = pageStart->peekAttributes();
    fLastPageState.reset(page ? page->deepCopy() : nullptr);
    const GMedia* media = mediaIn(page, setting::media);
    const GValueAttribute* source = valueIn(page, setting::paperSource);
    if (fPageCount == 1 && fCoverMode == kUseFirstPage) {
        if (source)
            fCoverSource = static_cast<WORD>(source->value());
        if (media)
            fCoverMediaName = media->mediaType();
    }
    if (media) {
        if (media->mediaId() != fCurrentMediaId)
            fPageCount |= 1;
        if (media->mediaType() != fCurrentMediaType) {
            fCurrentMediaType = media->mediaType();
            fPageCount |= 1;
        }
        fCurrentMediaId = media->mediaId();
    }
    if (source && static_cast<WORD>(source->value()) != fCurrentSource) {
        fCurrentSource = static_cast<WORD>(source->value());
        fPageCount |= 1;
    }
}

GState* GBackCoverFilter::copyOfLastPage() const {
    return static_cast<GState*>(fLastPageState->deepCopy());
}

GCommand* GBackCoverFilter::finishDocument(GCommand* end) {
    if (!fLastPageState)
        return end;
    auto* answer = new GCommandComposite(0);
    if ((fPageCount & 1) && fDuplex != 0 && fManualDuplexPrinter == 0) {
        answer->add(new GPageStart(copyOfLastPage(), 0));
        answer->add(new GPageEnd(0));
    }
    GState* cover = copyOfLastPage();
    if (GMedia* media = mediaIn(cover, setting::media))
        media->setMediaType(fCoverMediaName);
    cover->add(new GValueAttribute(static_cast<SHORT>(fCoverSource), setting::paperSource));
    answer->add(new GPageStart(cover, 0));
    answer->add(new GPageEnd(0));
    answer->add(end);
    fLastPageState.reset();
    return answer;
}
