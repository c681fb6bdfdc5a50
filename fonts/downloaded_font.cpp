#include "fonts/downloaded_font.h"

#include "pipeline/pdl.h"

void GDownloadedFont::addBytes(DWORD n) {
    fBytes += n;
    if (fWriter)
        fWriter->consumeBudget(n);
}

void GDownloadedFont::release() {
    if (fBytes == 0)
        return;
    if (fWriter && fKind != kResidentStandsIn)
        fWriter->removeDownloadedFont(fName);
    if (fWriter)
        fWriter->releaseBudget(fBytes);
    fBytes = 0;
    fGlyphCount = 0;
    fGlyphs.clear();
}

WORD GDownloadedFont::addGlyphCount(WORD n) {
    fGlyphCount = static_cast<WORD>(fGlyphCount + n);
    return n;
}

GDownloadedFontRef::GDownloadedFontRef(GDownloadedFont* record) : fRecord(record) {
    ++fRecord->fUseCount;
}

GDownloadedFontRef::GDownloadedFontRef(const GDownloadedFontRef& other) : GDownloadedFontRef(other.fRecord) {}

GDownloadedFontRef::~GDownloadedFontRef() {
    if (--fRecord->fUseCount <= 0)
        delete fRecord;
}
