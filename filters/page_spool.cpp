#include "filters/page_spool.h"

#include "fonts/download_table.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/graphic_bundle.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/peripheral.h"
#include "pipeline/render_device.h"
#include "pipeline/spooling_lock.h"
#include "pipeline/state_commands.h"
#include "platform/toolsh/file_system.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr RWClassID kGraphicKind = 602;
// The platform's path limit, terminator included.
constexpr size_t kPathLimit = 260;
// The longest stem: two 32-bit numbers in hexadecimal, the joint, and the
// joint and number of a retry.
constexpr size_t kLongestStem = 20;

std::u16string widened(const char* text) {
    std::u16string wide;
    toWideString(text, wide);
    return wide;
}

std::u16string hex(DWORD value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%x", value);
    return widened(digits);
}

// A name another job holds is skipped, never taken over: each page claims
// its two files by creating them, and a file that already exists is
// someone else's (a job printing at the same time, in this process or
// another, or one left over). The claim is the file: a concurrent creator
// of the same name loses.
constexpr DWORD kNameTries = 256;

enum class Claim { kTaken, kInUse, kFailed };

Claim claim(const std::string& path) {
    RWFileSystem& files = RWCurrentFileSystem();
    if (files.open(path.c_str(), "wbx"))
        return Claim::kTaken;
    return files.exists(path.c_str()) ? Claim::kInUse : Claim::kFailed;
}

// The engine offers the kernel-mode module no directory query: there a
// missing directory shows when the first page's file fails to open.
bool isDirectory(const std::u16string& path) {
#ifdef PD_KERNEL
    return !fileSystemPath(path).empty();
#else
    std::error_code error;
    return std::filesystem::is_directory(fileSystemPath(path), error);
#endif
}

}  // namespace

GPageSpool::GPageSpool(GPeripheral& owner, const char* pageExtension, const char* fontExtension)
    : fOwner(owner), fPageExtension(widened(pageExtension)), fFontExtension(widened(fontExtension)) {}

GPageSpool::~GPageSpool() {
    fPages.clear();
    fReplay.reset();
    fPageFile.reset();
    releaseFontClaim();
    while (fLockTakes > 0)
        leaveLock();
}

WORD GPageSpool::begin(GDocumentStart* start) {
    discard();
    GRenderDevice* device = start->renderDevice();
    GOSFactory* services = GOSFactory::instance();
    if (!device || !services) {
        fOwner.deactivate();
        return 0;
    }
    const std::u16string directory = services->tempDirectory(device);
    if (directory.empty() || !isDirectory(directory) ||
        pathFor(std::u16string(kLongestStem, u'f'), fPageExtension).size() + 1 > kPathLimit ||
        directory.size() + 1 + kLongestStem + fFontExtension.size() + 1 > kPathLimit) {
        fOwner.deactivate();
        return kSpoolFailed;
    }
    fTempDirectory = directory;
    fOwner.activate();
    fSpooling = true;
    fRenderDevice = device;
    fReplay = std::make_unique<GCommandComposite>(0);
    fReplay->add(start);
    return 0;
}

std::u16string GPageSpool::pathFor(const std::u16string& stem, const std::u16string& extension) const {
    return fTempDirectory + u"\\" + stem + extension;
}

// The page's two files share a stem: the device handle and the page count,
// and after a name found in use a retry number.
bool GPageSpool::claimFiles(const std::u16string& handle, DWORD count, std::string& pagePath) {
    RWFileSystem& files = RWCurrentFileSystem();
    for (DWORD retry = 0; retry < kNameTries; ++retry) {
        std::u16string stem = handle + u"-" + hex(count);
        if (retry)
            stem += u"-" + hex(retry);
        pagePath = fileSystemPath(pathFor(stem, fPageExtension));
        const Claim page = claim(pagePath);
        if (page == Claim::kFailed)
            return false;
        if (page == Claim::kInUse)
            continue;
        fFontPath = fileSystemPath(pathFor(stem, fFontExtension));
        const Claim font = claim(fFontPath);
        if (font == Claim::kTaken) {
            fFontClaimed = true;
            return true;
        }
        files.remove(pagePath.c_str());
        if (font == Claim::kFailed)
            return false;
    }
    return false;
}

WORD GPageSpool::openPage(GPageStart* start, DWORD count) {
    if (!fSpooling)
        return 0;
    fPageFile.reset();
    releaseFontClaim();
    const std::u16string handle = hex(static_cast<DWORD>(fRenderDevice->deviceId()));
    std::string pagePath;
    if (!claimFiles(handle, count, pagePath)) {
        discard();
        return kSpoolFailed;
    }
    std::u16string storeName;
    toWideString(pagePath, storeName);
    fPageFile = std::make_unique<GCommandCompositeOnDisk>(storeName, 1, 0);
    auto* bundle = new GGraphicBundle();
    bundle->add(new GStringAttribute(RWCString(fFontPath), setting::pageFontTableFile));
    std::string handleText;
    toNarrowString(handle, handleText);
    bundle->add(new GStringAttribute(RWCString(handleText), setting::pageRenderDevice));
    if (!fPageFile->ioError())
        fPageFile->setAttributes(bundle);
    else
        delete bundle;
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(start));
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(new GNullCommand(0)));
    if (fPageFile->ioError()) {
        discard();
        return kSpoolFailed;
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

bool GPageSpool::closePage(GPageEnd* end) {
    if (!fPageFile)
        return false;
    if (!fPageFile->ioError())
        fPageFile->addCounted(GCountedRef(end));
    if (!fPageFile->ioError())
        fPageFile->close();
    return !fPageFile->ioError();
}

GCountedRef GPageSpool::takePage() {
    return GCountedRef(fPageFile.release());
}

// The table takes the claimed file over, and removes it when the save fails.
bool GPageSpool::saveFontState() {
    GDownloadTable* table = fRenderDevice ? fRenderDevice->downloadTable() : nullptr;
    if (!table) {
        releaseFontClaim();
        return true;
    }
    fFontClaimed = false;
    return table->saveToFile(fFontPath) != 0;
}

void GPageSpool::appendBlankPage(GState* state) {
    auto* blank = new GCommandComposite(0);
    blank->add(new GPageStart(state, 0));
    blank->add(new GPageEnd(0));
    fPages.emplace_back(blank);
}

bool GPageSpool::editPageStart(GCommand* entry, const std::function<void(GAttributeComposite&)>& edit) {
    if (entry->isA() == GCommandCompositeOnDisk::kClassNumber) {
        auto* file = static_cast<GCommandCompositeOnDisk*>(entry);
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
    discard();
    return kSpoolFailed;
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
    return fReplay ? fReplay.release() : ending;
}

void GPageSpool::finishReplay(GCommand* ending, size_t first, bool backwards) {
    if (!fReplay)
        return;
    if (backwards) {
        for (size_t i = fPages.size(); i-- > first;)
            fReplay->add(fPages[i].get());
    } else {
        for (size_t i = first; i < fPages.size(); ++i)
            fReplay->add(fPages[i].get());
    }
    fReplay->add(ending);
    endSpooling();
}

void GPageSpool::endSpooling() {
    fRenderDevice = nullptr;
    fPages.clear();
    fSpooling = false;
}

void GPageSpool::replayAhead(GCommand* ending) {
    if (!fReplay)
        return;
    for (const GCountedRef& page : fPages)
        fReplay->add(page.get());
    fReplay->add(ending);
}

void GPageSpool::discard() {
    fPages.clear();
    fReplay.reset();
    fPageFile.reset();
    releaseFontClaim();
    fRenderDevice = nullptr;
    if (fSpooling)
        fOwner.deactivate();
    fSpooling = false;
    while (fLockTakes > 0)
        leaveLock();
}

void GPageSpool::enterLock() {
    GSpoolingLock::enter();
    ++fLockTakes;
}

void GPageSpool::leaveLock() {
    if (fLockTakes == 0)
        return;
    --fLockTakes;
    GSpoolingLock::leave();
}
