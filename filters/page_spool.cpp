/*
 * Holds back a document's commands for an owning filter and gives them out later as one replay.
 * transform sends each command through take, which records it in the open page file, drops it or
 * dispatches it to the owner, and answerFor then chooses what goes on. begin starts the replay,
 * openPage and closePage frame a page file, and finishReplay must have added the pages before the
 * ending command is answered. A failed write discards the whole spool and deactivates the owner.
 */
#include "filters/page_spool.h"

#include "fonts/download_table.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/graphic_bundle.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/peripheral.h"
#include "pipeline/render_device.h"
#include "pipeline/spooling_lock.h"
#include "pipeline/state_commands.h"
#include "platform/toolsh/file_system.h"

#include <cstdio>

namespace {

// Tested with isKindOf, so classes derived from this one are recorded too.
constexpr RWClassID kGraphicKind = 602;

}  // namespace

GPageSpool::GPageSpool(GPeripheral& owner, const GSpoolExtensions& extensions)
    : fOwner(owner), fFiles(extensions) {}

// Does the work of discard without calling the owner: a spool that is a member of its filter is
// destroyed while that filter is itself going away.
GPageSpool::~GPageSpool() {
    fPages.clear();
    fReplay.reset();
    fPageFile.reset();
    releaseFontClaim();
    fFiles.releaseJob();
    while (fLockTakes > 0)
        leaveLock();
}

WORD GPageSpool::begin(GDocumentStart* start) {
    // Anything left from an earlier document goes first, since its job claim and page files would
    // otherwise mix with the new ones.
    discard();
    GRenderDevice* device = start->renderDevice();
    GOSFactory* services = GOSFactory::instance();
    // Returning 0 with the owner off is not an error: the document passes on unspooled.
    if (!device || !services) {
        fOwner.deactivate();
        return 0;
    }
    WORD status = 0;
    if (!fFiles.chooseDirectory(services->tempDirectories(device), status)) {
        fOwner.deactivate();
        return status;
    }
    fFiles.reclaimLeftovers();
    status = fFiles.claimJob(static_cast<DWORD>(device->deviceId()));
    if (status != 0) {
        fOwner.deactivate();
        return status;
    }
    fOwner.activate();
    fSpooling = true;
    fRenderDevice = device;
    fReplay = std::make_unique<GCommandComposite>(0);
    // The start is the first entry of the replay, so it comes out ahead of every page.
    fReplay->add(start);
    return 0;
}

WORD GPageSpool::openPage(GPageStart* start, DWORD count) {
    if (!fSpooling)
        return 0;
    // A page that was opened but never taken is dropped here, together with the font file claimed
    // for it.
    fPageFile.reset();
    releaseFontClaim();
    std::string pagePath;
    if (const WORD status = fFiles.claimPage(count, pagePath, fFontPath)) {
        discard();
        return status;
    }
    // Set as soon as the claim succeeds, so that discard on a later failure removes the font file.
    fFontClaimed = true;
    std::u16string storeName;
    toWideString(pagePath, storeName);
    fPageFile = std::make_unique<GCommandCompositeOnDisk>(storeName, 1, 0);
    fPageFile->holdLock(fFiles.jobLock());
    auto* bundle = new GGraphicBundle();
    bundle->add(new GStringAttribute(RWCString(fFontPath), setting::pageFontTableFile));
    // Eight hexadecimal digits for a 32-bit id and the closing zero.
    char handle[9];
    std::snprintf(handle, sizeof handle, "%x", static_cast<DWORD>(fRenderDevice->deviceId()));
    bundle->add(new GStringAttribute(RWCString(handle), setting::pageRenderDevice));
    // setAttributes takes the bundle over; when the file has already failed nobody does, and it is
    // deleted here.
    if (!fPageFile->ioError())
        fPageFile->setAttributes(bundle);
    else
        delete bundle;
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(start));
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(new GNullCommand(0)));
    if (fPageFile->ioError()) {
        // The status is fetched before discard drops the page file that failed.
        const WORD status = failureStatus();
        discard();
        return status;
    }
    return 0;
}

// The font file claimed for a page whose state was never saved into it is
// this spool's to remove; once saved, the device's table owns it.
void GPageSpool::releaseFontClaim() {
    if (fFontClaimed)
        RWCurrentFileSystem().remove(fFontPath.c_str());
    fFontClaimed = false;
}

// False means either that no page was open or that a write failed. Nothing is discarded here; that
// is left to the caller.
bool GPageSpool::closePage(GPageEnd* end) {
    if (!fPageFile)
        return false;
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(end));
    if (!fPageFile->ioError())
        fPageFile->close();
    return !fPageFile->ioError();
}

// After this no page is open, so drawings that arrive before the next openPage are dropped.
// Without an open page the reference is empty.
GCountedRef GPageSpool::takePage() {
    return GCountedRef(fPageFile.release());
}

// The table takes the claimed file over, and removes it when the save fails
// or at the end of the job, holding the job's lock until then.
bool GPageSpool::saveFontState() {
    GDownloadTable* table = fRenderDevice ? fRenderDevice->downloadTable() : nullptr;
    if (!table) {
        releaseFontClaim();
        return true;
    }
    // Cleared before the save, so that this spool does not remove a file the table now answers
    // for.
    fFontClaimed = false;
    table->holdLock(fFiles.jobLock());
    return table->saveToFile(fFontPath) != 0;
}

// The page's end carries its copies, as a page's own end does: a later
// stage that puts the start's state elsewhere (the pages per sheet) leaves
// the page's copies where the driver's copies find them.
GCountedRef GPageSpool::blankPage(GState* state) {
    auto* blank = new GCommandComposite(0);
    auto* end = new GPageEnd(0);
    // The state must exist. The copies setting is duplicated because the original stays in the
    // state that goes to the page start.
    if (const MPersistent* copies = state->findById(setting::driverCopies)) {
        auto* endState = new GState(setting::pageState);
        endState->add(copies->deepCopy());
        end->setAttributes(endState);
    }
    blank->add(new GPageStart(state, 0));
    blank->add(end);
    return GCountedRef(blank);
}

bool GPageSpool::editPageStart(GCommand* entry, const std::function<void(GAttributeComposite&)>& edit) {
    if (entry->isA() == GCommandCompositeOnDisk::kClassNumber) {
        auto* file = static_cast<GCommandCompositeOnDisk*>(entry);
        // The start read from the file is edited in memory and has to be written back; the result
        // is true only when that replacement succeeds.
        const GCountedRef found = file->findCountedByClass(GPageStart::kClassNumber);
        auto* start = static_cast<GCommand*>(found.get());
        bool edited = false;
        if (start && start->peekAttributes()) {
            edit(*start->peekAttributes());
            edited = file->replaceCountedByClass(GPageStart::kClassNumber, found) != 0;
        }
        if (!file->ioError())
            file->close();
        return edited;
    }
    if (entry->isA() == GPageStart::kClassNumber) {
        if (!entry->peekAttributes())
            return false;
        edit(*entry->peekAttributes());
        return true;
    }
    if (entry->isA() != GCommandComposite::kClassNumber)
        return false;
    // Descends into the first child that is a page start or a composite and returns its result;
    // later children are not tried.
    auto children = entry->createIterator();
    while (children->advance()) {
        auto* child = static_cast<GCommand*>(children->current());
        const RWClassID kind = child->isA();
        if (kind == GCommandComposite::kClassNumber || kind == GCommandCompositeOnDisk::kClassNumber ||
            kind == GPageStart::kClassNumber)
            return editPageStart(child, edit);
    }
    return false;
}

bool GPageSpool::records(const GCommand* command) const {
    return command->isKindOf(kGraphicKind) || command->isA() == GNullCommand::kClassNumber;
}

GCommand* GPageSpool::transform(GCommand* command) {
    // The command is handled before the answer is chosen, because its handler may switch the owner
    // on or off or complete the replay.
    if (const WORD status = take(command))
        return new GErrorCommand(status, command, 0);
    return answerFor(command);
}

GPageSpool::Intake GPageSpool::intakeOf(const GCommand* command) const {
    if (!records(command))
        return Intake::kHandle;
    if (fPageFile)
        return Intake::kRecord;
    // A drawing between two pages of a spooled document belongs to no page.
    return fSpooling ? Intake::kDrop : Intake::kHandle;
}

WORD GPageSpool::take(GCommand* command) {
    switch (intakeOf(command)) {
    // Recorded and dropped commands skip the owner's handlers; answerFor then replaces them with
    // an empty command while the owner is active.
    case Intake::kRecord:
        return record(command);
    case Intake::kDrop:
        return 0;
    case Intake::kHandle:
        break;
    }
    return command->dispatchTo(&fOwner);
}

WORD GPageSpool::record(GCommand* command) {
    fPageFile->addCounted(GCountedRef(command));
    if (!fPageFile->ioError())
        return 0;
    // A page that lost a command cannot be replayed: nothing spooled is.
    const WORD status = failureStatus();
    discard();
    return status;
}

GCommand* GPageSpool::answerFor(GCommand* command) {
    if (!fOwner.isActive())
        return command;
    if (endsSpooling(command))
        return handOver(command);
    return new GNoCommand(0);
}

bool GPageSpool::endsSpooling(const GCommand* command) {
    const RWClassID kind = command->isA();
    return kind == GDocumentEnd::kClassNumber || kind == GManualDuplexFirstHalf::kClassNumber;
}

GCommand* GPageSpool::handOver(GCommand* ending) {
    // The replay can be handed over only once. It already contains the ending command, added last
    // by finishReplay; without a replay the ending goes on by itself.
    return fReplay ? fReplay.release() : ending;
}

// Sends the pages from index first on. With five pages and first = 2, forwards gives 2, 3, 4 and
// backwards 4, 3, 2; a first at or past the end sends none.
void GPageSpool::finishReplay(GCommand* ending, size_t first, bool backwards) {
    if (!fReplay)
        return;
    if (backwards) {
        // The test comes before the decrement, so the unsigned index also stops properly when
        // first is 0.
        for (size_t i = fPages.size(); i-- > first;)
            fReplay->add(fPages[i].get());
    } else {
        for (size_t i = first; i < fPages.size(); ++i)
            fReplay->add(fPages[i].get());
    }
    fReplay->add(ending);
    endSpooling();
}

// The pages handed on hold the job's lock for as long as they live.
void GPageSpool::endSpooling() {
    // The owner stays active, unlike in discard, because answerFor hands out the replay only for
    // an active owner.
    fRenderDevice = nullptr;
    fPages.clear();
    fFiles.releaseJob();
    fSpooling = false;
}

void GPageSpool::discard() {
    fPages.clear();
    fReplay.reset();
    fPageFile.reset();
    releaseFontClaim();
    fFiles.releaseJob();
    fRenderDevice = nullptr;
    // Tested before the flag is cleared, so a discard with nothing being spooled leaves the
    // owner's state alone.
    if (fSpooling)
        fOwner.deactivate();
    fSpooling = false;
    while (fLockTakes > 0)
        leaveLock();
}

void GPageSpool::enterLock() {
    GSpoolingLock::enter();
    // Counting the takes lets discard and the destructor give back exactly as many as this spool
    // holds.
    ++fLockTakes;
}

void GPageSpool::leaveLock() {
    // A leave without a matching take is ignored, so the shared lock is not released on another
    // holder's behalf.
    if (fLockTakes == 0)
        return;
    --fLockTakes;
    GSpoolingLock::leave();
}
