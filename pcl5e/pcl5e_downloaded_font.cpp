/*
 * Numbers downloaded fonts from a process-wide atomic counter, removes them from the printer on
 * release, and finds an earlier download that can serve a font. Ids are taken only when first
 * asked for, so a zero id means there is nothing to delete. The search compares the face's basic
 * properties first and then applies a test that depends on the kind of download.
 */
#include "pcl5e/pcl5e_downloaded_font.h"

#include "fonts/font.h"
#include "pcl5e/pcl5e.h"

#include <atomic>

namespace {

constexpr LONG kFirstFontId = 1001;
constexpr LONG kLastFontId = 32767;  // PCL's largest font id

std::atomic<LONG> gLastFontId{kFirstFontId - 1};

bool pcl5eDownloadedFontSameRendering(const GFontDescriptionRecord& a, const GFontRenderingRecord& ra, const GFontDescriptionRecord& b,
                   const GFontRenderingRecord& rb) {
    return a.emHeight == b.emHeight && ra.renderedItalic == rb.renderedItalic &&
           ra.renderedWeight == rb.renderedWeight && a.vertical == b.vertical &&
           ra.angle.degrees() == rb.angle.degrees() && a.widthScale == b.widthScale &&
           a.heightScale == b.heightScale;
}

}  // namespace

GPcl5eDownloadedFont::GPcl5eDownloadedFont(GPcl5e* writer) : GDownloadedFont(writer), fPclWriter(writer) {}

// Ids run past PCL's limit in a long job; they start again at the first
// one, since only ids alive in the printer at once need to differ.
LONG GPcl5eDownloadedFont::nextFontId() {
    // A failed exchange loads the current value into last, so next is worked out afresh and two
    // writers cannot take the same step. From 1000 or 32767 the next id is 1001.
    LONG last = gLastFontId.load();
    LONG next = 0;
    do {
        next = last >= kLastFontId || last < kFirstFontId - 1 ? kFirstFontId : last + 1;
    } while (!gLastFontId.compare_exchange_weak(last, next));
    return next;
}

LONG GPcl5eDownloadedFont::fontId() {
    if (fFontId == 0)
        fFontId = nextFontId();
    return fFontId;
}

LONG GPcl5eDownloadedFont::pageFontId(WORD code) {
    LONG& id = fPageFontIds[pageOf(code)];
    if (id == 0)
        id = nextFontId();
    return id;
}

void GPcl5eDownloadedFont::release() {
    if (bytes() == 0)
        return;
    if (fPclWriter && (kind() == kBitmapGlyphs || kind() == kTrueTypeData)) {
        // A single font drops its id, so fontId takes a new one next time. Page fonts keep theirs
        // and lose only their marks, which makes their headers due again.
        if (fFontId != 0) {
            fPclWriter->deleteFont(fFontId);
            fFontId = 0;
        } else {
            for (size_t page = 0; page < fPageFontIds.size(); ++page) {
                if (fPageFontIds[page] == 0)
                    continue;
                fPclWriter->deleteFont(fPageFontIds[page]);
                fPageMarked[page] = 0;
            }
        }
    }
    GDownloadedFont::release();
}

GDownloadedFontRef* GPcl5eDownloadedFontList::findMatching(const GFont& font) {
    // The resident flag is tested first and wins over the TrueType bit.
    LONG wanted = GDownloadedFont::kBitmapGlyphs;
    if (font.kindFlags() & GFontRenderingRecord::kResidentStandsIn)
        wanted = GDownloadedFont::kResidentStandsIn;
    else if (font.fontType() & 2)
        wanted = GDownloadedFont::kTrueTypeData;
    for (const Node& node : nodes()) {
        if (matches(node, font, wanted))
            return node.reference->clone();
    }
    return nullptr;
}

bool GPcl5eDownloadedFontList::matches(const Node& node, const GFont& font, LONG wantedKind) {
    const GFontDescriptionRecord& mine = font.metrics();
    const GFontDescriptionRecord& theirs = node.description;
    if (theirs.faceName != mine.faceName || theirs.italic != mine.italic || theirs.weight != mine.weight ||
        theirs.charSet != mine.charSet || node.reference->kind() != wantedKind)
        return false;
    const bool sameLook = pcl5eDownloadedFontSameRendering(theirs, node.rendering, mine, font.renderingValues());
    switch (wantedKind) {
    case GDownloadedFont::kResidentStandsIn: {
        const auto& record = static_cast<const GPcl5eDownloadedFont&>(*node.reference->record());
        return (record.deviceFont() && record.deviceFont()->scalableKind() == 1) || sameLook;
    }
    case GDownloadedFont::kTrueTypeData:
        // TrueType data ignores size, angle and scaling, but vertical writing must agree.
        return (font.fontType() & 2) && theirs.vertical == mine.vertical;
    default:
        // Bitmaps are fixed images, so the whole look must match exactly.
        return (font.fontType() & 1) && sameLook;
    }
}
