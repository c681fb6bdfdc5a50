#include "pclxl/lynxel_downloaded_font.h"

#include "fonts/font.h"
#include "pclxl/lynxel.h"

namespace {

bool sameLook(const GFontDescriptionRecord& a, const GFontRenderingRecord& ra, const GFontDescriptionRecord& b,
              const GFontRenderingRecord& rb) {
    return a.emHeight == b.emHeight && ra.renderedItalic == rb.renderedItalic &&
           ra.renderedWeight == rb.renderedWeight && a.vertical == b.vertical &&
           ra.angle.degrees() == rb.angle.degrees() && a.widthScale == b.widthScale &&
           a.heightScale == b.heightScale;
}

}  // namespace

GLynxelDownloadedFont::GLynxelDownloadedFont(GLynxel* writer) : GDownloadedFont(writer) {}

const std::vector<WORD>* GLynxelDownloadedFont::furtherBands(WORD code) const {
    const auto found = fBands.find(code);
    return found == fBands.end() ? nullptr : &found->second;
}

void GLynxelDownloadedFont::release() {
    fBands.clear();
    GDownloadedFont::release();
}

GLynxelDownloadedFontRef::GLynxelDownloadedFontRef(GLynxel* writer)
    : GDownloadedFontRef(new GLynxelDownloadedFont(writer)) {}

GDownloadedFontRef* GLynxelFontList::findMatching(const GFont& font) {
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

bool GLynxelFontList::matches(const Node& node, const GFont& font, LONG wantedKind) {
    const GFontDescriptionRecord& mine = font.metrics();
    const GFontDescriptionRecord& theirs = node.description;
    if (theirs.faceName != mine.faceName || theirs.italic != mine.italic || theirs.weight != mine.weight ||
        theirs.charSet != mine.charSet || node.reference->kind() != wantedKind)
        return false;
    const bool look = sameLook(theirs, node.rendering, mine, font.renderingValues());
    switch (wantedKind) {
    case GDownloadedFont::kResidentStandsIn: {
        const auto* record = dynamic_cast<const GLynxelDownloadedFont*>(node.reference->record());
        return (record && record->deviceFont() && record->deviceFont()->scalableKind() == 1) || look;
    }
    case GDownloadedFont::kTrueTypeData:
        return (font.fontType() & 2) && theirs.vertical == mine.vertical;
    default:
        return (font.fontType() & 1) && look;
    }
}
