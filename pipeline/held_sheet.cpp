#include "pipeline/held_sheet.h"

#include "filters/page_spool.h"
#include "filters/spool_files.h"
#include "framework/services/os_factory.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/file_system.h"

#include <algorithm>
#include <cstdio>

namespace {

// Past this many bytes a sheet goes to disk.
constexpr size_t kInMemory = size_t{1} << 20;
// A sheet no file takes is lost past this many bytes: room for any sheet
// of text and drawings, where one of full-page images would grow by
// hundreds of megabytes.
constexpr size_t kMemoryLimit = size_t{32} << 20;
// Read back in pieces of this many bytes.
constexpr DWORD kPiece = 1 << 16;

}  // namespace

GHeldSheet::GHeldSheet() = default;

GHeldSheet::~GHeldSheet() {
    drop();
}

void GHeldSheet::keep(const BYTE* data, DWORD length) {
    if (fLost)
        return;
    if (!fFile && !fSpillRefused && fMemory.size() + length > kInMemory)
        fSpillRefused = spill();
    if (fFile) {
        if (!writeToFile(data, length))
            lose(GPageSpool::kSpoolFailed);
    } else if (!keepInMemory(data, length)) {
        lose(fSpillRefused);
    }
}

// The vector's own growth could double it past the limit.
bool GHeldSheet::keepInMemory(const BYTE* data, DWORD length) {
    const size_t needed = fMemory.size() + length;
    if (needed > kMemoryLimit)
        return false;
    if (needed > fMemory.capacity())
        fMemory.reserve(std::min(kMemoryLimit, std::max(needed, 2 * fMemory.capacity())));
    fMemory.insert(fMemory.end(), data, data + length);
    return true;
}

bool GHeldSheet::writeToFile(const BYTE* data, DWORD length) {
    return fFile->write(data, length) == length;
}

// The sheet claims a job of its own under the spool's rules.
WORD GHeldSheet::spill() {
    GOSFactory* services = GOSFactory::instance();
    if (!fDevice || !services)
        return GPageSpool::kNoDirectory;
    auto files = std::make_unique<GSpoolFiles>(spoolkind::kSheet);
    WORD status = 0;
    if (!files->chooseDirectory(services->tempDirectories(fDevice), status))
        return status;
    std::string path;
    std::string unused;
    if ((status = files->claimJob(static_cast<DWORD>(fDevice->deviceId()))) != 0 ||
        (status = files->claimPage(++fSheets, path, unused)) != 0)
        return status;
    RWFileSystem& system = RWCurrentFileSystem();
    system.remove(unused.c_str());
    fFile = system.openOwnScratch(path.c_str());
    status = fFile ? 0 : GSpoolFiles::failureStatus();
    fFiles = std::move(files);
    fPath = path;
    if (fFile && !writeToFile(fMemory.data(), static_cast<DWORD>(fMemory.size())))
        status = GPageSpool::kSpoolFailed;
    if (status != 0) {
        closeFile();
        return status;
    }
    std::vector<BYTE>().swap(fMemory);
    return 0;
}

void GHeldSheet::lose(WORD status) {
    std::vector<BYTE>().swap(fMemory);
    closeFile();
    fLost = status;
}

WORD GHeldSheet::release(const std::function<void(const BYTE*, DWORD)>& send) {
    if (fLost) {
        const WORD lost = fLost;
        drop();
        return lost;
    }
    if (!fFile) {
        // A send counts in a DWORD, so the sheet goes in pieces, never cut
        // short.
        std::vector<BYTE> sheet;
        sheet.swap(fMemory);
        for (size_t sent = 0; sent < sheet.size(); sent += kPiece)
            send(sheet.data() + sent, static_cast<DWORD>(std::min<size_t>(kPiece, sheet.size() - sent)));
        drop();
        return 0;
    }
    bool whole = fFile->flush() && fFile->seek(0, SEEK_SET);
    std::vector<BYTE> piece(whole ? kPiece : 0);
    while (whole) {
        const size_t got = fFile->read(piece.data(), kPiece);
        if (got == 0)
            break;
        send(piece.data(), static_cast<DWORD>(got));
    }
    drop();
    return whole ? 0 : GPageSpool::kSpoolFailed;
}

void GHeldSheet::drop() {
    std::vector<BYTE>().swap(fMemory);
    closeFile();
    fSpillRefused = 0;
    fLost = 0;
}

// The file goes before the lock its name is claimed under.
void GHeldSheet::closeFile() {
    if (fFile) {
        fFile.reset();
        RWCurrentFileSystem().remove(fPath.c_str());
    }
    fFiles.reset();
    fPath.clear();
}
