// What the PostScript writer has put into the printer for one font, and the
// list by which it finds a font's download again.
//
// A downloaded font is known to the printer by the number at the head of
// its download name ("12TT DejaVu Sans"); each 256 codes of it form a
// sub-font. Kinds: 1 a printer-resident font stands in, 2 Type 3 bitmaps,
// 3 Type 1 from outlines, 4 Type 42.
//
// Releasing a record that holds bytes removes the definitions of its
// download name's number from the printer and gives the bytes back to the
// writer's budget.
#pragma once

#include "fonts/downloaded_font.h"
#include "fonts/downloaded_font_list.h"
#include "framework/device/device_font_description.h"

#include <memory>
#include <optional>
#include <set>

class GPostScript;
class GTTFont;
struct GPSType42Layout;

class GPSDownloadedFont : public GDownloadedFont {
public:
    static constexpr LONG kType42 = 4;

    /// `writer` is borrowed and may be null.
    explicit GPSDownloadedFont(GPostScript* writer);

    /// The record's own number, for the printer-disk forms: taken from the
    /// process-wide counter on first use, 0 again after a release.
    LONG fontNumber();
    /// Starts the process-wide counter again, at the first download of a job.
    static void resetFontNumbers();

    LONG codeType() const { return writerMode(); }
    SHORT unitsPerEm() const { return fUnitsPerEm; }
    void setUnitsPerEm(SHORT n) { fUnitsPerEm = n; }
    /// The printer-resident font that stands in (kind 1 only).
    const GDeviceFontDescription* deviceFont() const { return fDeviceFont ? &*fDeviceFont : nullptr; }
    void setDeviceFont(const GDeviceFontDescription& font) { fDeviceFont = font; }

    void release() override;

    /// Type 42 glyphs (by glyph index) whose data the printer holds.
    bool isGlyphSent(WORD glyph) const { return fGlyphsSent.count(glyph) != 0; }
    void markGlyphSent(WORD glyph) { fGlyphsSent.insert(glyph); }

    /// The Type 42 layout of `font`, the download's font, built on first
    /// use; null when the font does not fit Type 42.
    std::shared_ptr<const GPSType42Layout> type42Layout(const GTTFont& font);

private:
    GPostScript* fPSWriter;  // borrowed, null allowed
    std::shared_ptr<const GPSType42Layout> fType42Layout;
    bool fType42LayoutBuilt = false;
    std::set<WORD> fGlyphsSent;
    LONG fFontNumber = 0;
    SHORT fUnitsPerEm = 0;
    std::optional<GDeviceFontDescription> fDeviceFont;
};

/// A counted reference to a GPSDownloadedFont.
class GPSDownloadedFontRef : public GDownloadedFontRef {
public:
    /// A new record of `writer`.
    explicit GPSDownloadedFontRef(GPostScript* writer) : GDownloadedFontRef(new GPSDownloadedFont(writer)) {}
    GDownloadedFontRef* clone() const override { return new GPSDownloadedFontRef(*this); }

    GPSDownloadedFont& ps() const { return static_cast<GPSDownloadedFont&>(*record()); }

private:
    GPSDownloadedFontRef(const GPSDownloadedFontRef& other) = default;
};

class GPSDownloadedFontList : public GDownloadedFontList {
public:
    /// A new reference (the caller's) to the first download that serves
    /// `font`. An outline download (Type 1 or Type 42) serves every size,
    /// stretch and angle of its face, weight, style (simulated ones too)
    /// and character set, since the size travels in the font matrix.
    GDownloadedFontRef* findMatching(const GFont& font) override;
    /// The download the text being printed uses stays while it is pinned;
    /// null pins none.
    void pin(const GDownloadedFont* record) { fPinned = record; }
    /// Releases every download; the code pages sent go with them.
    void releaseAll() override;

    /// The code pages whose mapping array the printer holds.
    bool codePageSent(LONG codePage) const { return fCodePagesSent.count(codePage) != 0; }
    void markCodePageSent(LONG codePage) { fCodePagesSent.insert(codePage); }

protected:
    /// Type 42 downloads may go too: their removal frees what they defined.
    bool evictableKind(LONG kind) const override;
    /// Never the pinned download.
    bool isEvictable(const GDownloadedFontRef& reference) const override;

private:
    std::set<LONG> fCodePagesSent;
    const GDownloadedFont* fPinned = nullptr;  // borrowed from a listed reference
};
