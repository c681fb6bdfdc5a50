// The handle of a TrueType font: a bitmap font handle that also reaches
// the font's TrueType data through its body, a GTTFontImp.
#pragma once

#include "fonts/bitmap_font.h"
#include "fonts/tt_font_imp.h"

class GTTFont : public GBitmapFont {
    PD_PERSISTENT_CLASS(GTTFont, GBitmapFont, 853)

public:
    /// For the class factory: no body.
    GTTFont() = default;
    /// A handle on a new TrueType body made from the record.
    GTTFont(const GFontCreationRecord& record, GRenderDevice* owner);
    GTTFont(GFontImp* imp, GRenderDevice* owner) : GBitmapFont(imp, owner) {}
    GTTFont(const GTTFont& other) = default;

    PD_STORED_FIELDS

    // The body's operations; each answers 0 (null, empty) without a
    // TrueType body.
    DWORD readTableAt(DWORD index, int mayCache, std::unique_ptr<GBuffer>& out) const;
    DWORD readTablePartAt(DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length) const;
    DWORD readGlyph(int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) const;
    DWORD loadGlyphData(int mayCache, WORD glyph, WORD code, std::unique_ptr<GBuffer>& out, DWORD reserved,
                        DWORD codeType, const GFontDescriptionRecord* description) const;
    DWORD glyphOutline(WORD glyph, WORD code, DWORD sourceCodeType) const;
    DWORD glyphOffset(DWORD glyph) const;
    DWORD headBoundingBox(SHORT box[4]) const;
    WORD charToGlyph(WORD code, DWORD codeType) const;
    int numGlyphs(WORD& count) const;
    int typoDescender(SHORT& descender) const;
    int horizontalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) const;
    int verticalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) const;
    DWORD tableLengthAt(DWORD index) const;

private:
    GTTFontImp* trueTypeImp() const { return dynamic_cast<GTTFontImp*>(implementation()); }
};
