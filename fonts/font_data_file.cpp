#include "fonts/font_data_file.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/services/byte_cursor.h"
#include "framework/services/string_conversion.h"
#include "platform/toolsh/file.h"

namespace {

/// Files this short hold no record.
constexpr std::uint64_t kSmallestFile = 36;
/// Far beyond any font data file; a larger one is refused, not allocated.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 24;
constexpr size_t kLengthOffset = 4;
constexpr size_t kStampOffset = 8;

}  // namespace

GFontDataFile::GFontDataFile(int device, const GPrinterInstance* instance)
    : fDevice(device), fPath(readMassStorageFontPath(instance, device)) {}

GFontDataFile::~GFontDataFile() = default;

RWFile* GFontDataFile::open(DWORD& listId) {
    close();
    listId = massStorageFontListId(fDevice);
    if (fPath.empty())
        return nullptr;
    auto file = std::make_unique<RWFile>(fileSystemPath(fPath).c_str(), "rb");
    if (file->isValid())
        fFile = std::move(file);
    return fFile.get();
}

void GFontDataFile::close() {
    fFile.reset();
}

const std::vector<BYTE>* GFontDataFile::load(DWORD& listId) {
    fBytes.reset();
    listId = 0;
    if (!fFile)
        return nullptr;
    fBytes = readWhole();
    if (fBytes)
        listId = massStorageFontListId(fDevice);
    return fBytes.get();
}

// The length field is trusted only as far as the file reaches: a larger one
// would allocate what the file never holds. The records lie past the header
// block, so the whole file is kept.
std::unique_ptr<std::vector<BYTE>> GFontDataFile::readWhole() {
    if (!fFile->SeekToBegin())
        return nullptr;
    const std::uint64_t size = fFile->bytesLeft();
    if (size < kSmallestFile || size > kLargestFile)
        return nullptr;
    BYTE header[kLengthOffset + 4] = {};
    if (!fFile->read(header, sizeof header))
        return nullptr;
    const DWORD length = GByteCursor(header, sizeof header).seek(kLengthOffset).le32();
    if (length < kSmallestFile || length > size || !fFile->SeekToBegin())
        return nullptr;
    auto bytes = std::make_unique<std::vector<BYTE>>(size);
    if (!fFile->read(bytes->data(), bytes->size()))
        return nullptr;
    return bytes;
}

DWORD GFontDataFile::sourceStamp() const {
    if (!fBytes)
        return 0;
    GByteCursor cursor(*fBytes);
    const DWORD stamp = cursor.seek(kStampOffset).le32();
    return cursor.ok() ? stamp : 0;
}
