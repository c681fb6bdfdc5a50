#include "pipeline/held_sheet.h"

#include "filters/spool_files.h"
#include "framework/services/os_factory.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/file_system.h"

#include <algorithm>
#include <cstdio>

namespace {

// Past this many bytes a sheet goes to disk.
constexpr size_t kInMemory = size_t{1} << 20;
// Read back in pieces of this many bytes.
constexpr DWORD kPiece = 1 << 16;

}  // namespace

GHeldSheet::GHeldSheet() = default;

GHeldSheet::~GHeldSheet() {
    drop();
}

void GHeldSheet::keep(const BYTE* data, DWORD length) {
    if (fFile) {
        fLost = fLost || !writeToFile(data, length);
        return;
    }
    fMemory.insert(fMemory.end(), data, data + length);
    if (fMemory.size() > kInMemory && !fSpillRefused)
        fSpillRefused = !spill();
}

bool GHeldSheet::writeToFile(const BYTE* data, DWORD length) {
    return fFile->write(data, length) == length;
}

// The sheet claims a job of its own under the spool's rules.
bool GHeldSheet::spill() {
    GOSFactory* services = GOSFactory::instance();
    if (!fDevice || !services)
        return false;
    auto files = std::make_unique<GSpoolFiles>(spoolkind::kSheet);
    WORD status = 0;
    if (!files->chooseDirectory(services->tempDirectories(fDevice), status))
        return false;
    std::string path;
    std::string unused;
    if (files->claimJob(static_cast<DWORD>(fDevice->deviceId())) != 0 || files->claimPage(++fSheets, path, unused) != 0)
        return false;
    RWFileSystem& system = RWCurrentFileSystem();
    system.remove(unused.c_str());
    fFile = system.openOwnScratch(path.c_str());
    fFiles = std::move(files);
    fPath = path;
    if (!fFile || !writeToFile(fMemory.data(), static_cast<DWORD>(fMemory.size()))) {
        closeFile();
        return false;
    }
    std::vector<BYTE>().swap(fMemory);
    return true;
}

bool GHeldSheet::release(const std::function<void(const BYTE*, DWORD)>& send) {
    if (!fFile) {
        // A sheet no file could take stays in memory whatever its size; a
        // send counts in a DWORD, so it goes in pieces, never cut short.
        std::vector<BYTE> sheet;
        sheet.swap(fMemory);
        for (size_t sent = 0; sent < sheet.size(); sent += kPiece)
            send(sheet.data() + sent, static_cast<DWORD>(std::min<size_t>(kPiece, sheet.size() - sent)));
        drop();
        return true;
    }
    bool whole = !fLost && fFile->flush() && fFile->seek(0, SEEK_SET);
    std::vector<BYTE> piece(whole ? kPiece : 0);
    while (whole) {
        const size_t got = fFile->read(piece.data(), kPiece);
        if (got == 0)
            break;
        send(piece.data(), static_cast<DWORD>(got));
    }
    drop();
    return whole;
}

void GHeldSheet::drop() {
    std::vector<BYTE>().swap(fMemory);
    closeFile();
    fSpillRefused = false;
    fLost = false;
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
