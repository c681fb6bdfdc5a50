/*
 * Reads a font image through FreeType, giving the tests a second opinion on tables, character maps
 * and glyph outlines. The constructor opens the library and then the face; if either fails, the
 * face stays null and the lookups answer false or empty. Glyph data is cut from the raw tables by
 * way of the glyph offsets in loca.
 */
#include "tests/fonts/freetype_face.h"

#include "fonts/sfnt_tag.h"
#include "tests/support/file_text.h"

#include FT_TRUETYPE_TABLES_H

// FreeType does not copy the image, so the vector must outlive this object.
FreeTypeFace::FreeTypeFace(const std::vector<BYTE>& image) {
    if (FT_Init_FreeType(&fLibrary) != 0)
        return;
    if (FT_New_Memory_Face(fLibrary, image.data(), FT_Long(image.size()), 0, &fFace) != 0)
        fFace = nullptr;
}

FreeTypeFace::~FreeTypeFace() {
    // The face goes first, since closing the library would free it too.
    if (fFace)
        FT_Done_Face(fFace);
    if (fLibrary)
        FT_Done_FreeType(fLibrary);
}

bool FreeTypeFace::selectCharmap(unsigned platform, unsigned encoding) {
    for (FT_Int i = 0; fFace && i < fFace->num_charmaps; ++i) {
        FT_CharMap charmap = fFace->charmaps[i];
        if (charmap->platform_id == platform && charmap->encoding_id == encoding)
            return FT_Set_Charmap(fFace, charmap) == 0;
    }
    return false;
}

std::vector<BYTE> FreeTypeFace::table(const char (&tag)[5]) const {
    // The first load, without a buffer, only asks for the length; the second fills a buffer of
    // that size.
    FT_ULong length = 0;
    if (!fFace || FT_Load_Sfnt_Table(fFace, sfntTag(tag), 0, nullptr, &length) != 0)
        return {};
    std::vector<BYTE> bytes(length);
    if (length > 0 && FT_Load_Sfnt_Table(fFace, sfntTag(tag), 0, bytes.data(), &length) != 0)
        return {};
    return bytes;
}

std::vector<BYTE> FreeTypeFace::glyphData(unsigned glyph) const {
    const std::vector<BYTE> head = table("head");
    const std::vector<BYTE> loca = table("loca");
    const std::vector<BYTE> glyf = table("glyf");
    if (head.size() < 54)
        return {};
    // Byte 51 is the low byte of the big-endian offset format in head; 1 means four-byte offsets.
    const bool longOffsets = head[51] == 1;
    const size_t entry = longOffsets ? 4 : 2;
    const auto offset = [&](size_t index) {
        size_t value = 0;
        for (size_t i = 0; i < entry; ++i)
            value = value << 8 | loca[index * entry + i];
        // Short offsets are stored halved: a stored 18 means byte 36.
        return longOffsets ? value : 2 * value;
    };
    // A glyph's end is the next entry's start, so two entries must fit: glyph 3 with short offsets
    // needs 10 bytes. Widening first keeps a huge glyph number from wrapping.
    if ((size_t{glyph} + 2) * entry > loca.size())
        return {};
    const size_t start = offset(glyph), end = offset(size_t{glyph} + 1);
    // Equal offsets pass and give an empty result, which a caller cannot tell from a failure.
    if (start > end || end > glyf.size())
        return {};
    return {glyf.begin() + static_cast<long>(start), glyf.begin() + static_cast<long>(end)};
}

const std::vector<std::string>& dejaVuFonts() {
    static const std::vector<std::string> fonts = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    };
    return fonts;
}

std::vector<BYTE> readFile(const std::string& path) {
    const std::string bytes = fileText(path);
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    return {data, data + bytes.size()};
}
