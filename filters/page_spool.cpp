#include "filters/page_spool.h"

#include "fonts/download_table.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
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
// The longest stem: two 32-bit numbers in hexadecimal and the joint.
constexpr size_t kLongestStem = 17;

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

// A stale file of the name goes first; a failed removal is no matter, the
// store then opens what is there afresh.
void removeStale(const std::string& path) {
    RWCurrentFileSystem().remove(path.c_str());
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

WORD GPageSpool::openPage(GPageStart* start, DWORD count) {
    if (!fSpooling)
        return 0;
    fPageFile.reset();
    const std::u16string handle = hex(static_cast<DWORD>(fRenderDevice->deviceId()));
    const std::u16string stem = handle + u"-" + hex(count);
    const std::string pagePath = fileSystemPath(pathFor(stem, fPageExtension));
    removeStale(pagePath);
    std::u16string storeName;
    toWideString(pagePath, storeName);
    fPageFile = std::make_unique<GCommandCompositeOnDisk>(storeName, 1, 0);
    fFontPath = fileSystemPath(pathFor(stem, fFontExtension));
    removeStale(fFontPath);
    auto* bundle = new GGraphicBundle();
    bundle->add(new GStringAttribute(RWCString(fFontPath), GCommandCompositeOnDisk::kFontTableFileId));
    std::string handleText;
    toNarrowString(handle, handleText);
    bundle->add(new GStringAttribute(RWCString(handleText), GCommandCompositeOnDisk::kDeviceId));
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

bool GPageSpool::saveFontState() {
    GDownloadTable* table = fRenderDevice ? fRenderDevice->downloadTable() : nullptr;
    return !table || table->saveToFile(fFontPath) != 0;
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
    if (fPageFile && records(command)) {
        fPageFile->addCounted(GCountedRef(command));
        if (fPageFile->ioError()) {
            discard();
            return new GErrorCommand(kSpoolFailed, command, 0);
        }
    } else if (!(fSpooling && records(command))) {
        const WORD status = command->dispatchTo(&fOwner);
        if (fDamaged) {
            fDamaged = false;
            return new GJobAbort(0);
        }
        if (status)
            return new GErrorCommand(status, command, 0);
    }
    if (!fOwner.isActive())
        return command;
    const RWClassID kind = command->isA();
    if (kind == GDocumentEnd::kClassNumber || kind == GManualDuplexFirstHalf::kClassNumber)
        return fReplay ? fReplay.release() : command;
    return new GNoCommand(0);
}

// A page file is walked record by record, as the later stages will, without
// its font state; a record that fails its check, a cut or a missing file
// shows as an I/O error or a page without its end.
bool GPageSpool::checkPages() {
    for (const GCountedRef& entry : fPages) {
        if (entry->isA() != GCommandCompositeOnDisk::kClassNumber)
            continue;
        auto* page = static_cast<GCommandCompositeOnDisk*>(entry.get());
        bool ended = false;
        {
            auto records = page->store().createIterator();
            while (records->advance()) {
                const MPersistent* record = records->current();
                ended = record && record->isA() == GPageEnd::kClassNumber;
            }
        }
        const bool damaged = page->ioError() || !ended;
        page->close();
        if (damaged) {
            discard();
            fDamaged = true;
            return false;
        }
    }
    return true;
}

void GPageSpool::finishReplay(GCommand* ending, size_t first, bool backwards) {
    if (!fReplay || !checkPages())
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
    if (!fReplay || !checkPages())
        return;
    for (const GCountedRef& page : fPages)
        fReplay->add(page.get());
    fReplay->add(ending);
}

void GPageSpool::discard() {
    fPages.clear();
    fReplay.reset();
    fPageFile.reset();
    fRenderDevice = nullptr;
    fDamaged = false;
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
