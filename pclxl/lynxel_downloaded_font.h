// What the PCL XL writer has given the printer for one font, and the list by
// which it finds a font's download again.
//
// A record is of one of three kinds: a printer-resident font standing in
// (it keeps the resident font's description and is charged but never
// evicted), a downloaded bitmap font or a downloaded TrueType font. A
// download is known to the printer by its name ("0TTDejaVu Sans"); the
// codes it holds and the TrueType glyphs sent share the record's set, the
// glyph index g kept as 0x10000 + g. Releasing a download sends RemoveFont
// through the writer, gives its bytes back and forgets its codes and glyphs.
#pragma once

#include "fonts/downloaded_font.h"
#include "fonts/downloaded_font_list.h"
#include "framework/device/device_font_description.h"

#include <map>
#include <optional>
#include <vector>

class GLynxel;

class GLynxelDownloadedFont : public GDownloadedFont {
public:
    /// The TrueType glyph g is kept in the record's set as kGlyphBase + g.
    static constexpr DWORD kGlyphBase = 0x10000;
    /// Stamped on the record a run is using, so that making room for the
    /// run's glyphs never takes out the font the run prints with.
    static constexpr DWORD kInUse = 0xFFFFFFFF;

    /// `writer` is borrowed and may be null.
    explicit GLynxelDownloadedFont(GLynxel* writer);

    /// The number of characters the download may hold (0: nothing goes).
    WORD capacity() const { return static_cast<WORD>(writerShort()); }
    void setCapacity(WORD capacity) { setWriterShort(static_cast<SHORT>(capacity)); }
    /// The code type the printer addresses the font in.
    LONG codeType() const { return writerMode(); }
    void setCodeType(LONG codeType) { setWriterMode(codeType); }
    /// Vertical metrics go with every TrueType glyph.
    bool verticalMetrics() const { return fVerticalMetrics; }
    void setVerticalMetrics(bool on) { fVerticalMetrics = on; }

    /// The printer-resident font that stands in (kind 1 only).
    const GDeviceFontDescription* deviceFont() const { return fDeviceFont ? &*fDeviceFont : nullptr; }
    void setDeviceFont(const GDeviceFontDescription& font) { fDeviceFont = font; }

    bool isCodeSent(WORD code) const { return isGlyphMarked(code); }
    void markCodeSent(WORD code) { markGlyph(code); }
    bool isGlyphSent(WORD glyph) const { return isGlyphMarked(kGlyphBase + glyph); }
    void markGlyphSent(WORD glyph) { markGlyph(kGlyphBase + glyph); }

    /// A bitmap character too large for one ReadChar goes as bands of rows:
    /// the top band under its own code, the others, top to bottom, under
    /// further codes, each placed from the same origin. Null for a
    /// character that went whole.
    const std::vector<WORD>* furtherBands(WORD code) const;
    void setFurtherBands(WORD code, std::vector<WORD> codes) { fBands[code] = std::move(codes); }
    bool hasBands() const { return !fBands.empty(); }

    /// Forgets the bands with the codes.
    void release() override;

private:
    bool fVerticalMetrics = false;
    std::map<WORD, std::vector<WORD>> fBands;
    std::optional<GDeviceFontDescription> fDeviceFont;
};

/// A counted reference to a GLynxelDownloadedFont.
class GLynxelDownloadedFontRef : public GDownloadedFontRef {
public:
    /// A new record of `writer`.
    explicit GLynxelDownloadedFontRef(GLynxel* writer);
    GDownloadedFontRef* clone() const override { return new GLynxelDownloadedFontRef(*this); }

    GLynxelDownloadedFont& lynxel() const { return static_cast<GLynxelDownloadedFont&>(*record()); }

private:
    GLynxelDownloadedFontRef(const GLynxelDownloadedFontRef& other) = default;
};

class GLynxelFontList : public GDownloadedFontList {
public:
    /// A new reference (the caller's) to the first download that serves
    /// `font`, or null when none does.
    GDownloadedFontRef* findMatching(const GFont& font) override;

private:
    static bool matches(const Node& node, const GFont& font, LONG wantedKind);
};
