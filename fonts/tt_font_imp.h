// The body of a TrueType font: a bitmap body (so that its glyphs can still
// go as bitmaps) that also reaches the font's TrueType data through a
// handle on the pooled reader, for the writers that download outlines. Each
// TrueType operation passes the platform font of the current call to the
// handle, which locks the reader around it.
#pragma once

#include "fonts/bitmap_font_imp.h"
#include "fonts/tt_font_file.h"

class GTTFontImp : public GBitmapFontImp {
    PD_PERSISTENT_CLASS(GTTFontImp, GBitmapFontImp, 854)

public:
    /// For the class factory: no glyph source, no font file.
    GTTFontImp() = default;
    /// The bitmap body, then a handle from the process-wide pool for the
    /// record's platform font.
    explicit GTTFontImp(const GFontCreationRecord& record);
    /// Copies the root, the glyph source and the handle (another use of the
    /// same reader).
    GTTFontImp(const GTTFontImp& other);
    ~GTTFontImp() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    LONG fontType() const override { return kTrueTypeFont; }
    /// Whether the font has every table a download needs.
    BOOL isUsable() const override;
    /// Marks the body stored and the reader pending for the device.
    void markStored(DWORD ownerDeviceId) override;
    int underlineMetrics(SHORT& position, SHORT& thickness) override;
    int strikeoutMetrics(SHORT& position, SHORT& thickness) override;
    /// Preloads the reader's tables for the font's character set.
    int cachesGlyphs() const override;
    /// Maps the code to its glyph and has the reader cache the glyph, its
    /// components and its outline record; 0 when that fails.
    int hasGlyph(WORD code, LONG codeType) override;
    /// With bit 1 of `mode`: every code from 32 to 255, all tried, 1 only
    /// when all succeeded; else 1 at once.
    int hasGlyphsForRange(int mode, LONG codeType) override;
    int hasGlyphsForText(const GTextString& text, int mode) override;

    DWORD readTableAt(DWORD index, int mayCache, std::unique_ptr<GBuffer>& out);
    DWORD readTablePartAt(DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length);
    DWORD readGlyph(int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out);
    DWORD loadGlyphData(int mayCache, WORD glyph, WORD code, std::unique_ptr<GBuffer>& out, DWORD reserved,
                        DWORD codeType, const GFontDescriptionRecord* description);
    DWORD glyphOutline(WORD glyph, WORD code, DWORD sourceCodeType);
    DWORD glyphOffset(DWORD glyph);
    DWORD headBoundingBox(SHORT box[4]);
    WORD charToGlyph(WORD code, DWORD codeType);
    int numGlyphs(WORD& count);
    int typoDescender(SHORT& descender);
    int horizontalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing);
    int verticalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing);
    DWORD tableLengthAt(DWORD index);

    GTTFontFile* fontFile() const { return static_cast<GTTFontFile*>(fFontFile.get()); }

private:
    GCountedRef fFontFile;  // the handle; letting it go gives the use back to the pool
};
