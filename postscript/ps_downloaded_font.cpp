/*
 * Keeps track of what the printer holds for a font, so that later text can use an earlier download
 * again. The list compares a font with the description and rendering values stored in its nodes
 * and hands out a cloned reference to the first match. A record carries the sent glyphs, a lazily
 * taken number and a lazily built Type 42 layout; releasing it has the writer remove the printer's
 * definitions before the base class lets go of the rest.
 */
#include "postscript/ps_downloaded_font.h"

#include "fonts/font.h"
#include "postscript/postscript.h"
#include "postscript/ps_type42_layout.h"

#include <atomic>

namespace {

std::atomic<LONG> gNextFontNumber{0};

// The resident flag is tested first, so a TrueType font for which a printer font stands in is
// looked up as resident, not as an outline.
LONG wantedKind(const GFont& font) {
    if (font.kindFlags() & GFontRenderingRecord::kResidentStandsIn)
        return GDownloadedFont::kResidentStandsIn;
    return font.isTrueType() ? GDownloadedFont::kTrueTypeData : GDownloadedFont::kBitmapGlyphs;
}

bool psDownloadedFontSameLook(const GFontRenderingRecord& a, const GFontRenderingRecord& b) {
    return a.angle.degrees() == b.angle.degrees() && a.renderedWeight == b.renderedWeight &&
           a.renderedItalic == b.renderedItalic && a.kindFlags == b.kindFlags;
}

}  // namespace

GPSDownloadedFont::GPSDownloadedFont(GPostScript* writer) : GDownloadedFont(writer), fPSWriter(writer) {}

// Zero means no number taken yet; the counter is incremented before use, so the first number is 1.
LONG GPSDownloadedFont::fontNumber() {
    if (fFontNumber == 0)
        fFontNumber = ++gNextFontNumber;
    return fFontNumber;
}

void GPSDownloadedFont::resetFontNumbers() {
    gNextFontNumber = 0;
}

// The printer knows the definitions by the number of the download name,
// not by the record's own number (which ordinary jobs never ask for).
void GPSDownloadedFont::release() {
    if (bytes() == 0)
        return;
    if (fPSWriter && kind() != kResidentStandsIn)
        fPSWriter->removeFontDefinitions(GPostScript::fontNumber(name()), kind());
    fFontNumber = 0;
    fGlyphsSent.clear();
    GDownloadedFont::release();
}

std::shared_ptr<const GPSType42Layout> GPSDownloadedFont::type42Layout(const GTTFont& font) {
    // The separate flag remembers a null layout too, so a font that does not fit Type 42 is not
    // examined again. Later calls return the first result whatever font they pass.
    if (!fType42LayoutBuilt) {
        fType42Layout = GPSType42Layout::of(font);
        fType42LayoutBuilt = true;
    }
    return fType42Layout;
}

GDownloadedFontRef* GPSDownloadedFontList::findMatching(const GFont& font) {
    const LONG kind = wantedKind(font);
    const GFontDescriptionRecord& mine = font.metrics();
    for (const Node& node : nodes()) {
        const GFontDescriptionRecord& theirs = node.description;
        const LONG theirKind = node.reference->kind();
        // A wanted TrueType font accepts either outline kind, so a Type 42 record serves although
        // its kind number differs.
        const bool outlines = kind == GDownloadedFont::kTrueTypeData &&
                              (theirKind == GDownloadedFont::kTrueTypeData || theirKind == GPSDownloadedFont::kType42);
        if ((theirKind != kind && !outlines) || theirs.faceName != mine.faceName || theirs.weight != mine.weight ||
            theirs.charSet != mine.charSet)
            continue;
        bool matches = false;
        if (outlines) {
            // A simulated style is in the engine's outlines, so it counts.
            const GFontRenderingRecord& look = font.renderingValues();
            matches = theirs.italic == mine.italic && theirs.vertical == mine.vertical &&
                      node.rendering.renderedItalic == look.renderedItalic &&
                      node.rendering.renderedWeight == look.renderedWeight;
        } else {
            const bool sameScale = theirs.widthScale == mine.widthScale && theirs.heightScale == mine.heightScale;
            matches = theirs.emHeight == mine.emHeight && theirs.averageCharWidth == mine.averageCharWidth &&
                      sameScale && psDownloadedFontSameLook(node.rendering, font.renderingValues());
        }
        if (matches)
            return node.reference->clone();
    }
    return nullptr;
}

bool GPSDownloadedFontList::evictableKind(LONG kind) const {
    return GDownloadedFontList::evictableKind(kind) || kind == GPSDownloadedFont::kType42;
}

bool GPSDownloadedFontList::isEvictable(const GDownloadedFontRef& reference) const {
    // Comparing records rather than references protects the pinned download through whichever
    // clone is asked about.
    return reference.record() != fPinned && GDownloadedFontList::isEvictable(reference);
}

void GPSDownloadedFontList::releaseAll() {
    GDownloadedFontList::releaseAll();
    fCodePagesSent.clear();
}
