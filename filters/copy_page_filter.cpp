#include "filters/copy_page_filter.h"

#include "filters/filter_settings.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <algorithm>

namespace {

bool memoryIsLow(const GAttributeComposite* document, const GRenderDevice* device) {
    const std::optional<SHORT> key = settingValue(document, setting::mediaTypeCode);
    const GConfiguration* printer = device ? device->configuration() : nullptr;
    MPersistent* table = settingIn(printer, setting::mediaCodeMap);
    if (!key || !table || !table->isKindOf(MAssociationList::kClassNumber))
        return false;
    const GValueAttribute probe(*key, 0);
    const MPersistent* entry = static_cast<MAssociationList*>(table)->findValue(&probe);
    return entry && entry->isKindOf(GSelectionString::kClassNumber) &&
           static_cast<const GSelectionString*>(entry)->string() == RWCString("LOW");
}

bool holds(GCommand* composite, RWClassID kind) {
    if (composite->isA() == GCommandCompositeOnDisk::kClassNumber)
        return static_cast<bool>(composite->findCountedByClass(kind));
    return composite->findByClass(kind) != nullptr;
}

const GCommand* firstChild(GCommand* composite) {
    auto children = composite->createIterator();
    return children->advance() ? static_cast<const GCommand*>(children->current()) : nullptr;
}

}  // namespace

bool GCopyPageFilter::equalContents(const MPersistent* other) const {
    return other && other->isA() == isA() && GPeripheral::equalContents(other);
}

void GCopyPageFilter::resetDocument() {
    fFirstHalfReplayed = 0;
    fFirstHalfInComposite = 0;
    fCopyCount = 1;
    fCopies.clear();
    fReplayed = 0;
    fFirstPageState.reset();
    fPending.reset();
}

WORD GCopyPageFilter::handleDocumentStart(GDocumentStart* start) {
    GAttributeComposite* document = start->peekAttributes();
    if (!document) {
        // Nothing tells what the document wants: it passes whole.
        fSpool.discard();
        deactivate();
        return 0;
    }
    resetDocument();
    fPageCount = 0;
    GValueAttribute* copies = valueIn(document, setting::copiesAsked);
    const std::optional<SHORT> printerCopies = settingValue(document, setting::printerCopies);
    const WORD requested = copies ? static_cast<WORD>(copies->value()) : WORD{0};
    if (!memoryIsLow(document, start->renderDevice()) || !copies || !printerCopies || requested <= 1 ||
        static_cast<WORD>(*printerCopies) == requested) {
        fSpool.discard();
        deactivate();
        return 0;
    }
    fCopyCount = requested;
    copies->setValue(1);
    if (GValueAttribute* driverCopies = valueIn(document, setting::driverCopies))
        driverCopies->setValue(1);
    return fSpool.begin(start);
}

WORD GCopyPageFilter::takeCopies(GCommand* command) {
    GValueAttribute* copies = command ? valueIn(command->peekAttributes(), setting::driverCopies) : nullptr;
    if (!copies || static_cast<WORD>(copies->value()) <= 1)
        return 0;
    const WORD count = static_cast<WORD>(copies->value());
    copies->setValue(1);
    return count;
}

WORD GCopyPageFilter::takeCopiesIn(GCommand* child, RWClassID kind) {
    if (child->isA() != GCommandCompositeOnDisk::kClassNumber)
        return takeCopies(static_cast<GCommand*>(child->findByClass(kind)));
    const GCountedRef found = child->findCountedByClass(kind);
    const WORD copies = takeCopies(static_cast<GCommand*>(found.get()));
    if (copies)
        child->replaceCountedByClass(kind, found);
    return copies;
}

void GCopyPageFilter::keepFirstPageState(const GCommand* start) {
    if (!fFirstPageState && start && start->peekAttributes())
        fFirstPageState.reset(start->peekAttributes()->deepCopy());
}

WORD GCopyPageFilter::handlePageStart(GPageStart* start) {
    if (!fSpool.isSpooling())
        return 0;
    fSpool.enterLock();
    ++fPageCount;
    if (const WORD copies = takeCopies(start))
        fCopyCount = copies;
    keepFirstPageState(start);
    const WORD status = fSpool.openPage(start, fPageCount);
    fSpool.leaveLock();
    return status;
}

void GCopyPageFilter::appendPage(const GCountedRef& page, WORD copies) {
    fSpool.append(page);
    fCopies.push_back(copies);
}

WORD GCopyPageFilter::handlePageEnd(GPageEnd* end) {
    if (!fSpool.hasOpenPage())
        return 0;
    fSpool.enterLock();
    const WORD fromPage = takeCopies(end);
    const WORD copies = fromPage ? fromPage : fCopyCount;
    if (!fSpool.closePage(end)) {
        fSpool.discard();
        resetDocument();
        return GPageSpool::failureStatus();
    }
    const GCountedRef page = fSpool.takePage();
    const bool saved = fSpool.saveFontState();
    // A page whose font state is lost prints once: its copies could not
    // be read back alike.
    appendPage(page, saved ? copies : 1);
    fSpool.leaveLock();
    return saved ? 0 : GPageSpool::failureStatus();
}

void GCopyPageFilter::replayCopies(bool bySheet) {
    const std::vector<GCountedRef>& pages = fSpool.pages();
    const size_t count = std::min(pages.size(), fCopies.size());
    const size_t step = bySheet ? 2 : 1;
    for (size_t first = fReplayed; first < count; first += step) {
        for (WORD copy = 0; copy < fCopies[first]; ++copy) {
            fSpool.replayEntry(pages[first]);
            // Each blank back is a page of its own: the later stages may
            // rewrite what they are handed.
            if (bySheet && first + 1 < count)
                fSpool.replayEntry(pages[first + 1]);
            else if (bySheet && fFirstPageState)
                fSpool.replayEntry(GPageSpool::blankPage(static_cast<GState*>(fFirstPageState->deepCopy())));
        }
    }
    fReplayed = count;
}

// The pages spooled so far go ahead with the first half: their sheets'
// fronts make the first pass and their backs the second, so each copy is
// made of whole sheets.
WORD GCopyPageFilter::handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) {
    if (!fSpool.hasReplay())
        return 0;
    replayCopies(true);
    fSpool.replayEntry(GCountedRef(half));
    fFirstHalfReplayed = 1;
    return 0;
}

WORD GCopyPageFilter::handleDocumentEnd(GDocumentEnd* end) {
    const bool bySheet = fFirstHalfReplayed != 0;
    if (bySheet)
        fSpool.renewReplay();
    if (fSpool.hasReplay()) {
        replayCopies(bySheet);
        fPageCount = static_cast<DWORD>(fSpool.pages().size());
        fSpool.finishReplay(end, fSpool.pages().size(), false);
    }
    resetDocument();
    return 0;
}

WORD GCopyPageFilter::handleJobAbort(GJobAbort*) {
    fSpool.discard();
    resetDocument();
    return 0;
}

GCommand* GCopyPageFilter::process(GCommand* command) {
    if (!command || !isActive())
        return command;
    if (command->isA() == GCommandComposite::kClassNumber &&
        (!fSpool.isSpooling() || fFirstHalfInComposite || fSpool.beganWith(firstChild(command)))) {
        // An earlier stage's replay that nobody holds goes once this
        // filter has taken its pages, or their files would outlive the job.
        command->take();
        GCommand* answer = collect(command);
        if (command->release() && answer != command)
            delete command;
        return answer;
    }
    return GPeripheral::process(command);
}

// The replay of an earlier spooling filter: its document start may start
// this filter's spool, its pages join the list with their copies, and its
// ending command brings this filter's own replay in the composite's place.
// When the document start leaves the filter off, the composite passes whole.
// A page that cannot be read fails the job, which ends the spool.
GCommand* GCopyPageFilter::collect(GCommand* replay) {
    auto children = replay->createIterator();
    while (isActive() && children->advance()) {
        auto* child = static_cast<GCommand*>(children->current());
        switch (child->isA()) {
        case GDocumentStart::kClassNumber: {
            // A chain shows every stage the document start before the
            // earlier filter's replay brings it again: decided once. A spool
            // that could not begin fails the job: the pages would pass
            // without their copies.
            if (!fSpool.beganWith(child)) {
                GCommand* answer = transform(child);
                if (answer->isA() == GErrorCommand::kClassNumber)
                    return answer;
                const GCountedRef dropped(answer);
            }
            break;
        }
        case GManualDuplexFirstHalf::kClassNumber:
            fFirstHalfInComposite = 1;
            [[fallthrough]];
        case GDocumentEnd::kClassNumber:
        case GJobAbort::kClassNumber: {
            GCommand* answer = transform(child);
            return answer == child ? replay : answer;
        }
        case GCommandComposite::kClassNumber:
        case GCommandCompositeOnDisk::kClassNumber:
            if (!fSpool.isSpooling())
                return GPeripheral::process(child);
            if (const WORD status = collectPage(child)) {
                fSpool.discard();
                resetDocument();
                return new GErrorCommand(status, child, 0);
            }
            break;
        default:
            break;
        }
    }
    return replay;
}

// A page child is a whole page when it holds both its start and its end;
// otherwise its pieces gather in a pending composite up to the piece with
// the end, and that page joins as one, with its copies. A page file is
// looked at and closed again: it opens for its read-back alone.
WORD GCopyPageFilter::collectPage(GCommand* child) {
    const bool starts = holds(child, GPageStart::kClassNumber);
    if (starts) {
        if (const WORD copies = takeCopiesIn(child, GPageStart::kClassNumber))
            fCopyCount = copies;
        if (child->isA() == GCommandCompositeOnDisk::kClassNumber) {
            const GCountedRef start = child->findCountedByClass(GPageStart::kClassNumber);
            keepFirstPageState(static_cast<const GCommand*>(start.get()));
        } else {
            keepFirstPageState(static_cast<const GCommand*>(child->findByClass(GPageStart::kClassNumber)));
        }
    }
    const bool ends = holds(child, GPageEnd::kClassNumber);
    const WORD endCopies = ends ? takeCopiesIn(child, GPageEnd::kClassNumber) : 0;
    if (child->isA() == GCommandCompositeOnDisk::kClassNumber) {
        auto* file = static_cast<GCommandCompositeOnDisk*>(child);
        if (const WORD status = file->failureStatus())
            return status;
        file->close();
    }
    const WORD copies = endCopies ? endCopies : fCopyCount;
    if (starts && ends) {
        ++fPageCount;
        appendPage(GCountedRef(child), copies);
        return 0;
    }
    if (starts)
        fPending.reset(new GCommandComposite(0));
    else if (!fPending)
        return GPageSpool::kSpoolFailed;  // the page's start was lost: the page cannot print whole
    static_cast<GCommandComposite*>(fPending.get())->add(child);
    if (!ends)
        return 0;
    ++fPageCount;
    appendPage(fPending, copies);
    fPending.reset();
    return 0;
}
