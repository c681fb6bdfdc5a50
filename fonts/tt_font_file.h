// A TrueType font's handle on its pooled reader: one counted use of the
// reader for as long as the handle lives. Every operation takes the
// reader's lock around the reader operation of the same name (the reader
// holds no lock of its own), so font objects on any thread may share one
// reader.
//
// A persisted handle holds the reader's key and generation only; restoring
// it finds the reader again in the pool's downloaded collection, where a
// font spool file put it back. A handle without a reader (made by the class
// factory, or restored without a match) answers 0, null or empty to every
// operation and stores key 0xFFFFFFFF, which no reader has.
#pragma once

#include "fonts/tt_font_file_reader.h"

class GTTFontPool;

class GTTFontFile : public MPersistent {
    PD_PERSISTENT_CLASS(GTTFontFile, MPersistent, 859)

public:
    /// The key a handle without a reader stores.
    static constexpr DWORD kNoReader = 0xFFFFFFFF;

    GTTFontFile() = default;
    /// Takes one use of `reader` (null allowed) of `pool` (borrowed).
    GTTFontFile(GTTFontPool* pool, GTTFontFileReader* reader);
    /// Another use of the same reader in the same pool.
    GTTFontFile(const GTTFontFile& other);
    GTTFontFile& operator=(const GTTFontFile&) = delete;
    /// Gives the use back to the pool, which deletes the reader with its
    /// last use.
    ~GTTFontFile() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GTTFontFileReader* reader() const { return fReader; }
    GTTFontPool* pool() const { return fPool; }

    /// Whether the font has every table a download needs.
    int isUsable(void* font);
    int underlineMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness);
    int strikeoutMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness);
    DWORD readTablePartAt(void* font, DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length);
    DWORD readTableAt(void* font, DWORD index, int mayCache, std::unique_ptr<GBuffer>& out);
    DWORD tableLengthAt(void* font, DWORD index);
    DWORD readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out);
    DWORD glyphOffset(void* font, DWORD glyph);
    DWORD headBoundingBox(void* font, SHORT box[4]);
    WORD charToGlyph(void* font, int vertical, WORD code, DWORD codeType);
    int prepareGlyph(void* font, DWORD glyph, DWORD code, DWORD codeType, DWORD sourceCodeType,
                     const GFontDescriptionRecord* description, int skipOutline);
    void cacheGlyph(DWORD glyph, std::unique_ptr<GBuffer> glyphData, std::unique_ptr<GBuffer> outline);
    int cachedGlyphData(DWORD glyph, std::unique_ptr<GBuffer>& out);
    int cachedOutline(DWORD glyph, std::unique_ptr<GBuffer>& out);
    int preloadTables(void* font, DWORD charSet);
    int numGlyphs(void* font, WORD& count);
    int typoDescender(void* font, SHORT& descender);
    int horizontalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing);
    int verticalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing);
    DWORD glyphOutline(void* font, DWORD glyph, DWORD code, DWORD sourceCodeType);
    /// The glyph's outline record from the glyph cache, else from the reader,
    /// which the cache then keeps a copy of.
    DWORD loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD code, std::unique_ptr<GBuffer>& out,
                        DWORD reserved, DWORD sourceCodeType, const GFontDescriptionRecord* description);
    /// The font went into a spooled page of the device: the reader is
    /// pending for it and joins the pool's downloaded collection.
    void markDownloaded(DWORD deviceId);

private:
    /// Runs `operation` on the locked reader; answers `none` without one.
    template <class Result, class Operation>
    Result locked(Result none, Operation operation);

    GTTFontPool* fPool = nullptr;            // borrowed: the process-wide pool
    GTTFontFileReader* fReader = nullptr;    // one counted use, given back to the pool
};
