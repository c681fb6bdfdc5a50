// FreeType, the independent judge of the font tests: a face over a font
// image, its (3,1) charmap selected, and the DejaVu fonts the judge reads.
#pragma once

#include "platform/win32/windows_types.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

class FreeTypeFace {
public:
    /// A face over `image`, which must outlive it; `face()` is null when
    /// FreeType refuses the image.
    explicit FreeTypeFace(const std::vector<BYTE>& image);
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face face() const { return fFace; }
    /// Selects the charmap of the platform and encoding; false when absent.
    bool selectCharmap(unsigned platform, unsigned encoding);
    /// The table as FreeType loads it; empty when absent.
    std::vector<BYTE> table(const char (&tag)[5]) const;
    /// The glyph's `glyf` data by `loca`; empty when it has none or the
    /// tables do not hold it.
    std::vector<BYTE> glyphData(unsigned glyph) const;

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

/// The six fonts of fonts-dejavu-core.
const std::vector<std::string>& dejaVuFonts();
/// The file's bytes; empty when it cannot be read.
std::vector<BYTE> readFile(const std::string& path);
