#include "tests/fonts/engine_font.h"

#include "tests/fonts/freetype_face.h"
#include "winnt/fonts/tt_font_file_nt.h"

#include <map>
#include <mutex>

namespace {

void put32(std::vector<BYTE>& bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = BYTE(value >> (24 - 8 * i));
}

DWORD get32(const std::vector<BYTE>& bytes, size_t at) {
    return DWORD(bytes[at]) << 24 | DWORD(bytes[at + 1]) << 16 | DWORD(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

EngineFont::EngineFont(const std::vector<BYTE>& image, LONG emHeight, ULONG faceIndex, bool vertical) {
    FontRealization realization;
    realization.image = image;
    realization.emHeight = emHeight;
    realization.faceIndex = faceIndex;
    realization.vertical = vertical;
    fFont = realizeFontObject(realization);
    if (fFont)
        refreshFontRecord(fFont);
}

EngineFont::~EngineFont() {
    deleteFontRecord(fFont);
    deleteFontObject(fFont);
}

void EngineFont::showImage(const std::vector<BYTE>& image) {
    GFontRecordNT* record = fontRecordOf(fFont);
    record->fileImage = image.data();
    record->fileSize = image.size();
    findFontInCollection(fFont, image, record->directoryOffset);
}

std::vector<BYTE> buildCollection(const std::vector<std::vector<BYTE>>& fonts) {
    std::vector<BYTE> collection(12 + 4 * fonts.size());
    put32(collection, 0, 0x74746366);  // "ttcf"
    put32(collection, 4, 0x00010000);
    put32(collection, 8, DWORD(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        collection.resize((collection.size() + 3) & ~size_t{3});
        const size_t base = collection.size();
        put32(collection, 12 + 4 * i, DWORD(base));
        collection.insert(collection.end(), fonts[i].begin(), fonts[i].end());
        const size_t tables = size_t(collection[base + 4]) << 8 | collection[base + 5];
        for (size_t t = 0; t < tables; ++t) {
            const size_t field = base + 12 + 16 * t + 8;
            put32(collection, field, get32(collection, field) + DWORD(base));
        }
    }
    return collection;
}

const std::vector<BYTE>& dejaVuFont(size_t index) {
    static std::mutex lock;
    static std::map<size_t, std::vector<BYTE>> images;
    std::lock_guard guard(lock);
    auto& image = images[index];
    if (image.empty())
        image = readFile(dejaVuFonts().at(index));
    return image;
}

const std::vector<BYTE>& dejaVuSans() {
    return dejaVuFont(0);
}
