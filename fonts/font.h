// The handle by which graphics, commands and writers hold a font. Handles
// share one body (GFontImp) and count themselves in its `useCount`; the
// owner device is the rendering device whose download table keeps the body
// while the handle is persisted.
//
// A persisted handle holds only the device id, the font id and the glyph
// generation; restoring it finds the body again in that device's download
// table. A handle without a body (made by the class factory, or restored
// without a match) answers 0, null or an empty record to every query.
//
// Threads: a font is used on its device's thread only.
#pragma once

#include "fonts/font_imp.h"

class GRenderDevice;

class GFont : public MPersistent {
    PD_ABSTRACT_CLASS(GFont, MPersistent, 851)

public:
    GFont& operator=(const GFont&) = delete;
    /// Lowers the body's use count: the last use deletes the body, any
    /// other drops its platform font, which outlives no call.
    ~GFont() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// 1 bitmap, 3 TrueType: the bits say whether glyph bitmaps (1) and
    /// TrueType outlines (2) can be had.
    virtual LONG fontType() const = 0;
    virtual BOOL isUsable() const = 0;
    bool isTrueType() const { return (fontType() & 2) != 0; }

    const GFontDescriptionRecord& metrics() const;
    const GFontRenderingRecord& renderingValues() const;
    void* sourceHandle() const { return fImp ? fImp->sourceHandle() : nullptr; }

    SHORT xResolution() const { return metrics().xResolution; }
    SHORT yResolution() const { return metrics().yResolution; }
    SHORT ascent() const { return metrics().ascent; }
    SHORT internalLeading() const { return metrics().internalLeading; }
    SHORT externalLeading() const { return metrics().externalLeading; }
    LONG isItalic() const { return metrics().italic; }
    LONG isUnderlined() const { return metrics().underline; }
    LONG isStruckOut() const { return metrics().strikeOut; }
    WORD weight() const { return metrics().weight; }
    LONG charSet() const { return metrics().charSet; }
    real widthScale() const { return metrics().widthScale; }
    real heightScale() const { return metrics().heightScale; }
    SHORT emHeight() const { return metrics().emHeight; }
    LONG isFixedPitch() const { return metrics().fixedPitch; }
    LONG family() const { return metrics().family; }
    SHORT averageCharWidth() const { return metrics().averageCharWidth; }
    SHORT maxCharWidth() const { return metrics().maxCharWidth; }
    WORD firstChar() const { return metrics().firstChar; }
    WORD lastChar() const { return metrics().lastChar; }
    WORD defaultChar() const { return metrics().defaultChar; }
    WORD breakChar() const { return metrics().breakChar; }
    const RWCString& faceName() const { return metrics().faceName; }
    LONG isVertical() const { return metrics().vertical; }
    SHORT unitsPerEm() const { return metrics().unitsPerEm; }
    void setUnitsPerEm(SHORT n);

    GAngle angle() const { return renderingValues().angle; }
    GAngle baselineAngle() const { return renderingValues().baselineAngle; }
    GAngle glyphAngle() const { return renderingValues().glyphAngle; }
    LONG renderedItalic() const { return renderingValues().renderedItalic; }
    real italicSlant() const { return renderingValues().italicSlant; }
    LONG renderedUnderline() const { return renderingValues().renderedUnderline; }
    LONG renderedStrikeOut() const { return renderingValues().renderedStrikeOut; }
    WORD renderedWeight() const { return renderingValues().renderedWeight; }
    DWORD kindFlags() const { return renderingValues().kindFlags; }

    int measureText(const GTextString& text, GArrayHolder<SHORT>& widths);
    int measureRange(WORD first, WORD last, GArrayHolder<SHORT>& widths);
    int underlineMetrics(SHORT& position, SHORT& thickness);
    int strikeoutMetrics(SHORT& position, SHORT& thickness);

    SHORT fontNumber() const { return fImp ? fImp->fontNumber() : 0; }
    void setFontNumber(SHORT n);
    LONG writerValue() const { return fImp ? fImp->writerValue() : 0; }
    void setWriterValue(LONG v);

    /// Text output sets the platform font of a later call that reuses the
    /// font; null clears it.
    void setPlatformFont(void* platformFont);
    /// Sets the owner device; answers the previous one.
    GRenderDevice* exchangeOwner(GRenderDevice* device);
    GRenderDevice* owner() const { return fOwner; }

    /// The body's download record (held by the body), or null.
    GDownloadedFontRef* downloadedFont() const { return fImp ? fImp->downloadedFont() : nullptr; }
    /// The body takes `reference`; the one it held before is deleted. Without
    /// a body the reference is deleted.
    void setDownloadedFont(GDownloadedFontRef* reference);
    /// Detaches the body's record; the caller owns it.
    GDownloadedFontRef* takeDownloadedFont();

    /// Makes the body fetch and keep the glyphs of `text` (mode 1 for bitmap
    /// fonts, 2 otherwise) before the text leaves the drawing call. Answers 1
    /// at once when a printer-resident font stands in; 0 when the body keeps
    /// no glyphs.
    int cacheGlyphsOfText(const GTextString& text, int mode);
    /// The same for the codes 32 to 255 of `codeType`.
    int cacheGlyphRange(int mode, LONG codeType);
    int markUsedCodes(const GTextString& text);
    int reproduceUsedGlyphs();

    GFontImp* implementation() const { return fImp; }

protected:
    GFont() = default;
    /// Shares `imp` (null allowed) and raises its use count.
    GFont(GFontImp* imp, GRenderDevice* owner);
    GFont(const GFont& other);

private:
    void bind(GFontImp* imp);
    void releaseImp();

    GFontImp* fImp = nullptr;            // shared, counted through its use count
    GRenderDevice* fOwner = nullptr;     // borrowed
};
