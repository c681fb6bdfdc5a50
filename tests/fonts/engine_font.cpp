/*
 * Builds the fonts that the Windows font tests run on. An EngineFont wraps a font object realised
 * from an image in memory and owns both that object and its driver record. The free functions
 * produce the images: fonts read from disk and cached, several fonts packed into one collection,
 * and a font whose names are overwritten in place. They edit the sfnt structures directly, where
 * numbers are stored with the high byte first.
 */
#include "tests/fonts/engine_font.h"

#include "fonts/sfnt_tag.h"
#include "framework/services/byte_cursor.h"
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

EngineFont::EngineFont(const std::vector<BYTE>& image, LONG emHeight, ULONG faceIndex, bool vertical)
    : EngineFont(FontRealization{.image = image, .faceIndex = faceIndex, .emHeight = emHeight, .vertical = vertical}) {}

// A refused image leaves fFont null, and no record is set up for it.
EngineFont::EngineFont(const FontRealization& realization) : fFont(realizeFontObject(realization)) {
    if (fFont)
        refreshFontRecord(fFont);
}

EngineFont::~EngineFont() {
    // The record is reached through the font object, so it has to go first.
    deleteFontRecord(fFont);
    deleteFontObject(fFont);
}

// Needs a valid font. The record keeps a bare pointer into the vector, so the image must neither
// be destroyed nor resized while the font uses it.
void EngineFont::showImage(const std::vector<BYTE>& image) {
    GFontRecordNT* record = fontRecordOf(fFont);
    record->fileImage = image.data();
    record->fileSize = image.size();
    findFontInCollection(fFont, image, record->directoryOffset);
}

std::vector<BYTE> buildCollection(const std::vector<std::vector<BYTE>>& fonts) {
    // The header takes 12 bytes, followed by one 4-byte offset per font; two fonts therefore start
    // at byte 20.
    std::vector<BYTE> collection(12 + 4 * fonts.size());
    put32(collection, 0, 0x74746366);  // "ttcf"
    put32(collection, 4, 0x00010000);
    put32(collection, 8, DWORD(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        // Rounds up to a multiple of four: 20 stays 20, 21 becomes 24.
        collection.resize((collection.size() + 3) & ~size_t{3});
        const size_t base = collection.size();
        put32(collection, 12 + 4 * i, DWORD(base));
        collection.insert(collection.end(), fonts[i].begin(), fonts[i].end());
        const size_t tables = size_t(collection[base + 4]) << 8 | collection[base + 5];
        for (size_t t = 0; t < tables; ++t) {
            // Table records are 16 bytes each after a 12-byte directory header, with the table's
            // offset at byte 8. Offsets count from the start of the file, so each grows by the
            // font's position: with base 20, a table at 300 is now found at 320.
            const size_t field = base + 12 + 16 * t + 8;
            put32(collection, field, get32(collection, field) + DWORD(base));
        }
    }
    return collection;
}

const std::vector<BYTE>& dejaVuFont(size_t index) {
    static std::mutex lock;
    static std::map<size_t, std::vector<BYTE>> images;
    // Guards the lookup and the first read. The returned reference stays good after unlocking
    // because a std::map does not move its entries when others are added.
    std::lock_guard guard(lock);
    auto& image = images[index];
    if (image.empty())
        image = readFile(dejaVuFonts().at(index));
    return image;
}

const std::vector<BYTE>& dejaVuSans() {
    return dejaVuFont(0);
}

std::vector<BYTE> renamed(std::vector<BYTE> image, std::u16string_view from, std::u16string_view to) {
    GByteCursor directory(image);
    const WORD tables = directory.seek(4).be16();
    for (WORD t = 0; t < tables; ++t) {
        GByteCursor record = GByteCursor(image).seek(12 + 16 * t);
        if (record.be32() != sfntTag("name"))
            continue;
        record.skip(4);
        const DWORD start = record.be32();
        GByteCursor name = GByteCursor(image).seek(start + 2);
        const WORD count = name.be16();
        const WORD storage = name.be16();
        for (WORD i = 0; i < count; ++i) {
            // Name records follow a 6-byte header and take 12 bytes each; the length sits at byte
            // 8 and the text offset, relative to the string storage, at byte 10.
            const size_t at = start + 6 + 12 * i;
            GByteCursor entry = GByteCursor(image).seek(at);
            const WORD platform = entry.be16();
            entry.skip(4);
            entry.be16();
            const WORD length = entry.be16();
            const DWORD text = start + storage + entry.be16();
            if (platform != 3 || length != from.size() * 2)
                continue;
            std::u16string current;
            for (WORD c = 0; c < length / 2; ++c)
                current.push_back(char16_t(image[text + 2 * c] << 8 | image[text + 2 * c + 1]));
            if (current != from)
                continue;
            // The text is overwritten where it stands and only the length field is adjusted, so a
            // longer name would run into the neighbouring strings.
            for (size_t c = 0; c < to.size(); ++c) {
                image[text + 2 * c] = BYTE(to[c] >> 8);
                image[text + 2 * c + 1] = BYTE(to[c]);
            }
            image[at + 8] = BYTE(to.size() * 2 >> 8);
            image[at + 9] = BYTE(to.size() * 2);
        }
    }
    return image;
}
