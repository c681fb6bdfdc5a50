// The Windows font pool: two engine fonts share a reader when their faces
// agree in family name, italic bit, weight, full name and the size of the
// font file. The full name and the size keep apart faces that share a
// family and style but not their tables (two files both naming themselves
// "DejaVu Sans", say), which one reader's cmap and metrics cannot serve.
#pragma once

#include "fonts/tt_font_pool.h"

#include <string>

class GTTFontFileEntryNT : public GTTFontFileEntry {
public:
    GTTFontFileEntryNT(GTTFontFileReader* reader, std::u16string familyName, std::u16string fullName, LONG italic,
                       WORD weight, size_t fileSize)
        : GTTFontFileEntry(reader),
          fFamilyName(std::move(familyName)),
          fFullName(std::move(fullName)),
          fItalic(italic),
          fWeight(weight),
          fFileSize(fileSize) {}

    /// Equal entries, or entries of equal faces.
    bool equals(const GTTFontFileEntryNT& other) const;
    bool matches(const std::u16string& familyName, const std::u16string& fullName, LONG italic, WORD weight,
                 size_t fileSize) const;

private:
    std::u16string fFamilyName;
    std::u16string fFullName;
    LONG fItalic;
    WORD fWeight;
    size_t fFileSize;
};

class GTTFontPoolNT : public GTTFontPool {
public:
    /// The platform font is the engine's FONTOBJ.
    GTTFontFile* fontFileFor(void* platformFont) override;
};

/// Makes the Windows pool when none is installed; answers the installed
/// pool, or null.
GTTFontPool* installTTFontPool();
/// Deletes the installed pool.
void removeTTFontPool();
