#include "tests/fonts/image_font_reader.h"

#include "framework/services/byte_cursor.h"

#include <cstring>

ImageFontReader::ImageFontReader(std::vector<BYTE> image, bool mayCache)
    : ImageFontReader(std::make_shared<const std::vector<BYTE>>(std::move(image)), mayCache) {}

ImageFontReader::ImageFontReader(Image image, bool mayCache) : fMayCache(mayCache) {
    setImage(std::move(image));
}

ImageFontReader::ImageFontReader(const ImageFontReader& other) : GTTFontFileReader(other), fMayCache(other.fMayCache) {
    setImage(other.fImage);
}

bool ImageFontReader::setImage(Image image) {
    fImage = std::move(image);
    fDirectory.reset();
    if (fImage)
        fDirectory = GSfntDirectory::open(*fImage, 0);
    return opened();
}

int ImageFontReader::underlineMetrics(void*, SHORT, SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return 0;
}

int ImageFontReader::strikeoutMetrics(void*, SHORT, SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return 0;
}

DWORD ImageFontReader::readTable(void*, DWORD tag, std::unique_ptr<GBuffer>& out, DWORD length) {
    ++fRawReads;
    out.reset();
    if (!fDirectory)
        return 0;
    const std::span<const BYTE> table = fDirectory->table(tag);
    if (table.size() != length)
        return 0;
    out = std::make_unique<GBuffer>(const_cast<BYTE*>(table.data()), length, false);
    return length;
}

DWORD ImageFontReader::readTablePart(void*, DWORD tag, DWORD offset, BYTE* destination, DWORD length) {
    ++fRawReads;
    if (!fDirectory)
        return 0;
    const std::span<const BYTE> table = fDirectory->table(tag);
    if (length == 0 || !GByteCursor::fits(offset, length, table.size()))
        return 0;
    std::memcpy(destination, table.data() + offset, length);
    return length;
}

DWORD ImageFontReader::tableLength(void*, DWORD tag) {
    return fDirectory ? static_cast<DWORD>(fDirectory->table(tag).size()) : 0;
}

DWORD ImageFontReader::loadGlyphData(void*, int mayCache, DWORD glyph, DWORD, std::unique_ptr<GBuffer>& out, DWORD,
                                     DWORD, const GFontDescriptionRecord*) {
    if (cachedOutline(glyph, out))
        return out->length();
    BYTE* record = new BYTE[4];
    std::memcpy(record, &glyph, 4);
    out = std::make_unique<GBuffer>(record, 4, true);
    if (mayCache) {
        BYTE* copy = new BYTE[4];
        std::memcpy(copy, record, 4);
        cacheGlyph(glyph, nullptr, std::make_unique<GBuffer>(copy, 4, true));
    }
    return 4;
}

DWORD ImageFontReader::glyphOutline(void*, DWORD, DWORD, DWORD) {
    return 4;
}
