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

#include <cstdint>
#include <cstdio>
#include <set>

#ifdef PD_KERNEL
#include "platform/win32k/engine_process.h"
#else
#include <unistd.h>
#endif

namespace {

constexpr RWClassID kGraphicKind = 602;
// The platform's path limit, terminator included.
constexpr size_t kPathLimit = 260;
// The longest stem: three 32-bit numbers in hexadecimal and their joints,
// and the joint and number of a retry.
constexpr size_t kLongestStem = 35;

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

// A name in use is skipped: each page claims its two files by creating
// them, and a file that already exists is someone else's (a job printing at
// the same time, in this process or another) unless no one holds it. The
// claim is the file: a concurrent creator of the same name loses.
constexpr DWORD kNameTries = 256;

enum class Claim { kTaken, kInUse, kFailed };

Claim claim(const std::string& path) {
    RWFileSystem& files = RWCurrentFileSystem();
    if (files.open(path.c_str(), "wbx"))
        return Claim::kTaken;
    return files.exists(path.c_str()) ? Claim::kInUse : Claim::kFailed;
}

// A file at the name that no one holds was left by a job that is gone.
Claim claimReclaiming(const std::string& path) {
    const Claim first = claim(path);
    if (first != Claim::kInUse || !RWCurrentFileSystem().removeUnheld(path.c_str()))
        return first;
    return claim(path);
}

// Two processes count their devices alike: the process tells their names
// apart.
DWORD processId() {
#ifdef PD_KERNEL
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(EngGetCurrentProcessId()));
#else
    return static_cast<DWORD>(::getpid());
#endif
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether `stem` has the form this spool gives its stems (and gave them
// before they named the process): two to four numbers in hexadecimal,
// joined. Only such names are taken for leftovers; anything else in the
// directory is someone else's.
bool isStem(const std::string& stem) {
    int numbers = 0;
    size_t digits = 0;
    for (const char c : stem + '-') {
        if (c != '-') {
            if (!isHexDigit(c) || ++digits > 8)
                return false;
            continue;
        }
        if (digits == 0)
            return false;
        ++numbers;
        digits = 0;
    }
    return numbers >= 2 && numbers <= 4;
}

// The stem of a name that ends in `extension`, or empty.
std::string stemOf(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension))
        return {};
    std::string stem = name.substr(0, name.size() - extension.size());
    return isStem(stem) ? stem : std::string();
}

std::string narrowed(const std::u16string& text) {
    std::string narrow;
    toNarrowString(text, narrow);
    return narrow;
}

WORD statusOf(RWDirectoryState state) {
    return state == RWDirectoryState::kRefused ? GPageSpool::kDirectoryRefused : GPageSpool::kNoDirectory;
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
    WORD status = 0;
    const std::u16string directory = usableDirectory(services->tempDirectories(device), status);
    if (directory.empty()) {
        fOwner.deactivate();
        return status;
    }
    fTempDirectory = directory;
    fOwner.activate();
    fSpooling = true;
    fRenderDevice = device;
    fReplay = std::make_unique<GCommandComposite>(0);
    fReplay->add(start);
    reclaimLeftovers();
    return 0;
}

std::u16string GPageSpool::usableDirectory(const std::vector<std::u16string>& directories, WORD& status) const {
    status = kNoDirectory;
    for (size_t i = 0; i < directories.size(); ++i) {
        const std::u16string& directory = directories[i];
        RWDirectoryState state = RWDirectoryState::kMissing;
        if (!directory.empty() && directory.size() + 1 + kLongestStem + fPageExtension.size() + 1 <= kPathLimit &&
            directory.size() + 1 + kLongestStem + fFontExtension.size() + 1 <= kPathLimit)
            state = RWCurrentFileSystem().directoryState(fileSystemPath(directory).c_str());
        if (state == RWDirectoryState::kUsable)
            return directory;
        if (i == 0)
            status = statusOf(state);
    }
    return {};
}

// A stem whose page file no one holds is a job's that ended without
// removing its files; so is a font file whose page file is gone.
void GPageSpool::reclaimLeftovers() const {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::string pageExtension = narrowed(fPageExtension);
    const std::string fontExtension = narrowed(fFontExtension);
    std::set<std::string> stems;
    for (const std::string& name : files.names(fileSystemPath(fTempDirectory).c_str())) {
        std::string stem = stemOf(name, pageExtension);
        if (stem.empty())
            stem = stemOf(name, fontExtension);
        if (!stem.empty())
            stems.insert(std::move(stem));
    }
    for (const std::string& stem : stems) {
        std::u16string wideStem;
        toWideString(stem, wideStem);
        const std::string page = fileSystemPath(pathFor(wideStem, fPageExtension));
        if (!files.exists(page.c_str()) || files.removeUnheld(page.c_str()))
            files.removeUnheld(fileSystemPath(pathFor(wideStem, fFontExtension)).c_str());
    }
}

std::u16string GPageSpool::pathFor(const std::u16string& stem, const std::u16string& extension) const {
    return fTempDirectory + u"\\" + stem + extension;
}

// The page's two files share a stem: the device handle, the process and
// the page count, and after a name found in use a retry number.
WORD GPageSpool::claimFiles(const std::u16string& handle, DWORD count, std::string& pagePath,
                            std::unique_ptr<RWFileLock>& lock) {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::u16string job = handle + u"-" + hex(processId()) + u"-" + hex(count);
    for (DWORD retry = 0; retry < kNameTries; ++retry) {
        const std::u16string stem = retry ? job + u"-" + hex(retry) : job;
        pagePath = fileSystemPath(pathFor(stem, fPageExtension));
        const Claim page = claimReclaiming(pagePath);
        if (page == Claim::kFailed)
            return kSpoolFailed;
        if (page == Claim::kInUse)
            continue;
        // A remover that found the new file before its lock took the name.
        lock = files.holdLock(pagePath.c_str());
        if (!lock) {
            files.remove(pagePath.c_str());
            continue;
        }
        fFontPath = fileSystemPath(pathFor(stem, fFontExtension));
        const Claim font = claimReclaiming(fFontPath);
        if (font == Claim::kTaken) {
            fFontClaimed = true;
            return 0;
        }
        lock.reset();
        files.remove(pagePath.c_str());
        if (font == Claim::kFailed)
            return kSpoolFailed;
    }
    return kNoFreeName;
}

WORD GPageSpool::openPage(GPageStart* start, DWORD count) {
    if (!fSpooling)
        return 0;
    fPageFile.reset();
    releaseFontClaim();
    const std::u16string handle = hex(static_cast<DWORD>(fRenderDevice->deviceId()));
    std::string pagePath;
    std::unique_ptr<RWFileLock> lock;
    if (const WORD status = claimFiles(handle, count, pagePath, lock)) {
        discard();
        return status;
    }
    std::u16string storeName;
    toWideString(pagePath, storeName);
    fPageFile = std::make_unique<GCommandCompositeOnDisk>(storeName, 1, 0);
    fPageFile->holdLock(std::move(lock));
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
