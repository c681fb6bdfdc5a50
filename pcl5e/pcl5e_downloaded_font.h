// What the PCL 5e writer has put into the printer for one font, under which
// PCL font ids, and the list by which it finds a font's download again.
//
// A single-font download (a TrueType or bitmap soft font) has one font id;
// the per-glyph path splits a font into 256-code page fonts, each with an id
// of its own and a flag that says its header went out. Ids come from one
// counter shared by every writer of the process (1001 first); a released
// single font gets a new id when it goes out again, page ids are kept.
#pragma once

#include "fonts/downloaded_font.h"
#include "fonts/downloaded_font_list.h"
#include "framework/device/device_font_description.h"

#include <array>
#include <optional>

class GPcl5e;

class GPcl5eDownloadedFont : public GDownloadedFont {
public:
    static constexpr WORD kFullCapacity = 0xFFFF;

    /// `writer` is borrowed and may be null.
    explicit GPcl5eDownloadedFont(GPcl5e* writer);

    /// The font id, taken from the shared counter on first use.
    LONG fontId();
    /// The id of the page font of `code`'s 256-code page.
    LONG pageFontId(WORD code);
    void markPage(WORD code) { fPageMarked[pageOf(code)] = 1; }
    int isPageMarked(WORD code) const { return fPageMarked[pageOf(code)]; }

    /// The number of characters the download may hold.
    WORD capacity() const { return static_cast<WORD>(writerShort()); }
    void setCapacity(WORD capacity) { setWriterShort(static_cast<SHORT>(capacity)); }
    LONG codeType() const { return writerMode(); }

    /// The printer-resident font that stands in (kind 1 only).
    const GDeviceFontDescription* deviceFont() const { return fDeviceFont ? &*fDeviceFont : nullptr; }
    void setDeviceFont(const GDeviceFontDescription& font) { fDeviceFont = font; }

    /// Deletes the download's fonts from the printer, then gives its bytes
    /// back; nothing for a record without bytes.
    void release() override;

    /// The next id of the counter shared by every writer.
    static LONG nextFontId();

private:
    static int pageOf(WORD code) { return code >> 8; }

    GPcl5e* fPclWriter;  // borrowed, null allowed
    LONG fFontId = 0;
    std::array<LONG, 256> fPageFontIds{};
    std::array<int, 256> fPageMarked{};
    std::optional<GDeviceFontDescription> fDeviceFont;
};

/// A counted reference to a GPcl5eDownloadedFont.
class GPcl5eDownloadedFontRef : public GDownloadedFontRef {
public:
    /// A new record of `writer`.
    explicit GPcl5eDownloadedFontRef(GPcl5e* writer) : GDownloadedFontRef(new GPcl5eDownloadedFont(writer)) {}
    GDownloadedFontRef* clone() const override { return new GPcl5eDownloadedFontRef(*this); }

    GPcl5eDownloadedFont& pcl() const { return static_cast<GPcl5eDownloadedFont&>(*record()); }
    LONG fontId() const { return pcl().fontId(); }
    LONG pageFontId(WORD code) const { return pcl().pageFontId(code); }
    void markPage(WORD code) const { pcl().markPage(code); }
    int isPageMarked(WORD code) const { return pcl().isPageMarked(code); }
    WORD capacity() const { return pcl().capacity(); }
    LONG codeType() const { return pcl().codeType(); }

private:
    GPcl5eDownloadedFontRef(const GPcl5eDownloadedFontRef& other) = default;
};

class GPcl5eDownloadedFontList : public GDownloadedFontList {
public:
    /// A new reference (the caller's) to the first download that serves
    /// `font`, or null when none does.
    GDownloadedFontRef* findMatching(const GFont& font) override;

private:
    static bool matches(const Node& node, const GFont& font, LONG wantedKind);
};
