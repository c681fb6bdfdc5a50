#include "filters/manual_duplex_filter.h"

#include "filters/filter_settings.h"
#include "framework/core/iterator.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

namespace {

constexpr DWORD kManualDuplexFilterVersion = 1;
// Follow the stacking of the output bin.
constexpr LONG kFollowBin = 3;

/// Calls `visit` for each value of list 188 in order until it answers false.
template <class Visit>
void walkCodes(const MPersistent& list, Visit visit) {
    auto items = list.createIterator();
    while (items && items->advance()) {
        if (const std::optional<SHORT> code = settingValue(items->current()); code && !visit(*code))
            return;
    }
}

/// Each enabled device of type `type` in the bin pool, each of its trays
/// or bins, in order, until `visit` answers false.
template <class Visit>
void walkPool(const MPersistent* printer, LONG type, Visit visit) {
    const MPersistent* pool = settingIn(printer, setting::paperHandlingPool);
    if (!pool || !pool->asComposite())
        return;
    auto devices = pool->createIterator();
    while (devices->advance()) {
        MPersistent* item = devices->current();
        if (!item || !item->isKindOf(GPaperHandlingDevice::kClassNumber))
            continue;
        const auto* device = static_cast<const GPaperHandlingDevice*>(item);
        if (device->deviceType() != type || !device->isActive())
            continue;
        auto parts = device->createIterator();
        while (parts->advance()) {
            if (!visit(parts->current()))
                return;
        }
    }
}

SHORT turned(SHORT degrees) {
    switch (degrees) {
    case 0: return 180;
    case 90: return 270;
    case 180: return 0;
    case 270: return 90;
    default: return degrees;
    }
}

void setTray(GAttributeComposite& page, WORD tray) {
    if (GValueAttribute* found = valueIn(&page, setting::paperSource))
        found->setValue(static_cast<SHORT>(tray));
}

auto trayWriter(WORD tray) {
    return [tray](GAttributeComposite& page) { setTray(page, tray); };
}

}  // namespace

GManualDuplexFilter::GManualDuplexFilter(WORD paperSourceOverride, const DWORD& objectId)
    : GPeripheral(objectId), fPaperSourceOverride(paperSourceOverride) {}

GManualDuplexFilter::GManualDuplexFilter(const GManualDuplexFilter& other)
    : GPeripheral(other), fPaperSourceOverride(other.fPaperSourceOverride) {}

std::uint32_t GManualDuplexFilter::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4 + 2;
}

void GManualDuplexFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kManualDuplexFilterVersion << fPaperSourceOverride;
}

void GManualDuplexFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kManualDuplexFilterVersion))
        return;
    in >> fPaperSourceOverride;
}

bool GManualDuplexFilter::equalContents(const MPersistent* other) const {
    return other && other->isA() == isA() && GPeripheral::equalContents(other) &&
           static_cast<const GManualDuplexFilter*>(other)->fPaperSourceOverride == fPaperSourceOverride;
}

void GManualDuplexFilter::resetDocument() {
    fPageCount = 0;
    fFirstHalfCount = 0;
    fFirstHalfSent = false;
    fSecondHalf = 0;
    fSavedPageState.reset();
    fTrayCapacity = -1;
    fFirstPageTray = 0;
    fLaterPagesTray = 0;
}

// Manual duplex takes over where the printer cannot print on both sides,
// and where it can but not on this paper (or 905 asks for it);
// transparencies and labels are never printed on both sides.
bool GManualDuplexFilter::decide(GAttributeComposite* document, const GRenderDevice& device) const {
    const GConfiguration* printer = device.configuration();
    const SHORT unit = settingValue(printer, setting::duplexUnitAvailable).value_or(1);
    const GMedia* media = mediaIn(document, setting::media);
    const SHORT paper = media ? media->mediaId() : SHORT{0};
    const bool allowed =
        !media || (media->mediaType() != RWCString("Transparency") && media->mediaType() != RWCString("Labels"));
    const std::optional<SHORT> force = settingValue(document, setting::straightPaperPath);
    const MPersistent* papers = settingIn(printer, setting::duplexPaperList);
    GValueAttribute* duplex = valueIn(document, setting::duplex);
    const auto oneSided = [duplex] {
        if (duplex)
            duplex->setValue(0);
    };
    bool active = false;
    if (fManualDuplexMode != 0 && unit != 0) {
        if (!papers)
            return false;
        walkCodes(*papers, [&](SHORT code) {
            if (code != paper) {
                active = allowed;
                return true;
            }
            active = force == SHORT{1} && allowed;
            return false;
        });
        if (active || !allowed)
            oneSided();
    } else if (fManualDuplexMode != 0) {
        active = allowed;
    } else if (unit == 1) {
        if (!papers)
            return false;
        bool found = false;
        walkCodes(*papers, [&](SHORT code) {
            found = code == paper;
            return !found;
        });
        if (!found || !allowed)
            oneSided();
    } else {
        oneSided();
    }
    return active;
}

WORD GManualDuplexFilter::handleDocumentStart(GDocumentStart* start) {
    GAttributeComposite* document = start->peekAttributes();
    if (!document)
        return 0;
    fSpool.discard();
    resetDocument();
    fHeaderFlag = nullptr;
    fBothSides = static_cast<WORD>(settingValue(document, setting::duplex).value_or(0));
    GRenderDevice* device = start->renderDevice();
    if (fBothSides == 0 || !device) {
        deactivate();
        return 0;
    }
    fManualDuplexMode = settingValue(device->configuration(), setting::manualDuplexAllowed).value_or(0);
    if (!decide(document, *device)) {
        deactivate();
        return 0;
    }
    const WORD status = fSpool.begin(start);
    fOutputBin = static_cast<WORD>(settingValue(document, setting::outputBin).value_or(0));
    return status;
}

void GManualDuplexFilter::choosePassOrders() {
    const GConfiguration* printer = fSpool.renderDevice() ? fSpool.renderDevice()->configuration() : nullptr;
    LONG trayFound = 0;
    walkPool(printer, GPaperHandlingDevice::kInputDevice, [&](MPersistent* part) {
        if (!part->isKindOf(GTray::kClassNumber) ||
            static_cast<WORD>(static_cast<GTray*>(part)->trayId()) != fCurrentTray)
            return true;
        trayFound = 1;
        fTrayCapacity = static_cast<GTray*>(part)->capacity();
        return false;
    });
    LONG binStacking = 0;
    bool outputSeen = false;
    walkPool(printer, GPaperHandlingDevice::kOutputDevice, [&](MPersistent* part) {
        outputSeen = true;
        if (part->isKindOf(GBin::kClassNumber) && static_cast<WORD>(static_cast<GBin*>(part)->binId()) == fOutputBin)
            binStacking = static_cast<GBin*>(part)->stackMode() == 1 ? 1 : 2;
        return binStacking == 0;
    });
    if (fManualDuplexMode == kFollowBin)
        fManualDuplexMode = binStacking;
    if (fManualDuplexMode == binStacking)
        fSecondPassOrder = binStacking == 1 ? 1 : 0;
    else
        fSecondPassOrder = binStacking == 1 ? 2 : 3;
    fFirstPassOrder = fSecondPassOrder ^ (trayFound == binStacking ? 2 : 3);
}

void GManualDuplexFilter::preparePage(GAttributeComposite* page) {
    if (!page)
        return;
    const DWORD p = fPageCount;
    if (p == 2) {
        if (const std::optional<SHORT> tray = settingValue(page, setting::paperSource))
            fLaterPagesTray = static_cast<WORD>(*tray);
        fSavedPageState.reset(page->deepCopy());
    }
    if (p == 0) {
        fSavedPageState.reset(page->deepCopy());
        if (const std::optional<SHORT> tray = settingValue(page, setting::paperSource))
            fFirstPageTray = fLaterPagesTray = static_cast<WORD>(*tray);
        fSecondPassTray = fCurrentTray = fPaperSourceOverride != 0 ? fPaperSourceOverride : fFirstPageTray;
        choosePassOrders();
    }
    if (fFirstHalfCount != 1 && static_cast<DWORD>(fSecondPassOrder >> 1) != (p & 1)) {
        if (fBothSides != 1) {
            if (GValueAttribute* orientation = valueIn(page, setting::orientation))
                orientation->setValue(turned(orientation->value()));
        }
        return;
    }
    if (fFirstHalfCount == 0 || fFirstHalfCount != p)
        setTray(*page, fCurrentTray);
}

namespace {

// Whether `command` opens or ends a document, or is a composite in memory
// that holds such a command (a replay, or a command a replay took the place
// of); the files of pages are not opened to look.
bool holdsDocumentCommand(GCommand* command) {
    const RWClassID kind = command->isA();
    if (kind == GDocumentStart::kClassNumber || kind == GDocumentEnd::kClassNumber ||
        kind == GManualDuplexFirstHalf::kClassNumber || kind == GJobAbort::kClassNumber)
        return true;
    if (kind != GCommandComposite::kClassNumber)
        return false;
    auto children = command->createIterator();
    while (children->advance()) {
        if (holdsDocumentCommand(static_cast<GCommand*>(children->current())))
            return true;
    }
    return false;
}

// A page, or a part of one, that an earlier spooling filter kept: a page
// file, or a composite of the commands of pages alone.
bool isSpooledPage(GCommand* command) {
    const RWClassID kind = command->isA();
    return kind == GCommandCompositeOnDisk::kClassNumber ||
           (kind == GCommandComposite::kClassNumber && !holdsDocumentCommand(command));
}

}  // namespace

GCommand* GManualDuplexFilter::process(GCommand* command) {
    if (!command || !isActive() || !fSpool.isSpooling() || !isSpooledPage(command))
        return GPeripheral::process(command);
    return spoolAgain(command);
}

// The driver's copies of a page are one page handed on once for each copy:
// what this filter answers for its commands (they are swallowed) must not
// take their place in it, or the next copy would find nothing to spool.
GCommand* GManualDuplexFilter::spoolAgain(GCommand* page) {
    auto children = page->createIterator();
    while (isActive() && children->advance()) {
        auto* child = static_cast<GCommand*>(children->current());
        GCommand* answer = processOrKeep(child);
        if (answer->isA() == GErrorCommand::kClassNumber)
            return answer != child ? answer
                                   : new GErrorCommand(static_cast<GErrorCommand*>(child)->errorCode(), child, 0);
        const GCountedRef dropped(answer);
    }
    if (page->isA() == GCommandCompositeOnDisk::kClassNumber) {
        if (const WORD status = static_cast<GCommandCompositeOnDisk*>(page)->failureStatus())
            return new GErrorCommand(status, page, 0);
    }
    return new GNoCommand(0);
}

WORD GManualDuplexFilter::handlePageStart(GPageStart* start) {
    if (!fSpool.isSpooling())
        return 0;
    // A page the driver copies comes back as the same command for each
    // copy, and a pass turns each copy on its own: this page's turn goes
    // into a page start of its own.
    const GCountedRef own(start->deepCopy());
    auto* page = static_cast<GPageStart*>(own.get());
    fSpool.enterLock();
    preparePage(page->peekAttributes());
    const WORD status = fSpool.openPage(page, fPageCount);
    fSpool.leaveLock();
    return status;
}

WORD GManualDuplexFilter::handlePageEnd(GPageEnd* end) {
    if (!fSpool.hasOpenPage())
        return 0;
    fSpool.enterLock();
    if (!fSpool.closePage(end)) {
        restoreHeaderFlag();
        fSpool.discard();
        return GPageSpool::failureStatus();
    }
    fSpool.append(fSpool.takePage());
    ++fPageCount;
    const bool saved = fSpool.saveFontState();
    fSpool.leaveLock();
    return saved ? 0 : GPageSpool::failureStatus();
}

std::vector<DWORD> GManualDuplexFilter::passPositions(LONG order, DWORD count) {
    std::vector<DWORD> positions;
    const DWORD first = (order & 2) ? 2 : 1;
    if (order & 1) {
        DWORD position = (order & 2) ? (count & ~DWORD{1}) : ((count - 1) | 1);
        for (; position >= first && position <= count; position -= 2)
            positions.push_back(position);
    } else {
        for (DWORD position = first; position <= count; position += 2)
            positions.push_back(position);
    }
    return positions;
}

bool GManualDuplexFilter::isFirstSheet(LONG order, DWORD k) const {
    if ((order & 1) == 0)
        return k == 1 || k == 2;
    return k == fFirstHalfCount || fFirstHalfCount - k == 1;
}

void GManualDuplexFilter::emitEntry(const GCountedRef& entry, LONG order, DWORD k) {
    auto* command = static_cast<GCommand*>(entry.get());
    if (order == fFirstPassOrder)
        fCurrentTray = isFirstSheet(order, k) ? fFirstPageTray : fLaterPagesTray;
    if (fTrayCapacity == 1 && order == fSecondPassOrder) {
        // A tray that holds one sheet takes the first back side from the
        // second-pass tray; the rest come through the first page's tray.
        if (k != ((order & 2) ? 2u : 1u))
            fCurrentTray = fFirstPageTray;
        GPageSpool::editPageStart(command, trayWriter(fCurrentTray));
    }
    if (fFirstHalfCount == 1 && fSecondHalf == 0 && command->isA() == GCommandCompositeOnDisk::kClassNumber)
        GPageSpool::editPageStart(command, trayWriter(fCurrentTray));
    fSpool.replayEntry(entry);
}

void GManualDuplexFilter::emitPass(LONG order) {
    std::vector<GCountedRef>& pages = fSpool.pages();
    const DWORD count = static_cast<DWORD>(pages.size());
    // A one-page document prints once, in the first pass, whatever the
    // orders say.
    std::vector<DWORD> positions;
    if (fFirstHalfCount == 1)
        positions = fSecondHalf ? std::vector<DWORD>{} : std::vector<DWORD>{1};
    else
        positions = passPositions(order, count);
    DWORD k = (order & 2) ? 2 : 1;
    for (const DWORD position : positions) {
        if (position >= 1 && position <= count)
            emitEntry(pages[position - 1], order, k);
        k += 2;
    }
}

void GManualDuplexFilter::appendBlankPage() {
    if (!fSavedPageState)
        return;
    fSpool.appendBlankPage(static_cast<GState*>(fSavedPageState->deepCopy()));
    ++fPageCount;
}

void GManualDuplexFilter::sendFirstPass(const GCountedRef& ending) {
    if (fPageCount % 2 == 1 && fPageCount != 1)
        appendBlankPage();
    fSavedPageState.reset();
    if (fPageCount == 1) {
        if (GRenderDevice* device = fSpool.renderDevice()) {
            if (GValueAttribute* flag = valueIn(device->configuration(), setting::manualDuplexHeaderFlag)) {
                if (!fHeaderFlag) {
                    fHeaderFlag = flag;
                    fHeaderFlagValue = flag->value();
                }
                flag->setValue(0);
            }
        }
    }
    fFirstHalfCount = fPageCount;
    fFirstHalfSent = true;
    emitPass(fFirstPassOrder);
    fCurrentTray = fSecondPassTray;
    // One page or none has no back sides: no stack to turn.
    if (fPageCount > 1)
        fSpool.replayEntry(ending);
}

WORD GManualDuplexFilter::handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) {
    if (!fSpool.hasReplay() || fFirstHalfSent)
        return 0;
    sendFirstPass(GCountedRef(half));
    return 0;
}

void GManualDuplexFilter::restoreHeaderFlag() {
    if (fHeaderFlag)
        fHeaderFlag->setValue(fHeaderFlagValue);
    fHeaderFlag = nullptr;
}

WORD GManualDuplexFilter::handleDocumentEnd(GDocumentEnd* end) {
    if (!fSpool.isSpooling()) {
        restoreHeaderFlag();
        resetDocument();
        return 0;
    }
    if (!fFirstHalfSent) {
        // No first half was asked for: both passes go in this one replay,
        // the first-half command between them, so that no page is lost and
        // the writer sees every page inside the document.
        sendFirstPass(GCountedRef(new GManualDuplexFirstHalf(0)));
    } else {
        fSpool.renewReplay();
    }
    fSecondHalf = 1;
    emitPass(fSecondPassOrder);
    restoreHeaderFlag();
    fSpool.replayEntry(GCountedRef(end));
    fSpool.endSpooling();
    resetDocument();
    return 0;
}

WORD GManualDuplexFilter::handleJobAbort(GJobAbort*) {
    restoreHeaderFlag();
    fSpool.discard();
    resetDocument();
    return 0;
}
