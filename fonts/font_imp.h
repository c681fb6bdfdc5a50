// The shared body of a font: what is known of one realised font (its
// description and rendering records, the platform font, the metrics
// service), the download a writer attached to it, and the character codes
// text used with it. Any number of handles (GFont) share one body, and the
// rendering device's download table holds one more use while the body is
// persisted; `useCount` counts them all, and the last to let go deletes the
// body.
//
// Concrete bodies (bitmap and TrueType fonts) add glyph production. Fonts
// belong to one device and are used on its thread; only the font id comes
// from a process-wide counter.
#pragma once

#include "fonts/font_records.h"
#include "framework/core/persistent.h"
#include "framework/settings/sparse_bit_set.h"
#include "graphics/array_holder.h"

class GDownloadedFontRef;
class GFontMetrics;
class GTextString;

class GFontImp : public MPersistent {
    PD_ABSTRACT_CLASS(GFontImp, MPersistent, 852)

public:
    /// `fontType` answers.
    enum : LONG { kBitmapFont = 1, kTrueTypeFont = 3 };

    GFontImp& operator=(const GFontImp&) = delete;
    ~GFontImp() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    virtual LONG fontType() const = 0;
    virtual BOOL isUsable() const = 0;

    const GFontDescriptionRecord& metrics() const { return fDescription; }
    const GFontRenderingRecord& renderingValues() const { return fRendering; }
    void* sourceHandle() const { return fPlatformFont; }
    void setPlatformFont(void* platformFont) { fPlatformFont = platformFont; }
    void setUnitsPerEm(SHORT n) { fDescription.unitsPerEm = n; }

    /// Marks the body for the next save of the download table; the TrueType
    /// body also notes the device.
    virtual void markStored(DWORD ownerDeviceId);
    /// Takes over the other body's reusable resources; nothing here.
    virtual void adoptResources(GFontImp* other);
    /// One more glyph came in; stays at 0xFFFFFFFF once there. Answers the
    /// new generation.
    virtual DWORD raiseGeneration();

    /// One width per code of `text` into `widths`, which is made to own its
    /// array first; a code the service cannot measure takes the default
    /// character's width. Answers 0 when that fails too, else 1.
    virtual int measureText(const GTextString& text, GArrayHolder<SHORT>& widths);
    /// The widths of `first`..`last`, code c at position c - `first`; codes
    /// outside the font's range take the default width. `widths` must hold
    /// the whole range (else 0, nothing written). Answers 0 when a default
    /// width is needed and cannot be had, else 1.
    virtual int measureRange(WORD first, WORD last, GArrayHolder<SHORT>& widths);
    virtual int underlineMetrics(SHORT& position, SHORT& thickness);
    virtual int strikeoutMetrics(SHORT& position, SHORT& thickness);

    /// Whether the body keeps glyphs in caches of its own.
    virtual int cachesGlyphs() const { return 1; }
    virtual int hasGlyph(WORD code, LONG codeType) = 0;
    virtual int hasGlyphsForRange(int mode, LONG codeType) = 0;
    virtual int hasGlyphsForText(const GTextString& text, int mode) = 0;

    /// Adds every code of `text` to the used codes; answers the text length.
    int markUsedCodes(const GTextString& text);
    /// Fetches the glyph of every used code again, in ascending order.
    /// Answers `cachesGlyphs` when every glyph came, else 0.
    int reproduceUsedGlyphs();

    SHORT fontNumber() const { return fFontNumber; }
    void setFontNumber(SHORT n) { fFontNumber = n; }
    LONG writerValue() const { return fWriterValue; }
    void setWriterValue(LONG v) { fWriterValue = v; }

    /// The writer's download record, owned by the body; null when none.
    GDownloadedFontRef* downloadedFont() const { return fDownloadedFont; }
    /// Takes `reference` (null allowed), deleting the one held before.
    void setDownloadedFont(GDownloadedFontRef* reference);
    /// Hands the held reference to the caller and holds none.
    GDownloadedFontRef* takeDownloadedFont();

    DWORD fontId() const { return fFontId; }
    DWORD generation() const { return fGeneration; }
    void setGeneration(DWORD generation) { fGeneration = generation; }
    LONG storedMark() const { return fStoredMark; }
    void clearStoredMark() { fStoredMark = 0; }
    SHORT useCount() const { return fUseCount; }
    void setUseCount(SHORT count) { fUseCount = count; }
    /// Raises and lowers the count of handles and tables using the body;
    /// each answers the new count.
    SHORT raiseUseCount() { return ++fUseCount; }
    SHORT lowerUseCount() { return --fUseCount; }
    const GFontMetrics* metricsService() const { return fMetrics; }

protected:
    GFontImp();
    /// Copies the platform font and both records; takes a metrics service
    /// from the platform services and a font id from the download table.
    explicit GFontImp(const GFontCreationRecord& record);
    /// Copies the persistent root only; everything else starts afresh.
    GFontImp(const GFontImp& other);

private:
    /// The default character's width, asked once per measurement.
    struct DefaultWidth;

    LONG fStoredMark = 0;
    void* fPlatformFont = nullptr;  // borrowed from the platform's current call
    DWORD fGeneration = 0;
    DWORD fFontId = 0;
    SHORT fUseCount = 0;
    GFontDescriptionRecord fDescription;
    GFontRenderingRecord fRendering;
    GFontMetrics* fMetrics = nullptr;            // owned
    GDownloadedFontRef* fDownloadedFont = nullptr;  // owned
    GSparseBitSet fUsedCodes;
    SHORT fFontNumber = 0;
    LONG fWriterValue = 0;
};
